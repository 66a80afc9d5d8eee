// The recent-file list as the settings file keeps it: section
// "Recent File List", keys "File1" to "File8", the most recent first.
#pragma once

#include <string>
#include <vector>

class IniFile;

namespace hdx {

inline constexpr int kRecentFileCount = 8;
inline constexpr wchar_t kRecentFileSection[] = L"Recent File List";

// The non-empty entries in key order.
std::vector<std::wstring> LoadRecentFiles(const IniFile& ini);
// Writes the first kRecentFileCount paths; keys beyond them are emptied.
void SaveRecentFiles(IniFile& ini, const std::vector<std::wstring>& paths);

}  // namespace hdx
