/*
 * Helpers shared by the benchmark programs: a monotonic clock, a PATH lookup, timed runs of child
 * programs, a print of the machine's cores and load, a gzip reference timing, a parser of "--name
 * value" options and a temporary folder. RunTimed and TimeGzip both go through RunPipelineTimed,
 * whose time runs from before the first spawn to after the last child is reaped, or is -1 on any
 * failure.
 */
#include "support/bench_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/cpu_count.h"

extern char** environ;

namespace bench {

// Differences of two calls are immune to wall-clock changes; the value alone has no fixed origin.
double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Each PATH entry is tried in order, and empty ones are skipped rather than taken as the current
// folder. For example, "/a::/b" tries "/a/sort" and then "/b/sort". The loop runs while start <=
// size so that the last entry is reached.
std::string FindOnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

double RunTimed(const std::vector<std::string>& argv, const std::string& out, bool quiet) {
  return RunPipelineTimed({argv}, out, quiet);
}

// Any empty stage, a pipe or spawn failure, a failed wait, or a child that was killed or exited
// non-zero gives -1. Children already started are still waited for.
double RunPipelineTimed(const std::vector<std::vector<std::string>>& stages, const std::string& out, bool quiet) {
  if (stages.empty()) return -1;
  for (const auto& argv : stages)
    if (argv.empty()) return -1;
  const double start = Now();
  std::vector<pid_t> pids;
  int input = -1;  // the read end of the previous stage's pipe
  bool started = true;
  for (size_t i = 0; i < stages.size() && started; ++i) {
    const bool last = i + 1 == stages.size();
    int pipeFds[2] = {-1, -1};
    // The last stage needs no pipe, since its output goes to `out`. O_CLOEXEC keeps pipe ends out
    // of later children, and the dup2 onto stdin or stdout drops that flag for the copy.
    if (!last && pipe2(pipeFds, O_CLOEXEC) != 0) {
      started = false;
      break;
    }
    std::vector<char*> args;
    for (const std::string& a : stages[i]) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (last)
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else
      posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
      pids.push_back(pid);
    else
      started = false;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copies at once so that each reader sees end of input when its writer
    // exits.
    if (input >= 0) close(input);
    if (!last) close(pipeFds[1]);
    input = last ? -1 : pipeFds[0];
  }
  // This is only reached when spawning stopped early and left a read end open.
  if (input >= 0) close(input);
  bool ok = started;
  for (pid_t pid : pids) {
    int status = 0;
    // The wait is retried only when a signal interrupted it.
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        ok = false;
        break;
      }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  const double seconds = Now() - start;
  return ok ? seconds : -1;
}

std::string ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

void PrintMachine() {
  std::printf("figure nproc %u cores\n", platform::UsableCores());
  double load[3] = {-1, -1, -1};
  if (getloadavg(load, 3) > 0) std::printf("figure load-average %.2f load\n", load[0]);
  std::fflush(stdout);
}

void ToolMissing(const std::string& figure, const std::string& tool) {
  std::printf("note: comparison %s skipped: %s not found\n", figure.c_str(), tool.c_str());
  std::fflush(stdout);
}

// Decompression runs only if compression succeeded, and the .gz file is removed either way.
GzipTimes TimeGzip(const std::string& file, const std::string& folder) {
  GzipTimes times;
  if (!OnPath("gzip")) return times;
  const std::string gz = folder + "/reference.gz";
  times.compress = RunTimed({"gzip", "-6", "-c", file}, gz);
  if (times.compress > 0) times.decompress = RunTimed({"gzip", "-dc", gz});
  std::error_code ignored;
  std::filesystem::remove(gz, ignored);
  return times;
}

void OptionParser::Add(const char* name, uint64_t* value) { m_options.push_back({name, value, nullptr, nullptr}); }
void OptionParser::Add(const char* name, int* value) { m_options.push_back({name, nullptr, value, nullptr}); }
void OptionParser::Add(const char* name, std::string* value) { m_options.push_back({name, nullptr, nullptr, value}); }

bool OptionParser::Usage() const {
  std::fprintf(stderr, "usage: %s\n", m_usage.c_str());
  return false;
}

// Arguments come in pairs. An unknown name, a missing value, non-digits, overflow or a leading
// minus (which strtoull would wrap) prints the usage and fails. If a name is registered twice, the
// last registration wins.
bool OptionParser::Parse(int argc, char** argv) const {
  for (int i = 1; i < argc; i += 2) {
    const Option* option = nullptr;
    for (const Option& o : m_options)
      if (o.name == argv[i]) option = &o;
    if (!option || i + 1 >= argc) return Usage();
    const char* value = argv[i + 1];
    if (option->text) {
      *option->text = value;
      continue;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(value, &end, 10);
    if (errno != 0 || end == value || *end != '\0' || *value == '-') return Usage();
    if (option->u64) *option->u64 = number;
    if (option->i32) {
      // For example, "--runs 3000000000" fails here but would fit a uint64_t option.
      if (number > 0x7FFFFFFF) return Usage();
      *option->i32 = static_cast<int>(number);
    }
  }
  return true;
}

// mkdtemp fills in the X's in place. On failure the path stays empty, which callers check.
ScratchDir::ScratchDir(const std::string& prefix, const std::string& parent) {
  std::string pattern = parent + "/" + prefix + "-XXXXXX";
  if (mkdtemp(pattern.data()))
    m_path = pattern;
  else
    std::perror("mkdtemp");
}

ScratchDir::~ScratchDir() {
  if (m_path.empty()) return;
  // Setting HDX_BENCH_KEEP=1 keeps the folder for inspection.
  if (const char* keep = std::getenv("HDX_BENCH_KEEP"); keep && std::string(keep) == "1") {
    std::printf("note: kept %s\n", m_path.c_str());
    return;
  }
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace bench
