// File digest throughput against the usual command-line tools on the same
// file in the same run, with the file in the page cache for both.
//
//   digest [--mib N] [--dir FOLDER] [--runs N]
//
// Prints `figure digest-<algo> <MB/s> MB/s` (MB = 10^6 bytes) and, for each
// tool found on PATH, `figure digest-<algo>-vs-<tool> <ratio> x`, the ratio
// being our time over the tool's. Each time is the best of --runs.
#include "support/bench_tools.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "libfqx/digest/fqx_digest.h"
#include "platform/codepage.h"

extern char** environ;

namespace {

struct Options {
  uint64_t mib = 512;
  std::string dir;
  int runs = 3;
};

struct Digest {
  const char* name;
  std::function<std::string(const wchar_t*)> ours;
  std::vector<std::string> tool;  // argv before the file name
  bool reversedCrc;               // our text holds the value's bytes lowest first
};

bool ParseOptions(int argc, char** argv, Options* options) {
  options->dir = bench::ScratchFolder();
  bench::OptionParser parser("digest [--mib N] [--dir FOLDER] [--runs N]");
  parser.Add("--mib", &options->mib);
  parser.Add("--dir", &options->dir);
  parser.Add("--runs", &options->runs);
  if (!parser.Parse(argc, argv)) return false;
  options->runs = std::max(1, options->runs);
  return options->mib > 0 || parser.Usage();
}

// Pseudo-random bytes, so no file system or cache layer can shortcut them.
bool MakeFile(const std::string& path, uint64_t mib) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
  uint64_t x = 0x9e3779b97f4a7c15u;
  bool ok = true;
  for (uint64_t m = 0; m < mib && ok; ++m) {
    for (uint64_t& v : block) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      v = x;
    }
    ok = write(fd, block.data(), 1 << 20) == (1 << 20);
  }
  return close(fd) == 0 && ok;
}

void WarmCache(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<char> buffer(1 << 20);
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
  close(fd);
}

// The first hex word of the right length outside comment lines, lower-cased.
std::string ToolDigest(const std::string& out, size_t length) {
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    std::stringstream words(line);
    std::string word;
    while (words >> word) {
      const auto hex = [](unsigned char c) { return std::isxdigit(c) != 0; };
      if (word.size() != length || !std::all_of(word.begin(), word.end(), hex)) continue;
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return word;
    }
  }
  return std::string();
}

std::string ReversePairs(const std::string& hex) {
  std::string out;
  for (size_t i = hex.size(); i >= 2; i -= 2) out += hex.substr(i - 2, 2);
  return out;
}

void Measure(const Digest& d, const std::string& file, const std::string& out, uint64_t bytes,
             int runs) {
  const std::wstring wide = platform::DecodeOsName(file);
  double ours = 1e300;
  std::string text;
  for (int r = 0; r < runs; ++r) {
    const double start = bench::Now();
    text = d.ours(wide.c_str());
    ours = std::min(ours, bench::Now() - start);
  }
  if (text.empty()) {
    std::printf("note: %s digest failed\n", d.name);
    return;
  }
  std::printf("figure digest-%s %.1f MB/s\n", d.name, bytes / 1e6 / ours);

  const std::string& tool = d.tool[0];
  if (!bench::OnPath(tool)) {
    bench::ToolMissing(std::string("digest-") + d.name + "-vs-" + tool, tool);
    return;
  }
  std::vector<std::string> argv = d.tool;
  argv.push_back(file);
  double theirs = 1e300;
  for (int r = 0; r < runs; ++r) {
    const double seconds = bench::RunTimed(argv, out);
    if (seconds < 0) {
      std::printf("note: %s failed, comparison skipped\n", tool.c_str());
      return;
    }
    theirs = std::min(theirs, seconds);
  }
  const std::string expected = d.reversedCrc ? ReversePairs(text) : text;
  if (ToolDigest(out, expected.size()) != expected) {
    std::printf("note: %s gave a different digest than ours\n", tool.c_str());
  }
  std::printf("figure digest-%s-vs-%s %.3f x\n", d.name, tool.c_str(), ours / theirs);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  bench::PrintMachine();
  const bench::ScratchDir scratch("hdx-digest-bench", options.dir);
  if (scratch.Path().empty()) return 1;
  const std::string file = scratch.Path() + "/data";
  const std::string out = file + ".out";
  const uint64_t bytes = options.mib << 20;
  if (!MakeFile(file, options.mib)) {
    std::perror(file.c_str());
    return 1;
  }
  WarmCache(file);

  const Digest kDigests[] = {
      {"crc32", [](const wchar_t* p) { return fqx::GetFileCrc32(p); }, {"rhash", "--crc32"}, true},
      {"md5", [](const wchar_t* p) { return fqx::GetFileMd5(p); }, {"md5sum"}, false},
      {"sha1", [](const wchar_t* p) { return fqx::GetFileSha1(p); }, {"sha1sum"}, false},
      {"sha256", [](const wchar_t* p) { return fqx::GetFileSha2(p, 256); }, {"sha256sum"}, false},
      {"sha512", [](const wchar_t* p) { return fqx::GetFileSha2(p, 512); }, {"sha512sum"}, false},
  };
  for (const Digest& d : kDigests) {
    Measure(d, file, out, bytes, options.runs);
    std::fflush(stdout);
  }
  return 0;
}
