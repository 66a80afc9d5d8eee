// The catalog scan on a generated tree, beside the usual command-line tools
// on the same tree in the same run, with the trees in the page cache.
//
//   scan [--files N] [--folders N] [--mib N] [--dir FOLDER] [--runs N]
//
// (a) Metadata only: N files (default 200,000) in --folders folders
//     (default N / 10), against `find <root> -printf '%s %T@ %p\n'`.
// (b) All five digests over --mib MiB of files (default 2048), against
//     `rhash --crc32 --md5 --sha1 --sha256 --sha512 -r <root>`.
// (c) The heap bytes each item of the finished catalog of (a) takes.
//
// Prints `figure <name> <value> <unit>` lines; a ratio is our time over the
// tool's (below 1: we are faster). Each time is the best of --runs.
#include "support/HeadlessScan.h"
#include "support/bench_tools.h"
#include <fcntl.h>
#include <ftw.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Main/MakeCatalogPreset.h"
#include "Main/TextLog.h"
#include "platform/codepage.h"

extern char** environ;

namespace {

struct Options {
  uint64_t files = 200000;
  uint64_t folders = 0;  // 0: files / 10
  uint64_t mib = 2048;
  std::string dir;
  int runs = 3;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  options->dir = bench::ScratchFolder();
  bench::OptionParser parser("scan [--files N] [--folders N] [--mib N] [--dir FOLDER] [--runs N]");
  parser.Add("--files", &options->files);
  parser.Add("--folders", &options->folders);
  parser.Add("--mib", &options->mib);
  parser.Add("--dir", &options->dir);
  parser.Add("--runs", &options->runs);
  if (!parser.Parse(argc, argv)) return false;
  options->runs = std::max(1, options->runs);
  if (options->folders == 0) options->folders = std::max<uint64_t>(1, options->files / 10);
  return (options->files > 0 && options->mib > 0) || parser.Usage();
}

// Pseudo-random bytes, so no file system or cache layer can shortcut them.
class Noise {
 public:
  void Fill(char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      m_x ^= m_x << 13;
      m_x ^= m_x >> 7;
      m_x ^= m_x << 17;
      data[i] = static_cast<char>(m_x);
    }
  }

 private:
  uint64_t m_x = 0x9e3779b97f4a7c15u;
};

bool WriteFile(const std::string& path, const char* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 && done == size;
}

// `folders` folders, a hundredth of them at the top and the rest below
// those, with the files spread evenly over all; each file up to 255 bytes.
bool MakeMetadataTree(const std::string& root, uint64_t files, uint64_t folders) {
  const uint64_t tops = std::max<uint64_t>(1, folders / 100);
  std::vector<std::string> all;
  for (uint64_t t = 0; t < tops && all.size() < folders; ++t) {
    const std::string top = root + "/t" + std::to_string(t);
    if (mkdir(top.c_str(), 0755) != 0) return false;
    all.push_back(top);
  }
  for (uint64_t s = 0; all.size() < folders; ++s) {
    const std::string sub = all[s % tops] + "/d" + std::to_string(s);
    if (mkdir(sub.c_str(), 0755) != 0) return false;
    all.push_back(sub);
  }
  char data[256];
  Noise noise;
  noise.Fill(data, sizeof data);
  for (uint64_t f = 0; f < files; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%07llu.dat", static_cast<unsigned long long>(f));
    if (!WriteFile(all[f % all.size()] + name, data, f % 256)) return false;
  }
  return true;
}

// `mib` MiB of files of mixed sizes (64 KiB to 16 MiB) in 16 folders.
bool MakeDigestTree(const std::string& root, uint64_t mib) {
  static const size_t kSizes[] = {64 << 10, 256 << 10, 1 << 20, 4 << 20, 16 << 20, 3 << 20, 100 << 10};
  std::vector<char> block(16 << 20);
  Noise noise;
  uint64_t left = mib << 20;
  for (int d = 0; d < 16; ++d)
    if (mkdir((root + "/d" + std::to_string(d)).c_str(), 0755) != 0) return false;
  for (uint64_t f = 0; left > 0; ++f) {
    const size_t size = static_cast<size_t>(std::min<uint64_t>(left, kSizes[f % std::size(kSizes)]));
    noise.Fill(block.data(), size);
    const std::string path = root + "/d" + std::to_string(f % 16) + "/file" + std::to_string(f) + ".bin";
    if (!WriteFile(path, block.data(), size)) return false;
    left -= size;
  }
  return true;
}

void RemoveTree(const std::string& root) {
  nftw(
      root.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 64,
      FTW_DEPTH | FTW_PHYS);
}

struct ScanResult {
  double seconds = -1;
  hdx::CatalogPtr catalog;
  uint64_t items = 0;
};

