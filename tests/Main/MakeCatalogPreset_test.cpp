/*
 * Checks the start values of a new MakeCatalogPreset, that its members lie in a given order, and
 * that copy assignment gives an independent copy. kFields names each member through a
 * pointer-to-member held in a variant. One loop can then compare texts, numbers and lists alike.
 * It also checks that member addresses rise through the table, which ties the table's order to the
 * declaration order. The copy test changes the source after assigning and expects the copy to keep
 * the old strings and vectors.
 */
#include "Main/MakeCatalogPreset.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Text = std::wstring MakeCatalogPreset::*;
using Number = int32_t MakeCatalogPreset::*;
using List = std::vector<std::wstring> MakeCatalogPreset::*;

// The variant alternative chooses which start value is read. `text` is used only for Text members
// and `number` only for Number members. List members use neither and must simply start empty.
struct Field {
  const char* name;
  std::variant<Text, Number, List> member;
  const wchar_t* text;  // for texts
  int32_t number;       // for numbers and switches
};

// Every field in declaration order with the value a new record holds;
// lists start empty.
const Field kFields[] = {
    {"Name", &MakeCatalogPreset::Name, L"", 0},
    {"CatalogName", &MakeCatalogPreset::CatalogName, L"$VOLUME_$DATE_$SEQ4", 0},
    {"Category", &MakeCatalogPreset::Category, L"", 0},
    {"CategoryId", &MakeCatalogPreset::CategoryId, nullptr, 0},
    {"Comment", &MakeCatalogPreset::Comment, L"", 0},
    {"RootFolder", &MakeCatalogPreset::RootFolder, L"", 0},
    {"Tag", &MakeCatalogPreset::Tag, L"", 0},
    {"DiskType", &MakeCatalogPreset::DiskType, nullptr, 0},
    {"FilterType", &MakeCatalogPreset::FilterType, nullptr, 0},
    {"FilterExt", &MakeCatalogPreset::FilterExt, L"", 0},
    {"FilterExtIgnore", &MakeCatalogPreset::FilterExtIgnore, nullptr, 0},
    {"InputFilter", &MakeCatalogPreset::InputFilter, nullptr, 0},
    {"ExcludeFilter", &MakeCatalogPreset::ExcludeFilter, nullptr, 0},
    {"EnableBrowseArchive", &MakeCatalogPreset::EnableBrowseArchive, nullptr, 0},
    {"ArchiveOptionHash", &MakeCatalogPreset::ArchiveOptionHash, nullptr, 1},
    {"ArchiveOptionThumb", &MakeCatalogPreset::ArchiveOptionThumb, nullptr, 1},
    {"ArchiveOptionVideoCodec", &MakeCatalogPreset::ArchiveOptionVideoCodec, nullptr, 1},
    {"ArchiveOptionMp3Tag", &MakeCatalogPreset::ArchiveOptionMp3Tag, nullptr, 1},
    {"ArchiveOptionIgnoreEncrypt", &MakeCatalogPreset::ArchiveOptionIgnoreEncrypt, nullptr, 1},
    {"ArchiveOptionExif", &MakeCatalogPreset::ArchiveOptionExif, nullptr, 1},
    {"HashCRC32", &MakeCatalogPreset::HashCRC32, nullptr, 0},
    {"HashMD5", &MakeCatalogPreset::HashMD5, nullptr, 0},
    {"HashSHA1", &MakeCatalogPreset::HashSHA1, nullptr, 0},
    {"HashSHA2_256", &MakeCatalogPreset::HashSHA2_256, nullptr, 0},
    {"HashSHA2_512", &MakeCatalogPreset::HashSHA2_512, nullptr, 0},
    {"ThumbImage", &MakeCatalogPreset::ThumbImage, nullptr, 1},
    {"ThumbVideo", &MakeCatalogPreset::ThumbVideo, nullptr, 1},
    {"ThumbImageExts", &MakeCatalogPreset::ThumbImageExts, L"", 0},
    {"ThumbVideoExts", &MakeCatalogPreset::ThumbVideoExts, L"", 0},
    {"ThumbWidth", &MakeCatalogPreset::ThumbWidth, nullptr, 150},
    {"ThumbHeight", &MakeCatalogPreset::ThumbHeight, nullptr, 150},
    {"ThumbCount", &MakeCatalogPreset::ThumbCount, nullptr, 3},
    {"ThumbInterval", &MakeCatalogPreset::ThumbInterval, nullptr, 0},
    {"ThumbRebuild", &MakeCatalogPreset::ThumbRebuild, nullptr, 1},
    {"ThumbMinWidth", &MakeCatalogPreset::ThumbMinWidth, nullptr, 0},
    {"ThumbMinHeight", &MakeCatalogPreset::ThumbMinHeight, nullptr, 0},
    {"OptionVideoCodec", &MakeCatalogPreset::OptionVideoCodec, nullptr, 1},
    {"OptionMp3Tag", &MakeCatalogPreset::OptionMp3Tag, nullptr, 1},
    {"OptionOrderIndex", &MakeCatalogPreset::OptionOrderIndex, nullptr, 0},
    {"OptionDvdInfo", &MakeCatalogPreset::OptionDvdInfo, nullptr, 1},
    {"OptionExif", &MakeCatalogPreset::OptionExif, nullptr, 1},
    {"OptionVideoCodecExts", &MakeCatalogPreset::OptionVideoCodecExts, L"", 0},
    {"OptionMp3TagExts", &MakeCatalogPreset::OptionMp3TagExts, L"", 0},
    {"AutoSave", &MakeCatalogPreset::AutoSave, nullptr, 0},
    {"AutoEject", &MakeCatalogPreset::AutoEject, nullptr, 0},
};

