/*
 * Imports a text listing whose indented lines set the catalog, the volume serial and the current
 * folder, and whose other lines are entries of name, size, type and time. Import carries
 * catalogName, volumeLabel and folderPath from the indented lines to every entry after them, so
 * each entry is filed under the latest catalog and folder seen. Entries with fewer than four
 * values, serial lines too short and items AddItem refuses are dropped at their line. A folder or
 * archive line without a backslash ends the import with a format fault.
 */
#include "SaveLoad/ImportMediaStencil.h"

#include <algorithm>
#include <cstdio>

#include "SaveLoad/ImportText.h"
#include "SaveLoad/ImportTraversers.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx {

namespace {

constexpr std::wstring_view kLabelWord = L"ボリュームラベル";
constexpr std::wstring_view kSerialWord = L"ボリュームシリアル";
constexpr std::wstring_view kFolderWord = L"ディレクトリ";
constexpr std::wstring_view kArchiveWord = L"アーカイブファイル";
constexpr std::wstring_view kFolderType = L"ファイル フォルダ";

// The ideographic space U+3000 counts as blank besides space and tab.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\x3000'; }

// The characters from `from` on (0-based), empty when the text is shorter.
std::wstring_view From(std::wstring_view text, size_t from) {
  return from < text.size() ? text.substr(from) : std::wstring_view();
}

// The number in `count` characters at `pos` (digits up to the first other
// character), within the text.
int FieldNumber(std::wstring_view text, size_t pos, size_t count) {
  // Stops at the first non-digit, so "7-" in a two-character field reads 7 and a field with no
  // digit reads 0.
  int value = 0;
  for (size_t i = pos; i < pos + count && i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') break;
    value = value * 10 + (text[i] - L'0');
  }
  return value;
}

// A character that is not a hex digit counts as 0 rather than failing.
unsigned HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return static_cast<unsigned>(c - L'0');
  if (c >= L'a' && c <= L'f') return static_cast<unsigned>(c - L'a' + 10);
  if (c >= L'A' && c <= L'F') return static_cast<unsigned>(c - L'A' + 10);
  return 0;
}

std::wstring Printf(const wchar_t* format, const std::wstring& a) {
  std::wstring out(format);
  // Only the first "%s" is replaced.
  size_t at = out.find(L"%s");
  if (at != std::wstring::npos) out.replace(at, 2, a);
  return out;
}

ImportStatus Fault(uint64_t line, const wchar_t* detail) {
  ImportStatus status;
  status.fault = ImportFault::kFormat;
  status.line = line;
  status.detail = detail;
  return status;
}

}  // namespace

bool ParseMediaStencilTime(std::wstring_view text, platform::FILETIME* out) {
  // Fields sit at fixed positions: the year in the first four characters, then month, day, hour,
  // minute and second in two characters each at 5, 8, 11, 14 and 17. The separators between them
  // are never checked, and whether a zero field is accepted rests on SystemTimeToFileTime.
  platform::SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(FieldNumber(text, 0, 4));
  st.wMonth = static_cast<uint16_t>(FieldNumber(text, 5, 2));
  st.wDay = static_cast<uint16_t>(FieldNumber(text, 8, 2));
  st.wHour = static_cast<uint16_t>(FieldNumber(text, 11, 2));
  st.wMinute = static_cast<uint16_t>(FieldNumber(text, 14, 2));
  st.wSecond = static_cast<uint16_t>(FieldNumber(text, 17, 2));
  return platform::SystemTimeToFileTime(st, out);
}

uint64_t ParseMediaStencilSize(std::wstring_view text) {
  // Leading blanks are skipped and reading stops at the first non-digit, so "  12,345" gives 12.
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    uint64_t digit = static_cast<uint64_t>(text[i] - L'0');
    // Saturates at UINT64_MAX instead of wrapping once the next digit would pass it.
    value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
  }
  return value;
}

