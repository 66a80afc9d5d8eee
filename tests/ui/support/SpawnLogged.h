// Starts a program beside the test with its output in a log file, so what
// it printed can be read when a case fails.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace guitest {

// `argv[0]` is looked up on PATH. With `ownGroup` the child leads a process
// group of its own, so the group can be killed with whatever it started.
// -1 when it could not be started.
pid_t SpawnLogged(std::vector<std::string> argv, std::vector<std::string> env, const std::string& log,
                  bool ownGroup);

}  // namespace guitest
