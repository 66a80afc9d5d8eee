// A chain of folders deeper than any path the kernel takes in one call
// (each name 200 bytes long), with files the test writes at its bottom.
// Made and removed through descriptors, as its paths are too long for
// anything else.
#pragma once

#include <string>

namespace hdxtest {

class DeepFolder {
 public:
  // `levels` folders below the existing folder `base`.
  DeepFolder(const std::string& base, int levels);
  ~DeepFolder();
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  bool Made() const { return m_made; }
  // Writes the file `name` at the bottom; false when it cannot.
  bool Write(const std::string& name, const std::string& bytes);
  // The bottom folder's path below `base`, "/" joined, ending with "/".
  std::wstring CatalogPath() const;
  static std::string Name(int level);

 private:
  std::string m_base;
  int m_levels;
  bool m_made = false;
};

}  // namespace hdxtest
