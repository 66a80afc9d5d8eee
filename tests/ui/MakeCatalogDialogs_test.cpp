/*
 * Drives the make-catalog dialogs (the start page, the catalog sheet, the preset manager and the
 * whole wizard) through scripted modal runs. The fixture saves the global system settings and
 * restores them on tear-down. It mounts a temporary folder as a removable drive of a fake volume
 * system, beside a root drive. Folder-chooser answers are popped from a queue, and message and
 * text prompts come from a scripted prompter that records what was asked. Modal dialogs opened by
 * the code are handled in order by ModalSteps callbacks. The last test uses the real machine's
 * mounts with no fixture.
 */
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cwctype>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Catalog/Task/ChooseCategory.h"
#include "Catalog/Task/MakeCatalogPageStart.h"
#include "Catalog/Task/MakeCatalogSetup.h"
#include "Catalog/Task/MakeCatalogSheet.h"
#include "Catalog/Task/MakeCatalogSheetPages.h"
#include "Catalog/Task/MakeCatalogWizard.h"
#include "Main/HDXSys.h"
#include "Main/PresetsFile.h"
#include "View/CustomListCtrl.h"
#include "View/PresetManageDlg.h"
#include "View/WxMakeCatalogDialogs.h"
#include "libfqx/shell/fake_volume_system.h"
#include "libfqx/shell/fqx_media_notify.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/shell/fqx_volume_system.h"
#include "platform/codepage.h"
#include "support/scoped_folder_chooser.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/GuiTest.h"

namespace {

using hdx::SheetPagePanel;
using hdxtest::ScriptedPrompter;

// Looks up a child by id and casts it to T. A missing or wrongly typed control adds a failure
// naming the id, but the null result is still returned and the test goes on.
template <class T>
T* Control(wxWindow* parent, int id) {
  T* control = dynamic_cast<T*>(parent->FindWindow(id));
  EXPECT_NE(nullptr, control) << "control " << id;
  return control;
}

// A folder made by the test stands as a mounted drive of the fake volume
// system, beside a second drive, so the dialogs list real mounts and the
// scan reads real files.
class MakeCatalogDialogsTest : public testing::Test {
 protected:
  // Copies the five global fields that TearDown puts back, then resets the options with all drives
  // listed and media detection on. Presets are cleared, and the sequence number is set to 7, which
  // the start page shows and the wizard formats as "007".
  void SetUp() override {
    VantrelSys& sys = GetSys();
    // The temporary folders are set up only when either path is still empty, so repeated fixtures
    // reuse them.
    if (sys.tempFilePath.empty() || sys.thumbTempFolder.empty()) sys.SetupTempFolder();
    m_savedOptions = sys.options;
    m_savedPresets = sys.presets;
    m_savedSequence = sys.sequenceNumber;
    m_savedLastName = sys.lastPresetName;
    m_savedLast = sys.lastPreset;
    sys.options = Options();
    sys.options.EnableAllDrives = 1;
    sys.options.EnableAutoDetect = 1;
    sys.presets.clear();
    sys.lastPresetName.clear();
    sys.lastPreset = MakeCatalogPreset();
    sys.sequenceNumber = 7;

    // Builds Photos/a.txt holding "abc", Photos/skip.tmp and top.txt. Only a.txt should reach a
    // catalog rooted at Photos with *.tmp excluded.
    mkdir(m_dir.File("Photos").c_str(), 0755);
    m_dir.Write("Photos/a.txt", "abc");
    m_dir.Write("Photos/skip.tmp", "x");
    m_dir.Write("top.txt", "t");
    // m_root is the mount point as the dialogs show it, the wide form of the temporary path.
    m_root = platform::DecodeOsName(m_dir.path());
    Mount(true);
    m_volumes.facts[m_dir.path()] = {true, true, true, false};
    // The probe's label and serial, TESTDISK and 1234-ABCD, are what the start page shows for the
    // test drive. The space entry gives its total as 1234567 and its free space as 4000.
    m_volumes.probes["/dev/sdz1"] = {"vfat", "FAT32", "TESTDISK", "1234-ABCD"};
    m_volumes.probes["/dev/sda1"] = {"ext4", "1.0", "system", "0a1b2c3d-0000-0000-0000-000000000000"};
    m_volumes.space[m_dir.path()] = {3000, 1234567, 4000};
    m_volumes.space["/"] = {1, 2, 3};
  }
  // Every window must already be gone, and the category chooser hook is cleared, before the saved
  // global fields are restored.
  void TearDown() override {
    EXPECT_TRUE(guitest::DestroyAllWindows());
    hdx::SetCategoryChooser({});
    VantrelSys& sys = GetSys();
    sys.options = m_savedOptions;
    sys.presets = m_savedPresets;
    sys.sequenceNumber = m_savedSequence;
    sys.lastPresetName = m_savedLastName;
    sys.lastPreset = m_savedLast;
  }
  // Rewrites the fake mountinfo text: the ext4 root on /dev/sda1 is always there, and the vfat
  // test drive on /dev/sdz1 only when asked. The tests call Mount(false) before sending a removal
  // notice so the dialog's reread finds one drive.
  void Mount(bool withTestDrive) {
    m_volumes.mountInfo = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    if (withTestDrive) m_volumes.mountInfo += "23 22 8:2 / " + m_dir.path() + " rw - vfat /dev/sdz1 rw\n";
  }
  static wxBookCtrlBase* Book(hdx::MakeCatalogSheetBase& sheet) { return sheet.GetBookCtrl(); }

