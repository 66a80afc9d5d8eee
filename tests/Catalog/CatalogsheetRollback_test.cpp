/*
 * Tests the catalog sheet's undo record and its row helpers. PutArchiveString and GetArchiveString
 * write and read length-prefixed UTF-16 strings. SerializeCatalogsheetRollback packs each
 * catalog's values into one byte string, and RestoreCatalogsheetRollback writes that string back
 * into the same catalogs, given in the same order. A memo taken with TakeCatalogsheetMemo brings
 * back what the record leaves out, such as the root path. The row helpers give the sheet's column
 * texts, comparison, context menu, messages and erase masks.
 */
#include "Catalog/CatalogsheetRollback.h"

#include <gtest/gtest.h>

#include "Catalog/CatalogTraversers.h"
#include "Catalog/CatalogsheetRows.h"
#include "Catalog/HDXDoc.h"

using namespace hdx;

namespace {

// Builds a byte string from integer values, each cut to one char.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// Spells each character as two bytes, low byte first, giving the UTF-16 units the archive strings
// hold for text below U+10000.
std::string Units(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += Bytes({static_cast<int>(c & 0xFF), static_cast<int>(c >> 8)});
  return out;
}

// Each case gives a length in UTF-16 units and the exact bytes expected before the characters. The
// length takes one, three or seven bytes, as the case names say, and the longer forms begin at 255
// and at 0xFFFE.
TEST(CatalogsheetRollback, StringLengthPrefixes) {
  struct Case {
    const char* what;
    size_t units;
    std::string prefix;
  };
  const Case cases[] = {
      {"empty", 0, Bytes({0xFF, 0xFE, 0xFF, 0x00})},
      {"1-byte length", 254, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
      {"3-byte length at 255", 255, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
      {"3-byte length", 300, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01})},
      {"3-byte length at 0xFFFD", 0xFFFD, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF})},
      {"7-byte length at 0xFFFE", 0xFFFE, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
      {"7-byte length", 70000, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring text(c.units, L'x');
    std::string out;
    PutArchiveString(out, text);
    EXPECT_EQ(c.prefix, out.substr(0, c.prefix.size()));
    // After the prefix, each unit takes exactly two bytes.
    EXPECT_EQ(c.prefix.size() + 2 * c.units, out.size());
    size_t at = 0;
    std::wstring back;
    ASSERT_TRUE(GetArchiveString(out, &at, &back));
    EXPECT_EQ(text, back);
    // Reading must consume the whole string, leaving the cursor at its end.
    EXPECT_EQ(out.size(), at);
    // Every cut refuses.
    for (size_t cut : {size_t{0}, size_t{3}, out.size() - 1}) {
      if (cut >= out.size()) continue;
      at = 0;
      EXPECT_FALSE(GetArchiveString(out.substr(0, cut), &at, &back)) << cut;
    }
  }
  // A character beyond U+FFFF counts two units.
  std::string out;
  PutArchiveString(out, L"\U0001F600");
  EXPECT_EQ(Bytes({0xFF, 0xFE, 0xFF, 0x02, 0x3D, 0xD8, 0x00, 0xDE}), out);
  // Not the UTF-16 marker.
  size_t at = 0;
  std::wstring text;
  EXPECT_FALSE(GetArchiveString(Bytes({0x01, 0x61}), &at, &text));
}

// Two catalogs, A and B, that differ only in name. Both are filed under Music, and each holds one
// file with the MD5 bit set, so the record has two items per catalog to store.
class RollbackTest : public testing::Test {
 protected:
  void SetUp() override {
    music = doc.NewCategory();
    music->m_name = L"Music";
    doc.GetRootCategory()->AddChild(music);
    for (const wchar_t* name : {L"A", L"B"}) {
      CatalogPtr c = doc.CreateCatalog();
      c->m_name = name;
      c->m_time = {2011, 3, 4, 24, 10, 20, 30, 0};
      c->m_categoryId = music->m_id;
      c->m_comment = L"c";
      c->m_tag = L"t";
      c->m_volumeName = L"V";
      c->m_volumeSerial = 0x12345678;
      c->m_diskAvail = 1;
      // The total is 2^32, so it lands wholly in the upper half of its 64-bit field, as the golden
      // record shows.
      c->m_diskTotal = 0x100000000ULL;
      c->m_diskFree = 3;
      c->m_rootPath = L"Photos";
      c->m_diskType = DISK_TYPE_DISC;
      auto file = std::make_shared<CatalogItem>();
      file->SetName(L"f");
      file->m_properties |= ITEM_PROP_MD5;
      c->m_root->AddChild(file, c->NewItemId());
      doc.AddCatalog(c);
    }
  }

