// The HTML import: tables as catalogs, header texts as columns, and the
// markup the scanner must read soundly.
#include "SaveLoad/ImportHtml.h"

#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "SaveLoad/CsvFormat.h"
#include "support/log_capture.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// Runs the HTML worker over the bytes with no owner and an empty path, and hands it back for
// inspection.
std::unique_ptr<ImportHtmlThread> Import(const std::string& bytes) {
  auto w = std::make_unique<ImportHtmlThread>(ImportOwner{}, nullptr, L"");
  RunImport(*w, bytes);
  return w;
}

// Wraps a body fragment in a minimal page, the fragment on lines of its own.
std::string Doc(const std::string& body) {
  return "<html><head><title>t</title></head><body>\n" + body + "\n</body></html>\n";
}

// Each table becomes one catalog whatever its class, and its header row names the columns. The
// entities for <DIR> and & must be decoded before the folder mark and the name are read.
const std::wstring kExport =
    L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r\n"
    L" \"http://www.w3.org/TR/html4/loose.dtd\">\r\n"
    L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"></head><body>\r\n"
    L"<h2>ディスク</h2>\r\n"
    L"<table class=\"list\">\r\n"
    L"<tr><th>Dir</th><th>Name</th><th>Size</th><th>Catalog</th><th>Catalog Time</th></tr>\r\n"
    L"<tr><td></td><td>写真</td><td>&lt;DIR&gt;</td><td>ディスク</td><td>2001/01/01 00:00</td></tr>\r\n"
    L"<tr><td>写真</td><td>海 &amp; 空.jpg</td><td>120</td><td>ディスク</td><td>2001/01/01 00:00</td></tr>\r\n"
    L"</table>\r\n"
    L"<table>\r\n"
    L"<tr><th>Name</th><th>Catalog</th></tr>\r\n"
    L"<tr><td>x</td><td>ディスク</td></tr>\r\n"
    L"</table>\r\n"
    L"</body></html>\r\n";

TEST(ImportHtml, TablesBecomeCatalogsInEveryEncoding) {
  for (const std::string& bytes : {Cp932(kExport), Utf8(kExport), kUtf8ByteOrderMark + Utf8(kExport)}) {
    auto w = Import(bytes);
    EXPECT_EQ(w->m_success, 1);
    // Both tables name the catalog ディスク yet stay two catalogs. The <DIR> row makes 写真 a folder
    // that the next row's file goes into.
    EXPECT_EQ(DumpCatalogs(*w), "[ディスク]\n  写真/\n    海 & 空.jpg 120\n[ディスク]\n  x 0\n");
    EXPECT_EQ(w->DroppedLines(), 0u);
  }
}

TEST(ImportHtml, MarkupIsReadAsHtml) {
  const struct {
    const char* name;
    std::string body;
    const char* dump;
  } kCases[] = {
      {"upper-case tags", "<TABLE><TR><TH>Name</TH></TR><TR><TD>a</TD></TR></TABLE>", "[]\n  a 0\n"},
      {"quote in cell text",
       "<table><tr><th>Name</th><th>Size</th></tr><tr><td>1\" disk</td><td>3</td></tr>"
       "<tr><td>b</td><td>4</td></tr></table>",
       "[]\n  1\" disk 3\n  b 4\n"},
      {"self-closing and unquoted slash",
       "<table><tr><th>Name</th></tr><tr><td>a<br/></td></tr><tr><td><a href=x/y>b</a>c</td></tr></table>",
       "[]\n  a 0\n  c 0\n"},
      {"comment", "<table><!-- <tr><td>no</td></tr> ---><tr><th>Name</th></tr><tr><td>a</td></tr></table>",
       "[]\n  a 0\n"},
      {"two tables on one line",
       "<table><tr><th>Name</th></tr><tr><td>a</td></tr></table><table><tr><th>Name</th></tr><tr><td>b</td></tr></"
       "table>",
       "[]\n  a 0\n[]\n  b 0\n"},
      {"cell over two lines", "<table><tr><th>Name</th></tr><tr><td>ab\ncd</td></tr></table>", "[]\n  abcd 0\n"},
      {"rows before the header", "<table><tr><td>early</td></tr><tr><th>Name</th></tr><tr><td>late</td></tr></table>",
       "[]\n  early 0\n  late 0\n"},
      {"row groups", "<table><thead><tr><th>Name</th></tr></thead><tbody><tr><td>a</td></tr></tbody></table>",
       "[]\n  a 0\n"},
      {"nested table belongs to its cell",
       "<table><tr><th>Name</th></tr><tr><td><table><tr><th>Name</th></tr><tr><td>in</td></tr></table>out</td></tr>"
       "</table>",
       "[]\n  out 0\n"},
      {"no header row", "<table><tr><td>a</td></tr></table>", ""},
      {"no table", "<p>nothing</p>", ""},
      {"Date is the update time",
       "<table><tr><th>Date</th><th>Name</th></tr><tr><td>2001/02/03</td><td>d</td></tr></table>", "[]\n  d 0\n"},
      {"unclosed table at the end", "<table><tr><th>Name</th></tr><tr><td>a</td></tr>", "[]\n  a 0\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A body with no table or no header row still succeeds and yields no catalog. Per the dumps,
    // link text is left out of its cell and rows before the header are still imported. The rows of
    // a nested table reach no catalog, while the text after it stays in the outer cell.
    auto w = Import(Doc(c.body));
    EXPECT_EQ(w->m_success, 1);
    EXPECT_EQ(DumpCatalogs(*w), c.dump);
  }
}

// A line end of the source is white space and dropped; one written as a
// character reference (as the HTML export writes CR and LF) is kept.
TEST(ImportHtml, LineEndsInNamesComeOnlyFromCharacterReferences) {
  const struct {
    const char* cell;
    const wchar_t* name;
  } kCases[] = {
      {"line1\nline2.txt", L"line1line2.txt"},
      {"line1&#10;line2.txt", L"line1\nline2.txt"},
      {"a&#13;&#10;b&#x0D;c&#XA;d&#0010;", L"a\r\nb\rc\nd\n"},
      {"end&#10;\nnext", L"end\nnext"},
      {"&amp;\n&#59;\nx", L"&;x"},
      {"&#10;", L"\n"},
      {"semi;\nx&#32;y", L"semi;x y"},
  };
  // The header row and the data row sit on separate source lines, so that line end must not reach
  // the name. Decimal and hex references, an upper-case X and leading zeros all decode.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.cell);
    auto w = Import(Doc(std::string("<table><tr><th>Name</th></tr>\n<tr><td>") + c.cell + "</td></tr></table>"));
    ASSERT_EQ(w->m_importedCatalogs.size(), 1u);
    const auto& children = w->m_importedCatalogs[0]->GetRootFolder()->Children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->m_name, c.name);
  }
}

