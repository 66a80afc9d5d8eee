/*
 * Tests the catalog-sheet dialog, which lists every catalog of the document and runs bulk commands
 * on the selected rows. Before it changes anything the sheet writes a rollback record to a private
 * temporary file, and Cancel restores the catalogs from that record. The fixture gives three
 * catalogs, DISC_B, DISC_C and DISC_A in document order, each filed under Music with one song
 * carrying a 32-character MD5. It then clears the modified flag and attaches a view that records
 * every update hint the document sends. Commands run through RunCommand or the button menu, and a
 * ScriptedPrompter answers menu choices, confirmations and information messages queued beforehand.
 */
#include "View/CatalogsheetDlg.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Catalog/CatalogsheetRows.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/SelectCategoryDlg.h"
#include "Catalog/TagEditDlg.h"
#include "View/CatalogsheetRenameDlg.h"
#include "View/CustomListCtrl.h"
#include "platform/temp_folder.h"
#include "support/scripted_prompter.h"
#include "ui/support/GuiTest.h"

using hdx::MessageAnswer;
using hdxtest::ScriptedPrompter;

namespace {

// Counts the hints the document sends.
class HintRecorder : public hdx::DocumentView {
 public:
  // Keeps every hint in the order it arrives; Count tallies how often one hint value was sent.
  void OnUpdate(hdx::DocumentView*, int hint, const void*) override { hints.push_back(hint); }
  int Count(int hint) const { return static_cast<int>(std::count(hints.begin(), hints.end(), hint)); }
  std::vector<int> hints;
};

class CatalogsheetDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    music = doc.NewCategory();
    music->m_name = L"Music";
    doc.GetRootCategory()->AddChild(music);
    const struct {
      const wchar_t* name;
      uint64_t total;
      const wchar_t* comment;
    } rows[] = {{L"DISC_B", 700000000, L"second"}, {L"DISC_C", 4700000000ULL, L"third"}, {L"DISC_A", 0, L"first"}};
    // The disk totals 700000000, 4700000000 and 0 give a capacity order of DISC_A, DISC_B, DISC_C.
    for (const auto& r : rows) {
      hdx::CatalogPtr c = doc.CreateCatalog();
      c->m_name = r.name;
      c->m_time = {2011, 3, 4, 24, 10, 20, 30, 0};
      c->m_diskTotal = r.total;
      c->m_comment = r.comment;
      c->m_rootPath = L"Root";
      c->m_volumeName = L"VOL";
      c->m_volumeSerial = 0x1234ABCD;
      c->m_categoryId = music->m_id;
      auto file = std::make_shared<hdx::CatalogItem>();
      file->SetName(L"song.mp3");
      file->SetMd5(std::wstring(32, L'a'));
      c->m_root->AddChild(file, c->NewItemId());
      doc.AddCatalog(c);
    }
    // The modified flag is cleared after setup, so each test sees only the changes it made itself.
    doc.SetModifiedFlag(false);
    doc.AddView(&recorder);
  }
  void TearDown() override {
    // The recorder is removed from the document's views before the fixture, and the recorder with
    // it, is destroyed.
    doc.RemoveView(&recorder);
    EXPECT_TRUE(guitest::DestroyAllWindows());
  }

  std::vector<std::wstring> Names(CCatalogsheetDlg& sheet) {
    std::vector<std::wstring> out;
    for (long row = 0; row < sheet.List()->GetItemCount(); ++row)
      out.push_back(sheet.List()->GetItemText(row).ToStdWstring());
    return out;
  }
  // The index follows the document's order, not the list's.
  hdx::CatalogItem* Song(size_t catalog) { return doc.m_catalogs[catalog]->m_root->Children()[0].get(); }

  HDXDoc doc;
  hdx::CatalogCategoryPtr music;
  HintRecorder recorder;
  ScriptedPrompter prompter;
  hdx::ScopedPrompter scoped{prompter};
};

