// hdxc-dump FILE: prints a catalog document file (compressed or not) as an
// indented listing of its chunks and their fields. A file the catalog
// reader refuses gives the reader's error line and exit status 1; a path
// that is not a file gives the reason the program's Open gives.
#include <clocale>
#include <cstdio>
#include <string>

#include "SaveLoad/CatalogDump.h"
#include "SaveLoad/DocumentFileService.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  if (argc != 2) {
    std::fprintf(stderr, "usage: hdxc-dump FILE\n");
    return 2;
  }
  const std::wstring path = platform::DecodeOsName(argv[1]);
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
  if (n < 0) {
    std::fprintf(stderr, "hdxc-dump: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string listing, error;
  const int status = hdx::DumpCatalogFile(file, &listing, &error);
  if (status != 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return status;
  }
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
