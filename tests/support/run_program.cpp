#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "support/temp_dir.h"

extern char** environ;

namespace hdxtest {

ProgramRun RunProgram(const std::vector<std::string>& argv) { return RunProgram(argv, StandardDescriptors{}); }

ProgramRun RunProgram(const std::vector<std::string>& argv, const StandardDescriptors& standard) {
  ProgramRun run;
  if (argv.empty()) return run;
  // Files, not pipes: a long output cannot block the child while we wait.
  TempDir dir;
  const std::string out = dir.File("out");
  const std::string err = dir.File("err");
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (standard.inputClosed) posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
  if (standard.outputClosed) {
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, standard.outputFull ? "/dev/full" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (standard.errorClosed) {
    posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return run;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

}  // namespace hdxtest
