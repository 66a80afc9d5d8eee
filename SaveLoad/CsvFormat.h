// The program's own CSV format, for the writer (the CSV export) and the
// reader (ImportCsvThread) alike.
//
// The first line is the header: the names of the columns present, in the
// order of the column table, each followed by the separator. Every further
// line is one item (file, folder or archive), each value followed by the
// separator, the last one included; lines end with CR LF. The separator is
// a comma (index 0) or a TAB (index 1 and above).
//
// The texts Dir, Name, Comment, Catalog and Category are written in double
// quotes with every double quote inside doubled; the reader removes one
// enclosing pair and makes a doubled quote single, so files of the older
// writer, which did not double them, read as before. In Comment and
// Category a backslash is doubled, and CR and LF are written as "\r" and
// "\n", so one item stays one line. A file name may hold CR and LF too: in
// Dir and Name they stay as they are inside the quotes (as RFC 4180 allows),
// and the reader takes an item whose Dir or Name is still open at a line end
// on over the following lines, the line ends kept, as long as they go on the
// way the writer writes (CsvRecordReader.h). Only those two columns go on: a
// stray quote in a Comment or Catalog of an older file then costs one item,
// and one in a Dir or Name costs its own line, not the ones after it.
//
// Text is CP932 while every text of the file survives it, else UTF-8 with
// the byte-order mark (the reader takes either; see ImportInput.h). Times
// are "%04d/%02d/%02d %02d:%02d" (or the date alone) in local time, except
// that members of archives keep the times the archive lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win_time.h"

namespace hdx {

// Column codes, numbered as the table of names; 0 is no column.
enum CsvColumn : int {
  CSV_COL_NONE = 0,
  CSV_COL_DIR = 1,
  CSV_COL_NAME,
  CSV_COL_SIZE,
  CSV_COL_ATTR,
  CSV_COL_CREATE_TIME,
  CSV_COL_UPDATE_TIME,
  CSV_COL_ACCESS_TIME,
  CSV_COL_CRC32,
  CSV_COL_MD5,
  CSV_COL_SHA1,
  CSV_COL_SHA256,
  CSV_COL_SHA512,
  CSV_COL_COMMENT,
  CSV_COL_CATALOG,
  CSV_COL_CATEGORY,
  CSV_COL_CATALOG_ID,
  CSV_COL_CATALOG_TIME,
};
constexpr int kCsvColumnCount = 17;
// A header may name at most this many columns (names may repeat).
constexpr size_t kCsvMaxHeaderColumns = 18;
// What the Size column says of a folder.
inline constexpr wchar_t kCsvFolderSize[] = L"<DIR>";

// "Dir", "Name", ... for codes 1 to 17; empty for any other.
std::wstring_view CsvColumnName(int code);
// The code of a header name (exact comparison); 0 when it is none.
int CsvColumnCode(std::wstring_view name);
// TAB for index 1 and above, else the comma.
wchar_t CsvSeparator(int index);

// Writer side.
std::wstring QuoteCsvText(std::wstring_view text);
// Comment and Category: backslashes doubled, CR and LF as "\r" and "\n".
std::wstring EscapeCsvBackslashes(std::wstring_view text);
// The letters a, h, r, s of the set bits, in that order.
std::wstring FormatCsvAttributes(uint32_t attributes);
// A local time as the format writes it.
std::wstring FormatCsvTime(const platform::SYSTEMTIME& local, bool dateOnly);
// True when a text of the file has no CP932 form: the file is then UTF-8.
bool CsvTextNeedsUtf8(std::wstring_view text);
// A whole line (or file) in the chosen encoding, without the mark.
std::string EncodeCsvText(std::wstring_view text, bool utf8);
inline constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Reader side: one pair of enclosing quotes removed, doubled quotes made
// single.
std::wstring UnquoteCsvText(std::wstring_view value);
// Undoes EscapeCsvBackslashes; a backslash before any other character stays.
std::wstring UnescapeCsvBackslashes(std::wstring_view text);
// The index of the field whose quotes are still open at the end of `line`
// (fields split as SplitQuotedField splits them); -1 when none is. With
// `openBefore` the line goes on a record whose field of that index was
// open at the end of the line before, so each line is scanned once.
// `*start`: where the last field of the line begins.
std::ptrdiff_t OpenQuotedField(std::wstring_view line, wchar_t separator, std::ptrdiff_t openBefore = -1,
                               size_t* start = nullptr);

}  // namespace hdx
