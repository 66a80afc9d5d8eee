#include "support/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hdxtool {
namespace {

int g_writeError = 0;  // the first failed WriteStandardOutput's errno

}  // namespace

void WriteStandardOutput(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() && g_writeError == 0) g_writeError = errno;
}

void FlushStandardOutput() {
  if (std::fflush(stdout) != 0 && g_writeError == 0) g_writeError = errno;
}

int CheckStandardOutput(const char* tool, int status, const std::string& saved) {
  // stdio drops a buffer it could not write and keeps only this flag. The
  // descriptor is not closed: with standard output closed at start, its
  // number may be another file's by now.
  const bool failedBefore = std::ferror(stdout) != 0;
  int error = std::fflush(stdout) != 0 ? errno : 0;
  if (error == 0) error = g_writeError;
  if (!failedBefore && error == 0) return status;
  std::string line = std::string(tool) + ": cannot write standard output";
  if (error != 0) line += std::string(": ") + std::strerror(error);
  if (!saved.empty()) line += " (" + saved + " is saved)";
  std::fprintf(stderr, "%s\n", line.c_str());
  return status == 0 ? 1 : status;
}

}  // namespace hdxtool