// std::visit calls the lambda with whichever pointer-to-member the variant holds and returns that
// member's address inside `preset`. The result is const void* so that members of different types
// can be compared by position.
const void* Address(const MakeCatalogPreset& preset, const Field& field) {
  return std::visit([&](auto member) -> const void* { return &(preset.*member); }, field.member);
}

TEST(MakeCatalogPreset, NewRecordHoldsEveryStartValueInFieldOrder) {
  const MakeCatalogPreset preset;
  const char* previous = nullptr;
  for (const Field& field : kFields) {
    SCOPED_TRACE(field.name);
    if (const auto* text = std::get_if<Text>(&field.member)) {
      // field.text is a wide C string, and EXPECT_EQ against the std::wstring member compares
      // characters, not pointers.
      EXPECT_EQ(field.text, preset.**text);
    } else if (const auto* number = std::get_if<Number>(&field.member)) {
      EXPECT_EQ(field.number, preset.**number);
    } else {
      EXPECT_TRUE((preset.*std::get<List>(field.member)).empty());
    }
    // Within one object, later-declared non-static members with the same access have higher
    // addresses. A falling address therefore means the table is out of declaration order.
    const char* at = static_cast<const char*>(Address(preset, field));
    if (previous) {
      // std::less gives a total order for pointers even where the built-in < does not promise one.
      EXPECT_TRUE(std::less<const char*>()(previous, at)) << "field out of order";
    }
    previous = at;
  }
}

TEST(MakeCatalogPreset, CopyIsDeepAndIndependent) {
  MakeCatalogPreset source;
  source.Name = L"写真";
  source.InputFilter = {L"*.jpg", L"*.png"};
  source.ExcludeFilter = {L"Thumbs.db"};
  source.HashSHA2_512 = 1;
  source.ThumbWidth = 320;

  MakeCatalogPreset copy;
  // The copy starts with a different list, so the assignment must replace it rather than add to
  // it.
  copy.InputFilter = {L"old"};
  copy = source;
  // Each kind of change to the source (an element overwritten, a list cleared, a string replaced)
  // must leave the copy as it was at assignment.
  source.InputFilter[0] = L"*.gif";
  source.ExcludeFilter.clear();
  source.Name = L"changed";

  EXPECT_EQ(L"写真", copy.Name);
  EXPECT_EQ((std::vector<std::wstring>{L"*.jpg", L"*.png"}), copy.InputFilter);
  EXPECT_EQ(std::vector<std::wstring>{L"Thumbs.db"}, copy.ExcludeFilter);
  EXPECT_EQ(1, copy.HashSHA2_512);
  EXPECT_EQ(320, copy.ThumbWidth);
}

}  // namespace
