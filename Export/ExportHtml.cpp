/*
 * Writes the HTML export. EscapeHtml and MakeHtmlElement build every tag. ExportHtml picks the
 * columns and a style block, then hands WriteExportFile a lambda that emits the head, the tables
 * and the closing tags. There is one table per chosen catalog, walked with WalkCatalogTree, or a
 * single table of search hits. The row writer stops the pass as soon as the sink reports that it
 * needs UTF-8 or has failed. Running out of memory anywhere turns into false with kNoMemoryText.
 */
#include "Export/ExportHtml.h"

#include <new>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CsvFormat.h"
#include "Export/ExportCells.h"
#include "Export/ExportFile.h"
#include "Export/ExportList.h"
#include "util/NoMemoryText.h"

namespace hdx {

namespace {

// Both style arrays must hold exactly kStyleLines entries, because the head loop writes that many
// lines from whichever array is chosen. A line added to one scheme must also go into the other and
// into the count.
constexpr int kStyleLines = 15;
const wchar_t* const kStandardStyle[kStyleLines] = {
    L"<style type=\"text/css\">",
    L"<!--",
    L"body  { color:black; background-color:#FFFFF0; font-family:\"ＭＳ ゴシック\", Osaka, sans-serif; font-size:12pt; }",
    L"h1    { color:black; }",
    L"table { border-collapse:collapse; border:1px solid black; border-spacing:0; empty-cells:show; }",
    L"th    { padding:5px; border:1px solid #404040; }",
    L"td    { padding:5px; border:1px solid #404040; }",
    L"td.right       { text-align:right; }",
    L"tr th          { color:black; background-color:#FFFFC0; }",
    L"tr.odd td      { color:black; background-color:white; }",
    L"tr.even td     { color:black; background-color:white; }",
    L"tr.dir_odd td  { color:blue; background-color:white; }",
    L"tr.dir_even td { color:blue; background-color:white; }",
    L"-->",
    L"</style>",
};
const wchar_t* const kBlackStyle[kStyleLines] = {
    L"<style type=\"text/css\">",
    L"<!--",
    L"body  { color:black; background-color:#161616; font-family:\"ＭＳ ゴシック\", Osaka, sans-serif; font-size:12pt; }",
    L"h1    { color:yellow; }",
    L"table { border-collapse:collapse; border:1px solid black; border-spacing:0; empty-cells:show; }",
    L"th    { padding:5px; border:1px solid #404040; }",
    L"td    { padding:5px; border:1px solid #404040; }",
    L"td.right       { text-align:right; }",
    L"tr th          { color:#000000; background-color:#FFFFC0; }",
    L"tr.odd td      { color:#FFFFFF; background-color:#202020; }",
    L"tr.even td     { color:#FFFFFF; background-color:#202020; }",
    L"tr.dir_odd td  { color:#00FF00; background-color:#202020; }",
    L"tr.dir_even td { color:#00FF00; background-color:#202020; }",
    L"-->",
    L"</style>",
};

}  // namespace

std::wstring EscapeHtml(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    // Escaping one character at a time means an inserted "&amp;" is never escaped again: "a<b&c"
    // becomes "a&lt;b&amp;c".
    if (c == L'&')
      out += L"&amp;";
    else if (c == L'<')
      out += L"&lt;";
    else if (c == L'>')
      out += L"&gt;";
    else if (c == L'\r')
      out += L"&#13;";
    else if (c == L'\n')
      out += L"&#10;";
    else
      out += c;
  }
  return out;
}

// Only `text` is escaped; `tag` and `cls` go in as given. This lets a caller pass markup it has
// already built, such as a row of cells, with `escape` false.
std::wstring MakeHtmlElement(std::wstring_view tag, std::wstring_view text, bool escape, std::wstring_view cls) {
  std::wstring out = L"<";
  out += tag;
  if (!cls.empty()) {
    out += L" class=\"";
    out += cls;
    out += L"\"";
  }
  out += L">";
  if (escape)
    out += EscapeHtml(text);
  else
    out += text;
  out += L"</";
  out += tag;
  out += L">";
  return out;
}

std::wstring ItemParentPath(const CatalogItem& item) {
  return item.m_parent ? item.m_parent->GetPath(L'/') : std::wstring();
}

