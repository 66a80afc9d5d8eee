#include "Search/SearchWalk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogItem.h"
#include "Main/PanelRegistry.h"
#include "Search/SearchMessages.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/win_time.h"

namespace hdx {

using fqx::FrameMessage;
using fqx::ProgressMessage;

namespace {

// Earlier hits go to the pool in slices of this many.
constexpr size_t kSliceSize = 2048;
// A pool thread hands its hits over in runs of this many, so the head
// unit streams while it is searched.
constexpr size_t kHandOver = 256;
// How long the delivering thread sleeps at most while it waits for hits,
// so the count is reported and a cancel noticed meanwhile.
constexpr auto kDeliveryWake = std::chrono::milliseconds(50);
// The longest found hits wait for the panels, in milliseconds: the result
// list takes a new number of rows five times a second at most.
constexpr uint64_t kHitDelivery = 100;

}  // namespace

bool SearchTester::Enters(const CatalogFolder&) { return true; }

struct SearchWalk::Unit {
  enum class Kind { kCatalog, kItemSlice, kCatalogSlice };
  Kind kind = Kind::kCatalog;
  Catalog* catalog = nullptr;
  bool announce = false;
  bool search = true;
  size_t first = 0;
  size_t count = 0;
};

namespace {

// Tests every target of one unit of the plan in walk order; the sink takes
// the hits and says after each target whether to go on.
template <class Sink>
class TreeSearch final : public CatalogItemTraverser {
 public:
  TreeSearch(SearchTester& tester, Sink& sink) : m_tester(tester), m_sink(sink) {}
  void Visit(CatalogItem* item) override {
    if (m_tester.TestItem(*item)) m_sink.Hit(item);
    if (!m_sink.Next()) m_stop = 1;
  }

 protected:
  bool Descends(CatalogFolder* folder) override { return !m_stop && m_tester.Enters(*folder); }

 private:
  SearchTester& m_tester;
  Sink& m_sink;
};

template <class Sink>
void SearchList(SearchTester& tester, Sink& sink, CatalogItem* const* items, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (items[i] && tester.TestItem(*items[i])) sink.Hit(items[i]);
    if (!sink.Next()) return;
  }
}

template <class Sink>
void SearchList(SearchTester& tester, Sink& sink, Catalog* const* catalogs, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (catalogs[i] && tester.TestCatalog(*catalogs[i])) sink.Hit(catalogs[i]);
    if (!sink.Next()) return;
  }
}

}  // namespace

// The delivering thread's side: pending hits, their batches, the count.
// Hits wait until a catalog is announced, a batch is full, the count is
// reported or kHitDelivery has passed; then they go to the panels with the
// name that follows them in one hand-over, as every message costs the
// delivering thread a turn of the UI thread's loop.
class SearchWalk::Delivery {
 public:
  explicit Delivery(SearchWalk& walk) : m_walk(walk), m_lastFlush(walk.m_clock->NowMs()) {
    m_pending.reserve(kMaxHitBatch);
  }

  void Hit(void* target) {
    m_pending.push_back(target);
    if (m_pending.size() >= kMaxHitBatch) Flush();
  }
  void Add(const std::vector<void*>& hits) {
    for (void* hit : hits) Hit(hit);
  }
  // After each target, on the one-thread walk.
  bool Next() {
    if (++m_visits % kCountClockStride == 0) Tick();
    return !m_walk.Cancelled();
  }

