/*
 * Tests MakeCatalogSheetModel and its helpers: integer field checks, pattern list editing, and the
 * pre-order category list. It also tests how the model fills SheetValues, either from a
 * MakeCatalogSetup (the wizard form) or from a preset and a document (the preset editor form).
 * CheckPage and Apply veto bad input, and Apply writes back only the pages whose flag is set.
 * SheetModelTest builds a small category tree in doc and a setup for a removable drive labelled
 * "DATA", whose preset points at Photos with a comment. The category chooser is a free setting
 * outside the fixture, so TearDown resets it after every test.
 */
#include "Catalog/Task/MakeCatalogSheetModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Catalog/Task/ChooseCategory.h"
#include "Catalog/Task/MakeCatalogSetup.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "platform/codepage.h"

namespace hdx {
namespace {

// These are per-page "shown" flags indexed by page constant. kOnlyFirst lets Apply write back only
// the first page.
constexpr std::array<bool, kPageCount> kOnlyFirst = {true, false, false, false, false, false};
constexpr std::array<bool, kPageCount> kAllPages = {true, true, true, true, true, true};

// Returns the first page plus one more; for example, FirstAnd(kPageTarget) sets two flags.
std::array<bool, kPageCount> FirstAnd(int page) {
  std::array<bool, kPageCount> shown = kOnlyFirst;
  shown[static_cast<size_t>(page)] = true;
  return shown;
}

// Music with Rock and Jazz under it, Rock with Live, and Photos after
// Music; ids as the document gives them.
CatalogCategoryPtr AddCategory(HDXDoc& doc, const CatalogCategoryPtr& parent, const wchar_t* name) {
  // Each new category gets its id from the document and is appended after its parent's existing
  // children, so the order of calls decides the list order.
  CatalogCategoryPtr c = doc.NewCategory();
  c->m_name = name;
  parent->AddChild(c);
  return c;
}

class SheetModelTest : public testing::Test {
 protected:
  // Live is added under Rock after Jazz, yet the pre-order list still puts Live right after Rock.
  // ids holds the new ids in enum order for Id().
  void SetUp() override {
    CatalogCategoryPtr music = AddCategory(doc, doc.GetRootCategory(), L"Music");
    CatalogCategoryPtr rock = AddCategory(doc, music, L"Rock");
    CatalogCategoryPtr jazz = AddCategory(doc, music, L"Jazz");
    CatalogCategoryPtr live = AddCategory(doc, rock, L"Live");
    CatalogCategoryPtr photos = AddCategory(doc, doc.GetRootCategory(), L"Photos");
    ids = {music->m_id, rock->m_id, jazz->m_id, live->m_id, photos->m_id};
    setup.document = &doc;
    setup.drive.m_volumeLabel = L"DATA";
    setup.drive.m_driveType = fqx::DRIVE_REMOVABLE;
    setup.preset.Comment = L"old comment";
    // The preset names Photos both by id and by path, so tests can see when the model replaces or
    // clears either one.
    setup.preset.CategoryId = static_cast<int32_t>(Id(kPhotos));
    setup.preset.Category = L"Photos";
  }
  void TearDown() override { SetCategoryChooser({}); }

  enum { kMusic, kRock, kJazz, kLive, kPhotos };
  // Turns a kMusic..kPhotos tag into the id SetUp recorded for that category.
  uint32_t Id(int which) const { return ids[static_cast<size_t>(which)]; }

