// Framepick: writes a few frames of one video as bitmap files. It prints
// nothing; its exit code and the optional log beside it are its only reports.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "Framepick/FrameGrabber.h"
#include "Framepick/FramepickLog.h"
#include "Framepick/FramepickMain.h"
#include "Framepick/HugePageHeap.h"

namespace {

std::string ProgramPath(const char* argv0) {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return argv0 ? argv0 : "Framepick";
  path.resize(static_cast<size_t>(n));
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  framepick::ServeAllocationsFromHugePages();
  framepick::FramepickLog log(framepick::LogPathForProgram(ProgramPath(argc > 0 ? argv[0] : nullptr)));
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return framepick::FramepickMain(args, log, [](const framepick::FramepickSettings& s, framepick::FramepickLog& l) {
    return framepick::GrabFrames(s, l);
  });
}
