// Saves and opens a large catalog document with the real workers and
// compares with gzip (and pigz, when installed) on the same uncompressed
// body in the same run; prints the cores it may use and the load average,
// which every time here depends on:
//   document [--items N]      (default 1,000,000 items in 100 catalogs)
// The open runs in a fresh process of this program, so its memory figures
// start from a clean heap.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CompressCatalog.h"
#include "SaveLoad/LeadingChunks.h"
#include "SaveLoad/ReadCatalog.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_file.h"
#include "libfqx/support/zlib/fqx_zlib.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"
#include "support/bench_tools.h"
#include "support/large_document.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void Figure(const char* name, double value, const char* unit) { std::printf("figure %s %.6g %s\n", name, value, unit); }

double CpuSeconds(const struct rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor time of this process so far (all threads).
double OwnCpuSeconds() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return CpuSeconds(u);
}

// Resident and peak resident memory of this process, in bytes.
uint64_t StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10) * 1024;
  return 0;
}

// Inflated bytes that are only counted.
class Discard : public fqx::FqxObjectRoot<Discard, fqx::FqxXOutputStream> {
 public:
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  int32_t GetState() override { return fqx::kIOStateGood; }
  uint32_t Write(const void*, uint32_t count) override { return count; }
  void Flush() override {}
};

// Runs a program with stdout sent to `out`; its time in seconds, or -1.
// `cpu` receives its processor time.
double TimeProgram(const std::vector<std::string>& argv, const std::string& out, double* cpu) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  *cpu = CpuSeconds(usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Seconds(start) : -1;
}

std::string FindTool(const char* name) {
  for (const std::string folder : {"/usr/bin/", "/bin/"})
    if (access((folder + name).c_str(), X_OK) == 0) return folder + name;
  return {};
}

