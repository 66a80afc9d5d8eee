/*
 * Drives the item edit dialog, the catalog property dialog and the category chooser that the
 * property dialog opens. Most tests call handlers and controls directly; the last one moves the
 * real pointer and keyboard through wxUIActionSimulator. The fixture builds a document with one
 * catalog holding a docs folder of two files and a Music category, pins the time zone to Tokyo,
 * and routes message boxes and menus to a ScriptedPrompter. Each test queues that prompter's
 * answers before the dialog asks, in the order the questions come. A nested modal chooser is
 * handled by a guitest::OnNextModal or WhenModal callback registered before the click that opens
 * it.
 */
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <functional>

#include "Catalog/CatalogItemEditDlg.h"
#include "Catalog/CatalogPropertyDlg.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/SelectCategoryDlg.h"
#include "support/scoped_time_zone.h"
#include "support/scripted_prompter.h"
#include "ui/support/GuiTest.h"

using hdx::MessageAnswer;
using hdxtest::ScriptedPrompter;

namespace {

class CatalogPropertyDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    catalog = doc.CreateCatalog();
    catalog->m_name = L"DATA_2011";
    catalog->m_comment = L"old comment";
    catalog->m_volumeName = L"DATA";
    catalog->m_volumeSerial = 0x1234ABCD;
    catalog->m_rootPath = L"Photos";
    catalog->m_diskType = hdx::DISK_TYPE_DISC;
    auto folder = std::make_shared<hdx::CatalogFolder>();
    folder->SetName(L"docs");
    docs = folder.get();
    // NewItemId hands out the catalog's item ids; docs gets one before its two files are added
    // under it.
    catalog->m_root->AddChild(folder, catalog->NewItemId());
    for (const wchar_t* name : {L"a.txt", L"b.txt"}) {
      auto file = std::make_shared<hdx::CatalogItem>();
      file->SetName(name);
      file->m_properties |= hdx::ITEM_PROP_ATTRIBUTES;
      file->m_attributes = 0x20;
      file->m_updateTime = kTime;
      docs->AddChild(file, catalog->NewItemId());
    }
    // a points at a.txt; b.txt is its sibling, so renaming a to b.txt is refused as a duplicate.
    a = docs->Children()[0].get();
    doc.AddCatalog(catalog);
    music = doc.NewCategory();
    music->m_name = L"Music";
    doc.GetRootCategory()->AddChild(music);
  }
  void TearDown() override { EXPECT_TRUE(guitest::DestroyAllWindows()); }

  // 2024-07-01 03:04:05 UTC, 12:04:05 in Tokyo.
  static constexpr hdx::FILETIME kTime = 133642766450000000ULL;
  // The zone member is declared first, so it is in force before the document and dialogs exist and
  // is undone last; scoped follows prompter, so the prompter outlives the routing to it.
  hdxtest::ScopedTimeZone zone{"Asia/Tokyo"};
  HDXDoc doc;
  hdx::CatalogPtr catalog;
  hdx::CatalogFolder* docs = nullptr;
  hdx::CatalogItem* a = nullptr;
  hdx::CatalogCategoryPtr music;
  ScriptedPrompter prompter;
  hdx::ScopedPrompter scoped{prompter};
};

