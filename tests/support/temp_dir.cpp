/*
 * Makes a unique folder under TMPDIR (or /tmp) and removes its whole tree on destruction, with
 * helpers that name, write and read files in it.
 */
#include "support/temp_dir.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/codepage.h"

namespace hdxtest {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; mkdtemp replaces the six X's in place.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/hdxtest.XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  m_path = tmpl;
}

TempDir::~TempDir() {
  // FTW_DEPTH visits contents before their folder, so remove can delete each folder once emptied;
  // FTW_PHYS removes links without following them.
  nftw(
      m_path.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

std::wstring TempDir::WFile(const std::string& name) const {
  return platform::DecodeOsName(File(name));
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::string p = File(name);
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace hdxtest
