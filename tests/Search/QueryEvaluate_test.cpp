// Evaluation of parsed queries: groups, the comparison kinds with every
// operator, presence bits and the files-only properties.
#include <string>

#include <gtest/gtest.h>

#include "Search/QueryCompare.h"
#include "Search/QueryTestCatalog.h"
#include "libfqx/onig/fqx_onig_library.h"

namespace {

using querytest::Holds;
using querytest::ItemTarget;
using querytest::TestCatalog;

// Each test gets a fresh TestCatalog, so changes to presence bits or attached values never leak
// between tests.
class QueryEvaluate : public testing::Test {
 protected:
  // Oniguruma has to be loaded before any REGEXP or IREGEXP row can compile a pattern; a fatal
  // failure here skips the test body instead of reporting every regex row as a mismatch.
  void SetUp() override { ASSERT_TRUE(libfqx_onig::LoadOniguruma()); }
  TestCatalog t;
};

// One query with its expected results on the file item (named abc.JPG) and on the folder item
// (named photos).
struct KindCase {
  const wchar_t* query;
  bool onFile;    // abc.JPG
  bool onFolder;  // photos
};

// Operator by comparison kind, on a file and on a folder.
const KindCase kKindCases[] = {
    // text
    {L"$.Name = abc.JPG", true, false},
    {L"$.Name EQ abc.JPG", true, false},
    {L"$.Name = abc.jpg", false, false},
    {L"$.Name != abc.JPG", false, true},
    {L"$.Name NEQ abc.JPG", false, true},
    {L"$.Name IEQ ABC.jpg", true, false},
    {L"$.Name INEQ ABC.jpg", false, true},
    {L"$.Name FIND c.J", true, false},
    {L"$.Name FIND c.j", false, false},
    {L"$.Name IFIND C.j", true, false},
    {L"$.Name FIND \"\"", true, true},
    {L"$.Name LIKE *.jpg", true, false},
    {L"$.Name LIKE a?c.*", true, false},
    {L"$.Name LIKE *.png", false, false},
    {L"$.Name LIKE abc", false, false},
    {L"$.Name ILIKE *.JPG", true, false},
    {L"$.Name LIKE p*", false, true},
    {L"$.Name REGEXP \"^a.c\\\\.\"", true, false},
    {L"$.Name REGEXP jpg$", false, false},
    {L"$.Name IREGEXP jpg$", true, false},
    {L"$.Name REGEXP o", false, true},
    {L"$.Name < zzz", false, false},
    {L"$.Name > a", false, false},
    {L"$.Name <= abc.JPG", false, false},
    {L"$.Name >= abc.JPG", false, false},
    {L"$.Path = photos/abc.JPG", true, false},
    {L"$.Path = photos", false, true},
    {L"$.Catalog = \"Photos 2010\"", true, true},
    {L"$.Comment = \"Hello World\"", true, false},
    {L"$.Comment != \"Hello World\"", false, false},  // the folder has none
    // size: files only
    {L"$.Size = 1024", true, false},
    {L"$.Size = 0x400", true, false},
    {L"$.Size = 1024.0", true, false},
    {L"$.Size != 1024", false, false},
    {L"$.Size != 5", true, false},
    {L"$.Size > 1000", true, false},
    {L"$.Size >= 1024", true, false},
    {L"$.Size < 1024", false, false},
    {L"$.Size <= 1024", true, false},
    {L"$.Size > 3000000000", false, false},
    {L"$.Size < 3000000000", true, false},
    {L"$.Size > -1", false, false},  // -1 reads as the largest size
    {L"$.Size EQ 1024", false, false},
    {L"$.Size FIND 10", false, false},
    {L"$.Size LIKE 1*", false, false},
    // attribute
    {L"$.Attribute = Hidden", true, false},
    {L"$.Attribute != Hidden", false, true},
    {L"$.Attribute = hidden", false, false},
    {L"$.Attribute = Archive", true, false},
    {L"$.Attribute = \"ReadOnly\"", false, false},
    {L"$.Attribute != \"ReadOnly\"", true, true},
    {L"$.Attribute = System", false, false},
    {L"$.Attribute EQ Hidden", false, false},
    {L"$.Attribute > Hidden", false, false},
    {L"$.Attribute = Nothing", false, false},
    {L"$.Attribute != Nothing", false, false},
    // type: != negates
    {L"$.Type = \"File\"", true, false},
    {L"$.Type != \"File\"", false, true},
    {L"$.Type = Dir", false, true},
    {L"$.Type != Dir", true, false},
    {L"$.Type NEQ Dir", true, false},
    {L"$.Type INEQ Dir", true, false},
    {L"$.Type EQ Dir", false, true},
    {L"$.Type < Dir", false, true},
    {L"$.Type = Xyz", false, false},
    {L"$.Type != Xyz", false, false},
    // digests: files only
    {L"$.Crc32 = 0a1b2c3d", true, false},
    {L"$.Crc32 != 0a1b2c3d", false, false},
    {L"$.Crc32 IEQ 0A1B2C3D", true, false},
    {L"$.Md5 != x", false, false},
    // groups
    {L"$.Name = abc.JPG $.Size = 1024", true, false},
    {L"$.Name = abc.JPG $.Size = 1", false, false},
    {L"$.Name = photos OR $.Size = 1024", true, true},
    {L"($.Name = x OR $.Name = photos) $.Type = Dir", false, true},
    {L"", true, true},
    {L"()", true, true},
    {L"$.Name = nothing OR", true, true},
    // names nobody knows, and catalog properties on items
    {L"$.Nothing = 1", false, false},
    {L"$.Root = \"\"", false, false},
    {L"$.DiskType = 0", false, false},
    {L"$.name = abc.JPG", false, false},
};

// Every row runs against both items, and the trace prints the query so a failing row can be found.
// The rows show that a property the item lacks gives false even under != (Size, Crc32 and Comment
// on the folder). Ordering operators on Name hold for neither item. The trailing OR in "$.Name =
// nothing OR" adds an empty alternative, and that alternative holds, so the row is true on both
// items.
TEST_F(QueryEvaluate, OperatorByKindOnFileAndFolder) {
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
    EXPECT_EQ(c.onFile, Holds(c.query, ItemTarget(*t.file)));
    EXPECT_EQ(c.onFolder, Holds(c.query, ItemTarget(*t.photos)));
  }
}