  HDXDoc doc;
  MakeCatalogSetup setup;
  std::vector<uint32_t> ids;
};

TEST(CheckIntegerText, AcceptsWholeIntegersWithinTheBounds) {
  struct Case {
    const wchar_t* text;
    int low, high;
    bool ok;
    int value;
    const wchar_t* message;
  };
  // Blanks around the number and a leading "+" are accepted, and both bounds are inclusive. A
  // well-formed number outside the bounds, even one too large for an int, gets the range message.
  // Anything that is not a single integer gets "Enter an integer.", and the message stays empty on
  // success.
  const Case cases[] = {
      {L"32", 32, 65536, true, 32, L""},
      {L" 65536 ", 32, 65536, true, 65536, L""},
      {L"+7", 1, 10, true, 7, L""},
      {L"31", 32, 65536, false, 0, L"Enter an integer between 32 and 65536."},
      {L"11", 1, 10, false, 0, L"Enter an integer between 1 and 10."},
      {L"-1", 0, 65535, false, 0, L"Enter an integer between 0 and 65535."},
      {L"99999999999999999999", 0, 65535, false, 0, L"Enter an integer between 0 and 65535."},
      {L"", 0, 10, false, 0, L"Enter an integer."},
      {L"abc", 0, 10, false, 0, L"Enter an integer."},
      {L"1x", 0, 10, false, 0, L"Enter an integer."},
      {L"-", 0, 10, false, 0, L"Enter an integer."},
      {L"1 2", 0, 100, false, 0, L"Enter an integer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::EncodeOsName(c.text));
    int value = 0;
    std::wstring message;
    EXPECT_EQ(c.ok, CheckIntegerText(c.text, c.low, c.high, &value, &message));
    EXPECT_EQ(c.message, message);
    // The value is compared only on success, because a failing call is not expected to set it.
    if (c.ok) {
      EXPECT_EQ(c.value, value);
    }
  }
}

// The list goes from {jpg, jpg, png} through {jpg, jpg} with selection 1, then {jpg} with
// selection 0, then {gif}, and ends empty with selection -1. Empty text is refused, duplicates are
// kept, UpdatePattern refuses index 1 on a one-item list, and deleting from an empty list fails.
TEST(PatternLists, AddDeleteAndUpdate) {
  std::vector<std::wstring> list;
  EXPECT_FALSE(AddPattern(list, L""));
  EXPECT_TRUE(AddPattern(list, L"*.jpg"));
  EXPECT_TRUE(AddPattern(list, L"*.jpg"));  // duplicates are accepted
  EXPECT_TRUE(AddPattern(list, L"*.png"));
  int selection = 2;
  EXPECT_TRUE(DeletePattern(list, &selection));  // the last: the new last is selected
  EXPECT_EQ(1, selection);
  selection = 0;
  EXPECT_TRUE(DeletePattern(list, &selection));
  EXPECT_EQ(0, selection);
  EXPECT_FALSE(UpdatePattern(list, 0, L""));
  EXPECT_FALSE(UpdatePattern(list, 1, L"*.gif"));
  EXPECT_TRUE(UpdatePattern(list, 0, L"*.gif"));
  EXPECT_EQ(std::vector<std::wstring>{L"*.gif"}, list);
  EXPECT_TRUE(DeletePattern(list, &selection));  // the only one
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(-1, selection);
  EXPECT_FALSE(DeletePattern(list, &selection));
}

TEST_F(SheetModelTest, CategoryListIsTheTreeInPreOrder) {
  std::vector<std::wstring> texts;
  std::vector<uint32_t> shownIds;
  // Each choice pairs the shown text with a category id. The first entry is the fixed "no
  // category" text with id 0, and paths join names with "/".
  for (const CategoryChoice& c : CategoryChoices(&doc)) {
    texts.push_back(c.text);
    shownIds.push_back(c.id);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"カテゴリを指定しない", L"Music", L"Music/Rock", L"Music/Rock/Live",
                                       L"Music/Jazz", L"Photos"}),
            texts);
  EXPECT_EQ((std::vector<uint32_t>{0, Id(kMusic), Id(kRock), Id(kLive), Id(kJazz), Id(kPhotos)}), shownIds);
  const auto choices = CategoryChoices(&doc);
  // CategoryChoiceIndex finds the list position for an id: 0 for no category, 3 for Live (after
  // none, Music and Rock), and -1 for an id not in the tree.
  EXPECT_EQ(0, CategoryChoiceIndex(choices, 0));
  EXPECT_EQ(3, CategoryChoiceIndex(choices, Id(kLive)));
  EXPECT_EQ(-1, CategoryChoiceIndex(choices, 0xFFFF));
}

// The drive type picks the disk type: removable 3, remote 2, CD-ROM 1, and fixed or unknown 0. The
// preset's name template, comment and category are set aside, and the name starts as the volume
// label.
TEST_F(SheetModelTest, NewCatalogStartsFromTheVolumeWithoutCommentOrCategory) {
  struct Case {
    uint32_t driveType;
    int diskType;
  };
  const Case cases[] = {{fqx::DRIVE_REMOVABLE, 3}, {fqx::DRIVE_REMOTE, 2}, {fqx::DRIVE_CDROM, 1},
                        {fqx::DRIVE_FIXED, 0},     {fqx::DRIVE_UNKNOWN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driveType);
    MakeCatalogSetup run = setup;
    run.drive.m_driveType = c.driveType;
    run.preset.CatalogName = L"$VOLUME_$DATE";
    run.preset.AutoEject = 1;
    MakeCatalogSheetModel model(run);
    const SheetValues& v = model.Values();
    EXPECT_EQ(L"DATA", v.catalogName);
    EXPECT_TRUE(v.nameEnabled);
    EXPECT_EQ(L"", v.comment);
    EXPECT_EQ(0, v.categoryIndex);
    EXPECT_EQ(c.diskType, v.diskType);
    // A fixed disk is not ejected unless the user asks.
    EXPECT_EQ(c.driveType != fqx::DRIVE_FIXED, v.autoEject);
    EXPECT_EQ(L"カタログ作成後,ディスクをイジェクトする", model.EjectLabel());
    SheetVeto veto;
    // Apply writes the blank category back as id 0 with an empty path, and stores the volume label
    // as the catalog name.
    ASSERT_TRUE(model.Apply(kAllPages, &veto));
    EXPECT_EQ(L"DATA", run.preset.CatalogName);
    EXPECT_EQ(0, run.preset.CategoryId);
    // "No category" holds although the preset had a path.
    EXPECT_EQ(L"", run.preset.Category);
    EXPECT_EQ(c.diskType, run.preset.DiskType);
  }
}

// When a target catalog is set, its name and disk type are shown and cannot be edited, and the
// category box is disabled. The preset's comment is kept. Rock sits at index 2 (none, Music,
// Rock), and Apply derives the path "Music/Rock" from the id.
TEST_F(SheetModelTest, RescanShowsTheCatalogFixed) {
  setup.target = std::make_shared<Catalog>();
  setup.target->m_name = L"My disk";
  setup.target->m_diskType = DISK_TYPE_DISC;
  setup.preset.CategoryId = static_cast<int32_t>(Id(kRock));
  MakeCatalogSheetModel model(setup);
  const SheetValues& v = model.Values();
  EXPECT_EQ(L"My disk", v.catalogName);
  EXPECT_FALSE(v.nameEnabled);
  EXPECT_FALSE(v.categoryEnabled);
  EXPECT_EQ(2, v.categoryIndex);
  EXPECT_EQ(DISK_TYPE_DISC, v.diskType);
  EXPECT_EQ(L"old comment", v.comment);
  EXPECT_EQ(L"カタログを更新後、データベースを保存する", model.SaveLabel());
  SheetVeto veto;
  ASSERT_TRUE(model.Apply(kOnlyFirst, &veto));
  EXPECT_EQ(L"My disk", setup.preset.CatalogName);
  EXPECT_EQ(static_cast<int32_t>(Id(kRock)), setup.preset.CategoryId);
  EXPECT_EQ(L"Music/Rock", setup.preset.Category);
}

// Values are changed on every page, but the first Apply writes back only the comment. ThumbCount
// 20 is outside the allowed 1 to 10, yet it raises no veto, because the thumbnail page is not
// shown. The second Apply, with all pages, stores the rest.
TEST_F(SheetModelTest, OnlyShownPagesWriteBack) {
  MakeCatalogPreset& p = setup.preset;
  p.FilterType = 1;
  p.InputFilter = {L"*.jpg"};
  p.HashMD5 = 1;
  p.ThumbCount = 20;  // out of the wizard's range, but its page is not shown
  p.AutoSave = 1;
  MakeCatalogSheetModel model(setup);
  SheetValues& v = model.Values();
  v.filterRadio = 0;
  v.inputFilter.clear();
  v.md5 = false;
  v.thumbNumbers[kThumbCount] = L"3";
  v.autoSave = false;
  v.comment = L"new";
  SheetVeto veto;
  ASSERT_TRUE(model.Apply(kOnlyFirst, &veto));
  EXPECT_EQ(L"new", p.Comment);
  EXPECT_EQ(1, p.FilterType);
  EXPECT_EQ(std::vector<std::wstring>{L"*.jpg"}, p.InputFilter);
  EXPECT_EQ(1, p.HashMD5);
  EXPECT_EQ(20, p.ThumbCount);
  EXPECT_EQ(1, p.AutoSave);
  ASSERT_TRUE(model.Apply(kAllPages, &veto));
  EXPECT_EQ(0, p.FilterType);
  EXPECT_TRUE(p.InputFilter.empty());
  EXPECT_EQ(0, p.HashMD5);
  EXPECT_EQ(3, p.ThumbCount);
  EXPECT_EQ(0, p.AutoSave);
}

TEST_F(SheetModelTest, FilterTypeWithoutACheckedRadioStays) {
  for (SheetKind kind : {SheetKind::kWizard, SheetKind::kPreset}) {
    for (int type = 0; type <= 3; ++type) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " type " << type);
      MakeCatalogSetup run = setup;
      run.preset.FilterType = type;
      MakeCatalogPreset preset = run.preset;
      // The wizard form writes into run.preset, and the preset editor form writes into the local
      // preset it was given. The check at the end of the loop reads whichever one applies.
      MakeCatalogSheetModel model = kind == SheetKind::kWizard ? MakeCatalogSheetModel(run)
                                                               : MakeCatalogSheetModel(preset, &doc);
      // FilterType 0, 1, 2 and 3 show as radio 0, 1, none (-1) and 2. Applying with no radio
      // checked leaves FilterType at 2 instead of changing it.
      const int radio[] = {0, 1, -1, 2};
      EXPECT_EQ(radio[type], model.Values().filterRadio);
      SheetVeto veto;
      ASSERT_TRUE(model.Apply(FirstAnd(kPageTarget), &veto));
      EXPECT_EQ(type, (kind == SheetKind::kWizard ? run.preset : preset).FilterType);
    }
  }
}