  // The pending hits, then the unit's name when `announce` is given.
  void Flush(const Unit* announce = nullptr) {
    PanelRegistry& panels = GetPanelRegistry();
    fqx::MessageBridge* bridge = m_walk.m_bridge;
    const bool toDialog = announce && bridge && m_walk.m_dialog != 0;
    const bool together = bridge && panels.Bridge() == bridge;
    m_messages.clear();
    for (size_t at = 0; at < m_pending.size(); at += kMaxHitBatch) {
      const size_t n = std::min(kMaxHitBatch, m_pending.size() - at);
      const fqx::MsgWParam batch = HitBatchWParam(m_pending.data() + at);
      if (together)
        panels.AppendBroadcast(m_messages, fqx::MessageId(FrameMessage::WM_APP_SEARCH_HIT), batch,
                               static_cast<fqx::MsgLParam>(n));
      else
        BroadcastToPanels(FrameMessage::WM_APP_SEARCH_HIT, batch, static_cast<fqx::MsgLParam>(n));
      m_walk.m_delivered += static_cast<uint32_t>(n);
    }
    if (announce) m_walk.m_catalogName = announce->catalog->m_name;
    if (toDialog)
      m_messages.push_back({m_walk.m_dialog, fqx::MessageId(ProgressMessage::WM_APP_SEARCH_CATALOG_NAME), 0, 0});
    if (!m_messages.empty()) bridge->SendAll(m_messages);
    m_pending.clear();
    m_lastFlush = m_walk.m_clock->NowMs();
  }
  // The count to the dialog when it is due, the hits when they have waited
  // long enough.
  void Tick() {
    const uint64_t now = m_walk.m_clock->NowMs();
    if (m_walk.m_reportCount && m_walk.m_bridge && m_walk.m_dialog != 0 &&
        now - m_walk.m_lastReport > kHitCountInterval) {
      // The panels hold every hit the dialog counts.
      Flush();
      m_walk.m_bridge->Send(m_walk.m_dialog, ProgressMessage::WM_APP_SEARCH_HIT_COUNT, m_walk.m_delivered, 0);
      m_walk.m_lastReport = now;
      return;
    }
    if (!m_pending.empty() && now - m_lastFlush >= kHitDelivery) Flush();
  }

 private:
  SearchWalk& m_walk;
  std::vector<void*> m_pending;
  std::vector<fqx::BridgedMessage> m_messages;
  uint64_t m_lastFlush;
  unsigned m_visits = 0;
};

// What the pool threads and the delivering thread share.
class SearchWalk::Pool {
 public:
  struct Slot {
    std::vector<void*> hits;  // found and not yet taken
    bool done = false;
  };

  Pool(const SearchWalk& walk) : m_walk(walk), m_slots(walk.m_units.size()) {}
  ~Pool() { StopAndJoin(); }

  // Starts a thread per tester, as many as the system gives (the units go
  // to whichever thread is free, so fewer only take longer); false when
  // not one could be started.
  bool Start(std::vector<std::unique_ptr<SearchTester>>& testers) {
    for (auto& tester : testers) {
      try {
        m_threads.emplace_back([this, t = tester.get()] { Work(*t); });
      } catch (const std::exception&) {
        break;
      }
    }
    return !m_threads.empty();
  }

  void StopAndJoin() {
    m_stop.store(true, std::memory_order_relaxed);
    for (std::thread& thread : m_threads)
      if (thread.joinable()) thread.join();
    m_threads.clear();
  }

  // Moves what slot `index` holds into `out` (emptied first), waiting a
  // little for something to arrive; false when a thread failed.
  bool Take(size_t index, std::vector<void*>& out, bool* done) {
    out.clear();
    std::unique_lock<std::mutex> hold(m_lock);
    Slot& slot = m_slots[index];
    m_changed.wait_for(hold, kDeliveryWake, [&] { return !slot.hits.empty() || slot.done || m_failed; });
    out.swap(slot.hits);
    *done = slot.done;
    if (slot.done) std::vector<void*>().swap(slot.hits);
    return !m_failed;
  }

