// The two catalog programs' listings: MediaStencil's header and item lines,
// and Virtual CD-ROM Case's tree of cases, groups, images and entries.
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "SaveLoad/ImportMediaStencil.h"
#include "SaveLoad/ImportVCD.h"
#include "support/log_capture.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// Builds the worker with an empty owner, so it sends no messages, and runs it to the end on the
// test's thread over the text encoded as CP932 or, if utf8 is set, UTF-8.
template <class Worker>
std::unique_ptr<Worker> Import(const std::wstring& text, bool utf8 = false) {
  auto w = std::make_unique<Worker>(ImportOwner{}, nullptr, L"");
  RunImport(*w, utf8 ? Utf8(text) : Cp932(text));
  return w;
}

// Header lines start with a space; item lines are name, size, type and time separated by commas,
// one name quoted because it holds a comma. The last line has too few fields.
const std::wstring kListing =
    L" ボリュームラベル : CDROM::\\\r\n"
    L" ボリュームシリアル番号 : 1234-abcd\r\n"
    L" ディレクトリ D:\\\r\n"
    L"\"写真, 2009\",0,\"ファイル フォルダ\",2009/01/02 03:04:05\r\n"
    L"a.zip,100,ZIP,2009/01/02 03:04:05\r\n"
    L" ディレクトリ D:\\写真, 2009\r\n"
    L"海.jpg,1 234,JPEG,2009/13/40 00:00:00\r\n"
    L" アーカイブファイル D:\\a.zip\r\n"
    L"in.txt,5,TXT,2009/01/02 03:04:05\r\n"
    L"short,1\r\n";

TEST(ImportMediaStencil, OneVolumeWithFoldersAndAnArchive) {
  for (bool utf8 : {false, true}) {
    LogCapture log;
    auto w = Import<ImportMediaStencilThread>(kListing, utf8);
    EXPECT_EQ(w->m_success, 1);
    // "1 234" gives size 1 since parsing stops at the space; a.zip is shown as an archive because
    // the archive header files in.txt under it, and all the folder headers fill one catalog.
    EXPECT_EQ(DumpCatalogs(*w), "[CDROM::\\]\n  写真, 2009/\n    海.jpg 1\n  a.zip# 100\n    in.txt 5\n");
    const Catalog& cat = *w->m_importedCatalogs[0];
    EXPECT_EQ(cat.m_volumeName, L"CDROM");
    // The serial text 1234-abcd is read as its hex digits without the dash.
    EXPECT_EQ(cat.m_volumeSerial, 0x1234ABCDu);
    // 2009/13/40 is no date, so the item gets no update time.
    EXPECT_FALSE(ItemAt(cat, L"写真, 2009/海.jpg")->m_properties & ITEM_PROP_UPDATE_TIME);
    EXPECT_TRUE(ItemAt(cat, L"a.zip/in.txt")->m_properties & ITEM_PROP_UPDATE_TIME);
    EXPECT_EQ(w->DroppedLines(), 1u);
    EXPECT_EQ(w->FirstDroppedLine(), 10u);
    EXPECT_EQ(log.Traces(),
              (std::vector<std::wstring>{L"CATALOG: CDROM::\\, VOLUME: CDROM, ROOT=\\", L" VOLUME_SN: 1234ABCD",
                                         L" DIR: ", L" DIR: 写真, 2009", L" ARCHIVE: a.zip"}));
  }
}

// Items before any label go to a catalog with an empty name; a label seen again returns to its
// earlier catalog, so c joins a.
TEST(ImportMediaStencil, LabelsSerialsAndFolders) {
  auto w = Import<ImportMediaStencilThread>(
      L"before,1,F,x\r\n"
      L" ボリュームラベル : DISC1\r\n"
      L"a,1,F,x\r\n"
      L" ボリュームラベル : DISC2\r\n"
      L"b,2,F,x\r\n"
      L" ボリュームラベル : DISC1\r\n"
      L"c,3,F,x\r\n"
      L" ボリュームシリアル  12\r\n"
      L" ディレクトリ D:\\x\\\r\n"
      L"lost,1,F,x\r\n");
  EXPECT_EQ(w->m_success, 1);
  EXPECT_EQ(DumpCatalogs(*w), "[]\n  before 1\n[DISC1]\n  a 1\n  c 3\n[DISC2]\n  b 2\n");
  EXPECT_EQ(w->DroppedLines(), 2u);  // the short serial, the item of "x/"
  EXPECT_EQ(w->FirstDroppedLine(), 8u);
}

