// What every benchmark needs to time itself against a reference tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Seconds on the monotonic clock.
double Now();
// The full path of a program found on PATH; empty when there is none.
std::string FindOnPath(const std::string& program);
inline bool OnPath(const std::string& program) { return !FindOnPath(program).empty(); }
// Runs argv (no shell; argv[0] looked up on PATH) with its standard output
// in `out` (created, mode 0600) and, when `quiet`, its error output
// discarded. Seconds taken, or -1 when it could not run or did not exit 0.
double RunTimed(const std::vector<std::string>& argv, const std::string& out = "/dev/null", bool quiet = false);
// The same for a pipeline: each stage's standard output feeds the next
// one's input, the last one's goes to `out`. -1 unless every stage exits 0.
double RunPipelineTimed(const std::vector<std::vector<std::string>>& stages, const std::string& out = "/dev/null",
                        bool quiet = false);
// gzip -6 of `file` into a scratch file in `folder`, then gzip -dc of that,
// in seconds; -1 for what could not run (no gzip on PATH).
struct GzipTimes {
  double compress = -1;
  double decompress = -1;
};
GzipTimes TimeGzip(const std::string& file, const std::string& folder);
// $TMPDIR, else /tmp.
std::string ScratchFolder();

// Prints `figure nproc N cores`, the cores this process may run on (its
// affinity: taskset limits it), and the load average, which every time
// here depends on. Every benchmark prints them first.
void PrintMachine();
// Notes that the comparison `figure` against `tool` was skipped because the
// tool is not installed. scripts/bench looks for this line: a run missing
// a tool fails unless HDX_BENCH_SKIP_TOOLS=1 said to skip installing them.
void ToolMissing(const std::string& figure, const std::string& tool);

// A command line of `--name value` pairs. Each option writes into the
// variable it was added with; Parse prints the usage line and answers false
// for an unknown name, a name without its value or a value that is not a
// number where one is wanted.
class OptionParser {
 public:
  explicit OptionParser(std::string usage) : m_usage(std::move(usage)) {}
  void Add(const char* name, uint64_t* value);
  void Add(const char* name, int* value);
  void Add(const char* name, std::string* value);
  bool Parse(int argc, char** argv) const;
  // Prints the usage line; false, so a caller can return it.
  bool Usage() const;

 private:
  struct Option {
    std::string name;
    uint64_t* u64 = nullptr;
    int* i32 = nullptr;
    std::string* text = nullptr;
  };
  std::string m_usage;
  std::vector<Option> m_options;
};

// A new folder of its own under `parent`, removed with everything in it
// when the object goes, unless HDX_BENCH_KEEP=1 asks to keep it (a note
// names it): the program copy a probe ran from then keeps its symbols for a
// profile. Path() is empty when it could not be made.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix, const std::string& parent = ScratchFolder());
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace bench
