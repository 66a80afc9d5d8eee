// The caller's side of the frame grabber Framepick: its argument vector, one
// run of it under a deadline, and the log-panel lines for its exit codes.
//
// The program is started by absolute path with posix_spawn and an argument
// vector, never through a shell, so a video name from scanned media is one
// argument whatever characters it holds. It runs in a process group of its
// own; when the wait runs out the group is killed and the child reaped, so
// a late frame can never land in a folder the caller has moved on from.
//
// Any thread; each call runs and reaps its own child.
#pragma once

#include <string>
#include <vector>

namespace hdx {

inline constexpr int kFramepickWaitMs = 30000;
// What a run that outlived the wait is logged with: the code Windows reports
// for a process still running.
inline constexpr unsigned kFramepickStillActive = 259;

struct FramepickRequest {
  std::wstring program;       // absolute path of the program
  std::wstring video;
  std::wstring outputFolder;  // where "snap%d.bmp" go; no trailing "/"
  int frameCount = 3;
  int width = 150;
  int height = 150;
  int interval = 0;
};

enum class FramepickOutcome {
  NotStarted,  // the program could not be started; `error` tells why
  Exited,      // `exitCode` is its exit status
  Signalled,   // ended by a signal; `exitCode` is 128 + the signal
  TimedOut,    // killed at the deadline; `exitCode` is kFramepickStillActive
};

struct FramepickRun {
  FramepickOutcome outcome = FramepickOutcome::NotStarted;
  unsigned exitCode = 0;
  int error = 0;  // errno when not started
};

// argv[0] is the program path. A relative video path gets "./" in front so
// it cannot pose as an option.
std::vector<std::string> FramepickArguments(const FramepickRequest& request);
// The same, quoted as one line, for the trace log only.
std::wstring FramepickCommandLine(const FramepickRequest& request);

// Starts the program, waits up to `waitMs` and reaps it; past the deadline
// the child's process group is killed first.
FramepickRun RunFramepick(const FramepickRequest& request, int waitMs = kFramepickWaitMs);

// The line the log panel gets for an exit code: nothing for 0, the code's
// name for 1 to 14, else "error: Framepick exit code = %u (%s)" with the
// video path.
std::wstring FramepickExitLine(unsigned code, const std::wstring& video);

// "Framepick" in the program folder; empty when that folder is unknown.
std::wstring DefaultFramepickPath();

}  // namespace hdx
