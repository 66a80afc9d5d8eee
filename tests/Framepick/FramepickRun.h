// Runs the built Framepick program, as its caller does: posix_spawn with an
// argument vector, no shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VideoFixture.h"

namespace fptest {

struct RunResult {
  int exitCode = -1;   // -1 when the program did not exit normally
  bool hung = false;   // it was still running at its deadline and was killed
  std::string output;  // what it wrote to stdout and stderr
};

// Runs `program` (the built Framepick unless given) with `args`, killed at
// the deadline of support/deadline.h.
RunResult RunFramepick(const std::vector<std::string>& args, const std::string& program = FRAMEPICK_PATH);

// Copies the built program into `folder`, so a run's log lands there.
std::string CopyFramepickTo(const std::string& folder);

// A bitmap file as Framepick writes it, read without trusting it.
struct Bitmap {
  std::string bytes;
  bool ok = false;  // the headers are there and the sizes agree
  int width = 0;
  int height = 0;
  size_t stride = 0;
  uint32_t Field32(size_t offset) const;
  uint16_t Field16(size_t offset) const;
  Rgb Pixel(int x, int y) const;   // y counted from the top of the picture
  Rgb Average() const;             // over the picture outside the marker block
};

Bitmap ReadBitmap(const std::string& path);

// The names in `folder`, sorted.
std::vector<std::string> FolderNames(const std::string& folder);

}  // namespace fptest