TEST_F(CatalogPropertyDialogsTest, ItemDialogRefusesBadValuesAndStoresGoodOnes) {
  // Two Ok answers are queued, in order, for the duplicate-name message and then for the bad-CRC
  // warning.
  prompter.AnswerMessage(MessageAnswer::Ok);
  prompter.AnswerMessage(MessageAnswer::Ok);
  CCatalogItemEditDlg dialog(nullptr);
  dialog.m_item = a;
  const int result = guitest::RunModal(dialog, [&] {
    EXPECT_EQ(L"アイテムの編集", dialog.GetTitle().ToStdWstring());
    wxTextCtrl* name = guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_NAME);
    wxTextCtrl* crc = guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_CRC32);
    EXPECT_EQ(L"a.txt", name->GetValue().ToStdWstring());
    auto* archive = static_cast<wxCheckBox*>(dialog.FindWindow(CCatalogItemEditDlg::IDC_ARCHIVE));
    EXPECT_TRUE(archive->GetValue());
    auto* time = static_cast<wxTimePickerCtrl*>(dialog.FindWindow(CCatalogItemEditDlg::IDC_UPDATE_TIME));
    int hour = 0, minute = 0, second = 0;
    // kTime is 03:04:05 UTC, and Tokyo is UTC+9, so the picker shows hour 12.
    ASSERT_TRUE(time->GetTime(&hour, &minute, &second));
    EXPECT_EQ(12, hour);  // shown in local time
    // Dates as the program writes them, whatever the locale's short date.
    wxComboCtrl* date = nullptr;
    // The date picker's text lives in a wxComboCtrl child, which the test reads and types into
    // directly.
    for (wxWindow* child : dialog.FindWindow(CCatalogItemEditDlg::IDC_UPDATE_DATE)->GetChildren())
      if (auto* combo = dynamic_cast<wxComboCtrl*>(child)) date = combo;
    ASSERT_NE(nullptr, date);
    EXPECT_EQ(L"2024/07/01", date->GetValue().ToStdWstring());
    date->SetValue(L"2024/07/02");  // as typed
    auto* picker = static_cast<wxDatePickerCtrl*>(dialog.FindWindow(CCatalogItemEditDlg::IDC_UPDATE_DATE));
    EXPECT_EQ(2, picker->GetValue().GetDay());
    // The date is set back so that the hour edited below is the only date-time change stored.
    date->SetValue(L"2024/07/01");

    name->SetValue(L"b.txt");
    // b.txt is a sibling's name, so OK raises the first message and the dialog stays open.
    guitest::Click(&dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsModal());
    name->SetValue(L"c.txt");
    // Seven hex digits do not make a CRC32, so OK is refused again, with the second message.
    crc->SetValue(L"1234567");
    guitest::Click(&dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(L"a.txt", a->GetName());  // nothing stored while a check fails

    // Worked result: the CRC is stored lowercase as 89abcdef; attributes go from 0x20, shown with
    // the archive box checked, to 0x2 after archive is cleared and hidden set; 13:04:05 local is
    // one hour past the stored time.
    crc->SetValue(L"89ABCDEF");
    archive->SetValue(false);
    static_cast<wxCheckBox*>(dialog.FindWindow(CCatalogItemEditDlg::IDC_HIDDEN))->SetValue(true);
    time->SetTime(13, 4, 5);
    guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_COMMENT)->SetValue(L"メモ");
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  ASSERT_EQ(2u, prompter.asked().size());
  EXPECT_EQ(L"同じ名前が存在します", prompter.asked()[0].text);
  EXPECT_EQ(L"ハッシュ値(CRC32)が不正です", prompter.asked()[1].text);
  EXPECT_EQ(L"警告", prompter.asked()[1].caption);
  EXPECT_EQ(L"c.txt", a->GetName());
  EXPECT_EQ(L"89abcdef", a->GetCrc32());
  EXPECT_EQ(0x2u, a->m_attributes);
  EXPECT_EQ(L"メモ", a->GetComment());
  // One hour is 3600 seconds times 10,000,000 FILETIME ticks of 100 ns each.
  EXPECT_EQ(kTime + 3600ULL * 10000000, a->m_updateTime);  // one hour later, in UTC
}

// For a folder the MD5 field is disabled, and Cancel throws away the name typed into the dialog.
TEST_F(CatalogPropertyDialogsTest, ItemDialogCancelChangesNothingAndFoldersHaveNoDigests) {
  CCatalogItemEditDlg dialog(nullptr);
  dialog.m_item = docs;
  EXPECT_EQ(wxID_CANCEL, guitest::RunModal(dialog, [&] {
              EXPECT_FALSE(dialog.FindWindow(CCatalogItemEditDlg::IDC_MD5)->IsEnabled());
              guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_NAME)->SetValue(L"other");
              guitest::Click(&dialog, wxID_CANCEL);
            }));
  EXPECT_EQ(L"docs", docs->GetName());
}

