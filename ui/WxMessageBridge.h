// The program's message bridge: every message is queued on the wx
// application object (CallAfter) and runs in whatever event loop the UI
// thread is in, the main loop or a modal dialog's, in the order it was
// given. A Send from a worker waits until its handler has run; a Send on
// the UI thread runs at once; a worker's SendAll is one queued call that
// runs its messages in order. A message whose receiver has gone is dropped.
// Wake sends the windows an idle event, where a dialog looks at its
// worker's end (WorkerEndWatch).
#pragma once

#include <functional>
#include <memory>

#include "libfqx/thread/fqx_message_bridge.h"

namespace hdx {

class WxMessageBridge : public fqx::MessageBridge {
 public:
  // Made on the UI thread once the wx application object exists; that
  // thread becomes the UI thread.
  WxMessageBridge();
  // Closes the bridge.
  ~WxMessageBridge() override;
  WxMessageBridge(const WxMessageBridge&) = delete;
  WxMessageBridge& operator=(const WxMessageBridge&) = delete;

  // From now on Posts are dropped and Sends return 0 at once; Sends still
  // waiting are answered 0, so no worker stays blocked, and queued messages
  // are dropped when their turn comes. The application closes the bridge
  // before its event loop ends. Any thread.
  void Close();
  bool OnUiThread() const;
  void Wake() noexcept override;

 protected:
  void DoPost(fqx::MessageTargetId target, uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;
  fqx::MsgResult DoSend(fqx::MessageTargetId target, uint32_t msg, fqx::MsgWParam wParam,
                        fqx::MsgLParam lParam) override;
  void DoSendAll(const std::vector<fqx::BridgedMessage>& messages) override;

 private:
  // Shared with the queued calls, which may run after the bridge is gone.
  struct State;
  // From a worker: queues `deliver` for the UI thread and waits until it
  // has run (or the bridge closed); its answer is returned.
  fqx::MsgResult QueueAndWait(std::function<fqx::MsgResult(State&)> deliver);
  std::shared_ptr<State> m_state;
};

}  // namespace hdx
