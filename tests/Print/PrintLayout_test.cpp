// The printers' layout on a surface with fixed metrics: every character
// 100 twips wide (CJK 200), the normal font 200 twips high, the title 400.
// The surface records what is drawn, one line per call.
#include "Print/PrintLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "../Export/ExportFixture.h"
#include "Print/CatalogPrinters.h"
#include "Print/LineBreaker.h"
#include "platform/codepage.h"
#include "support/scoped_time_zone.h"

namespace {

using namespace hdx;

// Measures a text from its character classes and the font last passed to SelectFont, so that font
// choice carries over to later Measure calls. Each draw call appends one string to `calls`, which
// lets the tests compare exact twip geometry as text.
class FakeSurface : public PrintSurface {
 public:
  // With the default 6000 by 8000 page and 10 mm margins (567 twips each side), the printable area
  // is 4866 twips wide and 6866 twips high.
  explicit FakeSurface(TwipSize page = {6000, 8000}) : m_page(page) {}
  TwipSize PageSize() override { return m_page; }
  void SelectFont(PrintFont font) override { m_font = font; }
  // A text with line ends measures as the toolkit's do: the widest line,
  // one line's height per line.
  TwipSize Measure(std::wstring_view text) override {
    // `width` tracks the current line and `widest` the maximum over all lines. Because `lines`
    // starts at 1, an empty text still measures one line high: {0, 200} in the normal font.
    int width = 0, widest = 0, lines = 1;
    for (wchar_t c : text) {
      if (c == L'\n') {
        ++lines;
        width = 0;
        continue;
      }
      // A CJK character counts double. For example, "ab日" measures 100 + 100 + 200 = 400 twips.
      width += IsCjkCharacter(c) ? 200 : 100;
      widest = std::max(widest, width);
    }
    // The height depends on the font last selected. "Cat" in the title font measures {300, 400};
    // "a\nbb" in the normal font measures {200, 400}.
    return {widest, lines * (m_font == PrintFont::kTitle ? 400 : 200)};
  }
  void DrawText(const TwipRect& box, std::wstring_view text, PrintAlign align) override {
    // Any alignment other than left or right is recorded as "C".
    const char* a = align == PrintAlign::kLeft ? "L" : align == PrintAlign::kRight ? "R" : "C";
    Record("text " + std::string(a) + " " + Rect(box) + "|" + platform::WideToUtf8Lossy(text));
  }
  void DrawRule(int left, int y, int right) override {
    Record("rule " + std::to_string(left) + "," + std::to_string(y) + "-" + std::to_string(right));
  }
  void Fill(const TwipRect& rect) override { Record("fill " + Rect(rect)); }

  // Every recorded call piles up here until a test clears it. RowsByPage and the room test clear
  // it so that only one page's calls remain.
  std::vector<std::string> calls;

