/*
 * Checks FileListModel against the in-memory fixture document: choosing a catalog folder to show,
 * moving down and up through folders, finding rows by name and kind, reacting to document update
 * hints, sorting, and building cell and selection-summary text. Each test gets a fresh fixture and
 * a model bound to its HDXDoc in SetUp. Tests call SetCatalog or a select-catalog hint before any
 * navigation. Log lines and error messages are read back through LogCapture.
 */
#include "View/FileListModel.h"

#include <gtest/gtest.h>

#include "Catalog/DocumentHints.h"
#include "View/FileListFixture.h"
#include "support/log_capture.h"

namespace {

using hdx::FileListHintAction;
using hdx::FileListModel;

// Keeps the order of the item list, so whole-list comparisons also check ordering.
std::vector<std::wstring> Names(const std::vector<hdx::CatalogItem*>& items) {
  std::vector<std::wstring> out;
  for (const hdx::CatalogItem* item : items) out.push_back(item->GetName());
  return out;
}

class FileListModelTest : public ::testing::Test {
 protected:
  // The model sees only fixture.doc, whose single catalog is the fixture's.
  void SetUp() override { model.SetDocument(&fixture.doc); }
  uint32_t CatalogId() const { return fixture.catalog->m_id; }

  // Declared before model, so the fixture is built first and destroyed last; the model keeps a
  // pointer to fixture.doc.
  viewtest::FileListDoc fixture;
  FileListModel model;
};

TEST_F(FileListModelTest, ShowsTheRootInNameOrderFoldersFirst) {
  ASSERT_TRUE(model.SetCatalog(CatalogId(), 0));
  EXPECT_EQ(model.CurrentFolder(), fixture.root);
  // AllItems keeps the order children were added in; ShownItems puts both folders, docs and the
  // archive bundle.zip, ahead of the files, each group by name.
  EXPECT_EQ(Names(model.AllItems()), (std::vector<std::wstring>{L"docs", L"photo.jpg", L"bundle.zip", L"readme"}));
  EXPECT_EQ(Names(model.ShownItems()), (std::vector<std::wstring>{L"docs", L"bundle.zip", L"photo.jpg", L"readme"}));
  EXPECT_EQ(model.ItemCountText(), L"items : 4");
  EXPECT_EQ(model.CatalogCountText(), L"Catalogs : 1");
}

TEST_F(FileListModelTest, ReloadClearsThumbBits) {
  // Sets both thumbnail bits and the ORDERED bit before loading; only ORDERED is expected to
  // survive SetCatalog.
  fixture.photo->m_state |= hdx::ITEM_STATE_THUMB_RENDERED | hdx::ITEM_STATE_THUMB_HELD | hdx::ITEM_STATE_ORDERED;
  ASSERT_TRUE(model.SetCatalog(CatalogId(), 0));
  EXPECT_EQ(fixture.photo->m_state, hdx::ITEM_STATE_ORDERED);
}

TEST_F(FileListModelTest, NavigationDownAndUpReselectsTheFolderLeft) {
  ASSERT_TRUE(model.SetCatalog(CatalogId(), 0));
  // OpenRow takes a row index, here found by name; opening docs and then sub descends two levels.
  ASSERT_TRUE(model.OpenRow(model.FindRow(L"docs")));
  ASSERT_TRUE(model.OpenRow(model.FindRow(L"sub")));
  EXPECT_EQ(model.CurrentFolder(), fixture.sub);
  EXPECT_FALSE(model.OpenRow(model.FindRow(L"deep.bin")));  // a file opens nothing
  // -1 and 99 are outside the four rows and must fail without moving.
  EXPECT_FALSE(model.OpenRow(-1));
  EXPECT_FALSE(model.OpenRow(99));
  std::wstring select;
  // GoUp reports the name of the folder just left, so the caller can select that row again in the
  // parent.
  ASSERT_TRUE(model.GoUp(&select));
  EXPECT_EQ(select, L"sub");
  EXPECT_EQ(model.CurrentFolder(), fixture.docs);
  ASSERT_TRUE(model.GoUp(&select));
  EXPECT_EQ(select, L"docs");
  EXPECT_FALSE(model.GoUp(&select));  // at the catalog's root
  EXPECT_EQ(model.CurrentFolder(), fixture.root);
}

TEST_F(FileListModelTest, AJumpToAHitKeepsTheHistory) {
  ASSERT_TRUE(model.SetCatalog(CatalogId(), 0));
  ASSERT_TRUE(model.OpenRow(model.FindRow(L"docs")));
  // ShowParentOf jumps straight to the folder holding inner.txt; the history still holds docs from
  // the earlier OpenRow, and the root has no parent to show.
  ASSERT_TRUE(model.ShowParentOf(fixture.bundle->Children()[0].get()));
  EXPECT_EQ(model.CurrentFolder(), fixture.bundle);
  EXPECT_EQ(model.History(), std::vector<std::wstring>{L"docs"});
  EXPECT_FALSE(model.ShowParentOf(fixture.root));
}

TEST_F(FileListModelTest, FindRowComparesNameExactlyAndKind) {
  // Adds a file named like the docs folder, so two rows share the name and differ only by kind.
  fixture.File(fixture.root, L"docs", 1);  // a file named like the folder
  ASSERT_TRUE(model.SetCatalog(CatalogId(), 0));
  const long folder = model.FindRow(L"docs", hdx::ITEM_KIND_FOLDER);
  const long file = model.FindRow(L"docs", hdx::ITEM_KIND_FILE);
  ASSERT_GE(folder, 0);
  ASSERT_GE(file, 0);
  EXPECT_NE(folder, file);
  EXPECT_EQ(model.ItemAt(file)->m_kind, hdx::ITEM_KIND_FILE);
  // Name comparison is case-sensitive: DOCS matches neither row.
  EXPECT_EQ(model.FindRow(L"DOCS"), -1);
}

TEST_F(FileListModelTest, HintTable) {
  hdxtest::LogCapture log;
  ASSERT_TRUE(model.SetCatalog(CatalogId(), 0));
  struct Case {
    int hint;
    FileListHintAction action;
    bool folderKept;
  };
  // Each case reloads the catalog and sends one hint with zero ids. Only delete, update and clear
  // hints drop the current folder and empty the shown list. Create-catalog asks only for the count
  // text. The select hints and 0 change nothing.
  const Case cases[] = {
      {0, FileListHintAction::kNone, true},
      {hdx::UPDATE_HINT_CREATE_CATALOG, FileListHintAction::kCatalogCount, true},
      {hdx::UPDATE_HINT_SEL_CATALOGS, FileListHintAction::kNone, true},
      {hdx::UPDATE_HINT_SEL_CATEGORY, FileListHintAction::kNone, true},
      {hdx::UPDATE_HINT_SEL_TAG, FileListHintAction::kNone, true},
      {hdx::UPDATE_HINT_DELETE_CATALOG, FileListHintAction::kCleared, false},
      {hdx::UPDATE_HINT_UPDATE_CATALOG, FileListHintAction::kCleared, false},
      {hdx::UPDATE_HINT_CLEAR, FileListHintAction::kCleared, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    ASSERT_TRUE(model.SetCatalog(CatalogId(), 0));
    EXPECT_EQ(model.OnUpdate(c.hint, 0, 0), c.action);
    EXPECT_EQ(model.CurrentFolder() != nullptr, c.folderKept);
    EXPECT_EQ(model.ShownItems().empty(), !c.folderKept);
  }
  const auto lines = log.Lines();
  // Hints are logged by name where one is known and as a number otherwise, as with 0.
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"HDXView.OnUpdate : hint=UPDATE_HINT_DELETE_CATALOG"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"HDXView.OnUpdate : hint=0"), lines.end());
}