TEST_F(CatalogPropertyDialogsTest, CatalogDialogEditsCategoryCommentTagsAndDiskType) {
  HDXDoc* const previous = g_pCurrentDoc;
  // The global current document is set for the dialog's run and restored before the checks after
  // it.
  g_pCurrentDoc = &doc;
  doc.m_tagList = {L"旅行"};
  // With the comment property bit cleared, the old text is still shown, and OK sets the bit again.
  catalog->m_properties &= ~hdx::CATALOG_PROP_COMMENT;
  CCatalogPropertyDlg dialog(nullptr);
  dialog.m_doc = &doc;
  dialog.m_catalog = catalog;
  prompter.AnswerMenu(1);
  const int result = guitest::RunModal(dialog, [&] {
    guitest::ShowAndPaint(&dialog);
    EXPECT_EQ(L"カタログプロパティ", dialog.GetTitle().ToStdWstring());
    EXPECT_EQ(L"1234-ABCD", guitest::TextCtrl(&dialog, CCatalogPropertyDlg::IDC_SERIAL)->GetValue().ToStdWstring());
    EXPECT_EQ(L"Photos", guitest::TextCtrl(&dialog, CCatalogPropertyDlg::IDC_ROOT)->GetValue().ToStdWstring());
    EXPECT_EQ(L"old comment", guitest::TextCtrl(&dialog, CCatalogPropertyDlg::IDC_COMMENT)->GetValue().ToStdWstring());
    auto* has = static_cast<wxCheckBox*>(dialog.FindWindow(CCatalogPropertyDlg::IDC_HAS_CATEGORY));
    EXPECT_FALSE(has->GetValue());
    EXPECT_FALSE(dialog.FindWindow(CCatalogPropertyDlg::IDC_CHOOSE_CATEGORY)->IsEnabled());
    // SetValue on a checkbox sends no wxEVT_CHECKBOX, so the event is built and processed by hand;
    // that runs the handler that enables the chooser button.
    has->SetValue(true);
    wxCommandEvent checked(wxEVT_CHECKBOX, CCatalogPropertyDlg::IDC_HAS_CATEGORY);
    checked.SetInt(1);
    checked.SetEventObject(has);
    has->GetEventHandler()->ProcessEvent(checked);
    EXPECT_TRUE(dialog.FindWindow(CCatalogPropertyDlg::IDC_CHOOSE_CATEGORY)->IsEnabled());
    // The chooser opens over the dialog; its script picks Music.
    guitest::OnNextModal<CSelectCategoryDlg>(&dialog, [](CSelectCategoryDlg& chooser) {
      // The chooser opens editable; the first child under the tree root is Music, the only
      // category in this fixture.
      EXPECT_NE(0, chooser.m_editable);
      wxTreeCtrl* tree = chooser.Tree();
      wxTreeItemIdValue cookie;
      tree->SelectItem(tree->GetFirstChild(tree->GetRootItem(), cookie));
      guitest::Click(&chooser, wxID_OK);
    });
    guitest::Click(&dialog, CCatalogPropertyDlg::IDC_CHOOSE_CATEGORY);
    EXPECT_EQ(L"Music", guitest::TextCtrl(&dialog, CCatalogPropertyDlg::IDC_CATEGORY)->GetValue().ToStdWstring());
    guitest::TextCtrl(&dialog, CCatalogPropertyDlg::IDC_COMMENT)->SetValue(L"new comment");
    // With the queued menu answer, the tags field ends up holding the one tag in doc.m_tagList.
    guitest::Click(&dialog, CCatalogPropertyDlg::IDC_TAG_MENU);
    EXPECT_EQ(L"旅行", guitest::TextCtrl(&dialog, CCatalogPropertyDlg::IDC_TAGS)->GetValue().ToStdWstring());
    guitest::Choose(&dialog, CCatalogPropertyDlg::IDC_DISK_TYPE, hdx::DISK_TYPE_REMOVABLE);
    guitest::Click(&dialog, wxID_OK);
  });
  g_pCurrentDoc = previous;
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(music->m_id, catalog->m_categoryId);
  EXPECT_EQ(L"new comment", catalog->m_comment);
  EXPECT_TRUE(catalog->m_properties & hdx::CATALOG_PROP_COMMENT);
  EXPECT_EQ(L"旅行", catalog->m_tag);
  EXPECT_EQ(hdx::DISK_TYPE_REMOVABLE, catalog->m_diskType);

  // Unchecking the box leaves the catalog without a category.
  CCatalogPropertyDlg again(nullptr);
  again.m_doc = &doc;
  again.m_catalog = catalog;
  guitest::RunModal(again, [&] {
    // No event is sent here: OK reads the box's state itself, and an unchecked box stores category
    // 0.
    static_cast<wxCheckBox*>(again.FindWindow(CCatalogPropertyDlg::IDC_HAS_CATEGORY))->SetValue(false);
    guitest::Click(&again, wxID_OK);
  });
  EXPECT_EQ(0u, catalog->m_categoryId);
}