// t.big has a size above 32 bits. 3500000000 is 0xD09DC300, which is below 0x100000000
// (4294967296), so sizes compare as 64-bit values. The largest 64-bit number,
// 18446744073709551615, is accepted and is never exceeded, and the real 3400000000.5 still
// compares below the size.
TEST_F(QueryEvaluate, SizesBeyondThirtyTwoBits) {
  EXPECT_TRUE(Holds(L"$.Size > 3000000000", ItemTarget(*t.big)));
  EXPECT_TRUE(Holds(L"$.Size = 3500000000", ItemTarget(*t.big)));
  EXPECT_TRUE(Holds(L"$.Size = 0xD09DC300", ItemTarget(*t.big)));
  EXPECT_TRUE(Holds(L"$.Size < 0x100000000", ItemTarget(*t.big)));
  EXPECT_FALSE(Holds(L"$.Size > 18446744073709551615", ItemTarget(*t.big)));
  EXPECT_TRUE(Holds(L"$.Size > 3400000000.5", ItemTarget(*t.big)));
}

// The archive item answers to Type = "File" and carries its own size, and the path of its member
// runs through the archive's name.
TEST_F(QueryEvaluate, ArchivesAreFilesAndFoldersAtOnce) {
  EXPECT_TRUE(Holds(L"$.Type = \"File\"", ItemTarget(*t.zip)));
  EXPECT_TRUE(Holds(L"$.Size = 10", ItemTarget(*t.zip)));
  EXPECT_TRUE(Holds(L"$.Path = music.zip/song.mp3", ItemTarget(*t.member)));
}

// Clearing the presence bits makes every comparison on those properties false, including != and >=
// 0, so an absent value can never satisfy a negated test.
TEST_F(QueryEvaluate, ClearedPresenceBitsGiveFalse) {
  t.file->m_properties &= ~(hdx::ITEM_PROP_SIZE | hdx::ITEM_PROP_NAME | hdx::ITEM_PROP_ATTRIBUTES |
                            hdx::ITEM_PROP_COMMENT);
  for (const wchar_t* query : {L"$.Size >= 0", L"$.Size != 1", L"$.Name = abc.JPG", L"$.Name != x",
                               L"$.Attribute != Hidden", L"$.Comment != x", L"$.Comment = \"Hello World\""}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(query)));
    EXPECT_FALSE(Holds(query, ItemTarget(*t.file)));
  }
  // Without its name the path keeps an empty last part, as the lists show.
  EXPECT_TRUE(Holds(L"$.Path = photos/", ItemTarget(*t.file)));
}