uint64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// The open as the document does it: the reader's worker over the file, its
// body inflated on a helper thread while it is read.
int OpenOnly(const std::string& path, uint64_t items, double gzipSeconds, double gzipCpu) {
  const uint64_t base = StatusBytes("VmRSS:");
  std::string head(1 << 20, '\0');
  {
    std::ifstream in(path, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
  }
  hdx::LeadingChunks parts;
  if (!hdx::ScanLeadingChunks(head, &parts)) return 1;
  HDXDoc doc;
  const double cpuStart = OwnCpuSeconds();
  const auto start = Clock::now();
  hdx::CatalogLoadJob job;
  job.document = &doc;
  job.path = platform::DecodeOsName(path);
  job.bodyOffset = parts.bodyOffset;
  CLoadCatalogThread loader(job);
  if (!loader.Start()) return 1;
  loader.Wait();
  const double seconds = Seconds(start);
  const double cpu = OwnCpuSeconds() - cpuStart;
  if (!loader.Status().ok()) return 1;
  const uint64_t peak = StatusBytes("VmHWM:");
  const uint64_t model = StatusBytes("VmRSS:") - base;
  Figure("open-items-per-s", static_cast<double>(items) / seconds, "items/s");
  Figure("open-seconds", seconds, "s");
  if (gzipSeconds > 0) Figure("open-vs-gzip-dc", seconds / gzipSeconds, "x");
  Figure("open-cpu-seconds", cpu, "s");
  if (gzipCpu > 0) Figure("open-cpu-vs-gzip-dc", cpu / gzipCpu, "x");
  Figure("model-memory", static_cast<double>(model) / (1 << 20), "MiB");
  Figure("model-bytes-per-item", static_cast<double>(model) / static_cast<double>(items), "bytes");
  Figure("open-peak-memory", static_cast<double>(peak - base) / (1 << 20), "MiB");
  Figure("open-peak-bytes-per-item", static_cast<double>(peak - base) / static_cast<double>(items), "bytes");
  Figure("open-peak-vs-model", static_cast<double>(peak - base) / static_cast<double>(model), "x");
  // The inflation alone, for comparison with the whole open.
  const auto inflateStart = Clock::now();
  fqx::FqxPtr<fqx::FqxFile> file = fqx::FqxAdopt(fqx::CreateFqxFile(FQX_HERE));
  file->Open(job.path.c_str());
  Discard nowhere;
  if (fqx::InflateStream(file.get(), &nowhere, static_cast<int64_t>(parts.bodyOffset), UINT64_MAX) != fqx::kInflateDone)
    return 1;
  Figure("inflate-seconds", Seconds(inflateStart), "s");
  // The open as it was: the body inflated into a temporary file first, then
  // read from there (after the figures above: it grows the heap).
  const std::wstring inflated = platform::ProcessTempFolder().MakeTempFile(L"HDX_OPEN");
  HDXDoc old;
  const auto oldStart = Clock::now();
  if (fqx::InflateFile(job.path.c_str(), inflated.c_str(), static_cast<int64_t>(parts.bodyOffset)) !=
      fqx::kInflateDone)
    return 1;
  hdx::CatalogLoadJob oldJob;
  oldJob.document = &old;
  oldJob.path = inflated;
  CLoadCatalogThread oldLoader(oldJob);
  if (!oldLoader.Start()) return 1;
  oldLoader.Wait();
  if (!oldLoader.Status().ok()) return 1;
  Figure("open-through-temp-file-seconds", Seconds(oldStart), "s");
  platform::ProcessTempFolder().RemoveTree(inflated);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // How this program runs itself for the open.
  if (argc == 6 && std::strcmp(argv[1], "--open-only") == 0)
    return OpenOnly(argv[2], std::strtoull(argv[3], nullptr, 10), std::atof(argv[4]), std::atof(argv[5]));
  uint64_t items = 1000000;
  bench::OptionParser options("document [--items N]");
  options.Add("--items", &items);
  if (!options.Parse(argc, argv)) return 2;
  // The save's temporary file goes where the program puts it; the document
  // and the reference tool's files into a scratch folder.
  platform::PrivateTempFolder& temp = platform::ProcessTempFolder();
  const bench::ScratchDir scratch("hdx-bench-document");
  const std::string& folder = scratch.Path();
  if (temp.Path().empty() || folder.empty()) return 1;

  bench::PrintMachine();
  std::unique_ptr<HDXDoc> doc = bench::MakeLargeDocument(items);
  const double cpuStart = OwnCpuSeconds();
  hdx::CatalogSaveJob job;
  job.document = doc.get();  // no temporary path: the save as the document runs it
  job.targetPath = platform::DecodeOsName(folder + "/bench.hdxc");
  const auto start = Clock::now();
  {
    CWriteCatalogThread writer(job);
    if (!writer.Start()) return 1;
    writer.Wait();
    if (!writer.Status().ok()) return 1;
  }
  const double written = Seconds(start);
  {
    CCompressThread compress(job);
    if (!compress.Start()) return 1;
    compress.Wait();
    if (!compress.Status().ok()) return 1;
  }
  const double saved = Seconds(start);
  const double savedCpu = OwnCpuSeconds() - cpuStart;
  doc.reset();

  // The uncompressed form for the reference tools, made outside the timing
  // (the document has neither password nor store: its body is at 16).
  const std::string target = platform::EncodeOsName(job.targetPath);
  const std::wstring bodyPath = temp.MakeTempFile(L"HDX");
  if (fqx::InflateFile(job.targetPath.c_str(), bodyPath.c_str(), 16) != fqx::kInflateDone) return 1;
  const std::string body = platform::EncodeOsName(bodyPath);
  Figure("save-items-per-s", static_cast<double>(items) / saved, "items/s");
  Figure("save-seconds", saved, "s");
  Figure("measure-seconds", written, "s");
  Figure("file-size", static_cast<double>(FileSize(target)) / (1 << 20), "MiB");
  Figure("uncompressed-size", static_cast<double>(FileSize(body)) / (1 << 20), "MiB");

  Figure("save-cpu-seconds", savedCpu, "s");
  double gzipDc = -1, gzipDcCpu = -1;
  const std::string pigz = FindTool("pigz");
  if (!pigz.empty()) {
    double pigzCpu = 0;
    const double pigz6 = TimeProgram({pigz, "-6", "-c", body}, folder + "/bench.pigz", &pigzCpu);
    if (pigz6 > 0) Figure("save-vs-pigz-6", saved / pigz6, "x");
    ::unlink((folder + "/bench.pigz").c_str());
  } else {
    bench::ToolMissing("save-vs-pigz-6", "pigz");
  }
  const std::string gzip = FindTool("gzip");
  if (!gzip.empty()) {
    const std::string gz = folder + "/bench.gz";
    double gzip6Cpu = 0;
    const double gzip6 = TimeProgram({gzip, "-6", "-c", body}, gz, &gzip6Cpu);
    if (gzip6 > 0) Figure("save-vs-gzip-6", saved / gzip6, "x");
    if (gzip6 > 0) Figure("save-cpu-vs-gzip-6", savedCpu / gzip6Cpu, "x");
    if (gzip6 > 0)
      Figure("file-size-vs-gzip-6", static_cast<double>(FileSize(target) - 16) / static_cast<double>(FileSize(gz)),
             "x");
    gzipDc = TimeProgram({gzip, "-dc", gz}, folder + "/bench.gunzipped", &gzipDcCpu);
    ::unlink((folder + "/bench.gunzipped").c_str());
    ::unlink(gz.c_str());
  }
  ::unlink(body.c_str());

  const std::string self = "/proc/self/exe";
  std::vector<std::string> args = {self, "--open-only", target, std::to_string(items), std::to_string(gzipDc),
                                   std::to_string(gzipDcCpu)};
  std::vector<char*> argvOpen;
  for (std::string& a : args) argvOpen.push_back(a.data());
  argvOpen.push_back(nullptr);
  std::fflush(stdout);
  pid_t pid;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argvOpen.data(), environ) != 0) return 1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
