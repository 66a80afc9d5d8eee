/*
 * Starts programs with posix_spawn, keeping their standard output and error in files of a
 * temporary folder that are read back once the child has ended. The other runners put another
 * program in front of the given argument vector: unshare for a namespace without /proc, env and
 * setpriv for an ordinary user, prlimit for an address-space limit. Each probe returns a reason to
 * skip, or empty when its runner can work here.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/temp_dir.h"

// The child inherits this process's whole environment.
extern char** environ;

namespace hdxtest {

ProgramRun RunProgram(const std::vector<std::string>& argv, std::chrono::seconds deadline) {
  return RunProgram(argv, StandardDescriptors{}, deadline);
}

// The script's first line exits 99 when /proc cannot be unmounted or still shows, and that exit
// becomes a skip carrying the shell's error text.
ProgramRun RunWithoutProc(const std::string& script, const std::vector<std::string>& args, std::string* skip) {
  skip->clear();
  if (kSanitizerBuild) *skip = "a sanitizer build's tools need /proc";
  if (skip->empty() && ::geteuid() != 0) *skip = "needs root to unmount /proc in a mount namespace";
  if (!skip->empty()) return {};
  std::vector<std::string> argv = {"/usr/bin/unshare", "-m", "/bin/bash", "-c",
                                   "umount -l /proc && ! test -e /proc/self || exit 99\n" + script};
  argv.insert(argv.end(), args.begin(), args.end());
  ProgramRun run = RunProgram(argv);
  if (run.exitCode == 99) *skip = "cannot unmount /proc in a mount namespace here: " + run.err;
  return run;
}

ProgramRun RunProgram(const std::vector<std::string>& argv, const StandardDescriptors& standard,
                      std::chrono::seconds deadline) {
  ProgramRun run;
  // An empty vector starts nothing and reads as a run that did not exit normally (exitCode -1).
  if (argv.empty()) return run;
  // Files, not pipes: a long output cannot block the child while we wait.
  TempDir dir;
  const std::string out = dir.File("out");
  const std::string err = dir.File("err");
  std::vector<char*> args;
  // posix_spawn takes char* const[] but does not write through it; the list ends with the null
  // entry argv needs.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (standard.inputClosed) posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
  if (standard.outputClosed) {
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  } else {
    // On /dev/full every write to standard output fails with ENOSPC.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, standard.outputFull ? "/dev/full" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (standard.errorClosed) {
    posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // A group of its own, so a wrapper's children go with it at the deadline.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Process group 0 makes the child's group id its own pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: args[0] must be a path, with no PATH search, and a failure to
  // start leaves exitCode -1.
  const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  std::string what;
  // The command line joined by spaces, for AwaitChild to name the program.
  for (const std::string& a : argv) what += (what.empty() ? "" : " ") + a;
  const ChildEnd end = AwaitChild(pid, what, deadline);
  run.killed = end.killed;
  // A run ended by a signal keeps exitCode -1.
  if (WIFEXITED(end.status)) run.exitCode = WEXITSTATUS(end.status);
  if (WIFSIGNALED(end.status)) run.signal = WTERMSIG(end.status);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

ProgramRun RunAsUser(const std::string& dir, const std::vector<std::string>& args, unsigned uid) {
  const std::string id = std::to_string(uid);
  // For uid 65534 this gives /usr/bin/env HOME=dir TMPDIR=dir /usr/bin/setpriv --reuid=65534
  // --regid=65534 --clear-groups, then args; the gid always equals the uid.
  std::vector<std::string> argv = {"/usr/bin/env", "HOME=" + dir};
  argv.insert(argv.end(), {"TMPDIR=" + dir, "/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv);
}

std::string CannotRunAsUser(const std::string& dir, const std::string& tool, unsigned uid) {
  if (::geteuid() != 0) return "needs root";
  for (const char* program : {"/usr/bin/setpriv", "/usr/bin/env", "/usr/bin/touch"})
    if (::access(program, X_OK) != 0) return std::string("needs ") + program;
  const std::string user = "uid " + std::to_string(uid);
  const ProgramRun usage = RunAsUser(dir, {tool}, uid);
  // Run with no arguments the tool should exit 2; any other code, such as a refusal to execute,
  // becomes the reason.
  if (usage.exitCode != 2) return user + " cannot run " + tool + " here: " + usage.err;
  const std::string probe = dir + "/probe";
  // Touching a file as the user proves it can write into the folder; the probe is removed
  // afterwards.
  if (RunAsUser(dir, {"/usr/bin/touch", probe}, uid).exitCode != 0) return user + " cannot write into " + dir;
  ::unlink(probe.c_str());
  return {};
}

ProgramRun RunWithAddressLimit(long mebibytes, std::vector<std::string> argv) {
  // prlimit takes bytes: 256 MiB gives --as=268435456.
  argv.insert(argv.begin(), {"/usr/bin/prlimit", "--as=" + std::to_string(mebibytes * 1024 * 1024)});
  ProgramRun run = RunProgram(argv);
  // As a shell reports it: SIGKILL (9) gives 137.
  if (run.signal) run.exitCode = 128 + run.signal;
  return run;
}

std::string NoAddressLimitHere() {
  if (kSanitizerBuild) return "a sanitizer build cannot start under an address-space limit";
  if (::access("/usr/bin/prlimit", X_OK) != 0) return "needs /usr/bin/prlimit";
  return {};
}

}  // namespace hdxtest