// A folder header with no backslash after the drive fails the whole import, not just its line.
TEST(ImportMediaStencil, AFolderHeaderWithoutBackslashFailsTheImport) {
  auto w = Import<ImportMediaStencilThread>(L" ボリュームラベル  D\r\na,1,F,x\r\n ディレクトリ D:\r\nb,1,F,x\r\n");
  EXPECT_EQ(w->m_success, 0);
  EXPECT_EQ(w->Status().fault, ImportFault::kFormat);
  EXPECT_EQ(w->Status().line, 3u);
}

// A size is the leading digits after spaces, with no sign and no separators, saturating at
// UINT64_MAX; a date alone is a valid time, while an out-of-range month or day and empty text are
// not.
TEST(ImportMediaStencil, SizesAndTimes) {
  EXPECT_EQ(ParseMediaStencilSize(L"1234"), 1234u);
  EXPECT_EQ(ParseMediaStencilSize(L"1,234"), 1u);
  EXPECT_EQ(ParseMediaStencilSize(L" 77x"), 77u);
  EXPECT_EQ(ParseMediaStencilSize(L"-5"), 0u);
  EXPECT_EQ(ParseMediaStencilSize(L"99999999999999999999999"), UINT64_MAX);
  platform::FILETIME t = 0;
  EXPECT_TRUE(ParseMediaStencilTime(L"2009/01/02 03:04:05", &t));
  platform::SYSTEMTIME st{};
  platform::FileTimeToSystemTime(t, &st);
  EXPECT_EQ(st.wSecond, 5);
  EXPECT_TRUE(ParseMediaStencilTime(L"2009/01/02", &t));  // short: read within its length
  EXPECT_FALSE(ParseMediaStencilTime(L"2009/13/40 00:00:00", &t));
  EXPECT_FALSE(ParseMediaStencilTime(L"", &t));
}

// Depth counts the four-character indent steps before the '+', "|   " included; quotes around the
// name are removed, so a '+' inside them belongs to the name, and a value not quoted after its '+'
// keeps its whole text as the name.
TEST(ImportVCD, DepthAndName) {
  const struct {
    const wchar_t* value;
    int depth;
    const wchar_t* name;
  } kCases[] = {
      {L"+\"Case\"", 0, L"Case"}, {L"    +\"Group\"", 1, L"Group"}, {L"|   |   +\"Deep\"", 2, L"Deep"},
      {L"\"a+b\"", 0, L"a+b"},    {L"plain", 0, L"plain"},          {L"  +x+y", 1, L"  +x+y"},
  };
  for (const auto& c : kCases) {
    ImportVCDName got = ParseVCDNameValue(c.value);
    EXPECT_EQ(got.depth, c.depth) << c.value;
    EXPECT_EQ(got.name, c.name) << c.value;
  }
}

// One case, one group, images marked ISO in the fourth field and entries under them; 子グループ is a
// group inside the group, and 直下の盤 is an image directly under the case.
const std::wstring kVcd =
    L"+\"ケース\",0,,,,,,\r\n"
    L"    +\"グループ\",0,,,,,,\r\n"
    L"        +\"盤1\",700,2001/01/01,ISO,,,,\r\n"
    L"            +\"フォルダ\",0,2001/01/01 10:00,x,,,,\r\n"
    L"                +\"曲.mp3\",123,2001/01/01 10:00,x,2001/01/02,bad,0badf00d,\"メモ\"\r\n"
    L"            +\"単独\",5,,x,,,123,\r\n"
    L"        +\"盤2\",700,,ISO,,,,\r\n"
    L"        +\"子グループ\",0,,,,,,\r\n"
    L"            +\"盤3\",1,,ISO,,,,\r\n"
    L"    +\"直下の盤\",1,,ISO,,,,\r\n";

