// hdxc-dump FILE: prints a catalog document file (compressed or not) as an
// indented listing of its chunks and their fields. A file the catalog
// reader refuses gives the reader's error line and exit status 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "SaveLoad/CatalogDump.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hdxc-dump FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "hdxc-dump: cannot open %s\n", argv[1]);
    return 1;
  }
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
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
