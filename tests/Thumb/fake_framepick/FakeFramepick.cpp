// A stand-in for Framepick in the thumbnail store's tests. It takes the
// real program's arguments and does what its input file says, one
// "key=value" a line:
//   frames=N    bitmaps "snap0.bmp" ... to write (default: the -n value)
//   exit=C      exit code (default 0)
//   sleep_ms=M  sleep after writing, before exiting
// It also writes its arguments (one a line) to "<input>.args" and its
// process id to "<input>.pid", beside the input.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// A 24-bit bottom-up bitmap as Framepick writes it, one colour per frame.
std::string Bitmap(int width, int height, int frame) {
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t pixels = stride * static_cast<uint32_t>(height);
  std::string out = "BM";
  Put32(out, pixels + 54);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, pixels);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  const char blue = static_cast<char>(40 * frame), green = static_cast<char>(255 - 60 * frame),
             red = static_cast<char>(80 * frame);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out += blue;
      out += green;
      out += red;
    }
    out.append(stride - static_cast<uint32_t>(width) * 3, '\0');
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output;
  int count = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (a == "-n" && i + 1 < argc) {
      count = std::atoi(argv[++i]);
    } else if (a[0] == '-' && i + 1 < argc) {
      ++i;
    } else if (a[0] != '-') {
      input = a;
    }
  }
  if (input.empty()) return 1;
  {
    std::ofstream args(input + ".args");
    for (int i = 0; i < argc; ++i) args << argv[i] << "\n";
    std::ofstream(input + ".pid") << getpid() << "\n";
  }
  std::ifstream script(input);
  if (!script) return 2;
  int frames = count, code = 0, sleepMs = 0;
  std::string line;
  while (std::getline(script, line)) {
    std::istringstream kv(line);
    std::string key, value;
    if (!std::getline(kv, key, '=') || !std::getline(kv, value)) continue;
    if (key == "frames") frames = std::atoi(value.c_str());
    if (key == "exit") code = std::atoi(value.c_str());
    if (key == "sleep_ms") sleepMs = std::atoi(value.c_str());
  }
  if (output.empty() || access(output.c_str(), W_OK) != 0) return 3;
  for (int i = 0; i < frames; ++i) {
    std::ofstream bmp(output + "/snap" + std::to_string(i) + ".bmp", std::ios::binary);
    bmp << Bitmap(50, 30, i);
  }
  if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
  return code;
}
