/*
 * Checks the Framepick worker planning against three tables: how many workers a set of per-frame
 * costs calls for, which waiting frame a worker takes next, and how many cores are free according
 * to a /proc/loadavg line. Each row holds its expected answer, and where present a name that gtest
 * prints with any mismatch.
 */
#include "Framepick/WorkerPlan.h"

#include <gtest/gtest.h>

namespace framepick {
namespace {

// The rows expect the costliest frame to set the pace, with the other frames packed beside it
// while they fit within its cost plus an eighth. For example {8,5,4} gives 5+4=9, which fits
// within 8+1, so 2 workers. A cost of -1, or costs for fewer frames than `frames`, asks for as
// many workers as frames, cores and kMaxWorkers allow. No row expects fewer than one.
TEST(FramepickWorkerPlan, JustEnoughWorkersForTheCostliestFrame) {
  const struct {
    const char* name;
    std::vector<int64_t> costs;
    int frames;
    int cores;
    int workers;
  } kPlans[] = {
      {"6 alone, 4 and 2 together", {2, 4, 6}, 3, 8, 2},
      {"equal costs, one each", {5, 5, 5}, 3, 8, 3},
      {"within an eighth of the costliest", {8, 5, 4}, 3, 8, 2},
      {"the rest fit within an eighth of the costliest", {1, 1, 20}, 3, 8, 1},
      {"the costliest alone, the rest together", {1, 1, 20, 1}, 4, 8, 2},
      {"no more than the cores", {5, 5, 5}, 3, 2, 2},
      {"no more than kMaxWorkers", std::vector<int64_t>(12, 5), 12, 16, kMaxWorkers},
      {"a cost unknown: as many as may be", {2, -1, 6}, 3, 8, 3},
      {"costs of some frames only", {2, 4, 6}, 20, 8, kMaxWorkers},
      {"no costs", {}, 3, 8, 3},
      {"no frames", {}, 0, 8, 1},
      {"all free: still one", {0, 0}, 2, 8, 1},
  };
  for (const auto& p : kPlans) EXPECT_EQ(p.workers, PlanWorkers(p.costs, p.frames, p.cores)) << p.name;
}

// `busy` is indexed by worker, with -1 for a worker that has left, and `self` is the asking
// worker. A result of -1 means there is nothing to take. In the first row worker 0 takes frame 2,
// cost 6, and leaves 2 and 4 for the other worker.
TEST(FramepickWorkerPlan, NextFrameSharesTheCostliestFirstAndTakesInOrder) {
  const struct {
    const char* name;
    int self;
    std::vector<WaitingFrame> waiting;
    std::vector<int64_t> busy;
    int next;
  } kCases[] = {
      {"the first to start takes the costliest", 0, {{0, 2}, {1, 4}, {2, 6}}, {0, 0}, 2},
      // 4 and 2 fall to it together: the earlier goes first.
      {"the other takes the rest in order", 1, {{0, 2}, {1, 4}}, {7, 0}, 0},
      {"then what is left", 1, {{1, 4}}, {7, 0}, 1},
      {"three equal workers, one frame each", 1, {{1, 5}, {2, 5}}, {6, 0, 0}, 1},
      {"unknown costs count as equal", 2, {{2, -1}}, {1, 1, 0}, 2},
      {"unknown costs, in order", 0, {{0, -1}, {1, -1}, {2, -1}}, {0, 0, 0}, 0},
      {"a worker that left takes nothing", 1, {{0, 2}, {1, 4}, {2, 6}}, {-1, 0}, 0},
      {"one long busy: the rest fall to the free one", 1, {{3, 8}, {4, 1}}, {100, 0}, 3},
      {"nothing waiting", 0, {}, {0, 0}, -1},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.next, NextFrame(c.self, c.waiting, c.busy)) << c.name;
}

// Only the fourth field, running over total, is read, and one running task counts as the caller's
// own. So 3 running on 8 cores leaves 8-2=6, and 30 running still leaves 1. An empty, short,
// unreadable or zero count gives every core.
TEST(FramepickWorkerPlan, FreeCoresAreThoseNoOtherRunnableTaskWants) {
  const struct {
    const char* loadavg;
    int cores;
    int free;
  } kCases[] = {
      // Busy a minute ago, quiet now: the averages do not count.
      {"7.90 3.10 1.20 1/310 4212\n", 8, 8},
      {"0.10 0.05 0.01 3/310 4212\n", 8, 6},
      {"0.10 0.05 0.01 30/310 4212\n", 8, 1},
      {"0.10 0.05 0.01 8/310 4212\n", 8, 1},
      {"0.10 0.05 0.01 2/310 4212\n", 1, 1},
      {"", 8, 8},
      {"0.10 0.05", 4, 4},
      {"0.10 0.05 0.01 x/310 4212", 4, 4},
      {"0.10 0.05 0.01 0/310 4212", 4, 4},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.free, FreeCores(c.cores, c.loadavg)) << c.loadavg << " on " << c.cores;
}

}  // namespace
}  // namespace framepick
