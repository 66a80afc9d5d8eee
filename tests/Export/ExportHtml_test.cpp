// The HTML export: golden bytes, the tables and their rows, and the whole
// document read back by libxml2's HTML parser.
#include "Export/ExportHtml.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "../SaveLoad/ImportTestSupport.h"
#include "ExportFixture.h"
#include "Export/ExportCells.h"
#include "SaveLoad/ImportHtml.h"
#include "platform/codepage.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;
using exporttest::ExportDoc;

// The expected head of scheme 0: CP932 output declared as Shift_JIS, with no byte order mark.
const wchar_t* const kHead[] = {
    L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"",
    L" \"http://www.w3.org/TR/html4/loose.dtd\">",
    L"<html>",
    L"<head>",
    L"<title></title>",
    L"<meta http-equiv=\"Content-Type\" content=\"text/html;charset=Shift_JIS\">",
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
    L"</head>",
    L"<body>",
};

// Joins the head, the body lines and the closing tags, ending each line in CRLF as the export
// does. An empty body string yields the blank line the export writes after each table.
std::wstring Document(std::initializer_list<const wchar_t*> body) {
  std::wstring text;
  for (const wchar_t* line : kHead) text += std::wstring(line) + L"\r\n";
  for (const wchar_t* line : body) text += std::wstring(line) + L"\r\n";
  text += L"</body>\r\n</html>\r\n";
  return text;
}

// A target of catalogs only; searchResults and itemHits keep their defaults.
OutputTarget Catalogs(std::vector<uint32_t> ids) {
  OutputTarget t;
  t.catalogIds = std::move(ids);
  return t;
}

// Zeroes every switch first, so fields that are not named are off, not at their defaults. The
// scheme goes into option, where 1 is the black scheme that TheBlackSchemeAndUtf8 checks.
ExportSettings Only(std::initializer_list<ExportField> on, int scheme = 0) {
  ExportSettings s;
  s.fields.fill(0);
  for (ExportField f : on) s.fields[f] = 1;
  s.option = scheme;
  return s;
}

// The members are built in declaration order, so the fixed time zone is in place before the
// document and every export.
class ExportHtmlTest : public ::testing::Test {
 protected:
  // A failed export fails the case through EXPECT_TRUE. The bytes read back are still returned,
  // and the error text is not checked.
  std::string Export(const ExportSettings& settings, const OutputTarget& target) {
    std::wstring error;
    EXPECT_TRUE(ExportHtml(m_dir.WFile("out.html"), m_doc.doc, settings, target, &error));
    return hdxtest::ReadAll(m_dir.File("out.html"));
  }

  hdxtest::ScopedTimeZone m_zone;
  hdxtest::TempDir m_dir;
  ExportDoc m_doc;
};

TEST(ExportHtmlText, EscapesAndElements) {
  // Only &, < and > are escaped; quotes pass, and an existing entity is escaped again.
  EXPECT_EQ(EscapeHtml(L"a&b <DIR> \"q\" 'x' &amp;"), L"a&amp;b &lt;DIR&gt; \"q\" 'x' &amp;amp;");
  // Each CR and each LF becomes its own numeric reference, in the order met.
  EXPECT_EQ(EscapeHtml(L"line1\r\nline2\n\r"), L"line1&#13;&#10;line2&#10;&#13;");
  EXPECT_EQ(MakeHtmlElement(L"td", L"<x>", true, L""), L"<td>&lt;x&gt;</td>");
  // With escaping off, the content goes in raw; a non-empty class adds the attribute.
  EXPECT_EQ(MakeHtmlElement(L"td", L"<x>", false, L"right"), L"<td class=\"right\"><x></td>");
}