ImportStatus ImportMediaStencilThread::Import(ImportInput& input) {
  std::wstring catalogName, volumeLabel, root, folderPath;
  std::wstring line;
  while (input.ReadLine(&line)) {
    // A cancel leaves the loop and returns the input's status, which is ok unless a read fault was
    // met.
    if (IsCancelRequested()) break;
    ReportProgress(input);
    if (line.empty()) continue;

    // A line starting with a blank is a header line, never an entry.
    if (IsBlank(line[0])) {
      size_t start = 0;
      while (start < line.size() && IsBlank(line[start])) ++start;
      std::wstring_view header = std::wstring_view(line).substr(start);
      if (header.find(kLabelWord) != std::wstring_view::npos) {
        // The catalog name is the trimmed header from index 11 on. When it holds "::", the label
        // is the part before it; otherwise the label is cleared. The root is only traced.
        catalogName = std::wstring(From(header, 11));
        size_t cut = catalogName.find(L"::");
        if (cut != std::wstring::npos) {
          volumeLabel = catalogName.substr(0, cut);
          root = catalogName.substr(cut + 2);
        } else {
          volumeLabel.clear();
          root = std::wstring(From(catalogName, 1));
        }
        std::wstring trace = L"CATALOG: " + catalogName + L", VOLUME: " + volumeLabel + L", ROOT=" + root;
        Log(LOG_CHANNEL_TRACE, trace);
      } else if (header.find(kSerialWord) != std::wstring_view::npos) {
        std::wstring_view serial = From(header, 14);
        // The nine characters give eight hex digits at 0 to 3 and 5 to 8, with index 4 skipped, so
        // "1234-ABCD" gives 0x1234ABCD.
        if (serial.size() < 9) {  // digits missing: no number to take
          DropLine(input.LineNumber());
          continue;
        }
        uint32_t number = 0;
        for (size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) number = number * 16 + HexDigit(serial[i]);
        wchar_t trace[40];
        swprintf(trace, 40, L" VOLUME_SN: %08X", number);
        Log(LOG_CHANNEL_TRACE, trace);
        // Uses the catalog named by the latest label line, with that line's volume label; a label
        // line with no serial line after it sets no volume name.
        CatalogPtr catalog = FindOrCreateImportCatalog(L"", catalogName);
        catalog->SetVolumeName(volumeLabel.c_str());
        catalog->m_volumeSerial = number;
      } else {
        const bool folder = header.find(kFolderWord) != std::wstring_view::npos;
        // Indented lines that are neither folder nor archive lines are ignored.
        if (!folder && header.find(kArchiveWord) == std::wstring_view::npos) continue;
        // The backslash is searched in the whole line, and folderPath is what follows the first
        // one, with slashes for backslashes: "X\a\b" gives "a/b". It stays in force until the next
        // such line.
        size_t slash = line.find(L'\\');
        if (slash == std::wstring::npos)
          return Fault(input.LineNumber(), folder ? L"ディレクトリの行に \\ がありません。"
                                                  : L"アーカイブファイルの行に \\ がありません。");
        folderPath = line.substr(slash + 1);
        std::replace(folderPath.begin(), folderPath.end(), L'\\', L'/');
        Log(LOG_CHANNEL_TRACE, Printf(folder ? L" DIR: %s" : L" ARCHIVE: %s", folderPath));
      }
      continue;
    }

    std::ptrdiff_t pos = 0;
    std::wstring name = SplitQuotedField(line, L',', &pos);
    std::wstring size = pos < 0 ? std::wstring() : SplitField(&pos, line, L',');
    std::wstring type = pos < 0 ? std::wstring() : SplitQuotedField(line, L',', &pos);
    std::wstring time = pos < 0 ? std::wstring() : SplitField(&pos, line, L',');
    // pos turns negative when a value is missing, so each further split is skipped and the line is
    // dropped here.
    if (pos < 0) {  // fewer than four values
      DropLine(input.LineNumber());
      continue;
    }
    CatalogItemPtr item = NewImportedFile();
    item->m_name = RemoveEnclosingQuotes(name);
    item->m_size = ParseMediaStencilSize(size);
    platform::FILETIME updated = 0;
    if (ParseMediaStencilTime(time, &updated)) {  // no valid date: the time stays absent
      item->m_updateTime = updated;
      item->m_properties |= ITEM_PROP_UPDATE_TIME;
    }
    // Only name, size, update time and properties are copied into the folder, which are all an
    // entry line can set.
    if (RemoveEnclosingQuotes(type) == kFolderType) {
      auto folder = std::make_shared<CatalogFolder>();
      folder->m_name = item->m_name;
      folder->m_size = item->m_size;
      folder->m_updateTime = item->m_updateTime;
      folder->m_properties = item->m_properties;
      item = folder;
    }
    // Entries always go into the empty category, under the latest catalog name and folder path.
    if (!AddItem(catalogName, L"", folderPath, std::move(item))) DropLine(input.LineNumber());
  }
  return input.Status();
}

}  // namespace hdx