 private:
  // Formats a box as "left,top,right,bottom", the order the expected strings in the tests use.
  static std::string Rect(const TwipRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
  void Record(std::string call) { calls.push_back(std::move(call)); }

  TwipSize m_page;
  PrintFont m_font = PrintFont::kNormal;
};

// Keeps only the drawn strings: everything after the first '|' of each "text" call. Rules and
// fills are dropped. A '|' inside the text itself survives, because the box part never holds one.
std::vector<std::string> Texts(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.rfind("text ", 0) == 0) out.push_back(c.substr(c.find('|') + 1));
  return out;
}

// An empty text gives one empty line. Runs of blanks at a break are dropped. A run longer than the
// column is cut at the column width. CJK characters may break between any two. "\r\n", "\r" and
// "\n" each end a line, so a trailing one adds an empty last line. For example, at width 500, two
// CJK characters (400) fit but three (600) do not.
TEST(LineBreaker, BreaksAtBlanksBetweenCjkAndInsideLongRuns) {
  const struct {
    const wchar_t* text;
    int width;
    std::vector<std::wstring> lines;
  } kCases[] = {
      {L"", 500, {L""}},
      {L"a/b/c", 10000, {L"a/b/c"}},
      {L"abc def", 500, {L"abc", L"def"}},
      {L"abc   def", 500, {L"abc", L"def"}},
      {L"abcdefgh", 300, {L"abc", L"def", L"gh"}},
      {L"日本語テキスト", 500, {L"日本", L"語テ", L"キス", L"ト"}},
      {L"ab日本", 300, {L"ab", L"日", L"本"}},
      {L"dir/写真 2011/x", 800, {L"dir/写真", L"2011/x"}},
      {L"日", 100, {L"日"}},  // a character wider than the column stands alone
      {L"line1\nline2.txt", 10000, {L"line1", L"line2.txt"}},
      {L"a\r\nb\rc\n\nd", 10000, {L"a", L"b", L"c", L"", L"d"}},
      {L"x\r\n", 10000, {L"x", L""}},
      {L"\n", 10000, {L"", L""}},
      {L"abc def\nghi", 500, {L"abc", L"def", L"ghi"}},
      {L"abcdef\rgh", 300, {L"abc", L"def", L"gh"}},
  };
  FakeSurface surface;
  for (const auto& c : kCases) {
    SCOPED_TRACE(platform::WideToUtf8Lossy(c.text));
    // BreakLines measures through the surface, so the column widths in these cases are in the
    // fake's twips.
    EXPECT_EQ(BreakLines(surface, c.text, c.width), c.lines);
  }
}

// A catalog of `count` files named f0, f1, ...
struct Files {
  // Item i gets the name prefix + i and a size of i bytes. All items sit directly under the root
  // of a catalog named "Cat".
  explicit Files(int count, const std::wstring& prefix = L"f") {
    catalog = exporttest::ExportDoc::NewCatalog(L"Cat");
    for (int i = 0; i < count; ++i)
      items.push_back(
          exporttest::ExportDoc::File(catalog, catalog->GetRootFolder().get(), prefix + std::to_wstring(i), i));
  }
  // The group's title is the catalog's name, and its items keep their order of creation.
  PrintGroup Group() const { return {catalog->m_name, {items.begin(), items.end()}}; }
  CatalogPtr catalog;
  std::vector<const CatalogItem*> items;
};

// Each 10 mm margin comes out as 567 twips in the geometry the tests expect.
PrintPageSetup Margins10(bool pageNumbers = false) {
  PrintPageSetup s;
  s.marginTop = s.marginLeft = s.marginBottom = s.marginRight = 10;
  s.pageNumbers = pageNumbers;
  return s;
}

TEST(PrintLayout, TitleBarRowsAndRules) {
  // 57 characters: 48 fit the column; the line breaks after the blank.
  Files files(1, std::wstring(45, L'a') + L" bbbbbbbbbb");
  FakeSurface surface;
  PrintLayout layout;
  PrintPageSetup setup = Margins10();
  // A maximum size of 0 is passed, but no size column is set up here.
  layout.Begin(surface, setup, {files.Group()}, 0);
  const PrintLayout::Columns& g = layout.Geometry();
  EXPECT_EQ(g.left, 567);
  EXPECT_EQ(g.width, 6000 - 2 * 567);
  // With neither a size column nor a time column, the name column takes the whole printable width:
  // 4866 twips, room for 48 characters.
  EXPECT_EQ(g.name, g.width);
  ASSERT_EQ(layout.PageCount(), 1);
  layout.DrawPage(surface, 1);
  // The rule lies under the second line.
  const int rowTop = 567 + 400 + 57 + 57;
  EXPECT_EQ(surface.calls, (std::vector<std::string>{
                               "text C 567,567,5433,967|Cat",
                               "fill 567,967,5433,1024",
                               "text L 567," + std::to_string(rowTop) + ",5433," + std::to_string(rowTop + 200) +
                                   "|" + std::string(45, 'a'),
                               "text L 567," + std::to_string(rowTop + 200) + ",5433," + std::to_string(rowTop + 400) +
                                   "|bbbbbbbbbb0",
                               "rule 567," + std::to_string(rowTop + 400) + "-5433",
                           }))
      << "column " << g.name;
}

// A name holding line ends takes a line per part, and the next row starts
// below it; no line handed to the surface holds a line end.
TEST(PrintLayout, ANameWithLineBreaksTakesItsLines) {
  Files files(2);
  // The name is replaced after the item is created, so that it holds line ends of both kinds.
  const_cast<CatalogItem*>(files.items[0])->SetName(L"line1\nline2\r\nend.txt");
  FakeSurface surface;
  PrintLayout layout;
  layout.Begin(surface, Margins10(), {files.Group()}, 0);
  ASSERT_EQ(layout.PageCount(), 1);
  layout.DrawPage(surface, 1);
  // Each row is its lines at 200 twips each plus 57 twips. The three-line name puts its rule at
  // rowTop + 600, and the one-line row "f1" starts 57 below that rule.
  const int rowTop = 567 + 400 + 57 + 57;
  const auto line = [](int top, const std::string& text) {
    return "text L 567," + std::to_string(top) + ",5433," + std::to_string(top + 200) + "|" + text;
  };
  EXPECT_EQ(surface.calls, (std::vector<std::string>{
                               "text C 567,567,5433,967|Cat",
                               "fill 567,967,5433,1024",
                               line(rowTop, "line1"),
                               line(rowTop + 200, "line2"),
                               line(rowTop + 400, "end.txt"),
                               "rule 567," + std::to_string(rowTop + 600) + "-5433",
                               line(rowTop + 600 + 57, "f1"),
                               "rule 567," + std::to_string(rowTop + 600 + 57 + 200) + "-5433",
                           }));
}

TEST(PrintLayout, ColumnsBesideTheName) {
  hdxtest::ScopedTimeZone zone;
  Files files(1);
  // The printed stamp is 2011/03/05 00:30, nine hours after this UTC time, under the zone that
  // ScopedTimeZone sets.
  const_cast<CatalogItem*>(files.items[0])->m_updateTime = exporttest::Utc(2011, 3, 4, 15, 30);
  FakeSurface surface;
  PrintPageSetup setup = Margins10();
  setup.updateTime = true;  // the size column off: the date follows the name after 2 mm
  PrintLayout layout;
  layout.Begin(surface, setup, {files.Group()}, 0);
  const PrintLayout::Columns& g = layout.Geometry();
  // The column is 1600 twips wide, the width of the 16-character "2011/03/05 00:30".
  EXPECT_EQ(g.date, 1600);
  EXPECT_EQ(g.name, g.width - 1600 - 113);
  layout.DrawPage(surface, 1);
  ASSERT_GE(surface.calls.size(), 4u);
  const int x = 567 + g.name + 113;
  // The calls so far are title, bar fill, name, then date. The date is centred in its column, and
  // its top of 1081 equals the row top from the title test.
  EXPECT_EQ(surface.calls[3], "text C " + std::to_string(x) + ",1081," + std::to_string(x + 1600) +
                                  ",1281|2011/03/05 00:30");

  setup.size = true;
  setup.updateTime = false;
  PrintLayout sized;
  sized.Begin(surface, setup, {files.Group()}, 1234567);  // "1,234,567" is wider than "<DIR>"
  // The size column fits the largest size as formatted: "1,234,567" is 9 characters, so 900 twips.
  // The same layout is begun a second time below.
  EXPECT_EQ(sized.Geometry().size, 900);
  sized.Begin(surface, setup, {files.Group()}, 7);
  // With a maximum size of 7, "<DIR>" (5 characters, 500 twips) sets the width, so the column is
  // never narrower than "<DIR>".
  EXPECT_EQ(sized.Geometry().size, 500);
}

// The rows a page holds, by page.
std::vector<std::vector<std::string>> RowsByPage(const PrintLayout& layout, FakeSurface& surface) {
  std::vector<std::vector<std::string>> pages;
  for (int page = 1; page <= layout.PageCount(); ++page) {
    surface.calls.clear();
    layout.DrawPage(surface, page);
    pages.push_back(Texts(surface.calls));
  }
  return pages;
}

TEST(PrintLayout, PageNumbersTakeTheirRoomAtTheBottom) {
  Files files(40);
  FakeSurface surface;
  PrintLayout plain, numbered;
  plain.Begin(surface, Margins10(false), {files.Group()}, 0);
  numbered.Begin(surface, Margins10(true), {files.Group()}, 0);
  // Printable height 8000 - 1134 = 6866; the title takes 514, each row 257.
  // Without numbers 24 rows fit page 1 below the title; with them the rows
  // stop 200 + 283 twips higher: 22.
  const auto plainPages = RowsByPage(plain, surface);
  const auto numberedPages = RowsByPage(numbered, surface);
  ASSERT_EQ(plainPages.size(), 2u);
  // The page holds the title "Cat" plus 24 rows: (6866 - 514) / 257 = 24.7.
  EXPECT_EQ(plainPages[0].size(), 1u + 24);
  ASSERT_EQ(numberedPages.size(), 2u);
  // The page holds the title, 22 rows ((6866 - 483 - 514) / 257 = 22.8) and the page number "- 1
  // -".
  EXPECT_EQ(numberedPages[0].size(), 1u + 22 + 1);
  EXPECT_EQ(numberedPages[0].back(), "- 1 -");
  surface.calls.clear();
  numbered.DrawPage(surface, 2);
  // The number's box ends on the bottom margin: 8000 - 567 = 7433, with its 200-twip line starting
  // at 7233.
  EXPECT_EQ(surface.calls.back(), "text C 567,7233,5433,7433|- 2 -");
  // Every row once, in order, on some page.
  std::vector<std::string> rows;
  for (const auto& page : plainPages)
    for (const std::string& t : page)
      if (t != "Cat") rows.push_back(t);
  ASSERT_EQ(rows.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(rows[static_cast<size_t>(i)], "f" + std::to_string(i));
}

TEST(PrintLayout, ATallRowMovesWholeToTheNextPage) {
  Files files(25);
  // The 24th row wraps to three lines: it no longer fits on page 1.
  const_cast<CatalogItem*>(files.items[23])->SetName(std::wstring(140, L'x'));
  FakeSurface surface;
  PrintLayout layout;
  layout.Begin(surface, Margins10(), {files.Group()}, 0);
  const auto pages = RowsByPage(layout, surface);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].back(), "f22");
  // The continued page starts with the row itself. No title "Cat" is drawn above it.
  EXPECT_EQ(pages[1].front(), std::string(48, 'x'));
}

