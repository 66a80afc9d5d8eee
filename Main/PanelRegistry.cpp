#include "Main/PanelRegistry.h"

#include <algorithm>

void PanelRegistry::RegisterPanel(fqx::MessageTargetId window) {
  if (std::find(m_panels.begin(), m_panels.end(), window) == m_panels.end()) m_panels.push_back(window);
}

void PanelRegistry::UnregisterPanel(fqx::MessageTargetId window) {
  auto it = std::find(m_panels.begin(), m_panels.end(), window);
  if (it != m_panels.end()) m_panels.erase(it);
}

void PanelRegistry::Broadcast(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  // A copy: a handler may register or leave while the broadcast runs.
  const std::vector<fqx::MessageTargetId> panels = m_panels;
  for (fqx::MessageTargetId window : panels) {
    if (m_bridge) {
      m_bridge->Send(window, msg, wParam, lParam);
    } else {
      fqx::MsgResult ignored;
      fqx::DeliverMessage(window, msg, wParam, lParam, &ignored);
    }
  }
}

PanelRegistry& GetPanelRegistry() {
  static PanelRegistry registry;
  return registry;
}

void RegisterPanel(fqx::MessageTargetId window) { GetPanelRegistry().RegisterPanel(window); }

void BroadcastToPanels(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  GetPanelRegistry().Broadcast(msg, wParam, lParam);
}