  // After a failed Take: whether a thread ran out of memory.
  bool OutOfMemory() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_outOfMemory;
  }

 private:
  // A pool thread's sink: hits gathered locally and handed over in runs.
  class Sink {
   public:
    Sink(Pool& pool, size_t index) : m_pool(pool), m_index(index) { m_local.reserve(kHandOver); }
    void Hit(void* target) {
      m_local.push_back(target);
      if (m_local.size() >= kHandOver) HandOver(false);
    }
    bool Next() { return !m_pool.m_stop.load(std::memory_order_relaxed) && !m_pool.m_walk.Cancelled(); }
    void HandOver(bool done) {
      {
        std::lock_guard<std::mutex> hold(m_pool.m_lock);
        Slot& slot = m_pool.m_slots[m_index];
        slot.hits.insert(slot.hits.end(), m_local.begin(), m_local.end());
        slot.done = done;
      }
      m_local.clear();
      m_pool.m_changed.notify_one();
    }

   private:
    Pool& m_pool;
    size_t m_index;
    std::vector<void*> m_local;
  };

  void Work(SearchTester& tester) {
    try {
      while (!m_stop.load(std::memory_order_relaxed)) {
        const size_t index = m_next.fetch_add(1, std::memory_order_relaxed);
        if (index >= m_walk.m_units.size()) break;
        Sink sink(*this, index);
        if (m_walk.m_units[index].search) m_walk.SearchUnit(m_walk.m_units[index], tester, sink);
        sink.HandOver(true);
      }
    } catch (const std::bad_alloc&) {
      Fail(true);
    } catch (...) {
      // A tester that threw: the walk fails, the process goes on.
      Fail(false);
    }
  }

  void Fail(bool outOfMemory) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_failed = true;
      m_outOfMemory = m_outOfMemory || outOfMemory;
    }
    m_stop.store(true, std::memory_order_relaxed);
    m_changed.notify_one();
  }

  const SearchWalk& m_walk;
  std::mutex m_lock;  // guards m_slots, m_failed and m_outOfMemory
  std::condition_variable m_changed;
  std::vector<Slot> m_slots;
  bool m_failed = false;
  bool m_outOfMemory = false;  // a thread failed for want of memory
  std::atomic<size_t> m_next{0};
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

SearchWalk::SearchWalk(fqx::MessageBridge* bridge, fqx::MessageTargetId dialog)
    : m_bridge(bridge), m_dialog(dialog), m_clock(&platform::SteadyTickClock()) {}

SearchWalk::~SearchWalk() = default;

void SearchWalk::SetClock(const platform::TickClock* clock) {
  m_clock = clock ? clock : &platform::SteadyTickClock();
}

void SearchWalk::AddCatalog(Catalog* catalog, bool announce, bool search) {
  if (!catalog) return;
  Unit unit;
  unit.kind = Unit::Kind::kCatalog;
  unit.catalog = catalog;
  unit.announce = announce;
  unit.search = search;
  m_units.push_back(unit);
}

void SearchWalk::AddItems(std::vector<CatalogItem*> items) {
  const size_t first = m_items.size();
  m_items.insert(m_items.end(), items.begin(), items.end());
  for (size_t at = first; at < m_items.size(); at += kSliceSize) {
    Unit unit;
    unit.kind = Unit::Kind::kItemSlice;
    unit.first = at;
    unit.count = std::min(kSliceSize, m_items.size() - at);
    m_units.push_back(unit);
  }
}

void SearchWalk::AddCatalogs(std::vector<Catalog*> catalogs) {
  const size_t first = m_catalogs.size();
  m_catalogs.insert(m_catalogs.end(), catalogs.begin(), catalogs.end());
  for (size_t at = first; at < m_catalogs.size(); at += kSliceSize) {
    Unit unit;
    unit.kind = Unit::Kind::kCatalogSlice;
    unit.first = at;
    unit.count = std::min(kSliceSize, m_catalogs.size() - at);
    m_units.push_back(unit);
  }
}