TEST(PrintLayout, GroupsAreTwentyMillimetresApartOrOnANewPage) {
  Files first(3), second(3);
  second.catalog->m_name = L"Two";
  FakeSurface surface;
  PrintLayout layout;
  layout.Begin(surface, Margins10(), {first.Group(), second.Group()}, 0);
  ASSERT_EQ(layout.PageCount(), 1);
  layout.DrawPage(surface, 1);
  // The second title begins 1134 below the first group's last row gap.
  const int secondTop = 567 + 514 + 3 * 257 + 1134;
  EXPECT_NE(std::find(surface.calls.begin(), surface.calls.end(),
                      "text C 567," + std::to_string(secondTop) + ",5433," + std::to_string(secondTop + 400) + "|Two"),
            surface.calls.end());

  // Twenty-one rows leave 6866 - 514 - 21 * 257 = 955 twips on page 1. That is too little for the
  // 1134-twip gap plus a title and a row, so the second group begins page 2.
  Files big(21);
  PrintLayout pushed;
  pushed.Begin(surface, Margins10(), {big.Group(), second.Group()}, 0);
  const auto pages = RowsByPage(pushed, surface);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].front(), "Two");
}

TEST(PrintLayout, ResumedPagesEqualPagesLaidOutFromTheFirst) {
  Files files(200);
  // Every seventh name is made 60 to 149 characters long, so rows of two and more lines shift
  // where pages break. The same group also appears twice in the job.
  for (int i = 0; i < 200; i += 7) const_cast<CatalogItem*>(files.items[static_cast<size_t>(i)])->SetName(std::wstring(60 + i % 90, L'n'));
  Files other(30);
  FakeSurface surface;
  for (bool numbers : {false, true}) {
    PrintLayout layout;
    layout.Begin(surface, Margins10(numbers), {files.Group(), other.Group(), files.Group()}, 0);
    ASSERT_GT(layout.PageCount(), 10);
    for (int page = 1; page <= layout.PageCount(); ++page) {
      // Fresh surfaces are used for each page, so each compares only that page's calls, drawn by
      // the two routes.
      FakeSurface resumed, relaid;
      layout.DrawPage(resumed, page);
      layout.DrawPageFromFirst(relaid, page);
      EXPECT_EQ(resumed.calls, relaid.calls) << "page " << page;
      EXPECT_FALSE(resumed.calls.empty());
    }
  }
}