TEST_F(SheetModelTest, ArchiveExifBoxSetsItsField) {
  setup.preset.ArchiveOptionExif = 0;
  MakeCatalogSheetModel model(setup);
  EXPECT_FALSE(model.Values().archiveExif);
  model.Values().archiveExif = true;
  SheetVeto veto;
  ASSERT_TRUE(model.Apply(FirstAnd(kPageTarget), &veto));
  // A checked box is stored as 1.
  EXPECT_EQ(1, setup.preset.ArchiveOptionExif);
}

TEST_F(SheetModelTest, PagesRefuseToBeLeftWithBadValues) {
  struct Case {
    const char* name;
    SheetKind kind;
    int number;  // -1: the name is emptied
    const wchar_t* text;
    int page;
    const wchar_t* message;
    const wchar_t* caption;
  };
  // The thumbnail ranges are count 1 to 10, width 32 to 65536 and interval 0 to 65535. Only the
  // wizard's empty-name veto carries a caption, and the two forms word the empty-name message
  // differently.
  const Case cases[] = {
      {"wizard name", SheetKind::kWizard, -1, L"", kPageFirst, L"カタログ名をつけてください。", L"Warning"},
      {"preset name", SheetKind::kPreset, -1, L"", kPageFirst, L"カタログ名を記入してください", L""},
      {"count 11", SheetKind::kWizard, kThumbCount, L"11", kPageThumb, L"Enter an integer between 1 and 10.", L""},
      {"preset count 20", SheetKind::kPreset, kThumbCount, L"20", kPageThumb, L"Enter an integer between 1 and 10.",
       L""},
      {"width 31", SheetKind::kWizard, kThumbWidth, L"31", kPageThumb, L"Enter an integer between 32 and 65536.",
       L""},
      {"negative interval", SheetKind::kPreset, kThumbInterval, L"-5", kPageThumb,
       L"Enter an integer between 0 and 65535.", L""},
      {"text", SheetKind::kWizard, kThumbMinHeight, L"abc", kPageThumb, L"Enter an integer.", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCatalogSetup run = setup;
    MakeCatalogPreset preset = run.preset;
    // The preset editor gets a valid name, so only the field under test can fail. The wizard's
    // name comes from the volume label.
    preset.CatalogName = L"name";
    MakeCatalogSheetModel model =
        c.kind == SheetKind::kWizard ? MakeCatalogSheetModel(run) : MakeCatalogSheetModel(preset, &doc);
    if (c.number < 0)
      model.Values().catalogName = c.text;
    else
      model.Values().thumbNumbers[static_cast<size_t>(c.number)] = c.text;
    // This copy is taken before the check, so the test can show that a vetoed Apply stored
    // nothing.
    const MakeCatalogPreset before = c.kind == SheetKind::kWizard ? run.preset : preset;
    SheetVeto veto;
    EXPECT_FALSE(model.CheckPage(c.page, &veto));
    EXPECT_FALSE(model.Apply(kAllPages, &veto));
    EXPECT_EQ(c.page, veto.page);
    // Name vetoes report kVetoName. Number vetoes report kVetoThumbNumber plus the field's index,
    // for example kVetoThumbNumber + kThumbWidth.
    EXPECT_EQ(c.number < 0 ? kVetoName : kVetoThumbNumber + c.number, veto.field);
    EXPECT_EQ(c.message, veto.text);
    EXPECT_EQ(c.caption, veto.caption);
    // Nothing was stored.
    const MakeCatalogPreset& after = c.kind == SheetKind::kWizard ? run.preset : preset;
    EXPECT_EQ(before.CatalogName, after.CatalogName);
    EXPECT_EQ(before.Comment, after.Comment);
  }
}

TEST_F(SheetModelTest, WizardCategoryChooserRebuildsTheList) {
  std::vector<uint32_t> offered;
  // The fake chooser records the id it is offered and answers with a new root category.
  SetCategoryChooser([&](HDXDoc& d, uint32_t* id) {
    offered.push_back(*id);
    *id = AddCategory(d, d.GetRootCategory(), L"New")->m_id;
    return true;
  });
  MakeCatalogSheetModel model(setup);
  model.Values().categoryIndex = 5;  // Photos
  // The chooser is offered Photos, the current selection. The list is then rebuilt with 7 entries,
  // and the selection follows the new id to index 6, after Photos.
  EXPECT_TRUE(model.ChooseCategory());
  EXPECT_EQ(std::vector<uint32_t>{Id(kPhotos)}, offered);
  ASSERT_EQ(7u, model.Values().categories.size());
  EXPECT_EQ(6, model.Values().categoryIndex);
  EXPECT_EQ(L"New", model.Values().categories[6].text);
  SetCategoryChooser({});
  // With the chooser cleared, ChooseCategory fails and the selection is left at 6.
  EXPECT_FALSE(model.ChooseCategory());
  EXPECT_EQ(6, model.Values().categoryIndex);
}

TEST_F(SheetModelTest, PresetCategoryByPath) {
  MakeCatalogPreset preset;
  preset.Category = L"Music/Rock";
  preset.CategoryId = 77;
  {
    // The preset editor looks up the category by path and ignores CategoryId 77. The path
    // "Music/Rock" is found, so the box starts checked with Rock's id.
    MakeCatalogSheetModel model(preset, &doc);
    EXPECT_TRUE(model.Values().categoryChecked);
    EXPECT_EQ(Id(kRock), model.Values().categoryId);
    SetCategoryChooser([this](HDXDoc&, uint32_t* id) {
      *id = Id(kLive);
      return true;
    });
    EXPECT_TRUE(model.ChooseCategory());
    EXPECT_EQ(L"Music/Rock/Live", model.Values().categoryPath);
    SheetVeto veto;
    ASSERT_TRUE(model.Apply(kOnlyFirst, &veto));
    EXPECT_EQ(L"Music/Rock/Live", preset.Category);
    EXPECT_EQ(static_cast<int32_t>(Id(kLive)), preset.CategoryId);
  }
  // An unknown path: the box starts unchecked and OK clears the category
  // altogether.
  preset.Category = L"Gone";
  MakeCatalogSheetModel model(preset, &doc);
  EXPECT_FALSE(model.Values().categoryChecked);
  EXPECT_EQ(L"Gone", model.Values().categoryPath);
  SheetVeto veto;
  // An unknown path stays visible with the box unchecked, and Apply then clears both the path and
  // the id.
  ASSERT_TRUE(model.Apply(kOnlyFirst, &veto));
  EXPECT_EQ(L"", preset.Category);
  EXPECT_EQ(0, preset.CategoryId);
  // Without a document nothing is found and nothing can be chosen.
  preset.Category = L"Music";
  // The Live chooser installed above is still set here. ChooseCategory still fails, because there
  // is no document to choose in.
  MakeCatalogSheetModel alone(preset, nullptr);
  EXPECT_FALSE(alone.Values().categoryChecked);
  EXPECT_FALSE(alone.ChooseCategory());
}

TEST_F(SheetModelTest, PresetEditorStoresTagsWithBlanksAndKeepsItsTemplate) {
  MakeCatalogPreset preset;
  MakeCatalogSheetModel model(preset, &doc);
  // A default preset shows this template, which differs from the wizard, where the name comes from
  // the volume label.
  EXPECT_EQ(L"$VOLUME_$DATE_$SEQ4", model.Values().catalogName);
  EXPECT_EQ(L"ディスクをイジェクトする", model.EjectLabel());
  // U+3000 is an ideographic space, and Apply stores it in the tag as an ordinary space.
  model.Values().tag = L"a\x3000" L"b";
  SheetVeto veto;
  ASSERT_TRUE(model.Apply(kOnlyFirst, &veto));
  EXPECT_EQ(L"a b", preset.Tag);
  EXPECT_EQ(std::wstring(L"----- マクロ ----- \r\n$VOLUME : ボリュームラベル\r\n$DATE : 日付(YYYYMMDD)\r\n"
                         L"$SEQn : 連番(nは桁数。例えば $SEQ3 は 001 )\r\n"),
            kPresetMacroHelp);
}

}  // namespace
}  // namespace hdx