TEST_F(CatalogsheetDlgTest, ListsSortsAndCancelRollsBackEveryChange) {
  CCatalogsheetDlg sheet(nullptr);
  sheet.m_doc = &doc;
  std::wstring rollback;
  const int result = guitest::RunModal(sheet, [&] {
    guitest::ShowAndPaint(&sheet);
    EXPECT_EQ(L"Catalogsheet", sheet.GetTitle().ToStdWstring());
    CCustomListCtrl* list = sheet.List();
    ASSERT_EQ(10, list->GetColumnCount());
    EXPECT_EQ(L"Volume SN", list->GetColumnText(7).ToStdWstring());
    // The list opens sorted by name ascending, so DISC_A leads even though it was added last.
    EXPECT_EQ((std::vector<std::wstring>{L"DISC_A", L"DISC_B", L"DISC_C"}), Names(sheet));
    EXPECT_EQ(L"Music", list->GetItemText(0, 4).ToStdWstring());
    EXPECT_EQ(0, list->GetSortMarkColumn());
    guitest::Repaint(&sheet);
    EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(&sheet), "catalog-sheet").empty());

    // The record is a private file of this run.
    rollback = sheet.RollbackPath();
    // rfind at position 0 checks that the path starts with platform::ProcessTempFolder; the file
    // mode must be 0600.
    ASSERT_FALSE(rollback.empty());
    EXPECT_EQ(0u, rollback.rfind(platform::ProcessTempFolder().Path(), 0));
    struct stat info {};
    ASSERT_EQ(0, ::stat(std::string(rollback.begin(), rollback.end()).c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);

    // The first SortBy on capacity sorts ascending (0, 7e8, 4.7e9); a second SortBy on the same
    // column reverses the order.
    sheet.SortBy(2);  // capacity
    EXPECT_EQ((std::vector<std::wstring>{L"DISC_A", L"DISC_B", L"DISC_C"}), Names(sheet));
    sheet.SortBy(2);
    EXPECT_EQ((std::vector<std::wstring>{L"DISC_C", L"DISC_B", L"DISC_A"}), Names(sheet));
    EXPECT_FALSE(list->IsSortMarkAscending());

    // Erase the comments and the items' MD5, then delete a catalog.
    prompter.AnswerMenu(hdx::kSheetSelectAll);
    // The edit button shows a menu; the queued kSheetSelectAll answer selects all three rows.
    guitest::Click(&sheet, CCatalogsheetDlg::IDC_EDIT);
    EXPECT_EQ(3, list->GetSelectedItemCount());
    prompter.AnswerMessage(MessageAnswer::Ok);
    // Command 24 ends with an information message, and the test expects comment column 8 to be
    // empty afterwards.
    sheet.RunCommand(24);
    EXPECT_EQ(L"カタログのコメント情報を消去しました", prompter.asked().back().text);
    EXPECT_EQ(L"INFORMATION", prompter.asked().back().caption);
    EXPECT_EQ(L"", list->GetItemText(0, 8).ToStdWstring());
    prompter.AnswerMessage(MessageAnswer::Ok);
    // After command 11 the song's MD5 in each catalog reads empty.
    sheet.RunCommand(11);
    EXPECT_EQ(L"ＭＤ５情報を消去しました", prompter.asked().back().text);
    EXPECT_EQ(L"", Song(0)->GetMd5());
    // The root folder text is not in the record; it comes back all the same.
    prompter.AnswerMessage(MessageAnswer::Yes);
    prompter.AnswerMessage(MessageAnswer::Ok);
    sheet.RunCommand(21);
    EXPECT_EQ(L"", doc.m_catalogs[0]->m_rootPath);
    list->ClearSelection();
    list->SelectItem(0);
    // The deleted row leaves the list at once, but the document keeps all three catalogs, while
    // its modified flag is already set.
    sheet.RunCommand(hdx::kSheetDelete);
    EXPECT_EQ(2, list->GetItemCount());
    EXPECT_EQ(3u, doc.m_catalogs.size());  // removed only on OK
    EXPECT_TRUE(doc.IsModified());
    guitest::Click(&sheet, wxID_CANCEL);
  });
  // Cancel puts back the comments with their property bit, the root paths and the MD5s, clears the
  // modified flag, and empties the rollback path after deleting the file.
  EXPECT_EQ(wxID_CANCEL, result);
  EXPECT_EQ(3u, doc.m_catalogs.size());
  EXPECT_FALSE(doc.IsModified());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(doc.m_catalogs[i]->m_properties & hdx::CATALOG_PROP_COMMENT);
    EXPECT_FALSE(doc.m_catalogs[i]->m_comment.empty());
    EXPECT_EQ(L"Root", doc.m_catalogs[i]->m_rootPath);
    EXPECT_EQ(std::wstring(32, L'a'), Song(i)->GetMd5());
  }
  EXPECT_TRUE(sheet.RollbackPath().empty());
  EXPECT_NE(0, ::access(std::string(rollback.begin(), rollback.end()).c_str(), F_OK));
  EXPECT_TRUE(prompter.AllAnswered());
}