TEST_F(QueryEvaluate, RealsCompareWithinTheEpsilon) {
  coltest::ExifValues().Rational("FocalLength", 35, 1).Rational("FNumber", 28, 10).AttachTo(*t.file);
  const KindCase cases[] = {
      {L"$.Exif.FocalLength = 35", true, false},
      {L"$.Exif.FocalLength = 35.0", true, false},
      {L"$.Exif.FocalLength = 0x23", true, false},
      {L"$.Exif.FocalLength != 35", false, false},
      {L"$.Exif.FocalLength > 34.9", true, false},
      {L"$.Exif.FocalLength >= 35", true, false},
      {L"$.Exif.FocalLength < 35.0000001", true, false},
      {L"$.Exif.FocalLength <= 34", false, false},
      {L"$.Exif.FocalLength FIND 35", false, false},
      {L"$.Exif.FocalLength EQ 35", false, false},
      {L"$.Exif.FNumber = 2.8", true, false},
      {L"$.Exif.FNumber = 2.80000000001", false, false},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
    EXPECT_EQ(c.onFile, Holds(c.query, ItemTarget(*t.file)));
    EXPECT_EQ(c.onFolder, Holds(c.query, ItemTarget(*t.photos)));
  }
}

// BitRate is unsigned and Flash is signed. For BitRate, -1 reads as 0xFFFFFFFF, so 320 < -1 holds,
// while 4294967616 (2^32 + 320) is compared exactly and fails. A real such as 320.9 is truncated
// to 320. For Flash = -1, the hex 0xFFFFFFFF matches but the decimal 4294967295 does not, so the
// rows tell the two spellings apart.
TEST_F(QueryEvaluate, ThirtyTwoBitKindsTakeLowBitsOfNarrowValuesAndExactWideOnes) {
  coltest::ExifValues().Int("Flash", -1).AttachTo(*t.file);
  // The attached tag is changed through the returned pointer after it is attached, and the queries
  // read that change.
  coltest::AttachMp3Tag(*t.file)->BitRate = 320;
  const KindCase cases[] = {
      // unsigned
      {L"$.Mp3Tag.BitRate = 320", true, false},
      {L"$.Mp3Tag.BitRate > 0x100", true, false},
      {L"$.Mp3Tag.BitRate < 0xFFFFFFFF", true, false},
      {L"$.Mp3Tag.BitRate < -1", true, false},  // -1 reads as 0xFFFFFFFF
      {L"$.Mp3Tag.BitRate = 4294967616", false, false},  // 2^32 + 320: exact, not its low bits
      {L"$.Mp3Tag.BitRate < 5000000000", true, false},
      {L"$.Mp3Tag.BitRate > -5000000000", true, false},
      {L"$.Mp3Tag.BitRate IEQ 320", false, false},
      {L"$.Mp3Tag.BitRate = 320.9", true, false},  // truncated
      // signed
      {L"$.Exif.Flash = -1", true, false},
      {L"$.Exif.Flash < 0", true, false},
      {L"$.Exif.Flash = 0xFFFFFFFF", true, false},
      {L"$.Exif.Flash > -2147483649", true, false},
      {L"$.Exif.Flash < 4294967295", true, false},
      {L"$.Exif.Flash = 4294967295", false, false},
      {L"$.Exif.Flash != 4294967295", true, false},
      {L"$.Exif.Flash < 9223372036854775808", true, false},
      {L"$.Exif.Flash LIKE *", false, false},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
    EXPECT_EQ(c.onFile, Holds(c.query, ItemTarget(*t.file)));
    EXPECT_EQ(c.onFolder, Holds(c.query, ItemTarget(*t.photos)));
  }
}

// The run state hangs off the target, so all evaluations made through this target share it. The
// file name abc.JPG matches the IREGEXP alternative. The folder name photos matches neither
// alternative.
TEST_F(QueryEvaluate, RegexpCompiledOncePerRunState) {
  ParsedQuery parsed;
  ASSERT_TRUE(QuerySearch(parsed, L"$.Name IREGEXP \"^ABC\" OR $.Name REGEXP \"^ABC\""));
  QueryRunState state;
  QueryTarget target = ItemTarget(*t.file);
  target.state = &state;
  // Repeated evaluations with one shared state must give the same result each time.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(parsed.Evaluate(target));
  target.item = t.photos.get();
  EXPECT_FALSE(parsed.Evaluate(target));
  // The two operators keep two patterns of one text apart.
  target.item = t.file.get();
  EXPECT_TRUE(CompareQueryText(L"^ABC", QueryOperator::Iregexp, L"abc", &state));
  EXPECT_FALSE(CompareQueryText(L"^ABC", QueryOperator::Regexp, L"abc", &state));
}

