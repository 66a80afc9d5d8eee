/*
 * Tests the duplicate-catalog dialog for a new catalog whose volume matches catalogs already in
 * the document. The fixture adds three catalogs to the document and keeps a fresh one outside it.
 * The dialog lists only the matching catalogs; the tests check its columns, the warning when OK is
 * pressed with no row chosen, and the choice and catalog it returns for update, add new or cancel.
 * A scripted prompter answers the dialog's message boxes and records them.
 */
#include "View/DuplicateCatalogDlg.h"

#include <gtest/gtest.h>

#include "Catalog/HDXDoc.h"
#include "View/CustomListCtrl.h"
#include "support/scripted_prompter.h"
#include "ui/support/GuiTest.h"

namespace {

class DuplicateCatalogDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* name : {L"DATA_20110324_0001", L"other volume", L"DATA_20120101_0002"}) {
      hdx::CatalogPtr c = doc.CreateCatalog();
      c->m_name = name;
      // Only "other volume" gets a different volume name; serial and root path are the same for
      // all three.
      c->m_volumeName = name[0] == L'o' ? L"OTHER" : L"DATA";
      c->m_volumeSerial = 0x1234ABCD;
      c->m_rootPath = L"Photos";
      c->m_comment = L"旅行の写真";
      doc.AddCatalog(c);
    }
    // Created but never added, so it is not in doc.m_catalogs.
    fresh = doc.CreateCatalog();
    fresh->m_volumeName = L"DATA";
    fresh->m_volumeSerial = 0x1234ABCD;
    fresh->m_rootPath = L"Photos";
  }
  void TearDown() override { EXPECT_TRUE(guitest::DestroyAllWindows()); }

  HDXDoc doc;
  hdx::CatalogPtr fresh;
  hdxtest::ScriptedPrompter prompter;
  // Declared after the prompter so it is built after it and ends before it.
  hdx::ScopedPrompter scoped{prompter};
};

TEST_F(DuplicateCatalogDlgTest, ListsTheSameVolumeAndUpdatesTheChosenCatalog) {
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  CDuplicateCatalogDlg dialog(nullptr, doc, fresh);
  EXPECT_EQ(L"既にカタログが存在しています", dialog.GetTitle().ToStdWstring());
  CCustomListCtrl* list = dialog.List();
  // The catalog on volume OTHER is left out; the two DATA catalogs are listed in document order.
  ASSERT_EQ(2, list->GetItemCount());
  EXPECT_EQ(L"DATA_20110324_0001", list->GetItemText(0).ToStdWstring());
  EXPECT_EQ(L"DATA_20120101_0002", list->GetItemText(1).ToStdWstring());
  ASSERT_EQ(8, list->GetColumnCount());
  EXPECT_TRUE(list->HasGridLines());
  EXPECT_EQ(L"Volume SN", list->GetColumnText(6).ToStdWstring());
  EXPECT_EQ(ColumnAlign::Right, list->GetColumnAlign(2));
  EXPECT_EQ(list->GetColumnWidth(0), 5 * list->GetColumnWidth(3));

  const int result = guitest::RunModal(dialog, [&] {
    guitest::ShowAndPaint(&dialog);
    const std::string path = guitest::SaveScreenshot(guitest::Grab(&dialog), "duplicate-catalog");
    EXPECT_FALSE(path.empty());
    // Without a chosen row the dialog stays and says so.
    guitest::Click(&dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsModal());
    list->SelectItem(1);
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(1, dialog.GetUpdateChoice());
  // Row 1 is the third catalog of the document, because the second one was not listed.
  EXPECT_EQ(doc.m_catalogs[2], dialog.GetCatalog());
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_EQ(L"カタログを選択してください", prompter.asked()[0].text);
  EXPECT_EQ(L"Warning", prompter.asked()[0].caption);
}

TEST_F(DuplicateCatalogDlgTest, AddNewAndCancel) {
  {
    CDuplicateCatalogDlg dialog(nullptr, doc, fresh);
    // Add new ends the dialog with wxID_OK, choice 0 and the fresh catalog itself.
    EXPECT_EQ(wxID_OK, guitest::RunModal(dialog, [&] { guitest::Click(&dialog, CDuplicateCatalogDlg::IDC_ADD_NEW); }));
    EXPECT_EQ(0, dialog.GetUpdateChoice());
    EXPECT_EQ(fresh, dialog.GetCatalog());
  }
  CDuplicateCatalogDlg dialog(nullptr, doc, fresh);
  EXPECT_EQ(wxID_CANCEL, guitest::RunModal(dialog, [&] { guitest::Click(&dialog, wxID_CANCEL); }));
  EXPECT_EQ(0, dialog.GetUpdateChoice());
}

}  // namespace
