// Log lines held back. While a hold is on for a thread, what that thread
// writes to the library log, the log panel's queue and the text log is kept,
// in order, instead of written; another thread gives the lines out later,
// in an order of its choosing. The scan's file readers use it so that the
// lines of every file come out in item order whichever worker read it.
//
// A hold belongs to the thread that made it; holds nest (the inner one
// collects until it ends).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hdx {

struct HeldLogLine {
  enum class Sink : uint8_t { Library, Panel, Text };
  Sink sink;
  int channel;  // of the library log
  std::wstring text;
};
using HeldLogLines = std::vector<HeldLogLine>;

class ScopedLogHold {
 public:
  // Lines of the calling thread go to `into` until the hold ends.
  explicit ScopedLogHold(HeldLogLines* into);
  ~ScopedLogHold();
  ScopedLogHold(const ScopedLogHold&) = delete;
  ScopedLogHold& operator=(const ScopedLogHold&) = delete;

 private:
  HeldLogLines* m_previous;
};

// Where the calling thread's lines go now; null when they are written.
HeldLogLines* HeldLogLinesOfThisThread();

// Writes one held line where it was meant to go (through the calling
// thread's own hold, if it has one).
void WriteHeldLine(const HeldLogLine& line);

}  // namespace hdx
