#include "Catalog/Task/OrderedWorkPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace hdx::MakeCatalog {
namespace {

// Jobs that finish in the reverse order of their submission still come
// back oldest first, and never more than the window wait at once.
TEST(OrderedWorkPool, JobsComeBackInTheOrderTheyWentIn) {
  OrderedWorkPool pool(4, 6);
  std::deque<int> results;
  std::set<size_t> workersSeen;
  std::mutex seenLock;
  std::vector<int> applied;
  int next = 0;
  const int total = 200;
  while (applied.size() < static_cast<size_t>(total)) {
    while (!pool.Full() && next < total) {
      int& slot = results.emplace_back(-1);
      const int n = next++;
      pool.Submit(n % 5 == 0 ? OrderedWorkPool::Job() : [&slot, &seenLock, &workersSeen, n](size_t worker) {
        // Later jobs of a batch finish first.
        std::this_thread::sleep_for(std::chrono::microseconds(50 * (6 - n % 6)));
        slot = n;
        std::lock_guard<std::mutex> hold(seenLock);
        workersSeen.insert(worker);
      });
      if (n % 5 == 0) slot = n;
    }
    EXPECT_LE(pool.Pending(), 6u);
    ASSERT_TRUE(pool.WaitOldest());
    applied.push_back(results.front());
    results.pop_front();
    pool.PopOldest();
  }
  EXPECT_FALSE(pool.WaitOldest());
  for (int i = 0; i < total; ++i) ASSERT_EQ(i, applied[static_cast<size_t>(i)]);
  for (size_t worker : workersSeen) EXPECT_LT(worker, pool.WorkerCount());
}

// What no worker began never runs; what runs is waited for.
TEST(OrderedWorkPool, DropAllRunsNothingMoreAndWaitsForTheRunning) {
  OrderedWorkPool pool(2, 50);
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<bool> release{false};
  for (int i = 0; i < 50; ++i)
    pool.Submit([&](size_t) {
      ++started;
      while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++finished;
    });
  while (started.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  pool.DropAll();
  releaser.join();
  EXPECT_EQ(2, started.load());
  EXPECT_EQ(2, finished.load());
  EXPECT_EQ(0u, pool.Pending());
}

// Waiting for the oldest few returns once each of them finished, whatever
// order they finished in, and asks for no more than are pending.
TEST(OrderedWorkPool, WaitingForTheOldestFewSeesEachOfThemDone) {
  OrderedWorkPool pool(4, 8);
  std::vector<std::atomic<bool>> done(6);
  for (size_t i = 0; i < done.size(); ++i)
    pool.Submit([&done, i](size_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(done.size() - i)));
      done[i] = true;
    });
  pool.WaitOldest(3);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(done[i].load()) << i;
  pool.WaitOldest(100);
  for (size_t i = 0; i < done.size(); ++i) EXPECT_TRUE(done[i].load()) << i;
  EXPECT_EQ(done.size(), pool.Pending());
}

// The oldest done first and a later one last: the wait ends with the last,
// and a worker left without work takes the next job handed in.
TEST(OrderedWorkPool, AWaitForSeveralEndsWithTheLastOfThemWhateverFinishedFirst) {
  OrderedWorkPool pool(2, 8);
  std::atomic<bool> release{false};
  std::atomic<bool> lastDone{false};
  pool.Submit([](size_t) {});
  pool.Submit([](size_t) {});
  pool.Submit([&](size_t) {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lastDone = true;
  });
  ASSERT_TRUE(pool.WaitOldest());
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  pool.WaitOldest(3);
  EXPECT_TRUE(lastDone.load());
  releaser.join();
  for (int i = 0; i < 3; ++i) pool.PopOldest();
  EXPECT_EQ(0u, pool.Pending());
  // Both workers sleep now; a new job still runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::atomic<bool> ran{false};
  pool.Submit([&](size_t) { ran = true; });
  ASSERT_TRUE(pool.WaitOldest());
  EXPECT_TRUE(ran.load());
}

}  // namespace
}  // namespace hdx::MakeCatalog
