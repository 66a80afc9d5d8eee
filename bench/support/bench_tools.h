// What every benchmark needs to time itself against a reference tool.
#pragma once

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
// $TMPDIR, else /tmp.
std::string ScratchFolder();

}  // namespace bench