  hdxtest::TempDir m_dir;
  std::wstring m_root;
  shelltest::FakeVolumeSystem m_volumes;
  std::vector<std::wstring> m_folders;  // the folder chooser's answers
  // Each browse click takes the first queued path. When the queue is empty the chooser returns
  // false, as a cancelled choice.
  hdxtest::ScopedFolderChooser m_chooser{[this](const std::wstring&, const std::wstring&, std::wstring* path) {
    if (m_folders.empty()) return false;
    *path = m_folders.front();
    m_folders.erase(m_folders.begin());
    return true;
  }};
  // The bridge carries media notifications to the dialog under test.
  hdx::WxMessageBridge m_bridge;
  ScriptedPrompter m_prompter;
  // Installs m_prompter for the fixture's lifetime. It is declared after m_prompter, so the
  // prompter already exists when it is bound and outlives it on destruction.
  hdx::ScopedPrompter m_scoped{m_prompter};
  HDXDoc m_doc;
  Options m_savedOptions;
  std::vector<MakeCatalogPreset> m_savedPresets;
  int32_t m_savedSequence = 0;
  std::wstring m_savedLastName;
  MakeCatalogPreset m_savedLast;
};

TEST_F(MakeCatalogDialogsTest, StartDialogShowsTheDriveAndFollowsItsMount) {
  MakeCatalogSetup setup;
  setup.initialDrive = m_root;
  // The target id is kept outside the block so the check after the dialog is destroyed can show it
  // unregistered.
  fqx::MessageTargetId id = 0;
  {
    CMakeCatalogPageStart dialog(nullptr, setup);
    id = dialog.TargetId();
    EXPECT_TRUE(fqx::IsMediaNotifyRegistered(id));
    EXPECT_EQ(L"カタログを作成するディスクを選択してください", dialog.GetTitle().ToStdWstring());
    auto* drives = Control<wxChoice>(&dialog, CMakeCatalogPageStart::IDC_DRIVE_LIST);
    // The root drive is listed first and the test drive second. The initial drive makes index 1
    // the selection.
    ASSERT_EQ(2u, drives->GetCount());
    EXPECT_EQ(L"/ HDD [system]", drives->GetString(0).ToStdWstring());
    EXPECT_EQ(m_root + L" REMOVABLE [TESTDISK]", drives->GetString(1).ToStdWstring());
    EXPECT_EQ(1, drives->GetSelection());
    EXPECT_EQ(L"TESTDISK", guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_VOLUME_LABEL)->GetValue());
    EXPECT_EQ(L"1234-ABCD", guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_SERIAL)->GetValue());
    // Space values are shown with thousands separators: 1234567 becomes "1,234,567".
    EXPECT_EQ(L"1,234,567", guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_TOTAL)->GetValue());
    EXPECT_EQ(L"4,000", guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_FREE)->GetValue());
    EXPECT_EQ(7, Control<wxSpinCtrl>(&dialog, CMakeCatalogPageStart::IDC_SEQUENCE)->GetValue());
    // Using a preset is disabled because SetUp cleared the preset list.
    EXPECT_FALSE(dialog.FindWindow(CMakeCatalogPageStart::IDC_USE_PRESET)->IsEnabled());

    // RunModal runs the lambda while the dialog is modal and returns the code the dialog ended
    // with.
    const int result = guitest::RunModal(dialog, [&] {
      guitest::ShowAndPaint(&dialog);
      wxWindow* browse = dialog.FindWindow(CMakeCatalogPageStart::IDC_ROOT_BROWSE);
      // Browsing for a root folder is enabled only once the root check box is set.
      EXPECT_FALSE(browse->IsEnabled());
      guitest::SetCheck(&dialog, CMakeCatalogPageStart::IDC_ROOT_CHECK, true);
      EXPECT_TRUE(browse->IsEnabled());
      m_folders = {m_dir.WFile("Photos")};
      guitest::Click(&dialog, CMakeCatalogPageStart::IDC_ROOT_BROWSE);
      // The chosen folder is shown relative to the drive's mount point: m_dir/Photos becomes
      // "Photos".
      EXPECT_EQ(L"Photos", guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_ROOT_FOLDER)->GetValue());
      guitest::Repaint(&dialog);
      EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(&dialog), "make-catalog-start").empty());

      // The drive is unmounted: the watcher's news leaves nothing chosen.
      Mount(false);
      fqx::DeliverMediaNotification(m_bridge, {fqx::MEDIA_EVENT_DRIVE_REMOVED, m_root});
      EXPECT_EQ(1u, drives->GetCount());
      EXPECT_EQ(wxNOT_FOUND, drives->GetSelection());
      EXPECT_EQ(L"", guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_SERIAL)->GetValue());
      // With no drive selected, OK is disabled, and clicking it leaves the dialog modal.
      EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
      guitest::Click(&dialog, wxID_OK);  // refused while disabled
      EXPECT_TRUE(dialog.IsModal());
      // Mounted again: taken at once.
      Mount(true);
      fqx::DeliverMediaNotification(m_bridge, {fqx::MEDIA_EVENT_DRIVE_ADDED, m_root});
      EXPECT_EQ(1, drives->GetSelection());
      EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
      // The root choice is made again after the remount before OK is pressed.
      guitest::SetCheck(&dialog, CMakeCatalogPageStart::IDC_ROOT_CHECK, true);
      m_folders = {m_dir.WFile("Photos")};
      guitest::Click(&dialog, CMakeCatalogPageStart::IDC_ROOT_BROWSE);
      // The spin value of 70000 is written back to setup.sequenceNumber on OK, as checked after
      // the run.
      Control<wxSpinCtrl>(&dialog, CMakeCatalogPageStart::IDC_SEQUENCE)->SetValue(70000);
      guitest::Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, result);
  }
  // Destroying the dialog removes its media-notification registration.
  EXPECT_FALSE(fqx::IsMediaNotifyRegistered(id));
  EXPECT_EQ(m_root, setup.drive.m_root);
  EXPECT_EQ(L"TESTDISK", setup.drive.m_volumeLabel);
  EXPECT_EQ(fqx::DRIVE_REMOVABLE, setup.drive.m_driveType);
  EXPECT_EQ(L"Photos", setup.preset.RootFolder);
  EXPECT_EQ(70000, setup.sequenceNumber);
  EXPECT_EQ(0, setup.usePreset);

  // Without automatic detection the dialog does not listen.
  GetSys().options.EnableAutoDetect = 0;
  CMakeCatalogPageStart quiet(nullptr, setup);
  EXPECT_FALSE(fqx::IsMediaNotifyRegistered(quiet.TargetId()));
}

