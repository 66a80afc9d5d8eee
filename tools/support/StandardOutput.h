// The last step of every tool, as coreutils' close_stdout is theirs: what a
// tool printed may still sit in stdio's buffer, and a full disk, a closed
// descriptor or a broken pipe shows only when it is written out.
#pragma once

#include <string>
#include <string_view>

namespace hdxtool {

// Writes `bytes` to standard output. stdio writes a block larger than its
// buffer at once and keeps no part of one that failed, so the reason is
// kept here for CheckStandardOutput, which could not learn it later.
void WriteStandardOutput(std::string_view bytes);

// Writes out what is buffered, before the tool writes to a path that may
// be its own standard output; a failure is kept as WriteStandardOutput's.
void FlushStandardOutput();

// Writes out what is left of standard output. When any of it could not be
// written, says so on standard error ("hdx-scan: cannot write standard
// output: No space left on device", then "(DOC is saved)" when `saved`
// names a file the tool saved, which stays) and returns 1, or `status`
// when that tells a failure already; else returns `status`. Call it from
// main, as the tool's exit status, once all is printed.
int CheckStandardOutput(const char* tool, int status, const std::string& saved = std::string());

}  // namespace hdxtool
