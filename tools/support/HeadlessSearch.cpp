#include "support/HeadlessSearch.h"

#include <new>
#include <span>

#include "Main/PanelRegistry.h"
#include "Search/SearchMessages.h"
#include "libfqx/thread/fqx_app_messages.h"

namespace hdxtool {

using fqx::FrameMessage;
using fqx::MessageId;
using fqx::ProgressMessage;

// Plays the result panel and the progress dialog at once: the two sets of
// message numbers overlap, but no worker sends the panel one of the
// dialog's numbers.
class HeadlessSearch::Receiver : public fqx::MessageTarget {
 public:
  explicit Receiver(HeadlessSearch& owner) : m_owner(owner) {}
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override {
    if (msg == MessageId(FrameMessage::WM_APP_SEARCH_BEGIN)) {
      m_owner.hits.clear();
      m_owner.catalogHits = lParam == 1;
    } else if (msg == MessageId(FrameMessage::WM_APP_SEARCH_HIT)) {
      if (!m_owner.m_outOfMemory) Keep(hdx::HitBatchOf(wParam, lParam));
    } else if (msg == MessageId(FrameMessage::WM_APP_SEARCH_END)) {
      m_owner.endCount = wParam;
    } else if (msg == MessageId(ProgressMessage::WM_APP_WORKER_DONE)) {
      m_owner.m_ended = 1;
    } else if (msg == MessageId(ProgressMessage::WM_APP_WORKER_FAILED)) {
      m_owner.m_ended = -1;
    }
    return 0;
  }

 private:
  // A handler must not throw: the worker waits for it to return.
  void Keep(std::span<void* const> batch) {
    try {
      m_owner.hits.insert(m_owner.hits.end(), batch.begin(), batch.end());
    } catch (const std::bad_alloc&) {
      // No half result: the hits go, and so does the rest of the search.
      m_owner.m_outOfMemory = true;
      std::vector<void*>().swap(m_owner.hits);
      m_owner.m_worker->RequestCancel();
    }
  }

  HeadlessSearch& m_owner;
};

HeadlessSearch::HeadlessSearch() : m_receiver(std::make_unique<Receiver>(*this)) {
  GetPanelRegistry().SetBridge(&m_bridge);
  GetPanelRegistry().RegisterPanel(m_receiver->TargetId());
}

HeadlessSearch::~HeadlessSearch() {
  GetPanelRegistry().UnregisterPanel(m_receiver->TargetId());
  GetPanelRegistry().SetBridge(nullptr);
  m_bridge.Close();
}

fqx::MessageTargetId HeadlessSearch::Dialog() const { return m_receiver->TargetId(); }

bool HeadlessSearch::Run(fqx::FqxMfcThread& worker) {
  hits.clear();
  endCount = 0;
  m_ended = 0;
  m_outOfMemory = false;
  m_worker = &worker;
  worker.WakeAtEnd(&m_bridge);
  if (!worker.Start()) {
    // No thread: its stack, or the state it shares, could not be had.
    m_outOfMemory = true;
    return false;
  }
  m_bridge.PumpUntilEnded(worker);
  m_worker = nullptr;
  // Its final message may have found no memory.
  if (worker.RanOutOfMemory()) m_outOfMemory = true;
  return m_ended == 1 && !m_outOfMemory;
}

}  // namespace hdxtool
