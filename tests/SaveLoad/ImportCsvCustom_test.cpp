// The custom CSV import: columns mapped to roles, quotes, the preview and
// the checks of the dialog's OK.
#include "SaveLoad/ImportCsvCustom.h"

#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// Every role starts unmapped (-1). The expectations below show the six slots, in order, as the
// columns of folder, name, size, time, catalog and category.
struct Options {
  CsvCustomColumns columns{-1, -1, -1, -1, -1, -1};
  bool removeQuotes = true;
  bool skipFirst = false;
  wchar_t separator = L',';
};

// Builds a worker with no owner and an empty path, copies the options onto it, and feeds it the
// bytes through RunImport. The worker is returned so its counts and catalogs can be read.
std::unique_ptr<ImportCsvCustomThread> Import(const std::string& bytes, const Options& o) {
  auto w = std::make_unique<ImportCsvCustomThread>(ImportOwner{}, nullptr, L"");
  w->SetColumns(o.columns);
  w->m_removeQuotes = o.removeQuotes;
  w->m_skipFirstLine = o.skipFirst;
  w->m_separator = o.separator;
  RunImport(*w, bytes);
  return w;
}

TEST(ImportCsvCustom, FolderLinesBeforeTheirFilesRebuildATree) {
  Options o;
  o.columns = {0, 1, 2, 3, -1, -1};
  o.skipFirst = true;
  const std::wstring text =
      L"フォルダ,名前,サイズ,日付\r\n"
      L"D:\\,音楽,0,2010/01/02 03:04\r\n"
      L"D:\\音楽\\,ジャズ,4096,2010/01/02\r\n"
      L"D:\\音楽\\ジャズ,曲.mp3,123,bad\r\n"
      L"D:\\どこにもない,x,1,\r\n";
  // CP932, UTF-8 and UTF-8 behind the mark must import alike. The folder loses its drive, so the
  // bare-drive line puts 音楽 at the root, and ジャズ takes the size 4096. The line naming a folder no
  // earlier line made is the fifth, counting the skipped header, and it is the only one dropped.
  // The date bad leaves 曲.mp3 without an update time.
  for (const std::string& bytes : {Cp932(text), Utf8(text), "\xEF\xBB\xBF" + Utf8(text)}) {
    auto w = Import(bytes, o);
    EXPECT_EQ(w->m_success, 1);
    EXPECT_EQ(DumpCatalogs(*w), "[unnamed]\n  音楽/\n    ジャズ/\n      曲.mp3 123\n");
    EXPECT_EQ(w->DroppedLines(), 1u);
    EXPECT_EQ(w->FirstDroppedLine(), 5u);
    CatalogItem* song = ItemAt(*w->m_importedCatalogs[0], L"音楽/ジャズ/曲.mp3");
    ASSERT_TRUE(song);
    EXPECT_FALSE(song->m_properties & ITEM_PROP_UPDATE_TIME);
    EXPECT_EQ(ItemAt(*w->m_importedCatalogs[0], L"音楽/ジャズ")->GetSize(), 4096u);
  }
}

TEST(ImportCsvCustom, QuotesWithAndWithoutTheBox) {
  Options o;
  o.columns = {-1, 0, -1, -1, 1, -1};
  // With the box on, the quoted comma stays in the name and the catalog reads cat. With it off,
  // the line is cut at each comma and the quotes stay, so the name and catalog keep their stray
  // quotes.
  auto w = Import("\"a,b\",\"\"cat\"\"\n", o);
  EXPECT_EQ(DumpCatalogs(*w), "[cat]\n  a,b 0\n");
  o.removeQuotes = false;
  w = Import("\"a,b\",cat\n", o);
  EXPECT_EQ(DumpCatalogs(*w), "[b\"]\n  \"a 0\n");
}

TEST(ImportCsvCustom, LinesLackingARoleAreDroppedAndCounted) {
  Options o;
  o.columns = {-1, 0, 1, -1, 2, -1};
  // The second line lacks its catalog column and the third is empty, so two lines drop, the first
  // of them being the second. The last line imports without a line end.
  auto w = Import("a,1,A\nb,2\n\nc,3,A", o);
  EXPECT_EQ(DumpCatalogs(*w), "[A]\n  a 1\n  c 3\n");
  EXPECT_EQ(w->DroppedLines(), 2u);
  EXPECT_EQ(w->FirstDroppedLine(), 2u);
}