template <class Sink>
void SearchWalk::SearchUnit(const Unit& unit, SearchTester& tester, Sink& sink) const {
  switch (unit.kind) {
    case Unit::Kind::kCatalog:
      if (m_target == SearchTarget::kCatalogs) {
        if (tester.TestCatalog(*unit.catalog)) sink.Hit(unit.catalog);
        sink.Next();
      } else if (unit.catalog->m_root) {
        TreeSearch<Sink> walk(tester, sink);
        walk.Walk(unit.catalog->m_root.get());
      }
      break;
    case Unit::Kind::kItemSlice:
      SearchList(tester, sink, m_items.data() + unit.first, unit.count);
      break;
    case Unit::Kind::kCatalogSlice:
      SearchList(tester, sink, m_catalogs.data() + unit.first, unit.count);
      break;
  }
}

unsigned SearchWalk::ThreadsFor(size_t units) const {
  unsigned threads = m_threads;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min(threads, kMaxSearchThreads);
  return static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(units, 1)));
}

SearchOutcome SearchWalk::Run(const SearchTesterFactory& makeTester) {
  m_delivered = 0;
  // Every thread's tester is ready before any target is tested.
  std::vector<std::unique_ptr<SearchTester>> testers(ThreadsFor(m_units.size()));
  for (auto& tester : testers) {
    tester = makeTester ? makeTester() : nullptr;
    if (!tester) return SearchOutcome::kFailed;
  }
  if (testers.size() == 1) return RunSequential(*testers.front());
  return RunParallel(testers);
}

SearchOutcome SearchWalk::RunSequential(SearchTester& tester) {
  BroadcastToPanels(FrameMessage::WM_APP_SEARCH_BEGIN, m_narrowing ? 1 : 0, static_cast<fqx::MsgLParam>(m_target));
  m_lastReport = m_clock->NowMs();
  Delivery delivery(*this);
  SearchOutcome outcome = SearchOutcome::kCompleted;
  for (const Unit& unit : m_units) {
    if (unit.announce) delivery.Flush(&unit);
    // A cancel that came with the hits before the name leaves the unit out.
    if (unit.search && !Cancelled()) SearchUnit(unit, tester, delivery);
    if (Cancelled()) {
      outcome = SearchOutcome::kCancelled;
      break;
    }
  }
  delivery.Flush();
  BroadcastToPanels(FrameMessage::WM_APP_SEARCH_END, m_delivered, 0);
  return outcome;
}

SearchOutcome SearchWalk::RunParallel(std::vector<std::unique_ptr<SearchTester>>& testers) {
  Pool pool(*this);
  if (!pool.Start(testers)) return RunSequential(*testers.front());
  BroadcastToPanels(FrameMessage::WM_APP_SEARCH_BEGIN, m_narrowing ? 1 : 0, static_cast<fqx::MsgLParam>(m_target));
  m_lastReport = m_clock->NowMs();
  Delivery delivery(*this);
  SearchOutcome outcome = SearchOutcome::kCompleted;
  std::vector<void*> taken;
  size_t index = 0;
  bool underWay = false;  // cancelled while the unit's hits were still coming
  for (; index < m_units.size(); ++index) {
    if (m_units[index].announce) delivery.Flush(&m_units[index]);
    if (Cancelled()) {
      outcome = SearchOutcome::kCancelled;
      break;
    }
    for (bool done = false; !done && outcome == SearchOutcome::kCompleted;) {
      if (!pool.Take(index, taken, &done)) {
        outcome = pool.OutOfMemory() ? SearchOutcome::kNoMemory : SearchOutcome::kFailed;
        break;
      }
      delivery.Add(taken);
      delivery.Tick();
      if (Cancelled()) {
        outcome = SearchOutcome::kCancelled;
        underWay = !done;
      }
    }
    if (outcome != SearchOutcome::kCompleted) break;
  }
  pool.StopAndJoin();
  // What the unit under way found before the cancel still follows in walk
  // order; the later units' hits are dropped.
  if (underWay) {
    bool done;
    if (pool.Take(index, taken, &done)) delivery.Add(taken);
  }
  delivery.Flush();
  BroadcastToPanels(FrameMessage::WM_APP_SEARCH_END, m_delivered, 0);
  return outcome;
}

}  // namespace hdx