// An empty property text fails even ".*", with or without a run state, while a one-character text
// matches the same pattern.
TEST_F(QueryEvaluate, RegexpNeverMatchesAnEmptyText) {
  EXPECT_FALSE(CompareQueryText(L".*", QueryOperator::Regexp, L""));
  QueryRunState state;
  EXPECT_FALSE(CompareQueryText(L".*", QueryOperator::Regexp, L"", &state));
  EXPECT_TRUE(CompareQueryText(L".*", QueryOperator::Regexp, L"x", &state));
  // A pattern that does not compile matches nothing when asked directly.
  EXPECT_FALSE(CompareQueryText(L"a(", QueryOperator::Regexp, L"a(", &state));
  EXPECT_FALSE(CompareQueryText(L"a(", QueryOperator::Regexp, L"a("));
}

// Each row is checked once without a state and once with a fresh state, and the two paths must
// agree. The rows show that LIKE and ILIKE ignore case, that ILIKE also folds the non-ASCII U+00C4
// to U+00E4, and that LIKE must match the whole text: "*.jpg" fails on "a.jpg.bak". Less never
// holds on text.
TEST_F(QueryEvaluate, TextComparisonWithoutAState) {
  struct TextCase {
    const wchar_t* value;
    QueryOperator op;
    const wchar_t* property;
    bool result;
  };
  const TextCase cases[] = {
      {L"ab", QueryOperator::Equal, L"ab", true},
      {L"ab", QueryOperator::Ieq, L"AB", true},
      {L"\xFF21", QueryOperator::Ieq, L"\xFF41", false},  // only A to Z fold
      {L"B", QueryOperator::Ifind, L"abc", true},
      {L"*.TXT", QueryOperator::Like, L"a.txt", true},
      {L"\x00C4*", QueryOperator::Ilike, L"\x00E4x", true},
      {L"a*", QueryOperator::Like, L"ba", false},
      {L"*.jpg", QueryOperator::Like, L"a.jpg.bak", false},
      {L"a", QueryOperator::Less, L"b", false},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
    EXPECT_EQ(c.result, CompareQueryText(c.value, c.op, c.property));
    QueryRunState state;
    EXPECT_EQ(c.result, CompareQueryText(c.value, c.op, c.property, &state));
  }
}

// A default target has neither an item nor a catalog, so any leaf is false, even a != leaf. An
// empty query has no leaves and still holds.
TEST_F(QueryEvaluate, TargetWithoutItemOrCatalogIsNoHit) {
  EXPECT_FALSE(Holds(L"$.Name != x", QueryTarget{}));
  EXPECT_TRUE(Holds(L"", QueryTarget{}));
}

// Leaves built directly: an empty right-hand value gives false, and a number on the left with a
// property on the right gives false. Only property-versus-number holds, since abc.JPG differs from
// 5.
TEST_F(QueryEvaluate, LeafWithoutTypesIsFalse) {
  QueryValue name;
  ASSERT_TRUE(ParseQueryValue(L"$.Name", &name));
  QueryValue number;
  ASSERT_TRUE(ParseQueryValue(L"5", &number));
  QueryTarget target = ItemTarget(*t.file);
  EXPECT_FALSE(hdx::QuerySearchExpression(name, QueryOperator::NotEqual, QueryValue()).Evaluate(target));
  EXPECT_FALSE(hdx::QuerySearchExpression(number, QueryOperator::NotEqual, name).Evaluate(target));
  EXPECT_TRUE(hdx::QuerySearchExpression(name, QueryOperator::NotEqual, number).Evaluate(target));
}

// A group of kind 7 (neither kAnd nor kOr) holds even though its only child, Name = x, fails on
// abc.JPG. An OR group with no children is false, unlike an empty AND group.
TEST_F(QueryEvaluate, GroupKindsBeyondAndOrHold) {
  hdx::QuerySearchExpressionGroup odd(7);
  QueryValue name, value;
  ASSERT_TRUE(ParseQueryValue(L"$.Name", &name));
  ASSERT_TRUE(ParseQueryValue(L"x", &value));
  odd.m_children.push_back(std::make_shared<hdx::QuerySearchExpression>(name, QueryOperator::Equal, value));
  EXPECT_TRUE(odd.Evaluate(ItemTarget(*t.file)));
  hdx::QuerySearchExpressionGroup emptyOr(hdx::QuerySearchExpressionGroup::kOr);
  EXPECT_FALSE(emptyOr.Evaluate(ItemTarget(*t.file)));
}

}  // namespace
