// Runs a program in a child process of its own with a deadline: started
// with posix_spawn (absolute path, argument vector, no shell) in a new
// process group, its standard output collected, and the whole group killed
// and the child reaped when the deadline passes. Any thread.
#pragma once

#include <string>
#include <vector>

namespace fqx {

struct ChildRun {
  enum class Outcome { kExited, kTimedOut, kFailed };
  Outcome outcome = Outcome::kFailed;
  int exitCode = -1;   // kExited: the exit status
  std::string output;  // standard output, up to the limit
};

// kFailed when the program cannot be started, is killed by a signal, or
// writes more than `maxOutput` bytes (it is killed then).
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, int deadlineMs,
                  size_t maxOutput);

}  // namespace fqx
