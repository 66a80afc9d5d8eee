/*
 * Reads and writes the recent-file list as the keys File1 to File8 of one settings section.
 * Loading skips empty values, so gaps close up and later entries move forward.
 */
#include "App/RecentFileList.h"

#include "Main/IniFile.h"

namespace hdx {

namespace {

std::wstring Key(int n) { return L"File" + std::to_wstring(n); }

}  // namespace

std::vector<std::wstring> LoadRecentFiles(const IniFile& ini) {
  std::vector<std::wstring> paths;
  for (int n = 1; n <= kRecentFileCount; ++n) {
    std::wstring path = ini.GetString(kRecentFileSection, Key(n), L"");
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

void SaveRecentFiles(IniFile& ini, const std::vector<std::wstring>& paths) {
  for (int n = 1; n <= kRecentFileCount; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    // Every key is written: with three paths, File1 to File3 get them and File4 to File8 are set
    // empty, so entries left from a longer earlier list are cleared.
    ini.WriteString(kRecentFileSection, Key(n), i < paths.size() ? paths[i] : std::wstring());
  }
}

}  // namespace hdx
