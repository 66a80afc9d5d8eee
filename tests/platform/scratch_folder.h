// A folder of its own for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace platform {

class ScratchFolder {
 public:
  // Uses TMPDIR when it is set and not empty, else /tmp. mkdtemp rewrites the XXXXXX in place,
  // hence the writable data(). On failure m_path stays empty, and the test records a failure
  // without stopping.
  ScratchFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") +
                          "/hdx-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    EXPECT_FALSE(m_path.empty()) << "mkdtemp failed";
  }
  ~ScratchFolder() {
    std::error_code ec;
    // Read-only folders made by a test would stop the removal.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // Adds owner read, write and search permission to each real directory, never through a link,
      // so remove_all can enter and empty it. Errors go to ec and are ignored.
      if (it->is_directory(ec) && !it->is_symlink(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_path, ec);
  }
  // Not copyable, so only one object ever removes the folder.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return m_path; }
  std::string Native(const std::string& name) const { return m_path + "/" + name; }
  std::wstring Wide(const std::string& name) const { return DecodeOsName(Native(name)); }

  void Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed
    // before any later line reads them.
    std::ofstream(Native(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Native(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sorted so that comparisons do not depend on the order in which the directory lists its
  // entries.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_path))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string m_path;
};

}  // namespace platform
