// The walk every search worker runs (keyword, query, narrowing): it takes a
// plan of catalogs or of earlier hits, tests each target with a tester the
// worker supplies, and reports as the result windows and the progress
// dialog expect:
//
//   to the panels (PanelRegistry, Send): WM_APP_SEARCH_BEGIN (narrowing,
//     target), the hits in batches (SearchMessages.h), WM_APP_SEARCH_END
//     (hits delivered);
//   to the dialog (Send): WM_APP_SEARCH_CATALOG_NAME before each announced
//     catalog, WM_APP_SEARCH_HIT_COUNT (hits delivered) when more than
//     1000 ms have passed since the walk began or the last report.
//
// Found hits wait until the next catalog is announced, a batch is full, the
// count is reported or 100 ms have passed; then they go out with the name
// that follows them in one SendAll when the panels and the dialog share a
// bridge, so a catalog costs one turn of the UI thread's loop.
//
// The worker posts WM_APP_WORKER_DONE or _FAILED itself, after Run.
//
// With more than one thread the plan's units (a catalog, or a slice of a
// hit list) are spread over a pool; each thread has its own tester, made
// before any unit is searched. Hits still arrive exactly in the order of a
// walk on one thread, each catalog's after its name; only the batches may
// be cut differently. No message is sent from a pool thread, and no lock is
// held while sending.
//
// Cancel (the check is polled after every target, on every thread): the
// hits found so far in walk order are delivered, the rest dropped, and END
// tells how many were delivered.
//
// The model is read without a lock: the caller keeps it unchanged while the
// walk runs (the modal progress dialog).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libfqx/thread/fqx_message_bridge.h"

namespace platform {
class TickClock;
}

namespace hdx {

class Catalog;
class CatalogFolder;
class CatalogItem;

// One thread's tests. Made for each thread of a walk before it starts and
// then used by that thread alone, so it may hold state (a prepared finder,
// compiled patterns, room for folded text).
class SearchTester {
 public:
  virtual ~SearchTester() = default;
  virtual bool TestItem(const CatalogItem& item) = 0;
  virtual bool TestCatalog(const Catalog& catalog) = 0;
  // Whether a catalog's walk goes into the children of `folder` (a folder
  // or an archive item) after testing it; by default always.
  virtual bool Enters(const CatalogFolder& folder);
};

// Makes the tester of one thread; null fails the walk before it begins.
using SearchTesterFactory = std::function<std::unique_ptr<SearchTester>()>;

enum class SearchTarget { kItems = 0, kCatalogs = 1 };
// kNoMemory: a thread of the walk ran out of memory.
enum class SearchOutcome { kCompleted, kCancelled, kFailed, kNoMemory };

// The most threads a walk uses.
inline constexpr unsigned kMaxSearchThreads = 16;
// The most hits one WM_APP_SEARCH_HIT carries.
inline constexpr size_t kMaxHitBatch = 16384;
// The least time between two hit-count reports, in milliseconds.
inline constexpr uint64_t kHitCountInterval = 1000;
// On one thread the clock is read after every this many targets (reading
// it after each would cost more than testing most of them).
inline constexpr unsigned kCountClockStride = 64;

// Built, run once and read on the worker's thread.
class SearchWalk {
 public:
  // `bridge` carries the dialog's messages (`dialog` 0: no dialog). The
  // panels' messages go through the PanelRegistry and its bridge.
  SearchWalk(fqx::MessageBridge* bridge, fqx::MessageTargetId dialog);
  ~SearchWalk();
  SearchWalk(const SearchWalk&) = delete;
  SearchWalk& operator=(const SearchWalk&) = delete;

  // The plan, in delivery order. A catalog: for the item target its tree,
  // root folder first, in tree order; for the catalog target the catalog
  // itself. With `announce` its name goes to the dialog first; with
  // `search` off it is only announced. (Null catalogs are ignored.)
  void AddCatalog(Catalog* catalog, bool announce = false, bool search = true);
  // Earlier hits, each tested as it is (item target: items; catalog target:
  // catalogs); a null entry is no hit.
  void AddItems(std::vector<CatalogItem*> items);
  void AddCatalogs(std::vector<Catalog*> catalogs);

  void SetTarget(SearchTarget target) { m_target = target; }
  // WM_APP_SEARCH_BEGIN's wParam: 1 for a narrowing, 0 for a new search.
  void SetNarrowing(bool narrowing) { m_narrowing = narrowing; }
  // Whether the dialog hears of the hit count; on by default.
  void SetReportCount(bool report) { m_reportCount = report; }
  // Milliseconds for the count's throttle; the monotonic clock by default.
  void SetClock(const platform::TickClock* clock);
  // 0: one per processor (at most kMaxSearchThreads); 1: all on the
  // calling thread.
  void SetThreadCount(unsigned threads) { m_threads = threads; }
  // Polled after every target, from every thread of the walk.
  void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

  // Runs the plan with one tester per thread, on as many of them as could
  // be started. kFailed when a tester could not be made (then nothing was
  // sent) or a pool thread failed, kNoMemory when that was for want of
  // memory (END still goes out).
  SearchOutcome Run(const SearchTesterFactory& makeTester);

  // The name of the catalog announced last; the dialog reads it while it
  // handles WM_APP_SEARCH_CATALOG_NAME.
  const std::wstring& CatalogName() const { return m_catalogName; }
  // Hits delivered so far; after Run, the count END carried.
  uint32_t HitCount() const { return m_delivered; }

 private:
  struct Unit;
  class Delivery;
  class Pool;

  // Tests the targets of one unit in walk order; the sink takes the hits
  // and says after each target whether to go on.
  template <class Sink>
  void SearchUnit(const Unit& unit, SearchTester& tester, Sink& sink) const;
  unsigned ThreadsFor(size_t units) const;
  SearchOutcome RunSequential(SearchTester& tester);
  SearchOutcome RunParallel(std::vector<std::unique_ptr<SearchTester>>& testers);
  bool Cancelled() const { return m_cancelled && m_cancelled(); }

  fqx::MessageBridge* m_bridge;
  fqx::MessageTargetId m_dialog;
  const platform::TickClock* m_clock;
  std::vector<Unit> m_units;
  std::vector<CatalogItem*> m_items;
  std::vector<Catalog*> m_catalogs;
  SearchTarget m_target = SearchTarget::kItems;
  bool m_narrowing = false;
  bool m_reportCount = true;
  unsigned m_threads = 0;
  std::function<bool()> m_cancelled;
  std::wstring m_catalogName;
  uint32_t m_delivered = 0;
  uint64_t m_lastReport = 0;
};

}  // namespace hdx