TEST_F(FileListModelTest, SelectCatalogHintShowsTheFolderAndBadIdsKeepTheOldOne) {
  hdxtest::LogCapture log;
  // No SetCatalog first: the select-catalog hint with a catalog id and a folder id shows that
  // folder directly.
  EXPECT_EQ(model.OnUpdate(hdx::UPDATE_HINT_SEL_CATALOG, CatalogId(), fixture.docs->m_id), FileListHintAction::kShown);
  EXPECT_EQ(model.CurrentFolder(), fixture.docs);
  struct Case {
    uint32_t catalog, folder;
    const wchar_t* error;
  };
  // Every bad pair returns kNone and keeps docs shown. Zero ids fail without logging, while an
  // unknown catalog id, an unknown folder id and the id of the file readme each log exactly one
  // error.
  const Case cases[] = {
      {0, 0, nullptr},
      {999, 0, L"指定のカタログが見つかりません"},
      {CatalogId(), 9999, L"指定のディレクトリが見つかりません"},
      {CatalogId(), fixture.readme->m_id, L"指定のエントリはディレクトリではありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    // Cleared per case so each case sees only its own errors.
    log.Clear();
    EXPECT_EQ(model.OnUpdate(hdx::UPDATE_HINT_SEL_CATALOG, c.catalog, c.folder), FileListHintAction::kNone);
    EXPECT_EQ(model.CurrentFolder(), fixture.docs);
    const auto errors = log.Errors();
    if (c.error) {
      EXPECT_EQ(errors, std::vector<std::wstring>{c.error});
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
}

TEST_F(FileListModelTest, SortsByKindAndDirectionAndKeepsFolderOrderWithoutComparator) {
  ASSERT_TRUE(model.SetCatalog(CatalogId(), 0));
  // Size, descending: docs stays first, photo.jpg (2048) comes before readme (10), and the archive
  // bundle.zip falls to the end.
  model.SetSort(COL_SIZE, false);
  model.SortItems();
  EXPECT_EQ(Names(model.ShownItems()), (std::vector<std::wstring>{L"docs", L"photo.jpg", L"readme", L"bundle.zip"}));
  // The path column has no comparator here, so the shown order falls back to the order of
  // AllItems.
  model.SetSort(COL_PATH, true);
  model.SortItems();
  EXPECT_EQ(Names(model.ShownItems()), Names(model.AllItems()));
  // An ordered folder orders its names by the shell's order index.
  fixture.root->m_state |= hdx::ITEM_STATE_ORDERED;
  // Gives the children, in the order they were added, indexes 4, 3, 2, 1: docs 4, photo.jpg 3,
  // bundle.zip 2, readme 1. Ascending by index gives readme, bundle.zip, photo.jpg, docs.
  int index = 4;
  for (const auto& child : fixture.root->Children()) child->m_orderIndex = index--;
  model.SetSort(COL_NAME, true);
  model.SortItems();
  EXPECT_EQ(Names(model.ShownItems()), (std::vector<std::wstring>{L"readme", L"bundle.zip", L"photo.jpg", L"docs"}));
}

TEST_F(FileListModelTest, CellTextAndSelectionSummary) {
  ASSERT_TRUE(model.SetCatalog(CatalogId(), 0));
  const long photo = model.FindRow(L"photo.jpg"), docs = model.FindRow(L"docs"), readme = model.FindRow(L"readme");
  EXPECT_EQ(model.CellText(photo, COL_NAME), L"photo.jpg");
  // An item with no comment shows "-", and a row past the end gives empty text.
  EXPECT_EQ(model.CellText(readme, COL_COMMENT), L"-");
  EXPECT_EQ(model.CellText(99, COL_NAME), L"");
  // Folders add nothing; an item without its size bit adds 0.
  fixture.readme->m_properties &= ~hdx::ITEM_PROP_SIZE;
  // Only photo.jpg counts: 2048 bytes print as 2.00 KB with the exact count, grouped, in brackets.
  EXPECT_EQ(model.SelectionSummaryText({photo, docs, readme}), L"2.00 KB (2,048)");
  // An empty selection prints zero in both parts.
  EXPECT_EQ(model.SelectionSummaryText({}), L"0 バイト (0)");
}

}  // namespace
