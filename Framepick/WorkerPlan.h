// How many workers share the frames of one run, each decoding with a
// reader and a decoder of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace framepick {

constexpr int kMaxWorkers = 4;

// Workers for `frames` frames on `cores` cores, at most one per frame and
// kMaxWorkers. When `costs` holds the decoding cost of every frame (none
// below 0, which stands for unknown), just enough workers that, the
// costliest frames going first, none has much more to do than the costliest
// frame alone: each more would cost a decoder's memory and gain little.
int PlanWorkers(const std::vector<int64_t>& costs, int frames, int cores);

// A frame waiting to be taken: its index and its decoding cost (below 0:
// unknown).
struct WaitingFrame {
  int index;
  int64_t cost;
};

// The index of the frame that worker `self`, free now, takes next of
// `waiting` (in order of index; -1 when empty), given the cost of the frame
// each worker is on (`busy`, by worker; below 0 for one that has left). The
// costliest frames are shared out first, each to the worker with least to
// do so far, `self` first among equals; of those falling to `self`, it
// takes the first in order, so that frames are done about in the order they
// are written. Unknown costs count as equal.
int NextFrame(int self, const std::vector<WaitingFrame>& waiting, const std::vector<int64_t>& busy);

// Of `cores`, those that other work leaves free now, at least one:
// `loadavg` is the text of /proc/loadavg, whose fourth field counts the
// tasks runnable at this moment, the calling thread among them. The load
// averages are no guide: they lag a minute behind, and would count the
// work of Framepick's own run for the video before. All `cores` when the
// text tells nothing.
int FreeCores(int cores, const std::string& loadavg);

}  // namespace framepick
