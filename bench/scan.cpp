// The catalog scan on a generated tree, beside the usual command-line tools
// on the same tree in the same run, with the trees in the page cache.
//
//   scan [--files N] [--folders N] [--mib N] [--small N] [--archives N]
//        [--workers N] [--dir FOLDER] [--runs N] [--tree FOLDER]
//
// (a) Metadata only: N files (default 200,000) in --folders folders
//     (default N / 10), against `find <root> -printf '%s %T@ %p\n'`.
// (b) All five digests over --mib MiB of files (default 2048), against
//     `rhash --crc32 --md5 --sha1 --sha256 --sha512 -r <root>`.
// (c) The heap bytes each item of the finished catalog of (a) takes.
// (d) A tree as people have them: --small files of 1 to 64 KiB (default
//     60,000) and --archives small .zip and .tar.gz archives (default 500),
//     all five digests with archives browsed, against the same rhash line.
// With --tree only that existing folder is scanned as in (d), beside find
// and rhash over it.
//
// Prints `figure <name> <value> <unit>` lines; a ratio is our time over the
// tool's (below 1: we are faster). Each time is the best of --runs. The
// number of cores, the CPU use of each side (100 % is one core busy) and
// the load average when each part ended are printed too: on a shared
// machine the figures move with the load.
#include "support/HeadlessScan.h"
#include "support/bench_tools.h"
#include <fcntl.h>
#include <ftw.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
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
#include <random>
#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Main/MakeCatalogPreset.h"
#include "Main/TextLog.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"
#include "tests/support/archive_writer.h"

extern char** environ;

