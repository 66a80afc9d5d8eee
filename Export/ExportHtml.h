// The HTML export: one HTML 4.01 Transitional document with a heading and a
// table per chosen catalog (or one for the search result), one row per
// item, and a style block in one of two colour schemes. The HTML import
// reads its tables back by their header cells.
#pragma once

#include <string>
#include <string_view>

#include "Export/ExportSettings.h"
#include "Export/OutputTarget.h"

class HDXDoc;

namespace hdx {

class CatalogItem;

// "&" to "&amp;" first, then "<" to "&lt;" and ">" to "&gt;"; quotes stay.
// CR and LF become "&#13;" and "&#10;": a line end in the source is only
// white space to HTML, and the import drops it, so a name holding one comes
// back only through the character reference.
std::wstring EscapeHtml(std::wstring_view text);
// "<tag>text</tag>", or "<tag class="cls">text</tag>" with a class; the text
// escaped when `escape` is set.
std::wstring MakeHtmlElement(std::wstring_view tag, std::wstring_view text, bool escape, std::wstring_view cls);
// The item's folder below the catalog root, names joined with "/"; empty
// directly below the root.
std::wstring ItemParentPath(const CatalogItem& item);
// "<DIR>" for a folder, else the size in decimal (0 without one).
std::wstring FormatSizeOrDir(const CatalogItem& item);

// Writes the document at `path` (replacing it only on success);
// `settings.option` 1 chooses the black scheme. The meta line names
// Shift_JIS, or UTF-8 when the file had to be UTF-8. False with the
// reason in `*error` as ExportCsv gives it.
bool ExportHtml(const std::wstring& path, const HDXDoc& doc, const ExportSettings& settings,
                const OutputTarget& target, std::wstring* error);
// The same for the target the system object holds.
bool ExportHtml(const std::wstring& path, const HDXDoc& doc, const ExportSettings& settings, std::wstring* error);

}  // namespace hdx
