/*
 * Tests the column inserter table and InsertColumns against a recording list and a fake measurer,
 * so that each header, alignment and automatic width can be checked exactly. The kinds array is
 * indexed by position and may hold non-kinds, which are skipped. The widths array is indexed by
 * kind, and -1 in it asks for a measured width. An automatic width is a sample text's measured
 * width plus 20, so Chars and Ws rebuild it from the fake's 7-pixel and 13-pixel rules.
 */
#include "Columns/ColumnInserters.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Column {
  std::wstring header;
  ColumnAlign align;
  int width;
};

// Records each appended column. The count it reports includes columns added before InsertColumns
// runs.
class RecordingList : public ColumnHeaderList {
 public:
  int GetColumnCount() const override { return static_cast<int>(columns.size()); }
  void AppendColumn(const std::wstring& header, ColumnAlign align, int width) override {
    columns.push_back({header, align, width});
  }
  std::vector<Column> columns;
};

// "W" is 13 pixels wide, every other character 7, so each rule gives a
// width of its own.
class FakeMeasurer : public TextMeasurer {
 public:
  int TextWidth(const std::wstring& text) const override {
    int width = 0;
    for (wchar_t c : text) width += c == L'W' ? 13 : 7;
    return width;
  }
};

std::array<int, COLUMN_KIND_COUNT> NoKinds() {
  std::array<int, COLUMN_KIND_COUNT> kinds;
  kinds.fill(-1);
  return kinds;
}

// Chars("Name") is 4*7+20 = 48. Ws gives the same for n wide "W" samples, e.g. Ws(32) = 32*13+20 =
// 436.
int Chars(const std::wstring& text) { return static_cast<int>(text.size()) * 7 + 20; }
int Ws(int n) { return n * 13 + 20; }

// Builds the whole table and calls one kind's inserter on an empty list. The default width of -1
// makes the inserter measure. Exactly one column is expected.
Column InsertOne(int kind, int width = -1) {
  RecordingList list;
  ColumnInserter table[COLUMN_KIND_COUNT];
  MakeColumnInserterTable(table);
  table[kind](list, FakeMeasurer(), width);
  EXPECT_EQ(list.columns.size(), 1u);
  return list.columns.empty() ? Column{} : list.columns[0];
}

// Position 1 still holds -1 and is skipped, so only two columns are made. Size's width comes from
// its sample "000,000,000,000": 15*7+20 = 125.
TEST(ColumnInserters, NameAndSizeAroundAnEmptySlot) {
  auto kinds = NoKinds();
  kinds[0] = COL_NAME;
  kinds[2] = COL_SIZE;
  RecordingList list;
  EXPECT_EQ(InsertColumns(list, kinds.data(), FakeMeasurer(), nullptr), 2);
  ASSERT_EQ(list.columns.size(), 2u);
  EXPECT_EQ(list.columns[0].header, L"Name");
  EXPECT_EQ(list.columns[0].width, Chars(L"Name"));
  EXPECT_EQ(list.columns[1].header, L"Size");
  EXPECT_EQ(list.columns[1].align, ColumnAlign::Right);
  EXPECT_EQ(list.columns[1].width, Chars(L"000,000,000,000"));
}

// Widths are looked up by kind, not by position. MD5 has -1 there, so it gets its measured width,
// Ws(32) = 436.
TEST(ColumnInserters, WidthsAreIndexedByKindAndMinusOneMeansAutomatic) {
  auto kinds = NoKinds();
  kinds[0] = COL_SIZE;
  kinds[1] = COL_NAME;
  kinds[2] = COL_MD5;
  std::array<int, COLUMN_KIND_COUNT> widths;
  widths.fill(-1);
  widths[COL_SIZE] = 120;
  widths[COL_NAME] = 0;  // any width but -1 is used as it is
  RecordingList list;
  ASSERT_EQ(InsertColumns(list, kinds.data(), FakeMeasurer(), widths.data()), 3);
  EXPECT_EQ(list.columns[0].width, 120);
  EXPECT_EQ(list.columns[1].width, 0);
  EXPECT_EQ(list.columns[2].width, Ws(32));
}

// Kinds at positions 40 and 73 go in position order after "old", so the last position is still
// read. The values 74 and -7 are skipped. The result, 3, is the list's column count afterwards,
// with the old column included.
TEST(ColumnInserters, ColumnsGoAfterExistingOnesUpToTheLastPosition) {
  auto kinds = NoKinds();
  kinds[40] = COL_ATTR;
  kinds[73] = COL_EXIF_GPS_MAPDATUM;
  kinds[5] = 74;  // not a kind
  kinds[6] = -7;
  RecordingList list;
  list.AppendColumn(L"old", ColumnAlign::Left, 5);
  EXPECT_EQ(InsertColumns(list, kinds.data(), FakeMeasurer(), nullptr), 3);
  EXPECT_EQ(list.columns[0].header, L"old");
  EXPECT_EQ(list.columns[1].header, L"Attr");
  EXPECT_EQ(list.columns[2].header, L"GPS 測地系(EXIF)");
}