TEST_F(MakeCatalogDialogsTest, WizardSheetChecksPagesAndWritesBackTheShownOnes) {
  MakeCatalogSetup setup;
  setup.document = &m_doc;
  setup.drive.m_volumeLabel = L"TESTDISK";
  setup.drive.m_driveType = fqx::DRIVE_REMOVABLE;
  // FilterType 2 and AutoSave 1 are set beforehand. The checks after the run show that a page with
  // no radio checked, or a page never shown, leaves these values as they were.
  setup.preset.FilterType = 2;
  setup.preset.AutoSave = 1;
  hdx::CMakeCatalogSheet sheet(nullptr, setup);
  EXPECT_EQ(L"カタログの作成", sheet.GetTitle().ToStdWstring());
  // Answers are used in the order the prompts arrive.
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);  // the refused thumbnail count
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);  // the empty name on OK
  const int result = guitest::RunModal(sheet, [&] {
    guitest::ShowAndPaint(&sheet);
    EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(&sheet), "make-catalog-sheet").empty());
    wxBookCtrlBase* book = Book(sheet);
    SheetPagePanel* first = sheet.Page(hdx::kPageFirst);
    // The catalog name defaults to the drive's volume label, and the disk type follows the drive
    // type.
    EXPECT_EQ(L"TESTDISK", guitest::TextCtrl(first, hdx::IDC_CATALOG_NAME)->GetValue());
    EXPECT_EQ(hdx::DISK_TYPE_REMOVABLE, Control<wxChoice>(first, hdx::IDC_DISK_TYPE)->GetSelection());

    book->SetSelection(hdx::kPageThumb);
    SheetPagePanel* thumb = sheet.Page(hdx::kPageThumb);
    // The value 11 is outside 1 to 10, so leaving the page is refused with the first prompt and
    // the book stays on the thumbnail page. Pumping lets the refused change settle before the
    // check.
    Control<wxSpinCtrl>(thumb, hdx::IDC_THUMB_COUNT)->SetValue(11);
    book->SetSelection(hdx::kPagePost);
    guitest::Pump(2);
    EXPECT_EQ(hdx::kPageThumb, book->GetSelection());
    // The value 3 is in range, so the move to the target page succeeds.
    Control<wxSpinCtrl>(thumb, hdx::IDC_THUMB_COUNT)->SetValue(3);
    book->SetSelection(hdx::kPageTarget);
    ASSERT_EQ(hdx::kPageTarget, book->GetSelection());
    SheetPagePanel* target = sheet.Page(hdx::kPageTarget);
    // FilterType 2 matches none of the three filter radio buttons, so all of them are shown
    // unchecked.
    for (int id : {hdx::IDC_FILTER_ALL, hdx::IDC_FILTER_FOLDERS, hdx::IDC_FILTER_NONE})
      EXPECT_FALSE(Control<wxRadioButton>(target, id)->GetValue());
    guitest::SetCheck(target, hdx::IDC_ARCHIVE_EXIF, true);

    // An emptied name takes the sheet back to its page.
    guitest::TextCtrl(first, hdx::IDC_CATALOG_NAME)->ChangeValue(L"");
    guitest::Click(&sheet, wxID_OK);
    // The empty name raises the second prompt, keeps the sheet modal and moves the book back to
    // the first page.
    EXPECT_TRUE(sheet.IsModal());
    EXPECT_EQ(hdx::kPageFirst, book->GetSelection());
    guitest::TextCtrl(first, hdx::IDC_CATALOG_NAME)->ChangeValue(L"Disc");
    guitest::Click(&sheet, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  ASSERT_EQ(2u, m_prompter.asked().size());
  EXPECT_EQ(L"Enter an integer between 1 and 10.", m_prompter.asked()[0].text);
  EXPECT_EQ(L"カタログ名をつけてください。", m_prompter.asked()[1].text);
  EXPECT_EQ(L"Warning", m_prompter.asked()[1].caption);
  EXPECT_EQ(L"Disc", setup.preset.CatalogName);
  EXPECT_EQ(3, setup.preset.ThumbCount);
  EXPECT_EQ(2, setup.preset.FilterType);  // no radio button was checked
  EXPECT_EQ(1, setup.preset.ArchiveOptionExif);
  EXPECT_EQ(1, setup.preset.AutoSave);  // the Post page was never shown
  EXPECT_TRUE(sheet.WasShown(hdx::kPageThumb));
  EXPECT_FALSE(sheet.WasShown(hdx::kPagePost));
}

