// The item texts of size, attributes and times that lists, dialogs, the
// export and the update comparison share.
#pragma once

#include <string>

#include "Main/FolderSizeText.h"
#include "platform/win_time.h"

namespace hdx {
class CatalogItem;
}

// "%04d/%02d/%02d %02d:%02d", no time-zone change.
std::wstring FormatFileTime(platform::FILETIME time);
// Grouped size; "<DIR>" for folders (or "(size)" with folder sizes shown);
// "-" without a size; empty for a catalog row.
std::wstring GetItemSizeText(const hdx::CatalogItem* item);
// The letters "a", "h", "r", "s" of the set bits; "-" without attributes.
std::wstring GetItemAttributeText(const hdx::CatalogItem* item);
// The update time in local time (archive members keep the archiver's local
// times); "-" without one.
std::wstring GetItemUpdateTimeText(const hdx::CatalogItem* item);
// The same text for a stored time: converted to local time unless
// `insideArchive`.
std::wstring FormatItemTime(platform::FILETIME utc, bool insideArchive);

inline std::wstring ColumnTextSize(const hdx::CatalogItem* item) { return GetItemSizeText(item); }
inline std::wstring ColumnTextUpdateTime(const hdx::CatalogItem* item) { return GetItemUpdateTimeText(item); }
