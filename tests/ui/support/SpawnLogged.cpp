/*
 * Starts a program beside the caller with its standard output and error appended to a log file,
 * and optionally makes it the leader of a new process group.
 */
#include "ui/support/SpawnLogged.h"

#include <fcntl.h>
#include <spawn.h>

namespace guitest {

pid_t SpawnLogged(std::vector<std::string> argv, std::vector<std::string> env, const std::string& log,
                  bool ownGroup) {
  // `argv` and `env` are copies owned by this call, so their strings' buffers give the writable
  // char* arrays the spawn call takes, each array ending in a null pointer.
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid the group id.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp reports failure in its return value, so `pid` is used only when that value is 0.
  return rc == 0 ? pid : -1;
}

}  // namespace guitest