// Only ITEM_KIND_FOLDER gets the folder marker; every other kind writes its size.
std::wstring FormatSizeOrDir(const CatalogItem& item) {
  return item.m_kind == ITEM_KIND_FOLDER ? std::wstring(kCsvFolderSize) : std::to_wstring(item.GetSize());
}

bool ExportHtml(const std::wstring& path, const HDXDoc& doc, const ExportSettings& settings,
                const OutputTarget& target, std::wstring* error) {
  try {
    const std::vector<int> columns = ExportColumns(settings, false);
    std::wstring headerRow = L"<tr>";
    // The header row is built once, outside the writer, and reused for every table. Its column
    // names go in unescaped.
    for (int column : columns) headerRow += MakeHtmlElement(L"th", CsvColumnName(column), false, L"");
    headerRow += L"</tr>";
    // Only option 1 picks the black scheme; every other value gives the standard one.
    const wchar_t* const* style = settings.option == 1 ? kBlackStyle : kStandardStyle;

    return WriteExportFile(
        path,
        [&](ExportLineSink& sink) {
          sink.Line(L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"");
          sink.Line(L" \"http://www.w3.org/TR/html4/loose.dtd\">");
          sink.Line(L"<html>");
          sink.Line(L"<head>");
          sink.Line(L"<title></title>");
          sink.Line(sink.Utf8() ? L"<meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\">"
                                : L"<meta http-equiv=\"Content-Type\" content=\"text/html;charset=Shift_JIS\">");
          for (int i = 0; i < kStyleLines; ++i) sink.Line(style[i]);
          sink.Line(L"</head>");
          sink.Line(L"<body>");
          // One cell formatter serves the whole pass and carries the date-only switch for every
          // time column.
          ExportCellTexts cells(doc, settings.On(EXPORT_DATE_ONLY));
          uint64_t row = 0;
          std::wstring line;
          // One table per catalog, or one for the hits.
          const auto beginTable = [&](std::wstring_view title) {
            sink.Line(MakeHtmlElement(L"h1", title, true, L""));
            sink.Line(L"<table>");
            sink.Line(headerRow);
          };
          const auto endTable = [&] {
            sink.Line(L"</table>");
            sink.Line(L"");
          };
          // One item's row; false when the pass ends there.
          const auto write = [&](const CatalogItem& item) {
            line.clear();
            for (int column : columns)
              line += MakeHtmlElement(L"td", cells.Cell(column, item).text, true,
                                      column == CSV_COL_SIZE ? L"right" : L"");
            const bool folder = item.m_kind == ITEM_KIND_FOLDER;
            // `row` is never reset between tables, so the odd/even striping runs on across
            // catalogs. If the first catalog writes 3 rows, the next catalog's first row is number
            // 3 and gets "odd" or "dir_odd". Row 0 is "even".
            const wchar_t* cls = row % 2 == 0 ? (folder ? L"dir_even" : L"even") : (folder ? L"dir_odd" : L"odd");
            sink.Line(MakeHtmlElement(L"tr", line, false, cls));
            ++row;
            // Returning false ends a catalog walk at once. In the hit loop it returns from the
            // whole writer without writing the table end or the closing tags.
            return !sink.NeedsUtf8() && !sink.Failed();
          };
          if (target.searchResults) {
            beginTable(L"検索結果");
            // The hit pointers are dereferenced as they come, so they must still belong to the
            // open document.
            for (const CatalogItem* item : target.itemHits)
              if (!write(*item)) return;
            endTable();
          } else {
            for (const Catalog* catalog : ChosenCatalogs(doc, target.catalogIds)) {
              beginTable(catalog->m_name);
              // A walk that was cut short returns from the writer at once, leaving later catalogs
              // and the closing tags unwritten.
              if (!WalkCatalogTree(*catalog->GetRootFolder(), write)) return;
              endTable();
            }
          }
          sink.Line(L"</body>");
          sink.Line(L"</html>");
        },
        error);
  } catch (const std::bad_alloc&) {
    // The temporary went with the unwinding: the earlier file stays.
    if (error) *error = kNoMemoryText;
    return false;
  }
}

bool ExportHtml(const std::wstring& path, const HDXDoc& doc, const ExportSettings& settings, std::wstring* error) {
  // The target is read from the system object at each call, together with the current hits when
  // that target is the search result.
  return ExportHtml(path, doc, settings, CurrentOutputTarget(), error);
}

}  // namespace hdx
