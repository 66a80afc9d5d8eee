/*
 * Looks up the column table both ways and holds the text changes the CSV writer makes and the
 * reader undoes. Quoting and backslash escaping on the writer side are mirrored by unquoting and
 * unescaping on the reader side. CsvTextNeedsUtf8 and EncodeCsvText pick and apply the file
 * encoding. OpenQuotedField finds a quote left open at a line end so a record can go on over the
 * next line.
 */
#include "SaveLoad/CsvFormat.h"

#include <cstdio>

#include "SaveLoad/ImportText.h"
#include "platform/codepage.h"

namespace hdx {

namespace {

// Indexed by column code minus one, so the order must match the CsvColumn numbering.
constexpr std::wstring_view kNames[kCsvColumnCount] = {
    L"Dir",         L"Name",    L"Size",     L"Attr",      L"Create Time",  L"Update Time",
    L"Access Time", L"CRC32",   L"MD5",      L"SHA1",      L"SHA2-256",     L"SHA2-512",
    L"Comment",     L"Catalog", L"Category", L"CatalogID", L"Catalog Time",
};

}  // namespace

std::wstring_view CsvColumnName(int code) {
  return code >= 1 && code <= kCsvColumnCount ? kNames[code - 1] : std::wstring_view();
}

int CsvColumnCode(std::wstring_view name) {
  for (int i = 0; i < kCsvColumnCount; ++i)
    if (kNames[i] == name) return i + 1;
  return CSV_COL_NONE;
}

// Any index below 1, negative ones included, gives the comma.
wchar_t CsvSeparator(int index) { return index >= 1 ? L'\t' : L','; }

std::wstring QuoteCsvText(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size() + 2);
  out += L'"';
  for (wchar_t c : text) {
    // Each quote is written twice, so a"b becomes "a""b".
    if (c == L'"') out += L'"';
    out += c;
  }
  out += L'"';
  return out;
}

std::wstring EscapeCsvBackslashes(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L'\\')
      out += L"\\\\";
    else if (c == L'\r')
      out += L"\\r";
    else if (c == L'\n')
      out += L"\\n";
    else
      out += c;
  }
  return out;
}

std::wstring FormatCsvAttributes(uint32_t attributes) {
  std::wstring out;
  // The letters follow in the fixed order a, h, r, s whatever the bit order, so 0x23 gives "ahr".
  if (attributes & 0x20) out += L'a';
  if (attributes & 0x2) out += L'h';
  if (attributes & 0x1) out += L'r';
  if (attributes & 0x4) out += L's';
  return out;
}

std::wstring FormatCsvTime(const platform::SYSTEMTIME& t, bool dateOnly) {
  wchar_t text[64];
  if (dateOnly)
    swprintf(text, 64, L"%04d/%02d/%02d", t.wYear, t.wMonth, t.wDay);
  else
    swprintf(text, 64, L"%04d/%02d/%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
  return text;
}

bool CsvTextNeedsUtf8(std::wstring_view text) { return !platform::IsCp932Representable(text); }

std::string EncodeCsvText(std::wstring_view text, bool utf8) {
  return utf8 ? platform::WideToUtf8Lossy(text) : platform::WideToCp932(text);
}

std::wstring UnquoteCsvText(std::wstring_view value) {
  std::wstring_view inner = RemoveEnclosingQuotes(value);
  std::wstring out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    // A quote followed by a quote keeps one and skips the other, so a""b gives a"b; a lone quote
    // is kept as it is.
    if (inner[i] == L'"' && i + 1 < inner.size() && inner[i + 1] == L'"') ++i;
  }
  return out;
}

std::wstring UnescapeCsvBackslashes(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end, or before any character other than backslash, r or n, is copied
    // unchanged.
    if (text[i] == L'\\' && i + 1 < text.size()) {
      wchar_t next = text[i + 1];
      if (next == L'\\' || next == L'r' || next == L'n') {
        out += next == L'\\' ? L'\\' : next == L'r' ? L'\r' : L'\n';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::ptrdiff_t OpenQuotedField(std::wstring_view line, wchar_t separator, std::ptrdiff_t openBefore, size_t* start) {
  // With `openBefore` the scan starts inside that field's quotes. For example, with 0 and the line
  // x",y the quote closes field 0 and the comma moves on to field 1, so the result is -1 and the
  // start is 3.
  std::ptrdiff_t field = openBefore < 0 ? 0 : openBefore;
  bool quoted = openBefore >= 0;
  size_t fieldStart = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const wchar_t c = line[i];
    if (c == L'"') {
      // Every quote toggles, so the doubled quotes in a value leave the state unchanged and
      // separators inside quotes are not counted.
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      ++field;
      fieldStart = i + 1;
    }
  }
  // Stays 0 when no separator outside quotes was seen.
  if (start) *start = fieldStart;
  return quoted ? field : -1;
}

}  // namespace hdx
