// The narrowing search's worker: tests the result panel's current hits
// again with a finder, through the search walk (SearchWalk.h), announcing
// itself as a narrowing (WM_APP_SEARCH_BEGIN wParam 1) so the panel keeps
// the previous result; no catalog names and no count go to the dialog.
// Posts WM_APP_WORKER_DONE last, or WM_APP_WORKER_FAILED after a cancel or
// a failure. Owned as CSearchThread is.
#pragma once

#include <cstdint>
#include <vector>

#include "Search/DefaultFinder.h"
#include "Search/SearchWalk.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

class CNarrowSearchThread : public fqx::FqxMfcThread {
 public:
  CNarrowSearchThread(fqx::MessageBridge& bridge, fqx::MessageTargetId dialog);
  ~CNarrowSearchThread() override;

  void SetThreadCount(unsigned threads) { m_walk.SetThreadCount(threads); }
  // The clock that times the hit deliveries; null: the steady clock.
  void SetClock(const platform::TickClock* clock) { m_walk.SetClock(clock); }

  uint32_t Run() override;

  uint32_t HitCount() const { return m_walk.HitCount(); }

  // Set before Start. A missing finder or a null entry finds nothing.
  hdx::DefaultFinderPtr m_finder;
  std::vector<hdx::CatalogItem*> m_items;  // target 0
  std::vector<hdx::Catalog*> m_catalogs;   // target 1
  int32_t m_targetType = 0;

 protected:
  uint32_t OnRunFailed(const fqx::FqxRunFailure& failure) override;

 private:
  fqx::MessageBridge& m_bridge;
  fqx::MessageTargetId m_dialog;
  hdx::SearchWalk m_walk;
};
