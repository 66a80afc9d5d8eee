/*
 * PlanWorkers tries 1, 2, ... workers with costliest-first greedy packing. NextFrame replays that
 * packing over the current loads to pick a free worker's frame. FreeCores counts spare cores from
 * /proc/loadavg text.
 */
#include "Framepick/WorkerPlan.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace framepick {

int PlanWorkers(const std::vector<int64_t>& costs, int frames, int cores) {
  const int most = std::clamp(std::min(frames, cores), 1, kMaxWorkers);
  if (static_cast<int>(costs.size()) != frames || costs.empty() ||
      std::any_of(costs.begin(), costs.end(), [](int64_t c) { return c < 0; }))
    return most;
  std::vector<int64_t> sorted = costs;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  // For example, with costs {80,40,30,20} the bound is 90; two workers end at 80 and 90, so the
  // result is 2.
  const int64_t bound = sorted.front() + sorted.front() / 8;
  for (int workers = 1; workers < most; ++workers) {
    // Each frame to the worker with least to do so far.
    std::vector<int64_t> loads(workers, 0);
    for (int64_t c : sorted) *std::min_element(loads.begin(), loads.end()) += c;
    if (*std::max_element(loads.begin(), loads.end()) <= bound) return workers;
  }
  return most;
}

int NextFrame(int self, const std::vector<WaitingFrame>& waiting, const std::vector<int64_t>& busy) {
  std::vector<WaitingFrame> costliest = waiting;
  std::stable_sort(costliest.begin(), costliest.end(),
                   [](const WaitingFrame& a, const WaitingFrame& b) { return a.cost > b.cost; });
  std::vector<int64_t> load = busy;
  // Self is free, so its load starts at 0; the others start at the cost of their current frame,
  // and a negative load (a worker that has left) is never chosen.
  load[self] = 0;
  int next = -1;
  for (const WaitingFrame& f : costliest) {
    int least = self;
    for (size_t w = 0; w < load.size(); ++w)
      if (load[w] >= 0 && load[w] < load[least]) least = static_cast<int>(w);
    // The added 1 spreads frames of unknown or zero cost in turn.
    load[least] += std::max<int64_t>(f.cost, 0) + 1;
    if (least == self && (next < 0 || f.index < next)) next = f.index;
  }
  return next;
}

int FreeCores(int cores, const std::string& loadavg) {
  int runnable = 0;
  // The fourth field is runnable/total, and runnable includes this thread: for example, 8 cores
  // and "3/200" give 6.
  if (std::sscanf(loadavg.c_str(), "%*s %*s %*s %d/", &runnable) != 1 || runnable < 1) runnable = 1;
  return std::max(1, cores - (runnable - 1));
}

}  // namespace framepick