TEST(ImportHtml, CellsFillTheItem) {
  // The Attr letters ar give 0x21 and the impossible date leaves no update time. The entity in the
  // comment is decoded, the two-part category gives id 2, the unknown Foo column is ignored, and
  // the one-cell row is dropped.
  auto w = Import(Doc(
      "<table><tr><th>Name</th><th>Attr</th><th>Update Time</th><th>CRC32</th><th>Comment</th><th>Category</th>"
      "<th>Foo</th></tr>"
      "<tr><td>f</td><td>ar</td><td>2009/13/40</td><td>0badf00d</td><td>&lt;note&gt;</td><td>a/b</td><td>x</td></tr>"
      "<tr><td>short</td></tr></table>"));
  ASSERT_EQ(w->m_importedCatalogs.size(), 1u);
  const CatalogItem& f = *w->m_importedCatalogs[0]->GetRootFolder()->Children()[0];
  EXPECT_EQ(f.GetAttributes(), 0x21u);
  EXPECT_FALSE(f.m_properties & ITEM_PROP_UPDATE_TIME);
  EXPECT_EQ(f.GetCrc32(), L"0badf00d");
  EXPECT_EQ(f.GetComment(), L"<note>");
  EXPECT_EQ(w->m_importedCatalogs[0]->m_categoryId, 2u);
  EXPECT_EQ(w->DroppedLines(), 1u);
}

// A dropped row is counted and logged at the line of its own start tag,
// whatever the line ends, also when the row runs over several lines.
TEST(ImportHtml, EachDroppedRowIsCountedAtItsOwnLine) {
  // Three rows drop: the short one, the one naming the folder no/such, and the two-line one with
  // only two cells. Each is logged at the line of its tr tag: 5, 6 and 9. The three-cell row split
  // after its tr tag still imports.
  const char* const kLines[] = {
      "<html><body>",
      "<table>",
      "<tr><th>Dir</th><th>Name</th><th>Size</th></tr>",
      "<tr><td></td><td>a</td><td>1</td></tr>",
      "<tr><td></td><td>short</td></tr>",
      "<tr><td>no/such</td><td>b</td><td>2</td></tr>",
      "<tr>",
      "<td></td><td>c</td><td>3</td></tr>",
      "<tr><td></td>",
      "<td>d</td></tr>",
      "</table></body></html>",
  };
  for (const char* end : {"\n", "\r\n", "\r"}) {
    // The sum of the first two characters tells the line ends apart as 10, 23 and 13. For a
    // one-character end, the second character is the terminating zero.
    SCOPED_TRACE(int(end[0]) + int(end[1]));
    std::string bytes;
    for (const char* line : kLines) bytes += std::string(line) + end;
    LogCapture log;
    auto w = Import(bytes);
    EXPECT_EQ(w->m_success, 1);
    EXPECT_EQ(DumpCatalogs(*w), "[]\n  a 1\n  c 3\n");
    EXPECT_EQ(w->DroppedLines(), 3u);
    EXPECT_EQ(w->FirstDroppedLine(), 5u);
    EXPECT_EQ(log.Errors(), (std::vector<std::wstring>{L"5 行目を読み込めませんでした。", L"6 行目を読み込めませんでした。",
                                                       L"9 行目を読み込めませんでした。"}));
  }
}

// Nineteen header cells, one over the eighteen allowed, fail the whole import with a format fault.
TEST(ImportHtml, MoreThanEighteenHeaderNamesFail) {
  std::string head;
  for (int i = 0; i < 19; ++i) head += "<th>Name</th>";
  auto w = Import(Doc("<table><tr>" + head + "</tr></table>"));
  EXPECT_EQ(w->m_success, 0);
  EXPECT_EQ(w->Status().fault, ImportFault::kFormat);
}

TEST(ImportHtml, HeaderCodes) {
  // Date is the HTML header for the update time. Catalog Time and CatalogID map to no column here,
  // and the match is case-sensitive, so name gives 0.
  EXPECT_EQ(HtmlColumnCode(L"Date"), CSV_COL_UPDATE_TIME);
  EXPECT_EQ(HtmlColumnCode(L"Category"), CSV_COL_CATEGORY);
  EXPECT_EQ(HtmlColumnCode(L"Catalog Time"), 0);
  EXPECT_EQ(HtmlColumnCode(L"CatalogID"), 0);
  EXPECT_EQ(HtmlColumnCode(L"name"), 0);
}

}  // namespace