namespace {

struct Options {
  uint64_t files = 200000;
  uint64_t folders = 0;  // 0: files / 10
  uint64_t mib = 2048;
  uint64_t small = 60000;
  uint64_t archives = 500;
  uint64_t workers = 0;
  std::string dir;
  std::string tree;
  int runs = 3;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  options->dir = bench::ScratchFolder();
  bench::OptionParser parser(
      "scan [--files N] [--folders N] [--mib N] [--small N] [--archives N] [--workers N] [--dir FOLDER] [--runs N] "
      "[--tree FOLDER]");
  parser.Add("--files", &options->files);
  parser.Add("--folders", &options->folders);
  parser.Add("--mib", &options->mib);
  parser.Add("--small", &options->small);
  parser.Add("--archives", &options->archives);
  parser.Add("--workers", &options->workers);
  parser.Add("--dir", &options->dir);
  parser.Add("--runs", &options->runs);
  parser.Add("--tree", &options->tree);
  if (!parser.Parse(argc, argv)) return false;
  options->runs = std::max(1, options->runs);
  if (!options->tree.empty()) return true;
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

// `files` files of 1 to 64 KiB and `archives` archives (.zip and .tar.gz by
// turns, each of 4 to 19 members of up to 16 KiB) in folders of about a
// hundred files, two levels deep.
bool MakeRealisticTree(const std::string& root, uint64_t files, uint64_t archives) {
  const uint64_t folders = std::max<uint64_t>(1, (files + archives) / 100);
  std::vector<std::string> all;
  for (uint64_t f = 0; f < folders; ++f) {
    const std::string folder = f % 10 == 0 ? root + "/p" + std::to_string(f)
                                           : all[(f / 10) * 10] + "/c" + std::to_string(f);
    if (mkdir(folder.c_str(), 0755) != 0) return false;
    all.push_back(folder);
  }
  std::mt19937_64 pick(42);
  std::vector<char> data(64 << 10);
  Noise noise;
  noise.Fill(data.data(), data.size());
  for (uint64_t i = 0; i < files; ++i) {
    const size_t size = 1024 + static_cast<size_t>(pick() % ((64 << 10) - 1024 + 1));
    // A different stretch of the noise for each file.
    const size_t start = static_cast<size_t>(pick() % (data.size() - size + 1));
    char name[32];
    std::snprintf(name, sizeof name, "/doc%06llu.bin", static_cast<unsigned long long>(i));
    if (!WriteFile(all[i % all.size()] + name, data.data() + start, size)) return false;
  }
  for (uint64_t a = 0; a < archives; ++a) {
    std::vector<hdxtest::ArchiveMember> members;
    const int count = 4 + static_cast<int>(pick() % 16);
    for (int m = 0; m < count; ++m) {
      const size_t size = static_cast<size_t>(pick() % (16 << 10));
      const size_t start = static_cast<size_t>(pick() % (data.size() - size + 1));
      members.push_back(hdxtest::MemberFile("part" + std::to_string(m / 5) + "/m" + std::to_string(m) + ".dat",
                                            std::string(data.data() + start, size)));
    }
    const bool zip = a % 2 == 0;
    const std::string bytes =
        zip ? hdxtest::WriteArchive("zip", nullptr, members) : hdxtest::WriteArchive("pax", "gzip", members);
    const std::string path = all[(a * 7) % all.size()] + "/pack" + std::to_string(a) + (zip ? ".zip" : ".tar.gz");
    if (!WriteFile(path, bytes.data(), bytes.size())) return false;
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

// CPU seconds of this process (all its threads) and of its waited-for
// children.
struct CpuTimes {
  double self = 0;
  double children = 0;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

CpuTimes CpuNow() {
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  return {Seconds(self.ru_utime) + Seconds(self.ru_stime), Seconds(children.ru_utime) + Seconds(children.ru_stime)};
}

// The one-minute load average, or -1.
double LoadAverage() {
  double load = -1;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

// Where a scan may look into archives: the program's archivers and a
// folder of its own in the private temporary folder.
struct ArchiveSetup {
  ArchiveSetup() {
    manager = fqx::FqxAdopt(fqx::CreateFqxArcMgr(FQX_HERE));
    if (manager) manager->RegisterDefaultArchivers();
    folder = platform::ProcessTempFolder().MakeTempFolder(L"HDXTHUMB");
  }
  ~ArchiveSetup() {
    if (!folder.empty()) platform::ProcessTempFolder().RemoveTree(folder);
  }
  hdxtool::ScanSettings Settings(unsigned workers) const {
    hdxtool::ScanSettings settings;
    settings.arcMgr = manager.get();
    settings.extractFolder = folder.empty() ? folder : folder + L"/";
    settings.workers = workers;
    return settings;
  }
  fqx::FqxPtr<fqx::FqxArcMgr> manager;
  std::wstring folder;
};

// One run of the scan engine over `root` with the preset's tasks.
ScanResult Scan(const std::string& root, const MakeCatalogPreset& preset,
                const hdxtool::ScanSettings& settings = hdxtool::ScanSettings()) {
  ScanResult result;
  const double start = bench::Now();
  hdxtool::ScanResult scan = hdxtool::ScanFolder(root, preset, settings);
  if (!scan.catalog) return result;
  result.seconds = bench::Now() - start;
  result.catalog = scan.catalog;
  result.items = scan.items;
  return result;
}

// The best time of each side over --runs turns, with the CPU each used in
// its best turn.
struct Comparison {
  double ours = -1;
  double oursCpu = 0;
  double tool = -1;
  double toolCpu = 0;
  bool toolMissing = false;
  uint64_t items = 0;
};

Comparison CompareWithTool(const std::string& root, const MakeCatalogPreset& preset,
                           const hdxtool::ScanSettings& settings, const std::vector<std::string>& tool, int runs) {
  Comparison c;
  for (int run = 0; run < runs; ++run) {
    CpuTimes before = CpuNow();
    ScanResult scan = Scan(root, preset, settings);
    CpuTimes after = CpuNow();
    if (scan.seconds < 0) {
      c.ours = -1;
      return c;
    }
    if (c.ours < 0 || scan.seconds < c.ours) {
      c.ours = scan.seconds;
      c.oursCpu = after.self - before.self;
    }
    c.items = scan.items;
    scan.catalog.reset();
    before = CpuNow();
    const double t = bench::RunTimed(tool);
    after = CpuNow();
    if (t < 0) {
      c.toolMissing = true;
    } else if (c.tool < 0 || t < c.tool) {
      c.tool = t;
      c.toolCpu = after.children - before.children;
    }
  }
  return c;
}

// "<name>-cpu-percent" of each side and the load average now.
void PrintCpu(const char* name, const char* toolName, const Comparison& c) {
  if (c.ours > 0) std::printf("figure %s-cpu-percent %.0f %%\n", name, 100 * c.oursCpu / c.ours);
  if (c.tool > 0) std::printf("figure %s-%s-cpu-percent %.0f %%\n", name, toolName, 100 * c.toolCpu / c.tool);
  std::printf("figure %s-load-average %.2f load\n", name, LoadAverage());
}

size_t HeapInUse() {
  malloc_trim(0);
  return mallinfo2().uordblks;
}

void Ratio(const char* name, double ours, double tool, const char* toolName) {
  if (tool > 0 && ours > 0)
    std::printf("figure %s-vs-%s %.3f x\n", name, toolName, ours / tool);
  else if (!bench::OnPath(toolName))
    bench::ToolMissing(std::string(name) + "-vs-" + toolName, toolName);
  else
    std::printf("note: %s not run, no comparison for %s\n", toolName, name);
}

MakeCatalogPreset AllDigests(MakeCatalogPreset preset) {
  preset.HashCRC32 = preset.HashMD5 = preset.HashSHA1 = preset.HashSHA2_256 = preset.HashSHA2_512 = 1;
  return preset;
}

std::vector<std::string> RhashLine(const std::string& root) {
  return {"rhash", "--crc32", "--md5", "--sha1", "--sha256", "--sha512", "-r", root};
}

// Scans an existing tree as (d) does, beside find and rhash over it.
int ScanExistingTree(const Options& options) {
  MakeCatalogPreset browsing = AllDigests(hdx::MakeCatalog::MetadataOnlyPreset());
  browsing.EnableBrowseArchive = 1;
  ArchiveSetup archives;
  const std::vector<std::string> find = {"find", options.tree, "-printf", "%s %T@ %p\\n"};
  bench::RunTimed(find);
  bench::RunTimed(RhashLine(options.tree));  // the page cache, for both
  Comparison withFind = CompareWithTool(options.tree, browsing,
                                        archives.Settings(static_cast<unsigned>(options.workers)), find, options.runs);
  if (withFind.ours < 0) return 1;
  std::printf("figure tree-items %llu items\n", static_cast<unsigned long long>(withFind.items));
  std::printf("figure tree-scan-seconds %.2f s\n", withFind.ours);
  std::printf("figure tree-find-seconds %.2f s\n", withFind.tool);
  Ratio("tree", withFind.ours, withFind.toolMissing ? -1 : withFind.tool, "find");
  PrintCpu("tree", "find", withFind);
  const double rhashStart = bench::Now();
  CpuTimes before = CpuNow();
  const double rhash = bench::RunTimed(RhashLine(options.tree), "/dev/null", true);
  CpuTimes after = CpuNow();
  // rhash says so when a file cannot be read: its time counts all the same.
  const double rhashTime = rhash >= 0 ? rhash : bench::Now() - rhashStart;
  std::printf("figure tree-rhash-seconds %.2f s\n", rhashTime);
  std::printf("figure tree-rhash-cpu-percent %.0f %%\n", 100 * (after.children - before.children) / rhashTime);
  Ratio("tree", withFind.ours, rhashTime, "rhash");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  const bench::ScratchDir scratch("hdx-bench-scan", options.dir);
  if (scratch.Path().empty()) return 1;
  const std::string& base = scratch.Path();
  // The per-file log lines go where the program puts them: a real file.
  hdx::GetTextLog().SetPath(platform::DecodeOsName(base + "/HDX.log"));
  bench::PrintMachine();
  if (!options.tree.empty()) return ScanExistingTree(options);

  const std::string metaRoot = base + "/meta";
  const std::string digestRoot = base + "/digests";
  const std::string realRoot = base + "/realistic";
  const unsigned workers = static_cast<unsigned>(options.workers);
  int status = 0;

  // (a) and (c)
  if (mkdir(metaRoot.c_str(), 0755) != 0 || !MakeMetadataTree(metaRoot, options.files, options.folders)) {
    std::fprintf(stderr, "could not make the metadata tree\n");
    return 1;
  }
  MakeCatalogPreset metadata = hdx::MakeCatalog::MetadataOnlyPreset();
  const std::vector<std::string> find = {"find", metaRoot, "-printf", "%s %T@ %p\\n"};
  bench::RunTimed(find);  // fills the inode and dentry caches for both
  // Ours and the tool take turns, so a change in the machine's load hits both.
  Comparison meta;
  double bytesPerItem = 0;
  for (int run = 0; run < options.runs; ++run) {
    const size_t before = HeapInUse();
    CpuTimes cpuBefore = CpuNow();
    ScanResult scan = Scan(metaRoot, metadata);
    CpuTimes cpuAfter = CpuNow();
    if (scan.seconds < 0) {
      status = 1;
      break;
    }
    if (meta.ours < 0 || scan.seconds < meta.ours) {
      meta.ours = scan.seconds;
      meta.oursCpu = cpuAfter.self - cpuBefore.self;
    }
    meta.items = scan.items;
    bytesPerItem = static_cast<double>(HeapInUse() - before) / static_cast<double>(std::max<uint64_t>(1, meta.items));
    scan.catalog.reset();
    cpuBefore = CpuNow();
    const double t = bench::RunTimed(find);
    cpuAfter = CpuNow();
    if (t < 0) {
      meta.toolMissing = true;
    } else if (meta.tool < 0 || t < meta.tool) {
      meta.tool = t;
      meta.toolCpu = cpuAfter.children - cpuBefore.children;
    }
  }
  std::printf("figure scan-metadata-items %llu items\n", static_cast<unsigned long long>(meta.items));
  std::printf("figure scan-metadata-items-per-s %.0f items/s\n", meta.ours > 0 ? meta.items / meta.ours : 0.0);
  Ratio("scan-metadata", meta.ours, meta.toolMissing ? -1 : meta.tool, "find");
  PrintCpu("scan-metadata", "find", meta);
  std::printf("figure scan-bytes-per-item %.1f bytes\n", bytesPerItem);
  RemoveTree(metaRoot);

  // (b)
  if (mkdir(digestRoot.c_str(), 0755) != 0 || !MakeDigestTree(digestRoot, options.mib)) {
    std::fprintf(stderr, "could not make the digest tree\n");
    return 1;
  }
  const MakeCatalogPreset digests = AllDigests(metadata);
  hdxtool::ScanSettings plain;
  plain.workers = workers;
  bench::RunTimed(RhashLine(digestRoot));  // reads every file into the page cache
  const Comparison large = CompareWithTool(digestRoot, digests, plain, RhashLine(digestRoot), options.runs);
  if (large.ours < 0) status = 1;
  const double megabytes = static_cast<double>(options.mib << 20) / 1e6;
  std::printf("figure scan-digests-mb-per-s %.1f MB/s\n", large.ours > 0 ? megabytes / large.ours : 0.0);
  Ratio("scan-digests", large.ours, large.toolMissing ? -1 : large.tool, "rhash");
  PrintCpu("scan-digests", "rhash", large);
  RemoveTree(digestRoot);

  // (d)
  if (mkdir(realRoot.c_str(), 0755) != 0 || !MakeRealisticTree(realRoot, options.small, options.archives)) {
    std::fprintf(stderr, "could not make the realistic tree\n");
    return 1;
  }
  MakeCatalogPreset browsing = digests;
  browsing.EnableBrowseArchive = 1;
  ArchiveSetup archives;
  bench::RunTimed(RhashLine(realRoot));
  const Comparison real = CompareWithTool(realRoot, browsing, archives.Settings(workers), RhashLine(realRoot),
                                          options.runs);
  if (real.ours < 0) status = 1;
  std::printf("figure scan-realistic-items %llu items\n", static_cast<unsigned long long>(real.items));
  std::printf("figure scan-realistic-items-per-s %.0f items/s\n", real.ours > 0 ? real.items / real.ours : 0.0);
  Ratio("scan-realistic", real.ours, real.toolMissing ? -1 : real.tool, "rhash");
  PrintCpu("scan-realistic", "rhash", real);
  return status;
}
