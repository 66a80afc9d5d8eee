// Runs a built program as its callers do: posix_spawn with an argument
// vector, no shell; its standard output and error kept apart.
#pragma once

#include <string>
#include <vector>

namespace hdxtest {

struct ProgramRun {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

// argv[0] is the program's path.
ProgramRun RunProgram(const std::vector<std::string>& argv);

// The program's standard descriptors as a shell would leave them: closed
// ("<&-", ">&-", "2>&-") or standard output on /dev/full. Otherwise as
// RunProgram has them; a closed output reads back empty.
struct StandardDescriptors {
  bool inputClosed = false;
  bool outputClosed = false;
  bool outputFull = false;
  bool errorClosed = false;
};
ProgramRun RunProgram(const std::vector<std::string>& argv, const StandardDescriptors& standard);

// Runs `script` with bash in a mount namespace of its own without /proc
// (as in a chroot), `args` being its $0, $1, .... When that cannot be done
// here, nothing runs and `skip` says why: it takes root and a mount
// namespace, and a sanitizer build's runtime needs /proc at exit.
ProgramRun RunWithoutProc(const std::string& script, const std::vector<std::string>& args, std::string* skip);

// Runs a program as an ordinary user, uid and gid 65534 unless `uid` says
// another, with its home and temporary folder in `dir`: the tests run as
// root, who reads everything. A test that counts the user's processes
// (RLIMIT_NPROC) takes a uid no other test uses. It is killed past a guard
// far beyond what it takes.
ProgramRun RunAsUser(const std::string& dir, const std::vector<std::string>& args, unsigned uid = 65534);
// Why `tool` cannot run as that user here, or empty: it takes root and
// setpriv, and the user's way to the tool (the build tree's parents may
// shut it out) and into `dir` (whose parents may too). The tool must exit
// with 2 when given no arguments.
std::string CannotRunAsUser(const std::string& dir, const std::string& tool, unsigned uid = 65534);

// Runs a program with its address space limited to `mebibytes` (prlimit
// --as), killed when it runs past a guard far beyond what it takes. One
// that ends by a signal, or is killed waiting forever, exits with 128 and
// the signal's number, as a shell tells it.
ProgramRun RunWithAddressLimit(long mebibytes, std::vector<std::string> argv);
// Why programs cannot run under such a limit here, or empty: a sanitizer
// build reserves its shadow memory at start, which no such limit leaves
// room for.
std::string NoAddressLimitHere();

}  // namespace hdxtest
