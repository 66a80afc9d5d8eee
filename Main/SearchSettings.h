// The conditions of one keyword search. The system object keeps the last
// one; dialogs, the search bar and the result panel copy it by value.
#pragma once

#include <cstdint>
#include <string>

// 81 switches, each 0 (off) or non-zero (on), addressed by the indices below.
struct SearchOptions {
  static constexpr int kIgnoreCase = 0;
  static constexpr int kIgnoreWidth = 1;     // full-width and half-width forms equal
  static constexpr int kTargetCatalogs = 2;  // 0: the items of the catalogs
  static constexpr int kFiles = 3;
  static constexpr int kFolders = 4;
  static constexpr int kArchives = 5;
  static constexpr int kInsideArchives = 6;
  static constexpr int kFirstColumn = 7;     // then one switch per column kind
  static constexpr int kColumnKindCount = 74;
  static constexpr int kSwitchCount = kFirstColumn + kColumnKindCount;

  // Switch of column kind 0 to 73: search this column.
  int32_t& Column(int kind) { return m_switches[kFirstColumn + kind]; }
  int32_t Column(int kind) const { return m_switches[kFirstColumn + kind]; }

  int32_t m_switches[kSwitchCount] = {};
};

struct SearchSettings {
  static constexpr int32_t kModePlain = 0;
  static constexpr int32_t kModeWildcard = 1;
  static constexpr int32_t kModeRegex = 2;

  std::wstring m_text;
  int32_t m_mode = kModePlain;
  SearchOptions m_options;
  uint32_t m_categoryId = 0;  // 0: no category chosen
  std::wstring m_tag;
};