  HDXDoc doc;
  CatalogCategoryPtr music;
};

// Pins the exact layout for catalog A. Integers are little-endian, the FILETIME is split into high
// then low 32-bit halves, strings carry the archive prefix, and after the catalog's values comes
// one presence mask per item, the root first.
TEST_F(RollbackTest, GoldenRecord) {
  const std::vector<CatalogPtr> one{doc.m_catalogs[0]};
  const uint32_t category = music->m_id;
  const std::string expected =
      Bytes({0xFF, 0x03, 0x00, 0x00}) +                     // property mask 0x3FF
      Bytes({0x0D, 0xEA, 0xCB, 0x01}) +                     // FILETIME high, 2011-03-24 10:20:30
      Bytes({0x00, 0x6B, 0xE3, 0x19}) +                     // FILETIME low
      Bytes({0xFF, 0xFE, 0xFF, 0x01}) + Units(L"A") +       // name
      Bytes({static_cast<int>(category), 0, 0, 0}) +        // category id
      Bytes({0xFF, 0xFE, 0xFF, 0x01}) + Units(L"c") +       // comment
      Bytes({0xFF, 0xFE, 0xFF, 0x01}) + Units(L"t") +       // tags
      Bytes({0xFF, 0xFE, 0xFF, 0x01}) + Units(L"V") +       // volume label
      Bytes({0x78, 0x56, 0x34, 0x12}) +                     // serial number
      Bytes({1, 0, 0, 0, 0, 0, 0, 0}) +                     // free to the caller
      Bytes({0, 0, 0, 0, 1, 0, 0, 0}) +                     // total
      Bytes({3, 0, 0, 0, 0, 0, 0, 0}) +                     // total free
      Bytes({0x3F, 0, 0, 0}) +                              // root folder's presence bits
      Bytes({0xBF, 0, 0, 0});                               // the file's, MD5 included
  EXPECT_EQ(expected, SerializeCatalogsheetRollback(one));
}

// An erased time is stored as FILETIME zero. Restoring it gives an all-zero SYSTEMTIME rather than
// the date FILETIME zero would convert to.
TEST_F(RollbackTest, ErasedTimeIsFileTimeZeroAndBack) {
  CatalogPtr c = doc.m_catalogs[0];
  EraseCatalogValues(*c, CATALOG_PROP_TIME);
  const std::string bytes = SerializeCatalogsheetRollback({c});
  // These eight bytes follow the 4-byte property mask and hold the time.
  EXPECT_EQ(std::string(8, '\0'), bytes.substr(4, 8));
  c->m_time = {2020, 1, 3, 1, 0, 0, 0, 0};
  ASSERT_TRUE(RestoreCatalogsheetRollback(bytes, {c}, doc));
  EXPECT_EQ(0, c->m_time.wYear);
  EXPECT_EQ(0, c->m_time.wDay);
  EXPECT_EQ(0, c->m_time.wDayOfWeek);
}

// Mimics erasing the comments and MD5 data, renaming and unfiling, then cancelling. The record
// brings back the values and their presence bits, and the memo brings back the root path.
TEST_F(RollbackTest, CancelAfterErasingCommentsAndMd5) {
  const std::vector<CatalogPtr> start = doc.m_catalogs;
  const std::string bytes = SerializeCatalogsheetRollback(start);
  const auto memo = TakeCatalogsheetMemo(start);
  for (const CatalogPtr& c : start) {
    // Together, commands 24 and 21 empty the comment, as checked below. Command 11 clears the MD5
    // bit, applied to every item by the recursive walk from the root.
    EraseCatalogValues(*c, CatalogsheetEraseMask(24) | CatalogsheetEraseMask(21));
    CatalogTrvEraseProperty erase(CatalogsheetEraseMask(11));
    erase.m_recursive = 1;
    erase.Walk(c->m_root.get());
    c->m_name = L"renamed";
    c->m_categoryId = 0;
    EXPECT_EQ(L"", c->m_comment);
    EXPECT_FALSE(c->m_root->Children()[0]->m_properties & ITEM_PROP_MD5);
  }
  ASSERT_TRUE(RestoreCatalogsheetRollback(bytes, start, doc));
  RestoreCatalogsheetMemo(memo, start);
  EXPECT_EQ(L"A", start[0]->m_name);
  EXPECT_EQ(L"B", start[1]->m_name);
  for (const CatalogPtr& c : start) {
    EXPECT_EQ(L"c", c->m_comment);
    EXPECT_TRUE(c->m_properties & CATALOG_PROP_COMMENT);
    EXPECT_TRUE(c->m_properties & CATALOG_PROP_ROOT);
    EXPECT_EQ(L"Photos", c->m_rootPath);  // kept beside the record
    EXPECT_EQ(music->m_id, c->m_categoryId);
    EXPECT_TRUE(c->m_root->Children()[0]->m_properties & ITEM_PROP_MD5);
  }
}

// A category deleted after the record was taken is not restored as a dangling id: restore sets the
// catalogs' category to 0. Both catalogs stay in the document.
TEST_F(RollbackTest, CancelAfterDeleteAndVanishedCategory) {
  // The sheet keeps its starting list; deleted rows are still in it.
  const std::vector<CatalogPtr> start = doc.m_catalogs;
  const std::string bytes = SerializeCatalogsheetRollback(start);
  doc.DeleteCategory(music->m_id);
  for (const CatalogPtr& c : start) c->m_diskType = DISK_TYPE_HDD;
  ASSERT_TRUE(RestoreCatalogsheetRollback(bytes, start, doc));
  for (const CatalogPtr& c : start) EXPECT_EQ(0u, c->m_categoryId);  // no such category any more
  EXPECT_EQ(2u, doc.m_catalogs.size());
}

// A record whose length does not fit the catalogs given fails and leaves every catalog as it was,
// whether it is cut short, has a trailing byte, or was written for fewer catalogs.
TEST_F(RollbackTest, WrongLengthRestoresNothing) {
  const std::vector<CatalogPtr> start = doc.m_catalogs;
  const std::string bytes = SerializeCatalogsheetRollback(start);
  for (const CatalogPtr& c : start) c->m_name = L"changed";
  // Stepping by 7 from the empty string lands cuts inside integers and inside strings alike.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    EXPECT_FALSE(RestoreCatalogsheetRollback(bytes.substr(0, cut), start, doc)) << cut;
  }
  EXPECT_FALSE(RestoreCatalogsheetRollback(bytes + "x", start, doc));
  // A record of one catalog read against two.
  EXPECT_FALSE(RestoreCatalogsheetRollback(SerializeCatalogsheetRollback({start[0]}), start, doc));
  for (const CatalogPtr& c : start) EXPECT_EQ(L"changed", c->m_name);
}