TEST(PrintLayout, NothingToPrintIsOnePage) {
  FakeSurface surface;
  PrintLayout layout;
  layout.Begin(surface, Margins10(true), {}, 0);
  ASSERT_EQ(layout.PageCount(), 1);
  layout.DrawPage(surface, 1);
  // An empty job still yields page 1, and that page draws only its number at the bottom.
  EXPECT_EQ(surface.calls, std::vector<std::string>{"text C 567,7233,5433,7433|- 1 -"});
}

// A page has room for a line when it holds a title over its bar and a row
// of one line under it (400 + 2 * 57 + 200 + 57 = 771 twips), above the
// page number (200 + 283), with the name column a figure wide (100) beside
// the size and time columns (each after 113). Such a page is laid out
// with the title and the first row on page 1; one without gets no page.
TEST(PrintLayout, APageHasRoomForALineOrNoPageAtAll) {
  const struct {
    const char* what;
    TwipSize page;
    PrintPageSetup setup;
    uint64_t maxSize;
    bool room;
  } kCases[] = {
      {"just tall enough", {6000, 771}, {}, 0, true},
      {"a twip too short", {6000, 770}, {}, 0, false},
      {"tall enough with the page number", {6000, 771 + 483}, {.pageNumbers = true}, 0, true},
      {"too short for the page number", {6000, 771 + 482}, {.pageNumbers = true}, 0, false},
      {"top and bottom margins", {6000, 771 + 2 * MmToTwips(10)}, {.marginTop = 10, .marginBottom = 10}, 0, true},
      {"a twip short of the margins", {6000, 770 + 2 * MmToTwips(10)}, {.marginTop = 10, .marginBottom = 10}, 0, false},
      {"a top margin takes no width", {300, 771 + MmToTwips(5)}, {.marginTop = 5}, 0, true},
      {"a figure wide", {100, 8000}, {}, 0, true},
      {"narrower than a figure", {99, 8000}, {}, 0, false},
      {"left and right margins", {100 + 2 * MmToTwips(10), 8000}, {.marginLeft = 10, .marginRight = 10}, 0, true},
      {"a twip short of them", {99 + 2 * MmToTwips(10), 8000}, {.marginLeft = 10, .marginRight = 10}, 0, false},
      {"a right margin takes no height", {300 + MmToTwips(5), 771}, {.marginRight = 5}, 0, true},
      {"beside <DIR>", {100 + 113 + 500, 8000}, {.size = true}, 7, true},
      {"short of <DIR>", {99 + 113 + 500, 8000}, {.size = true}, 7, false},
      {"beside the largest size", {100 + 113 + 900, 8000}, {.size = true}, 1234567, true},
      {"short of the largest size", {99 + 113 + 900, 8000}, {.size = true}, 1234567, false},
      {"beside the time", {100 + 113 + 1600, 8000}, {.updateTime = true}, 0, true},
      {"short of the time", {99 + 113 + 1600, 8000}, {.updateTime = true}, 0, false},
      {"beside the date", {100 + 113 + 1000, 8000}, {.updateTime = true, .dateOnly = true}, 0, true},
      {"beside size and time", {100 + 2 * 113 + 500 + 1600, 8000}, {.size = true, .updateTime = true}, 0, true},
      {"short of size and time", {99 + 2 * 113 + 500 + 1600, 8000}, {.size = true, .updateTime = true}, 0, false},
      {"a top margin past the page", {6000, 8000}, {.marginTop = 300}, 0, false},
      {"side margins past the page", {6000, 8000}, {.marginLeft = 150, .marginRight = 150}, 0, false},
      // Beyond what an int holds in twips, where wrapping would give a
      // margin below zero.
      {"a margin of 50 km", {6000, 8000}, {.marginTop = 50000000}, 0, false},
      {"margins as large as an int", {6000, 8000}, {.marginLeft = INT_MAX, .marginRight = INT_MAX}, 0, false},
      {"ten millimetres all round", {6000, 8000}, Margins10(true), 0, true},
  };
  // Three items are enough for the title and a first row when there is room.
  Files files(3);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeSurface surface(c.page);
    // The room check and the layout must agree. Without room, the layout reports zero pages and
    // drawing page 1 records nothing.
    EXPECT_EQ(PrintPageHasRoom(surface, c.setup, c.maxSize), c.room);
    PrintLayout layout;
    layout.Begin(surface, c.setup, {files.Group()}, c.maxSize);
    surface.calls.clear();
    layout.DrawPage(surface, 1);
    if (!c.room) {
      EXPECT_EQ(layout.PageCount(), 0);
      EXPECT_EQ(surface.calls, std::vector<std::string>{});
      continue;
    }
    ASSERT_GE(layout.PageCount(), 1);
    const std::vector<std::string> texts = Texts(surface.calls);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Cat");
    // A name column a figure wide breaks the name after its first.
    EXPECT_EQ(texts[1], layout.Geometry().name >= 200 ? "f0" : "f");
  }
}