// A null kinds array gives 0, even though the list already holds one column.
TEST(ColumnInserters, NoKindsInsertNothing) {
  RecordingList list;
  list.AppendColumn(L"old", ColumnAlign::Left, 5);
  EXPECT_EQ(InsertColumns(list, nullptr, FakeMeasurer(), nullptr), 0);
  EXPECT_EQ(list.columns.size(), 1u);
}

// Several kinds measure a sample rather than their header. Time kinds use "0000/00/00 00:00"
// (16*7+20 = 132), Attr uses "ahrs", and MP3:Length uses "00:00:00". Volume name, serial, the
// hashes and the EXIF shot time use runs of "W" of 10, 4, 32, 8, 40, 64, 128 and 20 characters.
TEST(ColumnInserters, HeaderAlignmentAndAutomaticWidthOfEveryKind) {
  using A = ColumnAlign;
  struct Case {
    int kind;
    const wchar_t* header;
    A align;
    int width;
  };
  const std::wstring time = L"0000/00/00 00:00", size = L"000,000,000,000";
  const Case cases[] = {
      {0, L"Name", A::Left, Chars(L"Name")},
      {1, L"Time", A::Centre, Chars(time)},
      {2, L"Capacity", A::Right, Chars(size)},
      {3, L"FreeSpace", A::Right, Chars(size)},
      {4, L"Category", A::Left, Chars(L"Category")},
      {5, L"Root", A::Left, Chars(L"Root")},
      {6, L"Volume Name", A::Left, Ws(10)},
      {7, L"Volume SN", A::Left, Ws(4)},
      {8, L"Comment", A::Left, Chars(L"Comment")},
      {9, L"Tag", A::Left, Chars(L"Tag")},
      {10, L"Size", A::Right, Chars(size)},
      {11, L"Attr", A::Left, Chars(L"ahrs")},
      {12, L"Update Time", A::Centre, Chars(time)},
      {13, L"MD5", A::Left, Ws(32)},
      {14, L"CRC32", A::Left, Ws(8)},
      {15, L"SHA1", A::Left, Ws(40)},
      {16, L"SHA2-256", A::Left, Ws(64)},
      {17, L"SHA2-512", A::Left, Ws(128)},
      {18, L"Catalog", A::Left, Chars(L"Catalog")},
      {19, L"Path", A::Left, Chars(L"Path")},
      {20, L"VideoCodec", A::Left, Chars(L"VideoCodec")},
      {21, L"VideoCodec:Container", A::Left, Chars(L"VideoCodec:Container")},
      {22, L"VideoCodec:Video", A::Left, Chars(L"VideoCodec:Video")},
      {23, L"VideoCodec:Audio", A::Left, Chars(L"VideoCodec:Audio")},
      {24, L"VideoCodec:Extra", A::Left, Chars(L"VideoCodec:Extra")},
      {25, L"MP3:TrackName", A::Left, Chars(L"MP3:TrackName")},
      {26, L"MP3:Artist", A::Left, Chars(L"MP3:Artist")},
      {27, L"MP3:Album", A::Left, Chars(L"MP3:Album")},
      {28, L"MP3:Channels", A::Centre, Chars(L"MP3:Channels")},
      {29, L"MP3:BitRate", A::Centre, Chars(L"MP3:BitRate")},
      {30, L"MP3:SampleRate", A::Centre, Chars(L"MP3:SampleRate")},
      {31, L"MP3:Length", A::Centre, Chars(L"00:00:00")},
      {32, L"MP3:Year", A::Centre, Chars(L"MP3:Year")},
      {33, L"MP3:Comment", A::Left, Chars(L"MP3:Comment")},
      {34, L"MP3:Genre", A::Left, Chars(L"MP3:Genre")},
      {35, L"MP3:Track", A::Centre, Chars(L"MP3:Track")},
      {36, L"Elapsed Time", A::Left, Chars(L"Elapsed Time")},
      {37, L"Create Time", A::Centre, Chars(time)},
      {38, L"バージョン(EXIF)", A::Left, Chars(L"バージョン(EXIF)")},
      {41, L"撮影時間(EXIF)", A::Left, Ws(20)},
      {44, L"高さ(JPEG)", A::Left, Chars(L"高さ(JPEG)")},
      {46, L"高さ(EXIF)", A::Left, Chars(L"高さ(EXIF)")},
      {67, L"GPS バージョン(EXIF)", A::Left, Chars(L"GPS バージョン(EXIF)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Column column = InsertOne(c.kind);
    EXPECT_EQ(column.header, c.header);
    EXPECT_EQ(column.align, c.align);
    EXPECT_EQ(column.width, c.width);
  }
}

// From the first EXIF kind to the end, the header is the table's label and the given width of 33
// is used unchanged.
TEST(ColumnInserters, EveryExifKindUsesItsLabelAsHeader) {
  for (int kind = COL_EXIF_VERSION; kind < COLUMN_KIND_COUNT; ++kind) {
    Column column = InsertOne(kind, 33);
    EXPECT_EQ(column.header, ColumnDefinitionTable[kind].m_label) << kind;
    EXPECT_EQ(column.width, 33);
  }
}

}  // namespace