TEST_F(MakeCatalogDialogsTest, PresetManagerAddsThroughTheEditorAndSavesOnOk) {
  // One existing preset "CD" with FilterType 2, used later to show that an edit leaves a value on
  // a shown page unchanged.
  GetSys().presets = {MakeCatalogPreset()};
  GetSys().presets[0].Name = L"CD";
  GetSys().presets[0].FilterType = 2;
  CPresetManageDlg dialog(nullptr, &m_doc);
  int saves = 0;
  // Saving is replaced so the test can count saves and write to the temporary folder instead.
  dialog.Model().m_savePresets = [&] {
    ++saves;
    return SavePresetsFile(m_dir.WFile("presets.txt"), GetSys().presets);
  };
  // The text answer names the new preset after New is clicked. The message answer dismisses the
  // editor's empty-name warning.
  m_prompter.AnswerText(L"USB");
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);  // the preset editor's empty name
  // Each Then handles the next modal dialog of that type in turn: the first is the editor opened
  // by New, the second the one opened by Edit.
  guitest::ModalSteps steps;
  steps.Then<hdx::CMakePresetSheet>([&](hdx::CMakePresetSheet& sheet) {
    EXPECT_EQ(L"プリセットの追加", sheet.GetTitle().ToStdWstring());
    SheetPagePanel* base = sheet.Page(hdx::kPageFirst);
    // A new preset starts with the catalog name template "$VOLUME_$DATE_$SEQ4".
    EXPECT_EQ(L"$VOLUME_$DATE_$SEQ4", guitest::TextCtrl(base, hdx::IDC_PRESET_CATALOG_NAME)->GetValue());
    guitest::TextCtrl(base, hdx::IDC_PRESET_CATALOG_NAME)->ChangeValue(L"");
    // With the name emptied, the switch to the option page is refused and the book stays on the
    // first page.
    Book(sheet)->SetSelection(hdx::kPageOption);
    guitest::Pump(2);
    EXPECT_EQ(hdx::kPageFirst, Book(sheet)->GetSelection());
    // The macro help is shown from its first line.
    wxTextCtrl* help = guitest::TextCtrl(base, hdx::IDC_PRESET_HELP);
    guitest::Pump(3);
    // A non-negative y for character 0 means the help text is scrolled to its first line.
    EXPECT_GE(help->PositionToCoords(0).y, 0);
    EXPECT_TRUE(help->GetValue().StartsWith(L"----- マクロ ----- "));
    // The editor's pages carry their own control ids.
    const hdx::SheetPageIds& ids = hdx::PageIdsFor(hdx::SheetKind::kPreset);
    // The same id occurs on different pages (1132, 1111, 1112), so every lookup goes through the
    // page's own FindWindow.
    const struct {
      int page;
      int id;
      const wchar_t* label;
    } kControls[] = {
        {hdx::kPageTarget, 1175, L"すべてのフォルダとファイル"},
        {hdx::kPageTarget, 1179, L"書庫ファイル内のファイルやフォルダもカタログに入れる"},
        {hdx::kPageTarget, 1132, L"パスワード付きは無視"},
        {hdx::kPageOption, 1132, L"MD5"},
        {hdx::kPageOption, 1136, L"SHA2-512"},
        {hdx::kPageOption, 1111, L"DVD情報"},
        {hdx::kPageOption, 1112, L"EXIF情報"},
        {hdx::kPageThumb, 1111, L"画像"},
        {hdx::kPageThumb, 1112, L"サムネイルを作り直す"},
    };
    for (const auto& c : kControls) {
      wxWindow* control = sheet.Page(c.page)->FindWindow(c.id);
      ASSERT_NE(nullptr, control) << c.id;
      EXPECT_EQ(c.label, control->GetLabel().ToStdWstring()) << c.id;
    }
    // The archive boxes stay usable whatever the listing box shows.
    guitest::SetCheck(sheet.Page(hdx::kPageTarget), ids.browseArchive, false);
    for (int id : {ids.archiveHash, ids.archiveThumb, ids.archiveIgnoreEncrypt})
      EXPECT_TRUE(sheet.Page(hdx::kPageTarget)->FindWindow(id)->IsEnabled()) << id;
    EXPECT_NE(nullptr, sheet.Page(hdx::kPageFilter)->FindWindow(1180));
    EXPECT_NE(nullptr, sheet.Page(hdx::kPageThumb)->FindWindow(1282));
    EXPECT_EQ(1132, ids.md5);
    // With a valid name and MD5 checked, OK closes the editor and adds the preset.
    guitest::TextCtrl(base, hdx::IDC_PRESET_CATALOG_NAME)->ChangeValue(L"USB_$SEQ2");
    Book(sheet)->SetSelection(hdx::kPageOption);
    guitest::SetCheck(sheet.Page(hdx::kPageOption), ids.md5, true);
    guitest::Click(&sheet, wxID_OK);
  });
  steps.Then<hdx::CMakePresetSheet>([&](hdx::CMakePresetSheet& sheet) {
    EXPECT_EQ(L"プリセットの編集", sheet.GetTitle().ToStdWstring());
    Book(sheet)->SetSelection(hdx::kPageTarget);
    guitest::Click(&sheet, wxID_OK);
  });
  const int result = guitest::RunModal(dialog, [&] {
    guitest::ShowAndPaint(&dialog);
    guitest::Click(&dialog, CPresetManageDlg::IDC_NEW);
    // After New, the list holds "CD" and then "USB".
    ASSERT_EQ(2u, dialog.Names()->GetCount());
    EXPECT_EQ(L"USB", dialog.Names()->GetString(1));
    dialog.Names()->SetSelection(1);
    // SetSelection does not raise a selection event, so one is built and processed by hand to
    // refresh the details list.
    wxCommandEvent select(wxEVT_LISTBOX, CPresetManageDlg::IDC_PRESET_LIST);
    select.SetEventObject(dialog.Names());
    dialog.Names()->GetEventHandler()->ProcessEvent(select);
    CCustomListCtrl* details = dialog.Details();
    EXPECT_TRUE(details->HasGridLines());
    EXPECT_EQ(L"USB_$SEQ2", details->GetItemText(0, 1));
    // Row 12 of the details is the MD5 hash setting, shown with the value "はい".
    EXPECT_EQ(L"Hash : MD5", details->GetItemText(12, 0));
    EXPECT_EQ(L"はい", details->GetItemText(12, 1));
    // Editing the first keeps its FilterType 2, though the Target page is shown.
    dialog.Names()->SetSelection(0);
    guitest::Click(&dialog, CPresetManageDlg::IDC_EDIT);
    // Neither the add nor the edit has saved anything yet; the save runs once, when the manager's
    // OK is pressed.
    EXPECT_EQ(0, saves);
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(1, saves);
  ASSERT_EQ(2u, GetSys().presets.size());
  EXPECT_EQ(2, GetSys().presets[0].FilterType);
  EXPECT_EQ(L"USB", GetSys().presets[1].Name);
  EXPECT_EQ(1, GetSys().presets[1].HashMD5);
  EXPECT_EQ(L"カタログ名を記入してください", m_prompter.asked()[1].text);
  // Every queued answer was used, so no prompt was left unasked.
  EXPECT_TRUE(m_prompter.AllAnswered());
}

TEST_F(MakeCatalogDialogsTest, MakesACatalogThroughStartDialogSheetAndMakingDialog) {
  // A "Music" category is added, and the chooser hook returns its id, so the category edit button
  // selects it without showing a dialog.
  hdx::CatalogCategoryPtr music = m_doc.NewCategory();
  music->m_name = L"Music";
  m_doc.GetRootCategory()->AddChild(music);
  hdx::SetCategoryChooser([&](HDXDoc&, uint32_t* id) {
    *id = music->m_id;
    return true;
  });
  // The wizard shows the dialogs through this object, with the start page first and the sheet
  // second, each handled by one step below.
  hdx::WxMakeCatalogDialogs dialogs(nullptr, m_bridge, 0);
  hdx::MakeCatalogWizard wizard(dialogs, &m_doc, L"");
  std::vector<std::wstring> ejected;
  // Ejecting is replaced by a recorder so the run touches no real media.
  wizard.m_ejectMedia = [&](const std::wstring& root) {
    ejected.push_back(root);
    return true;
  };
  guitest::ModalSteps steps;
  steps.Then<CMakeCatalogPageStart>([&](CMakeCatalogPageStart& start) {
    // Two drives: the user picks the test's.
    guitest::Choose(&start, CMakeCatalogPageStart::IDC_DRIVE_LIST, 1);
    guitest::SetCheck(&start, CMakeCatalogPageStart::IDC_ROOT_CHECK, true);
    m_folders = {m_dir.WFile("Photos")};
    guitest::Click(&start, CMakeCatalogPageStart::IDC_ROOT_BROWSE);
    guitest::Click(&start, wxID_OK);
  });
  steps.Then<hdx::CMakeCatalogSheet>([&](hdx::CMakeCatalogSheet& sheet) {
    SheetPagePanel* first = sheet.Page(hdx::kPageFirst);
    // "$VOLUME_$SEQ3" expands to the label and the sequence number padded to three digits:
    // TESTDISK and 7 give "TESTDISK_007".
    guitest::TextCtrl(first, hdx::IDC_CATALOG_NAME)->ChangeValue(L"$VOLUME_$SEQ3");
    guitest::Click(first, hdx::IDC_CATEGORY_EDIT);
    EXPECT_EQ(L"Music", Control<wxChoice>(first, hdx::IDC_CATEGORY_LIST)->GetStringSelection());
    guitest::TextCtrl(first, hdx::IDC_COMMENT)->ChangeValue(L"写真");
    Book(sheet)->SetSelection(hdx::kPageFilter);
    SheetPagePanel* filter = sheet.Page(hdx::kPageFilter);
    // Adding the *.tmp pattern keeps skip.tmp out of the scan.
    guitest::TextCtrl(filter, hdx::IDC_EXCLUDE_EDIT)->ChangeValue(L"*.tmp");
    guitest::Click(filter, hdx::IDC_EXCLUDE_ADD);
    EXPECT_EQ(1u, Control<wxListBox>(filter, hdx::IDC_EXCLUDE_LIST)->GetCount());
    Book(sheet)->SetSelection(hdx::kPageOption);
    guitest::SetCheck(sheet.Page(hdx::kPageOption), hdx::IDC_HASH_MD5, true);
    Book(sheet)->SetSelection(hdx::kPageThumb);
    // Image and video thumbnails are turned off.
    guitest::SetCheck(sheet.Page(hdx::kPageThumb), hdx::IDC_THUMB_IMAGE, false);
    guitest::SetCheck(sheet.Page(hdx::kPageThumb), hdx::IDC_THUMB_VIDEO, false);
    guitest::Click(&sheet, wxID_OK);
  });
  // Run returns once the catalog has been made. kCreated and the single new catalog confirm that
  // it was added to the document.
  ASSERT_TRUE(wizard.Run());
  EXPECT_EQ(hdx::MakeCatalogWizard::kCreated, wizard.GetResult());
  ASSERT_EQ(1u, m_doc.m_catalogs.size());
  const hdx::Catalog& made = *m_doc.m_catalogs[0];
  EXPECT_EQ(L"TESTDISK_007", made.m_name);
  EXPECT_EQ(L"Photos", made.m_rootPath);
  EXPECT_EQ(music->m_id, made.m_categoryId);
  EXPECT_EQ(L"写真", made.m_comment);
  EXPECT_EQ(L"TESTDISK", made.m_volumeName);
  // The probed serial "1234-ABCD" becomes the number 0x1234ABCD.
  EXPECT_EQ(0x1234ABCDu, made.m_volumeSerial);
  EXPECT_EQ(hdx::DISK_TYPE_REMOVABLE, made.m_diskType);
  EXPECT_EQ(1234567u, made.m_diskTotal);
  const auto& children = made.GetRootFolder()->Children();
  // The root folder is Photos, so top.txt is outside it and skip.tmp is excluded, leaving a.txt
  // alone.
  ASSERT_EQ(1u, children.size());  // skip.tmp left out
  EXPECT_EQ(L"a.txt", children[0]->m_name);
  // This is the MD5 digest of the three bytes "abc" written to a.txt in SetUp.
  EXPECT_EQ(L"900150983cd24fb0d6963f7d28e17f72", children[0]->GetMd5());
  // Making the catalog moved the global sequence number from 7 to 8.
  EXPECT_EQ(8, GetSys().sequenceNumber);
}

// This machine as it is, no fixture: the system drive is listed, and choosing
// it reads its volume whether or not its device can be probed (a VM's disk
// often cannot be opened, not even by root).
TEST(MakeCatalogStartOnThisMachine, TheSystemDriveIsReadAndOkEnabled) {
  // Media detection is turned off, so the dialog registers no listener. The saved options are put
  // back at the end.
  VantrelSys& sys = GetSys();
  const Options saved = sys.options;
  sys.options = Options();
  sys.options.EnableAllDrives = 1;
  sys.options.EnableAutoDetect = 0;
  MakeCatalogSetup setup;
  {
    CMakeCatalogPageStart dialog(nullptr, setup);
    auto* drives = Control<wxChoice>(&dialog, CMakeCatalogPageStart::IDC_DRIVE_LIST);
    int system = wxNOT_FOUND;
    // The system drive is found by its "/ " prefix, as in the fixture's "/ HDD [system]".
    for (unsigned i = 0; i < drives->GetCount(); ++i)
      if (drives->GetString(i).StartsWith("/ ")) system = static_cast<int>(i);
    ASSERT_NE(wxNOT_FOUND, system) << "the system drive is not listed";
    const int result = guitest::RunModal(dialog, [&] {
      guitest::ShowAndPaint(&dialog);
      guitest::Choose(&dialog, CMakeCatalogPageStart::IDC_DRIVE_LIST, system);
      const std::wstring serial = guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_SERIAL)->GetValue().ToStdWstring();
      // The serial must be nine characters with a dash at index 4, such as "1234-ABCD". The
      // ternary avoids indexing a string of another length.
      EXPECT_EQ(9u, serial.size());
      EXPECT_EQ(L'-', serial.size() == 9 ? serial[4] : L' ');
      EXPECT_FALSE(guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_TOTAL)->GetValue().empty());
      EXPECT_FALSE(guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_FREE)->GetValue().empty());
      EXPECT_TRUE(dialog.FindWindow(CMakeCatalogPageStart::IDC_ROOT_CHECK)->IsEnabled());
      EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
      // Where the kernel tells the file system's UUID, the serial is its
      // first four bytes, as libblkid's would give.
      for (const fqx::FqxMountEntry& mount :
           fqx::DriveMounts(fqx::ParseMountInfo(fqx::LinuxVolumeSystem().ReadMountInfo()))) {
        fqx::FqxKernelVolumeFacts kernel;
        if (mount.mountPoint != "/" || !fqx::LinuxVolumeSystem().KernelVolume(mount, &kernel)) continue;
        // Only a 36-character UUID on a mount that is not a btrfs subvolume is compared. A UUID
        // beginning "0a1b2c3d" gives "0A1B-2C3D" after the split and upper-casing.
        if (kernel.uuid.size() == 36 && fqx::BtrfsSubvolumeId(mount) == 0) {
          std::wstring expected = platform::DecodeOsName(kernel.uuid.substr(0, 4) + "-" + kernel.uuid.substr(4, 4));
          for (wchar_t& c : expected) c = static_cast<wchar_t>(std::towupper(c));
          EXPECT_EQ(expected, serial);
        }
        // A kernel-reported label must match the label shown for the drive.
        if (kernel.hasLabel) {
          EXPECT_EQ(platform::DecodeOsName(kernel.label),
                    guitest::TextCtrl(&dialog, CMakeCatalogPageStart::IDC_VOLUME_LABEL)->GetValue().ToStdWstring());
        }
      }
      guitest::Click(&dialog, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, result);
  }
  // Choosing the system drive and pressing OK writes "/" and a non-zero total size back to the
  // setup.
  EXPECT_EQ(L"/", setup.drive.m_root);
  EXPECT_GT(setup.drive.m_totalBytes, 0u);
  sys.options = saved;
}

}  // namespace