// The queued Yes answers the chooser's delete confirmation; the delete stands even though the
// chooser is then cancelled, and OK on the property dialog stores no category.
TEST_F(CatalogPropertyDialogsTest, ACategoryDeletedInTheChooserIsStoredAsNone) {
  catalog->m_categoryId = music->m_id;
  prompter.AnswerMessage(MessageAnswer::Yes);  // should the delete ask
  CCatalogPropertyDlg dialog(nullptr);
  dialog.m_doc = &doc;
  dialog.m_catalog = catalog;
  const int result = guitest::RunModal(dialog, [&] {
    EXPECT_EQ(L"Music", guitest::TextCtrl(&dialog, CCatalogPropertyDlg::IDC_CATEGORY)->GetValue().ToStdWstring());
    // The chooser opens on Music; the user deletes it and cancels.
    guitest::OnNextModal<CSelectCategoryDlg>(&dialog, [](CSelectCategoryDlg& chooser) {
      ASSERT_TRUE(chooser.SelectedItem().IsOk());
      chooser.RunCommand(CSelectCategoryDlg::ID_SELCATEGORY_DELETE);
      guitest::Click(&chooser, wxID_CANCEL);
    });
    guitest::Click(&dialog, CCatalogPropertyDlg::IDC_CHOOSE_CATEGORY);
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(nullptr, doc.FindCategory(music->m_id));
  EXPECT_EQ(0u, catalog->m_categoryId);
}

// Handles events until `done` holds, for 15 s at least; false if it never did.
bool PumpUntil(const std::function<bool()>& done) {
  // Each pass pumps once; done is tested before every pass and once more for the result, so a
  // condition that turns true during the last pass still counts.
  for (int i = 0; i < 3000 && !done(); ++i) guitest::Pump(1);
  return done();
}

// The pointer goes to `point` (on the screen) and clicks there, apart in
// time from any click before, so no two make a double click.
void ClickAt(wxUIActionSimulator& user, const wxPoint& point, int button = wxMOUSE_BTN_LEFT) {
  wxMilliSleep(600);
  user.MouseMove(point);
  // Pumping between the move and the click lets the window under the pointer see the pointer
  // before the button goes down.
  guitest::Pump(3);
  user.MouseClick(button);
}

void ClickOn(wxUIActionSimulator& user, wxWindow* window) {
  ASSERT_NE(nullptr, window);
  // Aims at the middle of the window, in screen coordinates, since the simulator moves the real
  // pointer.
  ClickAt(user, window->GetScreenRect().GetPosition() + window->GetSize() / 2);
}

// The user opens the chooser from the dialog by mouse, deletes or renames
// the catalog's category there through its context menu and leaves the
// chooser with Cancel: the field shows what OK then stores.
TEST_F(CatalogPropertyDialogsTest, TheCategoryFieldFollowsWhatTheChooserDidToTheCategory) {
  // kept says whether the category survives: after a delete the field and the catalog end with no
  // category, and after a rename both keep CatA's id under its new path.
  const struct {
    const char* name;
    int command;
    const char* typed;  // the new name typed into the label, for a rename
    bool kept;
  } kCases[] = {
      {"deleted", CSelectCategoryDlg::ID_SELCATEGORY_DELETE, nullptr, false},
      {"renamed", CSelectCategoryDlg::ID_SELCATEGORY_RENAME, "CatZ", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case makes a fresh CatA under Music and files the catalog under it, so the chooser
    // opens on CatA and the field first reads Music/CatA.
    hdx::CatalogCategoryPtr catA = doc.NewCategory();
    catA->m_name = L"CatA";
    music->AddChild(catA);
    catalog->m_categoryId = catA->m_id;
    // The queued answers come in this order: first the context-menu command, then, for a delete,
    // the confirmation.
    prompter.AnswerMenu(c.command);
    // The catalog is filed under it, so the delete asks first.
    if (c.command == CSelectCategoryDlg::ID_SELCATEGORY_DELETE) prompter.AnswerMessage(MessageAnswer::Yes);
    wxUIActionSimulator user;
    CCatalogPropertyDlg dialog(nullptr);
    dialog.m_doc = &doc;
    dialog.m_catalog = catalog;
    // The field is looked up before the modal run, so the dialog's controls already exist once it
    // is constructed.
    wxTextCtrl* field = guitest::TextCtrl(&dialog, CCatalogPropertyDlg::IDC_CATEGORY);
    bool chooserRan = false;
    const int result = guitest::RunModal(dialog, [&] {
      guitest::ShowAndPaint(&dialog);
      EXPECT_EQ(L"Music/CatA", field->GetValue().ToStdWstring());
      const auto inChooser = [&](CSelectCategoryDlg& chooser) {
        guitest::ShowAndPaint(&chooser);
        wxTreeCtrl* tree = chooser.Tree();
        const wxTreeItemId item = chooser.SelectedItem();
        ASSERT_TRUE(item.IsOk());
        ASSERT_EQ(L"CatA", tree->GetItemText(item));
        wxRect rect;
        ASSERT_TRUE(tree->GetBoundingRect(item, rect, true));
        // Right-clicks four pixels into the item's label, halfway down, so the hit lands on the
        // item text and opens its context menu.
        ClickAt(user, tree->ClientToScreen(rect.GetPosition() + wxPoint(4, rect.height / 2)), wxMOUSE_BTN_RIGHT);
        // All answers used means the menu was shown and answered; for a delete this also waits for
        // the confirmation to be answered.
        ASSERT_TRUE(PumpUntil([&] { return prompter.AllAnswered(); })) << "no context menu";
        if (c.typed) {
          ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }));
          wxTextCtrl* edit = tree->GetEditControl();
          edit->SetFocus();
          guitest::Pump(3);
          // Ctrl+A selects the old label so the typed name replaces it, and Return commits the
          // edit.
          user.Char('a', wxMOD_CONTROL);
          user.Text(c.typed);
          user.Char(WXK_RETURN);
          ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() == nullptr; }));
        }
        ClickOn(user, chooser.FindWindow(wxID_CANCEL));
        EXPECT_TRUE(PumpUntil([&] { return !chooser.IsModal(); })) << "Cancel did not close the chooser";
      };
      guitest::WhenModal<CSelectCategoryDlg>([&](CSelectCategoryDlg& chooser) {
        chooserRan = true;
        inChooser(chooser);
        // A failing ASSERT inside inChooser returns from it early; ending the chooser here keeps
        // the outer modal loop from waiting on it.
        if (chooser.IsModal()) chooser.EndModal(wxID_ABORT);
      });
      ClickOn(user, dialog.FindWindow(CCatalogPropertyDlg::IDC_CHOOSE_CATEGORY));
      ASSERT_TRUE(PumpUntil([&] { return chooserRan; })) << "the chooser did not open";
      // A few more pumps let the field update after the chooser closes and before it is checked.
      guitest::Pump(5);
      // A rename shows the new path Music/CatZ; a delete leaves the field empty.
      EXPECT_EQ(c.kept ? catA->GetPath() : std::wstring(), field->GetValue().ToStdWstring());
      ClickOn(user, dialog.FindWindow(wxID_OK));
      PumpUntil([&] { return !dialog.IsModal(); });
    });
    EXPECT_EQ(wxID_OK, result);
    // Every queued menu and message answer must have been used by the end of the case.
    EXPECT_TRUE(prompter.AllAnswered());
    if (c.kept) {
      EXPECT_EQ(L"Music/CatZ", catA->GetPath());
      EXPECT_EQ(catA->m_id, catalog->m_categoryId);
    } else {
      EXPECT_EQ(nullptr, doc.FindCategory(catA->m_id));
      EXPECT_EQ(0u, catalog->m_categoryId);
    }
  }
}

}  // namespace
