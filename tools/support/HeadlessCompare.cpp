#include "support/HeadlessCompare.h"

#include <new>

#include "Compare/CompareFilesThread.h"
#include "Main/LogQueue.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "util/NoMemoryText.h"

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
    } else if (msg == MessageId(ProgressMessage::WM_APP_WORKER_FAILED)) {
      m_owner.m_ended = -2;
    } else if (msg == MessageId(fqx::FrameMessage::WM_APP_FLUSH_LOG)) {
      Flush();
    }
    return 0;
  }

 private:
  // A handler must not throw: the worker may wait for the next one.
  void Flush() {
    try {
      hdx::GetLogQueue().Flush([this](const std::wstring& line) {
        if (m_owner.logLine) m_owner.logLine(line);
      });
    } catch (const std::bad_alloc&) {
      // No half result: the rest of the run goes too.
      m_owner.m_outOfMemory = true;
      if (m_owner.m_worker) m_owner.m_worker->Cancel();
    }
  }

  HeadlessCompare& m_owner;
};

HeadlessCompare::HeadlessCompare() : m_receiver(std::make_unique<Receiver>(*this)) {}

HeadlessCompare::~HeadlessCompare() { m_bridge.Close(); }

bool HeadlessCompare::Run(const hdx::CompareFileWorkPtr& work) {
  m_ended = 0;
  m_outOfMemory = false;
  m_failure.clear();
  CCompareFilesThread worker(m_bridge, m_receiver->TargetId(), work, m_receiver->TargetId());
  worker.WakeAtEnd(&m_bridge);
  if (!worker.Start()) {
    m_failure = L"no worker thread";
    return false;
  }
  m_worker = &worker;
  // To the thread's end: its final message may have found no memory.
  m_bridge.PumpUntilEnded(worker);
  m_worker = nullptr;
  if (m_outOfMemory || worker.RanOutOfMemory()) {
    m_failure = hdx::kNoMemoryText;
  } else if (!worker.Failure().empty()) {
    m_failure = L"comparison failed: " + platform::Utf8ToWideLossy(worker.Failure());
  } else if (m_ended != 1) {
    m_failure = L"comparison failed";
  }
  return m_failure.empty();
}

}  // namespace hdxtool