// One run of the scan engine over `root` with the preset's tasks.
ScanResult Scan(const std::string& root, const MakeCatalogPreset& preset) {
  ScanResult result;
  const double start = bench::Now();
  hdxtool::ScanResult scan = hdxtool::ScanFolder(root, preset);
  if (!scan.catalog) return result;
  result.seconds = bench::Now() - start;
  result.catalog = scan.catalog;
  result.items = scan.items;
  return result;
}

size_t HeapInUse() {
  malloc_trim(0);
  return mallinfo2().uordblks;
}

void Ratio(const char* name, double ours, double tool, const char* toolName) {
  if (tool > 0 && ours > 0)
    std::printf("figure %s-vs-%s %.3f x\n", name, toolName, ours / tool);
  else
    std::printf("note: %s not run, no comparison for %s\n", toolName, name);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  const bench::ScratchDir scratch("hdx-bench-scan", options.dir);
  if (scratch.Path().empty()) return 1;
  const std::string& base = scratch.Path();
  const std::string metaRoot = base + "/meta";
  const std::string digestRoot = base + "/digests";
  int status = 0;
  // The per-file log lines go where the program puts them: a real file.
  hdx::GetTextLog().SetPath(platform::DecodeOsName(base + "/HDX.log"));

  // (a) and (c)
  if (mkdir(metaRoot.c_str(), 0755) != 0 || !MakeMetadataTree(metaRoot, options.files, options.folders)) {
    std::fprintf(stderr, "could not make the metadata tree\n");
    return 1;
  }
  MakeCatalogPreset metadata = hdx::MakeCatalog::MetadataOnlyPreset();
  const std::vector<std::string> find = {"find", metaRoot, "-printf", "%s %T@ %p\\n"};
  bench::RunTimed(find);  // fills the inode and dentry caches for both
  // Ours and the tool take turns, so a change in the machine's load hits both.
  double ours = -1;
  double findTime = -1;
  bool findMissing = false;
  uint64_t items = 0;
  double bytesPerItem = 0;
  for (int run = 0; run < options.runs; ++run) {
    const size_t before = HeapInUse();
    ScanResult scan = Scan(metaRoot, metadata);
    if (scan.seconds < 0) {
      status = 1;
      break;
    }
    ours = ours < 0 ? scan.seconds : std::min(ours, scan.seconds);
    items = scan.items;
    bytesPerItem = static_cast<double>(HeapInUse() - before) / static_cast<double>(std::max<uint64_t>(1, items));
    scan.catalog.reset();
    const double t = bench::RunTimed(find);
    if (t < 0) findMissing = true;
    findTime = findTime < 0 ? t : std::min(findTime, t);
  }
  std::printf("figure scan-metadata-items %llu items\n", static_cast<unsigned long long>(items));
  std::printf("figure scan-metadata-items-per-s %.0f items/s\n", ours > 0 ? items / ours : 0.0);
  Ratio("scan-metadata", ours, findMissing ? -1 : findTime, "find");
  std::printf("figure scan-bytes-per-item %.1f bytes\n", bytesPerItem);
  RemoveTree(metaRoot);

  // (b)
  if (mkdir(digestRoot.c_str(), 0755) != 0 || !MakeDigestTree(digestRoot, options.mib)) {
    std::fprintf(stderr, "could not make the digest tree\n");
    return 1;
  }
  MakeCatalogPreset digests = metadata;
  digests.HashCRC32 = digests.HashMD5 = digests.HashSHA1 = digests.HashSHA2_256 = digests.HashSHA2_512 = 1;
  const std::vector<std::string> rhash = {"rhash", "--crc32", "--md5", "--sha1", "--sha256", "--sha512",
                                          "-r",    digestRoot};
  bench::RunTimed(rhash);  // reads every file into the page cache
  double digestTime = -1;
  double rhashTime = -1;
  bool rhashMissing = false;
  for (int run = 0; run < options.runs; ++run) {
    ScanResult scan = Scan(digestRoot, digests);
    if (scan.seconds < 0) {
      status = 1;
      break;
    }
    digestTime = digestTime < 0 ? scan.seconds : std::min(digestTime, scan.seconds);
    const double t = bench::RunTimed(rhash);
    if (t < 0) rhashMissing = true;
    rhashTime = rhashTime < 0 ? t : std::min(rhashTime, t);
  }
  const double megabytes = static_cast<double>(options.mib << 20) / 1e6;
  std::printf("figure scan-digests-mb-per-s %.1f MB/s\n", digestTime > 0 ? megabytes / digestTime : 0.0);
  Ratio("scan-digests", digestTime, rhashMissing ? -1 : rhashTime, "rhash");
  return status;
}
