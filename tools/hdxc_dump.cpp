// hdxc-dump [--] FILE: prints a catalog document file (compressed or not) as
// an indented listing of its chunks and their fields. A file the program's
// Open or the catalog reader refuses gives the file's name and the reason,
// in their words, and exit status 1; a path that is not a file gives the
// reason the program's Open gives. A file too large for the memory left
// says so, with exit status 1.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "SaveLoad/CatalogDump.h"
#include "SaveLoad/DocumentFileService.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "support/StandardOutput.h"
#include "util/NoMemoryText.h"

namespace {

constexpr char kUsage[] = "usage: hdxc-dump [--] FILE\n";

int Refuse(const std::wstring& path, const std::wstring& reason) {
  std::fprintf(stderr, "%s\n", platform::EncodeOsName(path + L"\n" + reason).c_str());
  return 1;
}

int Dump(const char* name) {
  const std::wstring path = platform::DecodeOsName(name);
  platform::PosixFile in;
  std::wstring reason;
  if (!hdx::OpenDocumentForReading(path, &in, &reason)) {
    std::fprintf(stderr, "%s\n", platform::EncodeOsName(hdx::OpenFailureText(path, reason)).c_str());
    return 1;
  }
  std::string file;
  char buffer[1 << 16];
  int64_t n;
  while ((n = in.Read(buffer, sizeof buffer)) > 0) file.append(buffer, static_cast<size_t>(n));
  if (n < 0) return Refuse(path, fqx::FormatSystemMessage(static_cast<unsigned>(in.LastError())));
  std::string listing, error;
  if (hdx::DumpCatalogFile(file, &listing, &error) != 0) return Refuse(path, platform::DecodeOsName(error));
  hdxtool::WriteStandardOutput(listing);
  return hdxtool::CheckStandardOutput("hdxc-dump", 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  int argi = 1;
  if (argi < argc && (std::strcmp(argv[argi], "--help") == 0 || std::strcmp(argv[argi], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return hdxtool::CheckStandardOutput("hdxc-dump", 0);
  }
  // As every Unix tool: "--" ends the options, so a file named "-x" can
  // still be given.
  if (argi < argc && std::strcmp(argv[argi], "--") == 0) {
    ++argi;
  } else if (argi < argc && argv[argi][0] == '-' && argv[argi][1] != '\0') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (argc - argi != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The file, its listing and the chunks read are gone by the time it is said.
  try {
    return Dump(argv[argi]);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "hdxc-dump: %s\n", platform::EncodeOsName(hdx::kNoMemoryText).c_str());
    return 1;
  }
}
