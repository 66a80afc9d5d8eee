/*
 * Keeps the registered windows free of duplicates and turns each broadcast into one message per
 * window. The batch is handed to the bridge when one is set, or else delivered here one by one.
 * The free functions all reach the single registry built inside GetPanelRegistry.
 */
#include "Main/PanelRegistry.h"

#include <algorithm>

// The linear search keeps each window once, so registering the same id again adds nothing and
// broadcasts keep the order of first registration.
void PanelRegistry::RegisterPanel(fqx::MessageTargetId window) {
  if (std::find(m_panels.begin(), m_panels.end(), window) == m_panels.end()) m_panels.push_back(window);
}

void PanelRegistry::UnregisterPanel(fqx::MessageTargetId window) {
  auto it = std::find(m_panels.begin(), m_panels.end(), window);
  if (it != m_panels.end()) m_panels.erase(it);
}

void PanelRegistry::Broadcast(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  // A copy: a handler may register or leave while the broadcast runs.
  std::vector<fqx::BridgedMessage> messages;
  AppendBroadcast(messages, msg, wParam, lParam);
  // With a bridge the whole batch goes over in one SendAll call, and the direct delivery below is
  // skipped.
  if (m_bridge) {
    m_bridge->SendAll(messages);
    return;
  }
  for (const fqx::BridgedMessage& m : messages) {
    fqx::MsgResult ignored;
    fqx::DeliverMessage(m.target, m.msg, m.wParam, m.lParam, &ignored);
  }
}

void PanelRegistry::AppendBroadcast(std::vector<fqx::BridgedMessage>& out, uint32_t msg, fqx::MsgWParam wParam,
                                    fqx::MsgLParam lParam) const {
  for (fqx::MessageTargetId window : m_panels) out.push_back({window, msg, wParam, lParam});
}

PanelRegistry& GetPanelRegistry() {
  static PanelRegistry registry;
  return registry;
}

void RegisterPanel(fqx::MessageTargetId window) { GetPanelRegistry().RegisterPanel(window); }

void BroadcastToPanels(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  GetPanelRegistry().Broadcast(msg, wParam, lParam);
}
