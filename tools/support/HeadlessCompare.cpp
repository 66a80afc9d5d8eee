#include "support/HeadlessCompare.h"

#include "Compare/CompareFilesThread.h"
#include "Main/LogQueue.h"
#include "libfqx/thread/fqx_app_messages.h"

namespace hdxtool {

using fqx::MessageId;
using fqx::ProgressMessage;

// Plays the progress dialog and the main window's log panel.
class HeadlessCompare::Receiver : public fqx::MessageTarget {
 public:
  explicit Receiver(HeadlessCompare& owner) : m_owner(owner) {}
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) override {
    if (msg == MessageId(ProgressMessage::WM_APP_WORKER_DONE)) {
      m_owner.m_ended = 1;
    } else if (msg == MessageId(ProgressMessage::WM_APP_WORKER_CANCELLED)) {
      m_owner.m_ended = -1;
    } else if (msg == MessageId(fqx::FrameMessage::WM_APP_FLUSH_LOG)) {
      hdx::GetLogQueue().Flush([this](const std::wstring& line) {
        if (m_owner.logLine) m_owner.logLine(line);
      });
    }
    return 0;
  }

 private:
  HeadlessCompare& m_owner;
};

HeadlessCompare::HeadlessCompare() : m_receiver(std::make_unique<Receiver>(*this)) {}

HeadlessCompare::~HeadlessCompare() { m_bridge.Close(); }

bool HeadlessCompare::Run(const hdx::CompareFileWorkPtr& work) {
  m_ended = 0;
  CCompareFilesThread worker(m_bridge, m_receiver->TargetId(), work, m_receiver->TargetId());
  worker.WakeAtEnd(&m_bridge);
  if (!worker.Start()) return false;
  // A thread that ended without its final message failed.
  m_bridge.PumpUntilEnded(worker);
  return m_ended == 1;
}

}  // namespace hdxtool