// Row texts show only values whose presence bit is set; the category column shows whatever path is
// passed in.
TEST(CatalogsheetRows, TextsFollowPresenceBits) {
  Catalog c;
  c.m_name = L"N";
  c.m_comment = L"memo";
  c.m_volumeSerial = 0xABCD1234;
  auto texts = CatalogsheetRowTexts(c, L"Music/Rock");
  EXPECT_EQ(L"memo", texts[8]);
  EXPECT_EQ(L"ABCD-1234", texts[7]);
  EXPECT_EQ(L"Music/Rock", texts[4]);
  // Command 26's mask leaves only the name and category bits, so every other column falls back to
  // empty.
  EraseCatalogValues(c, CatalogsheetEraseMask(26));
  texts = CatalogsheetRowTexts(c, L"");
  for (int column : {1, 2, 3, 5, 6, 7, 8, 9}) EXPECT_EQ(L"", texts[column]) << column;
  EXPECT_EQ(L"N", texts[0]);
  EXPECT_EQ(CATALOG_PROP_NAME | CATALOG_PROP_CATEGORY, c.m_properties);
}

// For every column, swapping the rows negates the result and a row equals itself.
TEST(CatalogsheetRows, ComparisonsAreAStrictWeakOrder) {
  Catalog a, b;
  a.m_diskTotal = b.m_diskTotal = 5;
  a.m_name = L"\uFF21";
  b.m_name = L"\U0001F600";  // a surrogate pair sorts below U+FF21
  for (int column = 0; column < kCatalogsheetColumns; ++column) {
    const int ab = CompareCatalogsheetRows(column, a, L"x", b, L"x");
    const int ba = CompareCatalogsheetRows(column, b, L"x", a, L"x");
    EXPECT_EQ(ab, -ba) << column;
    EXPECT_EQ(0, CompareCatalogsheetRows(column, a, L"x", a, L"x")) << column;
  }
  EXPECT_EQ(0, CompareCatalogsheetRows(2, a, L"", b, L""));  // equal sizes are equal
  EXPECT_GT(CompareCatalogsheetRows(0, a, L"", b, L""), 0);
}

// Entries with id 0 are separators. With false, the set-category and reset-category commands are
// disabled and all other commands are enabled; with true, the entry at index 3 is enabled.
TEST(CatalogsheetRows, MenuAndMessages) {
  const auto menu = CatalogsheetMenu(false);
  int commands = 0, separators = 0;
  for (const PopupMenuEntry& e : menu) {
    if (e.id == 0) {
      ++separators;
      continue;
    }
    ++commands;
    EXPECT_EQ(e.id != kSheetSetCategory && e.id != kSheetResetCategory, e.enabled) << e.id;
  }
  EXPECT_EQ(27, commands);
  EXPECT_EQ(5, separators);
  EXPECT_TRUE(CatalogsheetMenu(true)[3].enabled);
  EXPECT_EQ(L"ＭＤ５情報を消去しました", CatalogsheetMessage(11));
  EXPECT_EQ(L"", CatalogsheetMessage(kSheetRename));
  EXPECT_EQ(0x3EEu, CatalogsheetEraseMask(26));
  EXPECT_EQ(0xFFEu, CatalogsheetEraseMask(17));
  // Among commands 1 to 27, only 21, 22, 23 and 26 ask before erasing.
  for (int command = 1; command <= 27; ++command)
    EXPECT_EQ(command == 21 || command == 22 || command == 23 || command == 26, CatalogsheetEraseAsks(command));
}

}  // namespace
