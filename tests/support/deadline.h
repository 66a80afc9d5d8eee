// The tests' deadlines: a hang fails its case within minutes, naming it,
// instead of stalling the run until CTest's limit. Deadlines are guards,
// not measures: each is several times what its work took here with the
// machine busy (eight cores at a load of 10 to 20), and a sanitizer build
// scales them again. CTest's limits for whole entries, beyond these, are in
// tests/CMakeLists.txt.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace hdxtest {

inline constexpr bool kSanitizerBuild =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// The code under test runs about three times slower under the sanitizers.
constexpr std::chrono::seconds Scaled(std::chrono::seconds seconds) { return kSanitizerBuild ? 3 * seconds : seconds; }

// A program a test starts or a child it forks: the slowest took 11 s (a PDF
// under an address-space limit), nearly all others below 1 s.
inline constexpr std::chrono::seconds kProgramDeadline = Scaled(std::chrono::seconds(60));
// A case, the programs it starts included: the slowest that sets no
// deadline of its own took 21 s.
inline constexpr std::chrono::seconds kCaseDeadline = Scaled(std::chrono::seconds(120));

// The running case may take `deadline` from its start instead of
// kCaseDeadline: for a case whose work is long, not for one that waits.
void SetCaseDeadline(std::chrono::seconds deadline);

// What a case has left at its end, after a wait that failed, to say what
// it waited for and to tear down.
inline constexpr std::chrono::seconds kStepMargin = Scaled(std::chrono::seconds(10));
// When a wait of at most `wait` that begins now ends: that long, but no
// later than kStepMargin before the running case's deadline, so a step
// that never comes fails naming what it waited for instead of the case
// being aborted. Any thread, a forked child's too.
std::chrono::steady_clock::time_point StepDeadline(std::chrono::seconds wait);

// How a child the test waited for ended.
struct ChildEnd {
  int status = -1;      // as waitpid gives it; -1, neither exit nor signal, when it failed
  bool killed = false;  // at the deadline, with SIGKILL
};

// Waits for the child `pid` to end, `deadline` at most. Past it the child
// is killed with SIGKILL, with its process group when it leads one (so a
// wrapper's children go too), and the running case fails naming `what` and
// the deadline. The child is reaped either way.
ChildEnd AwaitChild(pid_t pid, const std::string& what, std::chrono::seconds deadline = kProgramDeadline);

}  // namespace hdxtest
