// What the exports and printouts put out: the 17 column switches in their
// fixed order, and the writer's own option (the CSV separator index or the
// HTML colour scheme).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hdx {

enum ExportField : int {
  EXPORT_NAME = 0,
  EXPORT_SIZE,
  EXPORT_ATTR,
  EXPORT_CREATE_TIME,
  EXPORT_UPDATE_TIME,
  EXPORT_ACCESS_TIME,
  EXPORT_DATE_ONLY,
  EXPORT_COMMENT,
  EXPORT_MD5,
  EXPORT_CRC32,
  EXPORT_SHA1,
  EXPORT_SHA256,
  EXPORT_SHA512,
  EXPORT_CATALOG,
  EXPORT_CATALOG_ID,
  EXPORT_CATALOG_TIME,
  EXPORT_CATEGORY,
};
constexpr int kExportSwitchCount = 17;

using ExportSwitches = std::array<int32_t, kExportSwitchCount>;

struct ExportSettings {
  ExportSwitches fields{};  // 1 on, 0 off
  int32_t option = 0;       // CSV: 0 comma, 1 and above TAB; HTML: 1 the black scheme

  bool On(ExportField field) const { return fields[static_cast<size_t>(field)] != 0; }
};

// Every switch on (what the exports start with).
inline ExportSwitches AllExportSwitches() {
  ExportSwitches all;
  all.fill(1);
  return all;
}

}  // namespace hdx
