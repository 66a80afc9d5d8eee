/*
 * Tests a queue that gathers text lines from any thread and hands the whole pending batch to a
 * callback on Flush. Drain turns one flush into a vector so that a batch can be compared in one
 * check. The tests cover order, emptiness after a flush, lines queued from inside the callback,
 * concurrent writers, and the process-wide queue reached through GetLogQueue and QueueLogLine.
 */
#include "Main/LogQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace hdx {
namespace {

// Runs one Flush and returns what it delivered. An empty result means nothing was pending.
std::vector<std::wstring> Drain(LogQueue& queue) {
  std::vector<std::wstring> lines;
  queue.Flush([&](const std::wstring& line) { lines.push_back(line); });
  return lines;
}

TEST(LogQueue, HandsLinesOverInOrderAndOnlyOnce) {
  LogQueue queue;
  EXPECT_TRUE(Drain(queue).empty());
  queue.AddLine(L"書庫を開いています");
  queue.AddLine(L"");
  queue.AddLine(L"second\nline");
  EXPECT_EQ(3u, queue.GetCount());
  EXPECT_EQ((std::vector<std::wstring>{L"書庫を開いています", L"", L"second\nline"}),
            Drain(queue));
  // A second flush message for the same batch.
  EXPECT_TRUE(Drain(queue).empty());
  queue.AddLine(L"later");
  EXPECT_EQ(std::vector<std::wstring>{L"later"}, Drain(queue));
}

TEST(LogQueue, ConsumerMayQueueLinesForTheNextFlush) {
  LogQueue queue;
  queue.AddLine(L"a");
  queue.AddLine(L"b");
  std::vector<std::wstring> seen;
  // The callback queues a line for every line it receives. `seen` holds only a and b, so lines
  // added during a flush wait for the next batch.
  queue.Flush([&](const std::wstring& line) {
    seen.push_back(line);
    queue.AddLine(L"echo " + line);
  });
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), seen);
  EXPECT_EQ((std::vector<std::wstring>{L"echo a", L"echo b"}), Drain(queue));
  queue.AddLine(L"dropped");
  // A null callback drops the pending line, and the count afterwards is zero.
  queue.Flush(nullptr);
  EXPECT_EQ(0u, queue.GetCount());
}

// Workers queue while the UI thread flushes; each worker's lines arrive
// complete and in the order it queued them.
TEST(LogQueue, KeepsEachWorkersOrderWhileFlushing) {
  constexpr int kWorkers = 8, kLines = 2000;
  LogQueue queue;
  std::atomic<int> running{kWorkers};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < kLines; ++i)
        queue.AddLine(std::to_wstring(w) + L":" + std::to_wstring(i));
      --running;
    });
  // next[w] is the index expected next from worker w. A lost, repeated or reordered line fails the
  // check in `consume`.
  std::vector<int> next(kWorkers, 0);
  auto consume = [&](const std::wstring& line) {
    const size_t colon = line.find(L':');
    const int w = std::stoi(line.substr(0, colon));
    EXPECT_EQ(next[w], std::stoi(line.substr(colon + 1))) << "worker " << w;
    next[w] = std::stoi(line.substr(colon + 1)) + 1;
  };
  while (running.load() > 0) queue.Flush(consume);
  for (auto& worker : workers) worker.join();
  // After the joins, one last flush picks up lines queued between the final loop flush and the
  // workers ending.
  queue.Flush(consume);
  for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(kLines, next[w]) << "worker " << w;
}

TEST(LogQueue, QueueLogLineFillsTheProcessWideQueue) {
  // The queue is shared by the whole process, so it is emptied first to keep lines left by other
  // tests out of the batch.
  GetLogQueue().Flush(nullptr);
  QueueLogLine(L"one");
  QueueLogLine(L"two");
  EXPECT_EQ((std::vector<std::wstring>{L"one", L"two"}), Drain(GetLogQueue()));
}

}  // namespace
}  // namespace hdx