TEST(ImportCsvCustom, TabSeparatorAndCategories) {
  Options o;
  o.columns = {-1, 1, -1, -1, 0, 2};
  o.separator = L'\t';
  // The catalog comes from column 0 and the category from column 2. The dump gives category 2 for
  // the two-part path and 1 for the one-part one.
  auto w = Import(Cp932(L"盤1\tx\t映画/邦画\n盤2\ty\t映画\n"), o);
  EXPECT_EQ(DumpCatalogs(*w), "[盤1] category=2\n  x 0\n[盤2] category=1\n  y 0\n");
}

TEST(ImportCsvCustom, SkippingTheOnlyLineImportsNothing) {
  Options o;
  o.columns = {-1, 0, -1, -1, -1, -1};
  o.skipFirst = true;
  auto w = Import("only\n", o);
  EXPECT_EQ(w->m_success, 1);
  EXPECT_TRUE(w->m_importedCatalogs.empty());
}

TEST(ImportCsvCustom, FolderValues) {
  // The drive and the closing backslash go, and backslashes become slashes. A bare drive or an
  // empty value gives an empty folder.
  EXPECT_EQ(CsvCustomFolderPath(L"D:\\Music\\Jazz\\"), L"Music/Jazz");
  EXPECT_EQ(CsvCustomFolderPath(L"D:\\"), L"");
  EXPECT_EQ(CsvCustomFolderPath(L"a/b"), L"a/b");
  EXPECT_EQ(CsvCustomFolderPath(L""), L"");
}

TEST(ImportCsvCustom, OkRefusesWhatWouldImportNothing) {
  TempDir dir;
  std::wstring file = std::wstring(dir.WFile("x.csv"));
  dir.Write("x.csv", "a,b\n");
  const struct {
    const char* name;
    std::wstring path;
    CsvCustomColumns columns;
    const wchar_t* message;  // the start of it; empty: accepted
  } kCases[] = {
      {"missing file", dir.WFile("none.csv"), {-1, 0, -1, -1, -1, -1}, L"ファイルが存在しません"},
      {"no file chosen", L"", {-1, 0, -1, -1, -1, -1}, L"ファイルが存在しません"},
      {"no name", file, {0, -1, 1, -1, -1, -1}, L"名前の該当先を選んでください"},
      {"a column twice", file, {-1, 0, 0, -1, -1, -1}, L"1 列目が二つの項目に"},
      {"fine", file, {1, 0, -1, -1, -1, -1}, L""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::wstring message = CheckCsvCustomChoice(c.path, c.columns);
    // Only the start of the message is compared, and an empty expected prefix always matches, so
    // the next check is what proves acceptance.
    EXPECT_EQ(message.substr(0, std::wcslen(c.message)), c.message);
    EXPECT_EQ(message.empty(), *c.message == 0);
  }
}

TEST(ImportCsvCustom, PreviewReadsTheFirstTenLines) {
  TempDir dir;
  std::wstring text;
  for (int i = 1; i <= 12; ++i) text += L"行" + std::to_wstring(i) + L",\"x,y\"\r\n";
  dir.Write("p.csv", Cp932(text));
  std::vector<std::wstring> lines = {L"old"};
  // Twelve lines are written and ten come back, each without its CR LF, replacing the old content.
  ASSERT_TRUE(LoadCsvPreview(dir.WFile("p.csv"), &lines));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], L"行1,\"x,y\"");
  // The preview cuts without regard to quotes.
  EXPECT_EQ(SplitPreviewLine(lines[0], L',', true), (std::vector<std::wstring>{L"行1", L"\"x", L"y\""}));
  EXPECT_EQ(SplitPreviewLine(L"\"\"a\"\"", L',', true), (std::vector<std::wstring>{L"\"a\""}));
  // A missing file fails and leaves the vector untouched, while an empty file succeeds and empties
  // it.
  EXPECT_FALSE(LoadCsvPreview(dir.WFile("none.csv"), &lines));
  EXPECT_EQ(lines.size(), 10u);
  dir.Write("empty.csv", "");
  EXPECT_TRUE(LoadCsvPreview(dir.WFile("empty.csv"), &lines));
  EXPECT_TRUE(lines.empty());
}

}  // namespace
