// Windows that follow the document without being its views register here;
// the document, the catalog build and the search workers broadcast private
// messages to them. The registry also carries the DocumentEvent signal.
#pragma once

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <vector>

#include "libfqx/thread/fqx_message_bridge.h"

class PanelRegistry {
 public:
  using DocumentEventSignal = boost::signals2::signal<void(int32_t code, void* payload)>;

  // Appends the window unless it is registered already. UI thread.
  void RegisterPanel(fqx::MessageTargetId window);
  // Removes the first occurrence; windows call it when they are destroyed.
  void UnregisterPanel(fqx::MessageTargetId window);
  const std::vector<fqx::MessageTargetId>& Panels() const { return m_panels; }

  // The bridge broadcasts go through; without one they are delivered on the
  // calling thread, which must then be the UI thread.
  void SetBridge(fqx::MessageBridge* bridge) { m_bridge = bridge; }
  fqx::MessageBridge* Bridge() const { return m_bridge; }

  // Sends the message to every registered window in registration order and
  // waits for each; results are ignored. Any thread (workers broadcast only
  // while a modal dialog keeps the registry from changing).
  // Through a bridge the windows get it in one hand-over (SendAll).
  void Broadcast(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam);
  // Appends the broadcast's messages to `out`, for a sender that hands them
  // over with others of its own through Bridge().
  void AppendBroadcast(std::vector<fqx::BridgedMessage>& out, uint32_t msg, fqx::MsgWParam wParam,
                       fqx::MsgLParam lParam) const;

  // Listeners run in connection order on the emitting (UI) thread.
  DocumentEventSignal DocumentEvent;

 private:
  std::vector<fqx::MessageTargetId> m_panels;
  fqx::MessageBridge* m_bridge = nullptr;
};

// The one registry, built on first use.
PanelRegistry& GetPanelRegistry();
void RegisterPanel(fqx::MessageTargetId window);
void BroadcastToPanels(uint32_t msg, fqx::MsgWParam wParam = 0, fqx::MsgLParam lParam = 0);

template <class E>
  requires std::is_enum_v<E>
void BroadcastToPanels(E msg, fqx::MsgWParam wParam = 0, fqx::MsgLParam lParam = 0) {
  BroadcastToPanels(static_cast<uint32_t>(msg), wParam, lParam);
}
