/*
 * Runs the program under test and reads back what it leaves behind. RunFramepick spawns the
 * program with stdout and stderr sent to one temporary file and waits for it through
 * hdxtest::AwaitChild. It then returns that file's text together with the exit code or the hung
 * flag. Bitmap and ReadBitmap take a 24-bit bottom-up BMP apart using its fixed 54-byte headers,
 * and FolderNames lists a folder in sorted order.
 */
#include "FramepickRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/deadline.h"

extern char** environ;

namespace fptest {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

RunResult RunFramepick(const std::vector<std::string>& args, const std::string& program) {
  RunResult result;
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkstemp replaces the six X in place, so outputName holds the
  // real name afterwards for Slurp and unlink.
  std::string outputName = std::string(tmp && *tmp ? tmp : "/tmp") + "/framepick-output-XXXXXX";
  const int out = mkstemp(outputName.data());
  // When no temporary file can be made, the program is not run at all, and the result keeps
  // exitCode -1, hung false and empty output.
  if (out < 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the descriptor is closed at once; the child keeps its duplicates, and the
  // file is read back by name later.
  close(out);
  if (err == 0) {
    std::string what = program;
    for (const std::string& a : args) what += " " + a;
    const hdxtest::ChildEnd end = hdxtest::AwaitChild(pid, what);
    result.hung = end.killed;
    // A death by signal or a kill at the deadline leaves exitCode at -1.
    if (!end.killed && WIFEXITED(end.status)) result.exitCode = WEXITSTATUS(end.status);
  }
  // The file is read even when the spawn failed, in which case it is empty.
  result.output = Slurp(outputName);
  unlink(outputName.c_str());
  return result;
}

std::string CopyFramepickTo(const std::string& folder) {
  const std::string copy = folder + "/Framepick";
  std::ifstream in(FRAMEPICK_PATH, std::ios::binary);
  std::ofstream(copy, std::ios::binary) << in.rdbuf();
  chmod(copy.c_str(), 0755);
  return copy;
}

uint32_t Bitmap::Field32(size_t offset) const {
  uint32_t v = 0;
  // The field is little-endian, so the loop starts at the highest byte: bytes 36 00 00 00 give 54.
  // Nothing checks bounds, so offset + 4 must lie within bytes.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return v;
}

uint16_t Bitmap::Field16(size_t offset) const {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                               static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

Rgb Bitmap::Pixel(int x, int y) const {
  // Rows are stored bottom up from offset 54, each one padded to stride, so for height 47, y 0 is
  // file row 46. Each pixel is stored as B, G, R, which is why the order is reversed below.
  const size_t at = 54 + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
  return {static_cast<unsigned char>(bytes[at + 2]), static_cast<unsigned char>(bytes[at + 1]),
          static_cast<unsigned char>(bytes[at])};
}

Rgb Bitmap::Average() const {
  long sum[3] = {0, 0, 0};
  long count = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Stay clear of the marker block and the blur at its edges.
      if (x < kMarkerSize + 4 && y < kMarkerSize + 4) continue;
      const Rgb p = Pixel(x, y);
      sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
      ++count;
    }
  // This happens only when the whole picture lies inside the skipped corner.
  if (count == 0) return {};
  return {static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count), static_cast<int>(sum[2] / count)};
}

Bitmap ReadBitmap(const std::string& path) {
  Bitmap b;
  b.bytes = Slurp(path);
  if (b.bytes.size() < 54 || b.bytes.compare(0, 2, "BM") != 0) return b;
  b.width = static_cast<int>(b.Field32(18));
  b.height = static_cast<int>(b.Field32(22));
  // A failed check here leaves ok false, with width and height as they were read.
  if (b.width <= 0 || b.height <= 0 || b.width > 65536 || b.height > 65536) return b;
  // Rows round up to a multiple of 4 bytes: width 63 gives 189 bytes and a stride of 192, and
  // width 66 gives 198 bytes and a stride of 200.
  b.stride = (static_cast<size_t>(b.width) * 3 + 3) / 4 * 4;
  // Only an exact file length counts. Pixel itself checks nothing, so its reads stay in range only
  // when ok holds.
  b.ok = b.bytes.size() == 54 + b.stride * static_cast<size_t>(b.height);
  return b;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  // readdir returns names in no set order, so sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace fptest