TEST_F(CatalogsheetDlgTest, OkRemovesDeletedCatalogsAndRenamesInListOrder) {
  CCatalogsheetDlg sheet(nullptr);
  sheet.m_doc = &doc;
  const int result = guitest::RunModal(sheet, [&] {
    sheet.List()->SelectAll();
    guitest::OnNextModal<CCatalogsheetRenameDlg>(&sheet, [](CCatalogsheetRenameDlg& rename) {
      CCustomListCtrl* list = rename.List();
      EXPECT_EQ(L"DISC_A", list->GetItemText(0, 0).ToStdWstring());
      static_cast<wxCheckBox*>(rename.FindWindow(CCatalogsheetRenameDlg::IDC_REGEX))->SetValue(true);
      guitest::TextCtrl(&rename, CCatalogsheetRenameDlg::IDC_SEARCH)->SetValue(L"(");
      // "(" is not a valid regex: the status shows kInvalidPattern, OK is disabled and the preview
      // keeps the old name.
      EXPECT_EQ(CCatalogsheetRenameDlg::kInvalidPattern, rename.StatusText());
      EXPECT_FALSE(rename.FindWindow(wxID_OK)->IsEnabled());
      EXPECT_EQ(L"DISC_B", list->GetItemText(1, 1).ToStdWstring());  // unchanged while invalid
      auto* extended = static_cast<wxCheckBox*>(rename.FindWindow(CCatalogsheetRenameDlg::IDC_EXTENDED));
      extended->SetValue(true);
      // SetValue sends no checkbox event, so the extended-syntax handler is run by hand.
      wxCommandEvent click(wxEVT_CHECKBOX, CCatalogsheetRenameDlg::IDC_EXTENDED);
      click.SetEventObject(extended);
      extended->GetEventHandler()->ProcessEvent(click);
      guitest::TextCtrl(&rename, CCatalogsheetRenameDlg::IDC_SEARCH)->SetValue(L"DISC_(\\w)");
      guitest::TextCtrl(&rename, CCatalogsheetRenameDlg::IDC_REPLACEMENT)->SetValue(L"$1-$n2");
      EXPECT_EQ(L"", rename.StatusText());
      EXPECT_TRUE(rename.FindWindow(wxID_OK)->IsEnabled());
      // With DISC_(\w) and $1-$n2, row 1 (DISC_B) previews as B-02; the three rows become A-01,
      // B-02, C-03, numbered in list order.
      EXPECT_EQ(L"B-02", list->GetItemText(1, 1).ToStdWstring());
      guitest::Click(&rename, wxID_OK);
    });
    sheet.RunCommand(hdx::kSheetRename);
    EXPECT_EQ((std::vector<std::wstring>{L"A-01", L"B-02", L"C-03"}), Names(sheet));
    sheet.List()->ClearSelection();
    sheet.List()->SelectItem(1);
    // Deletes B-02, row 1 of the name-sorted list.
    sheet.RunCommand(hdx::kSheetDelete);
    guitest::Click(&sheet, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  EXPECT_TRUE(sheet.m_catalogsChanged);
  // The document order was DISC_B, DISC_C, DISC_A; removing B leaves C-03 and then A-01.
  ASSERT_EQ(2u, doc.m_catalogs.size());
  // Renamed in the list's order (by name), not the document's.
  EXPECT_EQ(L"C-03", doc.m_catalogs[0]->m_name);
  EXPECT_EQ(L"A-01", doc.m_catalogs[1]->m_name);
  // The one deleted catalog gives exactly one delete hint.
  EXPECT_EQ(1, recorder.Count(hdx::UPDATE_HINT_DELETE_CATALOG));
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(CatalogsheetDlgTest, CategoriesTagsAndTheMenuWithoutSelection) {
  hdx::CatalogCategoryPtr video = doc.NewCategory();
  video->m_name = L"Video";
  doc.GetRootCategory()->AddChild(video);
  doc.SetModifiedFlag(false);
  CCatalogsheetDlg sheet(nullptr);
  sheet.m_doc = &doc;
  guitest::RunModal(sheet, [&] {
    // Without a selection the category entries are off; the time command
    // still says it ran.
    prompter.AnswerMenu(hdx::kSheetTouchTime);
    prompter.AnswerMessage(MessageAnswer::Ok);
    sheet.ShowMenu();
    const auto& menu = prompter.asked().at(0).menu;
    EXPECT_FALSE(menu.at(3).enabled);
    EXPECT_FALSE(menu.at(4).enabled);
    EXPECT_TRUE(menu.at(6).enabled);
    EXPECT_EQ(L"カタログの時間を更新しました。", prompter.asked().at(1).text);

    // Music again for two: no hint; Video for the third.
    sheet.List()->SelectAll();
    guitest::OnNextModal<CSelectCategoryDlg>(&sheet, [&](CSelectCategoryDlg& chooser) {
      // The chooser opens with category id 0 here, even though every catalog is under Music.
      EXPECT_EQ(0, chooser.m_categoryId);
      // A category made on the spot stays in the document.
      chooser.Tree()->UnselectAll();
      // The tree has no selection when the new command runs; ending the edit with discardChanges
      // true keeps the default label, so the category is found later as NewCategory.
      chooser.RunCommand(CSelectCategoryDlg::ID_SELCATEGORY_NEW);
      chooser.Tree()->EndEditLabel(chooser.Tree()->GetSelection(), true);
      guitest::Pump();
      wxTreeItemIdValue cookie;
      // Walks the top-level categories to select Music again.
      for (wxTreeItemId c = chooser.Tree()->GetFirstChild(chooser.Tree()->GetRootItem(), cookie); c.IsOk();
           c = chooser.Tree()->GetNextChild(chooser.Tree()->GetRootItem(), cookie)) {
        if (chooser.Tree()->GetItemText(c) == L"Music") chooser.Tree()->SelectItem(c);
      }
      guitest::Click(&chooser, wxID_OK);
    });
    prompter.AnswerMessage(MessageAnswer::Ok);
    sheet.RunCommand(hdx::kSheetSetCategory);
    // All three catalogs were already under Music, so no modify hint is sent.
    EXPECT_EQ(0, recorder.Count(hdx::UPDATE_HINT_MODIFY_CATALOG));
    EXPECT_EQ(L"カタログのカテゴリを変更しました。", prompter.asked().back().text);
    EXPECT_EQ(0, sheet.List()->GetSelectedItemCount());  // the list was rebuilt

    sheet.List()->SelectAll();

    prompter.AnswerMessage(MessageAnswer::Ok);
    // The reset sends one modify hint per selected catalog, three here, and records a last-changed
    // catalog id.
    sheet.RunCommand(hdx::kSheetResetCategory);
    EXPECT_EQ(3, recorder.Count(hdx::UPDATE_HINT_MODIFY_CATALOG));
    EXPECT_EQ(0u, doc.m_catalogs[0]->m_categoryId);
    EXPECT_NE(0u, doc.m_lastChangedCatalogId);

    guitest::OnNextModal<CTagEditDlg>(&sheet, [](CTagEditDlg& tags) {
      // The ideographic space U+3000 between the two tags is stored as an ASCII space.
      guitest::TextCtrl(&tags, CTagEditDlg::IDC_TAGS)->SetValue(L"x\u3000y");
      guitest::Click(&tags, wxID_OK);
    });
    prompter.AnswerMessage(MessageAnswer::Ok);
    sheet.RunCommand(hdx::kSheetSetTags);
    EXPECT_EQ(L"x y", doc.m_catalogs[2]->m_tag);
    EXPECT_TRUE(sheet.m_tagsChanged);
    guitest::Click(&sheet, wxID_CANCEL);
  });
  // Rolled back, but the new category stays and so does the modified flag.
  for (const hdx::CatalogPtr& c : doc.m_catalogs) {
    EXPECT_EQ(music->m_id, c->m_categoryId);
    EXPECT_EQ(L"", c->m_tag);
  }
  EXPECT_NE(nullptr, doc.GetRootCategory()->FindChild(L"NewCategory", false));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(prompter.AllAnswered());
}

// Cutting the record to 10 bytes makes Cancel warn, on the second Ok answer, and leaves the
// comments as command 24 erased them.
TEST_F(CatalogsheetDlgTest, ARecordOfTheWrongLengthRestoresNothing) {
  CCatalogsheetDlg sheet(nullptr);
  sheet.m_doc = &doc;
  guitest::RunModal(sheet, [&] {
    sheet.List()->SelectAll();
    prompter.AnswerMessage(MessageAnswer::Ok);
    sheet.RunCommand(24);
    ASSERT_EQ(0, ::truncate(std::string(sheet.RollbackPath().begin(), sheet.RollbackPath().end()).c_str(), 10));
    prompter.AnswerMessage(MessageAnswer::Ok);
    guitest::Click(&sheet, wxID_CANCEL);
  });
  EXPECT_EQ(L"一時ファイルの生成に失敗しました。ロールバック出来ませんでした。", prompter.asked().back().text);
  EXPECT_EQ(L"Warning", prompter.asked().back().caption);
  for (const hdx::CatalogPtr& c : doc.m_catalogs) EXPECT_EQ(L"", c->m_comment);
}

TEST_F(CatalogsheetDlgTest, RunCatalogsheetTellsTheViews) {
  HDXDoc* const previous = g_pCurrentDoc;
  g_pCurrentDoc = &doc;
  wxDialog owner(nullptr, wxID_ANY, L"owner");
  // CallAfter runs once RunCatalogsheet's modal loop pumps events, so the sheet is found among the
  // top-level windows as the modal one.
  owner.CallAfter([&] {
    for (wxWindow* top : wxTopLevelWindows) {
      auto* sheet = dynamic_cast<CCatalogsheetDlg*>(top);
      if (!sheet || !sheet->IsModal()) continue;
      sheet->List()->SelectAll();
      prompter.AnswerMessage(MessageAnswer::Ok);
      sheet->RunCommand(25);  // tags erased
      // OK after command 25 gives one tags hint and no catalogs hint.
      guitest::Click(sheet, wxID_OK);
    }
  });
  RunCatalogsheet(&owner, doc);
  EXPECT_EQ(1, recorder.Count(hdx::UPDATE_HINT_UPDATE_TAGS));
  EXPECT_EQ(0, recorder.Count(hdx::UPDATE_HINT_UPDATE_CATALOGS));
  // A rollback changes what the views show: they are told.
  guitest::OnNextModal<CCatalogsheetDlg>(&owner, [&](CCatalogsheetDlg& sheet) {
    sheet.List()->SelectAll();
    prompter.AnswerMessage(MessageAnswer::Ok);
    sheet.RunCommand(24);
    guitest::Click(&sheet, wxID_CANCEL);
  });
  RunCatalogsheet(&owner, doc);
  g_pCurrentDoc = previous;
  EXPECT_EQ(1, recorder.Count(hdx::UPDATE_HINT_UPDATE_CATALOGS));
  // The cancelled second run restored DISC_B's comment from the record.
  EXPECT_EQ(L"second", doc.m_catalogs[0]->m_comment);
}

}  // namespace