TEST(SearchResultPrinter, GroupsByCatalogNameThenIdAndSortsByPath) {
  auto a = exporttest::ExportDoc::NewCatalog(L"a");
  a->m_id = 3;
  auto b1 = exporttest::ExportDoc::NewCatalog(L"B");
  b1->m_id = 1;
  auto b2 = exporttest::ExportDoc::NewCatalog(L"b");
  b2->m_id = 2;
  auto b3 = exporttest::ExportDoc::NewCatalog(L"B");
  b3->m_id = 4;
  auto* dirLower = exporttest::ExportDoc::Folder(a, a->GetRootFolder().get(), L"dir");
  auto* dirUpper = exporttest::ExportDoc::Folder(a, a->GetRootFolder().get(), L"Dir");
  const CatalogItem* z = exporttest::ExportDoc::File(a, dirLower, L"Z.txt", 1);
  const CatalogItem* lowA = exporttest::ExportDoc::File(a, dirUpper, L"a.txt", 2);
  const CatalogItem* inB1 = exporttest::ExportDoc::File(b1, b1->GetRootFolder().get(), L"x", 3);
  const CatalogItem* inB2 = exporttest::ExportDoc::File(b2, b2->GetRootFolder().get(), L"y", 4);
  const CatalogItem* inB3 = exporttest::ExportDoc::File(b3, b3->GetRootFolder().get(), L"w", 5);
  const CatalogItem* inB1b = exporttest::ExportDoc::File(b1, b1->GetRootFolder().get(), L"v", 6);

  // Hits are grouped per catalog and ordered by folded name, then by id: "a" (id 3), "B" (1), "b"
  // (2), "B" (4). The two catalogs named "B" stay apart.
  const std::vector<PrintGroup> groups = SearchResultPrinter::GroupHits({inB3, inB1, z, inB2, lowA, inB1b});
  ASSERT_EQ(groups.size(), 4u);  // a, B (1), b (2), B (4): never a catalog twice
  EXPECT_EQ(groups[0].title, L"a");
  // Paths are compared folded, so "Dir/a.txt" sorts before "dir/Z.txt", and in catalog 1 "v" sorts
  // before "x".
  EXPECT_EQ(groups[0].items, (std::vector<const CatalogItem*>{lowA, z}));  // Dir/a.txt before dir/Z.txt
  EXPECT_EQ(groups[1].items, (std::vector<const CatalogItem*>{inB1b, inB1}));
  EXPECT_EQ(groups[2].items, (std::vector<const CatalogItem*>{inB2}));
  EXPECT_EQ(groups[3].items, (std::vector<const CatalogItem*>{inB3}));
  // The maximum is the largest hit size: "v" with 6 bytes.
  EXPECT_EQ(SearchResultPrinter::FindMaxSize(groups), 6u);
  EXPECT_TRUE(SearchResultPrinter::GroupHits({}).empty());
}

TEST(CatalogTrvPrinter, ChosenCatalogsOnceInTheDocumentsOrder) {
  exporttest::ExportDoc d;
  FakeSurface surface;
  CatalogTrvPrinter printer;
  PrintPageSetup setup = Margins10();
  setup.size = true;
  // The duplicate id 2 is printed once, and catalogs follow the document's order (1, then 2)
  // rather than the list's order.
  printer.BeginPrinting(surface, d.doc, {2, 1, 2}, setup);
  surface.calls.clear();
  printer.PrintPages(surface, 1);
  // Texts alternate between a path and its size. A folder shows "<DIR>", while the archive
  // "bundle.zip" shows its own size (300) and is followed by its contents.
  EXPECT_EQ(Texts(surface.calls), (std::vector<std::string>{"Disc,1", "docs", "<DIR>", "docs/a&b <1>.txt", "100",
                                                            "bundle.zip", "300", "bundle.zip/inner.txt", "7", "readme",
                                                            "10", "Second", "x", "1"}));
  CatalogTrvMaxSizeFinder finder;
  finder.WalkChildren(d.first->GetRootFolder().get());
  // The walk over the first catalog's root finds 300 as its largest size.
  EXPECT_EQ(finder.m_max, 300u);
}

}  // namespace
