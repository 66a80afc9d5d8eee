// The real program as the GUI benchmarks run it: copied into a program
// folder of its own (the settings search begins there), with fresh home,
// settings, data and temporary folders, and settings a returning user has.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Makes `folder`/program/Harrowdex from `program`, the folders home, config,
// data and tmp beside it, and settings with the notices read and
// `recentDocument` (may be empty) the most recent document; points HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR of this process (and so of what
// it starts) there. The command line that runs the copy, under xvfb-run when
// there is no display; empty (noted on standard output) when it cannot be
// set up or run.
std::vector<std::string> PrepareProgram(const std::string& folder, const std::string& program,
                                        const std::string& recentDocument);

}  // namespace bench
