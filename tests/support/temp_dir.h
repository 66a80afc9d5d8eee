// A fresh folder per test, removed afterwards, with helpers to make files.
#pragma once

#include <string>

namespace hdxtest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // Native path of a name inside the folder.
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  std::wstring WFile(const std::string& name) const;
  // Writes the bytes to the named file and returns its native path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string m_path;
};

std::string ReadAll(const std::string& path);

}  // namespace hdxtest
