// Runs code that would block for ever if a fault came back (opening a FIFO,
// reading a device) in a forked child under an alarm, so the fault fails the
// test instead of stopping the run. The alarm is a guard, not a measure: it
// is far longer than the work needs.
#pragma once

#include <functional>
#include <string>

namespace hdxtest {

inline constexpr unsigned kGuardSeconds = 30;

struct GuardedRun {
  bool finished = false;  // false: the alarm or another signal stopped the child
  std::string text;       // what the body returned
};

// Runs `body` in a forked child and hands back the text it returned. The
// body reports through that text: gtest checks made in the child are not
// seen by the parent, so the parent checks the text. A body that throws
// fails the calling test.
GuardedRun RunGuarded(const std::function<std::string()>& body, unsigned seconds = kGuardSeconds);

}  // namespace hdxtest
