// hdx-devreport [--sector-size N | --replay] [--record FILE] PATH
//
// Prints the device inspector's report of PATH: a device node, an image
// file (of 512-byte sectors unless --sector-size says otherwise) or, with
// --replay, a file of recorded device answers. --record writes every answer
// the device gave, as a replay file, to FILE, as the other tools write
// their outputs; a FILE that is PATH itself (by any name or link, another
// node of its device, or a name differing from its only in case) is
// refused before PATH is read, and so is a FILE that is a block device
// (links followed), or the file behind PATH when PATH is a loop device or
// a partition of one: a record is text, and written there it would
// replace a disk's first sectors. Exit 0 when the device opened (a line on
// standard error says so when the kernel refused its SCSI commands and the
// report holds only what the block device tells); else 1 with one line
// naming PATH, or FILE, and the reason on standard error; 2 for a bad
// command line.
#include <sys/stat.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Export/ExportFile.h"
#include "libfqx/devctl/fqx_devctl_backend.h"
#include "libfqx/devctl/fqx_devctl_replay.h"
#include "libfqx/devctl/fqx_device_report.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "support/StandardOutput.h"

namespace {

constexpr char kUsage[] = "usage: hdx-devreport [--sector-size N | --replay] [--record FILE] PATH\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return hdxtool::CheckStandardOutput("hdx-devreport", 0);
  }
  unsigned long sectorSize = 512;
  bool replay = false, sizeGiven = false, recordGiven = false;
  std::string record, path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sector-size" && i + 1 < argc) {
      char* end = nullptr;
      errno = 0;
      sectorSize = std::strtoul(argv[++i], &end, 10);
      if (errno != 0 || *end != '\0' || sectorSize == 0 || sectorSize > 65536) return Usage();
      sizeGiven = true;
    } else if (arg == "--replay") {
      replay = true;
    } else if (arg == "--record" && i + 1 < argc) {
      record = argv[++i];
      recordGiven = true;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Usage();
    } else if (path.empty()) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty() || (replay && sizeGiven) || (recordGiven && record.empty())) return Usage();
  // Written over, the disk would be gone.
  if (recordGiven && hdx::OutputIsDocument(platform::DecodeOsName(record), platform::DecodeOsName(path))) {
    std::fprintf(stderr, "%s: cannot write the record over %s, which is being read\n", record.c_str(), path.c_str());
    return 1;
  }
  struct stat st;
  if (recordGiven && ::stat(record.c_str(), &st) == 0) {
    if (S_ISBLK(st.st_mode)) {
      std::fprintf(stderr, "%s: cannot write the record into a block device\n", record.c_str());
      return 1;
    }
    // The image a loop device reads: replaced, the disk goes once the loop
    // is detached.
    dev_t dev = 0;
    ino_t ino = 0;
    if (libfqx_devctl::LoopBackingFile(path, &dev, &ino) && st.st_dev == dev && st.st_ino == ino) {
      std::fprintf(stderr, "%s: cannot write the record over the file behind %s\n", record.c_str(), path.c_str());
      return 1;
    }
  }

  libfqx_devctl::SystemDeviceOpener system(static_cast<uint32_t>(sectorSize));
  libfqx_devctl::ReplayDeviceOpener replays;
  libfqx_devctl::DeviceOpener& base = replay ? static_cast<libfqx_devctl::DeviceOpener&>(replays) : system;
  std::string log;
  libfqx_devctl::RecordingDeviceOpener recorder(base, &log);
  libfqx_devctl::SetDeviceOpener(recordGiven ? &recorder : &base);

  libfqx_devctl::DeviceEntry entry;
  entry.path = platform::DecodeOsName(path);
  const size_t slash = path.rfind('/');
  entry.name = platform::DecodeOsName(slash == std::string::npos ? path : path.substr(slash + 1));
  const libfqx_devctl::DeviceReport report = libfqx_devctl::MakeDeviceReport(entry);
  libfqx_devctl::SetDeviceOpener(nullptr);
  if (!report.opened) {
    std::fprintf(stderr, "%s\n", libfqx_devctl::DescribeOpenFailure(path, report.failure).c_str());
    return 1;
  }
  hdxtool::WriteStandardOutput(report.text);
  const std::string refusal = libfqx_devctl::DescribePassThroughRefusal(path, report);
  if (!refusal.empty()) std::fprintf(stderr, "%s\n", refusal.c_str());
  int status = 0;
  if (recordGiven) {
    // As every output of the tools: a file replaced whole or not at all, a
    // descriptor of the caller's (`>> log`) written at its own position,
    // after the report.
    hdxtool::FlushStandardOutput();
    const bool written = platform::WriteOutputFile(
        platform::DecodeOsName(record),
        [&](platform::PosixFile& out, platform::OutputWay) { return out.Write(log.data(), log.size()) >= 0; });
    if (!written) {
      std::fprintf(stderr, "%s: cannot write the record: %s\n", record.c_str(), std::strerror(errno));
      status = 1;
      record.clear();
    }
  }
  return hdxtool::CheckStandardOutput("hdx-devreport", status, record);
}