// Each image becomes a catalog whose category is its group path below the case: 盤1 and 盤2 in グループ
// (1), 盤3 in グループ/子グループ (2), 直下の盤 in none. 単独's "123" is not taken as a CRC and its empty fields
// set nothing.
TEST(ImportVCD, CasesGroupsImagesAndEntries) {
  LogCapture log;
  auto w = Import<ImportVCDThread>(kVcd);
  EXPECT_EQ(w->m_success, 1);
  EXPECT_EQ(
      DumpCatalogs(*w),
      "[盤1] category=1\n  フォルダ/\n    曲.mp3 123\n  単独 5\n[盤2] category=1\n[盤3] category=2\n[直下の盤]\n");
  ASSERT_EQ(w->m_createdCategories.size(), 2u);
  EXPECT_EQ(w->m_createdCategories[1]->GetPath(), L"グループ/子グループ");
  const Catalog& first = *w->m_importedCatalogs[0];
  CatalogItem* song = ItemAt(first, L"フォルダ/曲.mp3");
  ASSERT_TRUE(song);
  EXPECT_EQ(song->GetCrc32(), L"0badf00d");
  EXPECT_EQ(song->GetComment(), L"メモ");
  EXPECT_TRUE(song->m_properties & ITEM_PROP_CREATE_TIME);
  EXPECT_FALSE(song->m_properties & ITEM_PROP_ACCESS_TIME);
  CatalogItem* alone = ItemAt(first, L"単独");
  EXPECT_FALSE(alone->m_properties & ITEM_PROP_CRC32);
  EXPECT_FALSE(alone->m_properties & ITEM_PROP_COMMENT);
  EXPECT_FALSE(alone->m_properties & ITEM_PROP_UPDATE_TIME);
  std::vector<std::wstring> traces = log.Traces();
  EXPECT_EQ(traces.front(), L"[Case] ケース");
  EXPECT_NE(std::find(traces.begin(), traces.end(), L"[Group] 子グループ (ケース/グループ/子グループ)"), traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(), L"AddCategory: グループ <- 子グループ"), traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(), L"</Category name=子グループ>"), traces.end());
  EXPECT_EQ(traces.back(), L"</Image>");
}

TEST(ImportVCD, LinesBelowADroppedLineAreDroppedToo) {
  auto w = Import<ImportVCDThread>(
      L"+\"C\",0,,,\r\n"
      L"    +\"G\",0,,,\r\n"
      L"        +\"盤\",1,,ISO\r\n"
      L"                    +\"跳び\",1,,x\r\n"  // two levels too deep
      L"                        +\"その子\",1,,x\r\n"
      L"            +\"戻り\",1,,x\r\n"
      L"            +\"短い\r\n"
      L"                +\"短いの子\",1,,x\r\n"
      L"            +\"最後\",1,,x\r\n");
  EXPECT_EQ(w->m_success, 1);
  EXPECT_EQ(DumpCatalogs(*w), "[盤] category=1\n  戻り 1\n  最後 1\n");
  EXPECT_EQ(w->DroppedLines(), 4u);
  EXPECT_EQ(w->FirstDroppedLine(), 4u);
}

// 空 has no type, so it is taken as a group: 盤 gets no item and 空 makes the one category.
TEST(ImportVCD, AnEntryWithoutMarkerIsAGroup) {
  auto w = Import<ImportVCDThread>(L"+\"C\",0,,,\r\n    +\"盤\",1,,ISO\r\n        +\"空\",0,,\r\n");
  EXPECT_EQ(DumpCatalogs(*w), "[盤]\n");
  EXPECT_EQ(w->m_createdCategories.size(), 1u);
}

// 1001 indent steps is too deep and fails the import at that line.
TEST(ImportVCD, TooDeepAListingFails) {
  std::wstring deep = L"+\"C\",0,,,\r\n" + std::wstring(4 * 1001, L' ') + L"+\"x\",1,,x\r\n";
  auto w = Import<ImportVCDThread>(deep);
  EXPECT_EQ(w->m_success, 0);
  EXPECT_EQ(w->Status().line, 2u);
}

}  // namespace