// The target lists 2 before 1, yet Disc,1 comes first. The catalog id switch adds no column, while
// Dir is always the first column. Row classes count across tables: docs through readme are rows 0
// to 4, so x is odd; exported alone in TablesOfEachTarget, x is even.
TEST_F(ExportHtmlTest, GoldenBytesOfTwoCatalogs) {
  const std::wstring expected = Document({
      L"<h1>Disc,1</h1>",
      L"<table>",
      L"<tr><th>Dir</th><th>Name</th><th>Size</th><th>Update Time</th><th>Comment</th></tr>",
      L"<tr class=\"dir_even\"><td></td><td>docs</td><td class=\"right\">&lt;DIR&gt;</td><td>2011/03/04 14:06</td>"
      L"<td></td></tr>",
      L"<tr class=\"odd\"><td>docs</td><td>a&amp;b &lt;1&gt;.txt</td><td class=\"right\">100</td>"
      L"<td>2011/03/05 00:30</td><td>say \"hi\"\\now&#10;next</td></tr>",
      L"<tr class=\"even\"><td></td><td>bundle.zip</td><td class=\"right\">300</td><td></td><td></td></tr>",
      L"<tr class=\"odd\"><td>bundle.zip</td><td>inner.txt</td><td class=\"right\">7</td><td>2010/01/02 03:04</td>"
      L"<td></td></tr>",
      L"<tr class=\"even\"><td></td><td>readme</td><td class=\"right\">10</td><td></td><td></td></tr>",
      L"</table>",
      L"",
      L"<h1>Second</h1>",
      L"<table>",
      L"<tr><th>Dir</th><th>Name</th><th>Size</th><th>Update Time</th><th>Comment</th></tr>",
      L"<tr class=\"odd\"><td></td><td>x</td><td class=\"right\">1</td><td></td><td></td></tr>",
      L"</table>",
      L"",
  });
  // The default output is CP932 bytes with no byte order mark.
  EXPECT_EQ(Export(Only({EXPORT_NAME, EXPORT_SIZE, EXPORT_UPDATE_TIME, EXPORT_COMMENT, EXPORT_CATALOG_ID}),
                   Catalogs({2, 1})),
            platform::WideToCp932(expected));
}

// A search target of catalog 1; hits adds one item hit, inner.
TEST_F(ExportHtmlTest, TablesOfEachTarget) {
  OutputTarget noHits;
  noHits.searchResults = true;
  noHits.catalogIds = {1};
  OutputTarget hits = noHits;
  hits.itemHits = {m_doc.inner};
  const struct {
    const char* name;
    ExportSettings settings;
    OutputTarget target;
    std::wstring expected;
  } kCases[] = {
      {"every switch off; CatalogID has no column", Only({EXPORT_CATALOG_ID}), Catalogs({2}),
       Document({L"<h1>Second</h1>", L"<table>", L"<tr><th>Dir</th></tr>", L"<tr class=\"even\"><td></td></tr>",
                 L"</table>", L""})},
      {"no catalog chosen", Only({}), Catalogs({}), Document({})},
      {"no item hits", Only({}), noHits,
       Document({L"<h1>検索結果</h1>", L"<table>", L"<tr><th>Dir</th></tr>", L"</table>", L""})},
      {"hits, category before catalog time, date only",
       Only({EXPORT_UPDATE_TIME, EXPORT_DATE_ONLY, EXPORT_CATALOG_TIME, EXPORT_CATEGORY}), hits,
       Document({L"<h1>検索結果</h1>", L"<table>",
                 L"<tr><th>Dir</th><th>Update Time</th><th>Category</th><th>Catalog Time</th></tr>",
                 L"<tr class=\"even\"><td>bundle.zip</td><td>2010/01/02</td><td>Media/Music</td>"
                 L"<td>2012/05/06 07:08</td></tr>",
                 L"</table>", L""})},
  };
  // Each case writes over the same out.html; the trace names the failing case.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Export(c.settings, c.target), platform::WideToCp932(c.expected));
  }
}

