// Runs a built program as its callers do: posix_spawn with an argument
// vector, no shell; its standard output and error kept apart. The program
// leads a process group of its own and is killed with it at its deadline
// (support/deadline.h), which fails the running case.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/deadline.h"

namespace hdxtest {

struct ProgramRun {
  int exitCode = -1;  // -1 when it did not exit normally
  int signal = 0;     // the signal that ended it, or 0
  bool killed = false;  // at its deadline
  std::string out;
  std::string err;
};

// argv[0] is the program's path. A longer `deadline` is for a program whose
// work is long.
ProgramRun RunProgram(const std::vector<std::string>& argv, std::chrono::seconds deadline = kProgramDeadline);

// The program's standard descriptors as a shell would leave them: closed
// ("<&-", ">&-", "2>&-") or standard output on /dev/full. Otherwise as
// RunProgram has them; a closed output reads back empty.
struct StandardDescriptors {
  bool inputClosed = false;
  bool outputClosed = false;
  bool outputFull = false;
  bool errorClosed = false;
};
ProgramRun RunProgram(const std::vector<std::string>& argv, const StandardDescriptors& standard,
                      std::chrono::seconds deadline = kProgramDeadline);

// Runs `script` with bash in a mount namespace of its own without /proc
// (as in a chroot), `args` being its $0, $1, .... When that cannot be done
// here, nothing runs and `skip` says why: it takes root and a mount
// namespace, and a sanitizer build's runtime needs /proc at exit.
ProgramRun RunWithoutProc(const std::string& script, const std::vector<std::string>& args, std::string* skip);

// Runs a program as an ordinary user, uid and gid 65534 unless `uid` says
// another, with its home and temporary folder in `dir`: the tests run as
// root, who reads everything. A test that counts the user's processes
// (RLIMIT_NPROC) takes a uid no other test uses.
ProgramRun RunAsUser(const std::string& dir, const std::vector<std::string>& args, unsigned uid = 65534);
// Why `tool` cannot run as that user here, or empty: it takes root and
// setpriv, and the user's way to the tool (the build tree's parents may
// shut it out) and into `dir` (whose parents may too). The tool must exit
// with 2 when given no arguments.
std::string CannotRunAsUser(const std::string& dir, const std::string& tool, unsigned uid = 65534);

// Runs a program with its address space limited to `mebibytes` (prlimit
// --as). One that ends by a signal, or is killed at its deadline, exits
// with 128 and the signal's number, as a shell tells it.
ProgramRun RunWithAddressLimit(long mebibytes, std::vector<std::string> argv);
// Why programs cannot run under such a limit here, or empty: a sanitizer
// build reserves its shadow memory at start, which no such limit leaves
// room for.
std::string NoAddressLimitHere();

}  // namespace hdxtest
