/*
 * Turns column kinds into header columns through one rule per kind: header text, alignment and the
 * way the automatic width is measured. RuleOf takes the rule from kRules for kinds up to
 * COL_CREATETIME and builds one from the kind's label for the rest. InsertByRule applies a rule to
 * the list. MakeColumnInserterTable fills a function-pointer table with one template instance per
 * kind, and InsertColumns walks a position array through that table.
 */
#include "Columns/ColumnInserters.h"

#include <utility>

namespace {

// Pixels added to every automatic width, on top of the measured text.
constexpr int kAutoWidthPadding = 20;

// How a kind's automatic width is found.
enum class AutoWidth {
  Sample,  // width of a fixed sample text
  Header,  // width of the header text
  Chars,   // width of "W" times a count
};

// sample is read only by Sample rules and chars only by Chars rules.
struct InserterRule {
  const wchar_t* header;  // null: the kind's label
  ColumnAlign align;
  AutoWidth autoWidth;
  const wchar_t* sample;
  int chars;
};

constexpr const wchar_t* kTimeSample = L"0000/00/00 00:00";
constexpr const wchar_t* kSizeSample = L"000,000,000,000";

using A = ColumnAlign;
using W = AutoWidth;

constexpr InserterRule Sample(const wchar_t* header, ColumnAlign align, const wchar_t* sample) {
  return {header, align, W::Sample, sample, 0};
}
constexpr InserterRule Header(const wchar_t* header, ColumnAlign align) {
  return {header, align, W::Header, nullptr, 0};
}
// Chars rules are always left aligned.
constexpr InserterRule Chars(const wchar_t* header, int chars) { return {header, A::Left, W::Chars, nullptr, chars}; }

// Kinds 38 to 73 fall back to the label with a header-sized column.
const InserterRule kRules[COL_CREATETIME + 1] = {
    Sample(L"Name", A::Left, L"Name"),
    Sample(L"Time", A::Centre, kTimeSample),
    Sample(L"Capacity", A::Right, kSizeSample),
    Sample(L"FreeSpace", A::Right, kSizeSample),
    Header(L"Category", A::Left),
    Header(L"Root", A::Left),
    Chars(L"Volume Name", 10),
    Chars(L"Volume SN", 4),
    Header(L"Comment", A::Left),
    Header(L"Tag", A::Left),
    Sample(L"Size", A::Right, kSizeSample),
    Sample(L"Attr", A::Left, L"ahrs"),
    Sample(L"Update Time", A::Centre, kTimeSample),
    Chars(L"MD5", 32),
    Chars(L"CRC32", 8),
    Chars(L"SHA1", 40),
    Chars(L"SHA2-256", 64),
    Chars(L"SHA2-512", 128),
    Header(L"Catalog", A::Left),
    Header(L"Path", A::Left),
    Header(L"VideoCodec", A::Left),
    Header(L"VideoCodec:Container", A::Left),
    Header(L"VideoCodec:Video", A::Left),
    Header(L"VideoCodec:Audio", A::Left),
    Header(L"VideoCodec:Extra", A::Left),
    Header(L"MP3:TrackName", A::Left),
    Header(L"MP3:Artist", A::Left),
    Header(L"MP3:Album", A::Left),
    Header(L"MP3:Channels", A::Centre),
    Header(L"MP3:BitRate", A::Centre),
    Header(L"MP3:SampleRate", A::Centre),
    Sample(L"MP3:Length", A::Centre, L"00:00:00"),
    Header(L"MP3:Year", A::Centre),
    Header(L"MP3:Comment", A::Left),
    Header(L"MP3:Genre", A::Left),
    Header(L"MP3:Track", A::Centre),
    Header(L"Elapsed Time", A::Left),
    Sample(L"Create Time", A::Centre, kTimeSample),
};

// Kinds above COL_CREATETIME take their header from ColumnDefinitionTable; among them only
// COL_EXIF_DATETIME gets a width by character count.
InserterRule RuleOf(ColumnKind kind) {
  if (kind <= COL_CREATETIME) return kRules[kind];
  const wchar_t* label = ColumnDefinitionTable[kind].m_label;
  if (kind == COL_EXIF_DATETIME) return Chars(label, 20);
  return Header(label, A::Left);
}

void InsertByRule(ColumnKind kind, ColumnHeaderList& list, const TextMeasurer& measurer, int width) {
  InserterRule rule = RuleOf(kind);
  switch (rule.autoWidth) {
    case W::Sample:
      InsertColumnAutoWidth(rule.sample, width, list, measurer, rule.header, rule.align);
      break;
    case W::Header:
      // The header serves as its own sample, so the column is just wide enough for its title.
      InsertColumnAutoWidth(rule.header, width, list, measurer, rule.header, rule.align);
      break;
    case W::Chars:
      // Example: if "W" measures 8 pixels, MD5 (32 chars) gets 8 * 32 + 20 = 276.
      if (width == -1) width = measurer.TextWidth(L"W") * rule.chars + kAutoWidthPadding;
      list.AppendColumn(rule.header, rule.align, width);
      break;
  }
}

// One instance per kind gives each table slot a plain function pointer that still knows its kind.
template <int Kind>
void InsertKind(ColumnHeaderList& list, const TextMeasurer& measurer, int width) {
  InsertByRule(Kind, list, measurer, width);
}

// The fold expression stores &InsertKind<k> at table[k] for every k from 0 to COLUMN_KIND_COUNT -
// 1.
template <int... Kinds>
void FillTable(ColumnInserter (&table)[COLUMN_KIND_COUNT], std::integer_sequence<int, Kinds...>) {
  ((table[Kinds] = &InsertKind<Kinds>), ...);
}

}  // namespace

void InsertColumnAutoWidth(const std::wstring& sample, int width, ColumnHeaderList& list, const TextMeasurer& measurer,
                           const std::wstring& header, ColumnAlign align) {
  // Example: a sample 100 pixels wide gives a 120-pixel column; any width other than -1 is used as
  // given.
  if (width == -1) width = measurer.TextWidth(sample) + kAutoWidthPadding;
  list.AppendColumn(header, align, width);
}

void MakeColumnInserterTable(ColumnInserter (&table)[COLUMN_KIND_COUNT]) {
  FillTable(table, std::make_integer_sequence<int, COLUMN_KIND_COUNT>());
}

int InsertColumns(ColumnHeaderList& list, const int* kinds, const TextMeasurer& measurer, const int* widths) {
  if (!kinds) return 0;
  ColumnInserter inserters[COLUMN_KIND_COUNT];
  MakeColumnInserterTable(inserters);
  for (int pos = 0; pos < COLUMN_KIND_COUNT; ++pos) {
    // kinds is read at all COLUMN_KIND_COUNT positions, so the array needs that many entries;
    // positions holding no valid kind are skipped.
    int kind = kinds[pos];
    if (!IsColumnKind(kind) || !inserters[kind]) continue;
    // widths is indexed by kind, not by position, so a kind keeps its width wherever it is placed.
    inserters[kind](list, measurer, widths ? widths[kind] : -1);
  }
  return list.GetColumnCount();
}