// A Korean name has no CP932 form, so the file becomes UTF-8 with a byte order mark. rfind(..., 0)
// tests only the prefix, and substr(3) drops the three mark bytes before decoding.
TEST_F(ExportHtmlTest, TheBlackSchemeAndUtf8) {
  m_doc.x->SetName(L"한 & ü");
  const std::string bytes = Export(Only({EXPORT_NAME}, 1), Catalogs({2}));
  ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
  const std::wstring text = platform::Utf8ToWideLossy(bytes.substr(3));
  EXPECT_NE(text.find(L"content=\"text/html;charset=UTF-8\""), std::wstring::npos);
  EXPECT_NE(text.find(L"h1    { color:yellow; }\r\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"<td>한 &amp; ü</td>"), std::wstring::npos);
}

// libxml2 reads every export without an error, and each cell holds the
// model's text.
TEST_F(ExportHtmlTest, ParsedByLibxml2WithTheModelsTexts) {
  // Markup in a name must reach the parser as text; the bold tag must not become an element.
  m_doc.x->SetName(L"<b>not bold</b> & \"q\"");
  ExportSettings all;
  all.fields = AllExportSwitches();
  const std::string bytes = Export(all, Catalogs({1, 2}));

  htmlParserCtxtPtr context = htmlNewParserCtxt();
  ASSERT_NE(context, nullptr);
  // NOERROR and NOWARNING only silence reports. errNo still records the last error, so 0 means the
  // parse met none.
  htmlDocPtr parsed = htmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), "out.html", "CP932",
                                         HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(context->errNo, 0);

  // Rows as lists of cell texts, in document order.
  std::vector<std::vector<std::wstring>> rows;
  // A depth-first walk with an explicit stack. Children are pushed last to first, so they pop in
  // document order, and the rows come out as the tables list them.
  std::vector<xmlNodePtr> stack{xmlDocGetRootElement(parsed)};
  while (!stack.empty()) {
    xmlNodePtr node = stack.back();
    stack.pop_back();
    for (xmlNodePtr child = node->last; child; child = child->prev)
      if (child->type == XML_ELEMENT_NODE) stack.push_back(child);
    if (xmlStrcmp(node->name, BAD_CAST "tr") != 0) continue;
    std::vector<std::wstring> cells;
    for (xmlNodePtr cell = node->children; cell; cell = cell->next) {
      if (cell->type != XML_ELEMENT_NODE) continue;
      // The content is the UTF-8 text of the cell with entities decoded. It is allocated by
      // libxml2 and released with xmlFree.
      xmlChar* content = xmlNodeGetContent(cell);
      cells.push_back(platform::Utf8ToWideLossy(reinterpret_cast<const char*>(content)));
      xmlFree(content);
    }
    rows.push_back(std::move(cells));
  }
  xmlFreeDoc(parsed);
  htmlFreeParserCtxt(context);

  ExportCellTexts texts(m_doc.doc, true);
  const std::vector<int> columns = ExportColumns(all, false);
  // The items in row order: Children()[0] is a&b <1>.txt, listed under docs before bundle.zip.
  const CatalogItem* items[] = {m_doc.docs,   m_doc.docs->Children()[0].get(), m_doc.bundle, m_doc.inner,
                                m_doc.readme, m_doc.x};
  // With every item row present: 2 headers and 6 items give 8 rows.
  ASSERT_EQ(rows.size(), 2 + std::size(items));  // a header row per table
  size_t row = 0;
  for (const CatalogItem* item : items) {
    // Row 0 is the first header. The items take rows 1 to 5, and x, after the second header at row
    // 6, takes row 7.
    ++row;
    if (item == m_doc.x) ++row;  // the second table's header
    SCOPED_TRACE(platform::WideToUtf8Lossy(item->m_name));
    ASSERT_EQ(rows[row].size(), columns.size());
    // The streamed index tells which column differs.
    for (size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(rows[row][i], texts.Cell(columns[i], *item).text) << i;
  }
}

// Export, then the HTML import: names with line ends, and characters that
// CP932 would turn into others, come back as they were.
TEST_F(ExportHtmlTest, NamesComeBackThroughTheImport) {
  // utf8 holds whether the export must switch to UTF-8 to keep the names.
  const struct {
    const char* name;
    const wchar_t* folder;
    const wchar_t* file;
    bool utf8;
  } kCases[] = {
      {"line breaks", L"do\r\ncs", L"line1\nline2.txt\r", false},
      {"wave dash", L"docs", L"wave\u301Cdash.txt", true},
      {"the characters CP932 changes", L"\u00A2\u00A3\u00A5\u00AC", L"\u2014\u2016\u203E\u2212\u301C.txt", true},
      {"their CP932 forms", L"\uFFE0\uFFE1\uFFE2", L"\u2015\u2225~\uFF0D\uFF5E.txt", false},
  };
  // Both names are set again in each case, so nothing carries over between cases.
  CatalogItem* a = m_doc.docs->Children()[0].get();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    m_doc.docs->SetName(c.folder);
    a->SetName(c.file);
    // The Catalog column lets the import rebuild one catalog from the rows.
    const std::string bytes = Export(Only({EXPORT_NAME, EXPORT_SIZE, EXPORT_CATALOG}), Catalogs({1}));
    EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, c.utf8);
    ImportHtmlThread worker(ImportOwner{}, nullptr, L"");
    hdxtest::RunImport(worker, bytes);
    ASSERT_EQ(worker.m_success, 1);
    EXPECT_EQ(worker.DroppedLines(), 0u);
    ASSERT_EQ(worker.m_importedCatalogs.size(), 1u);
    std::string items, expected;
    // Compares the imported tree with the model's, item by item, as text dumps.
    hdxtest::DumpItems(*worker.m_importedCatalogs[0]->GetRootFolder(), 1, &items);
    hdxtest::DumpItems(*m_doc.first->GetRootFolder(), 1, &expected);
    EXPECT_EQ(items, expected);
    // Looks the file up by its exact path, line ends included, so a name altered on the way back
    // fails here.
    EXPECT_NE(hdxtest::ItemAt(*worker.m_importedCatalogs[0], std::wstring(c.folder) + L"/" + c.file), nullptr);
  }
}

}  // namespace
