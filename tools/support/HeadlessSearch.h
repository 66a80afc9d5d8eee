// Runs a search worker to its end without a display, as its progress dialog
// would, and keeps what the result panel would: the kind of the hits and
// the hits themselves in delivery order. The calling thread plays the UI
// thread; it owns the runner, which registers its panel with the
// PanelRegistry for as long as it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "libfqx/thread/fqx_headless_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace hdxtool {

class HeadlessSearch {
 public:
  HeadlessSearch();
  ~HeadlessSearch();
  HeadlessSearch(const HeadlessSearch&) = delete;
  HeadlessSearch& operator=(const HeadlessSearch&) = delete;

  // The worker's bridge and progress-dialog target.
  fqx::MessageBridge& Bridge() { return m_bridge; }
  fqx::MessageTargetId Dialog() const;

  // Starts the worker, pumps until its final message and waits for it;
  // true when it reported done. The hits of an earlier run are dropped.
  // When the worker's thread cannot be made, or the hits cannot be kept,
  // for want of memory, the hits are dropped (the worker cancelled) and
  // the result is false.
  bool Run(fqx::FqxMfcThread& worker);
  // Whether the last run ended so for want of memory.
  bool OutOfMemory() const { return m_outOfMemory; }

  bool catalogHits = false;  // WM_APP_SEARCH_BEGIN's lParam
  std::vector<void*> hits;   // hdx::CatalogItem* or hdx::Catalog*
  uint64_t endCount = 0;     // WM_APP_SEARCH_END's count

 private:
  class Receiver;
  fqx::HeadlessBridge m_bridge{fqx::HeadlessBridge::Recording::kNone};
  std::unique_ptr<Receiver> m_receiver;
  int m_ended = 0;  // 1 done, -1 failed
  bool m_outOfMemory = false;
  fqx::FqxMfcThread* m_worker = nullptr;  // while Run runs
};

}  // namespace hdxtool
