// A folder catalogued with the wizard (digests, thumbnails, EXIF, tags,
// codec data, archives) and looked at in every pane; then a comment and a
// tag added, saved, the program quit and started again, and the folder
// changed and re-scanned.
#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "Catalog/CatalogItemEditDlg.h"
#include "Catalog/CatalogPropertyDlg.h"
#include "Catalog/Task/MakeCatalogPageStart.h"
#include "Catalog/Task/MakeCatalogSheet.h"
#include "Catalog/Task/MakeCatalogSheetPages.h"
#include "View/CatalogPane.h"
#include "View/FileListCommands.h"
#include "View/FolderPane.h"
#include "View/HDXView.h"
#include "View/PropertyPanel.h"
#include "e2e/support/Controls.h"
#include "e2e/support/E2ETest.h"
#include "e2e/support/TestFolder.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

namespace folder = e2e::folder;

// Joins the names, each followed by " | ", so {"a", "b"} gives "a | b | " and an empty vector
// gives an empty string; only used in failure messages.
std::wstring Joined(const std::vector<std::wstring>& names) {
  std::wstring out;
  for (const std::wstring& n : names) out += n + L" | ";
  return out;
}

// Each test starts from a fresh test folder under Root("tree"). MakeCatalog drives the wizard over
// that folder, and the look-up helpers query the live panes on every call, so they still work
// after the frame is rebuilt by Quit and Start.
class CatalogAFolder : public e2e::E2ETest {
 protected:
  void SetUp() override {
    E2ETest::SetUp();
    // Kept as the narrow OS path: MakeCatalog decodes it for the wizard, and the re-scan test
    // builds std::filesystem paths from it directly.
    m_tree = Root("tree");
    e2e::MakeTestFolder(m_tree);
  }

  // Makes a catalog of the test folder with the wizard, every reading
  // option on; returns its entry in the catalog tree.
  wxTreeItemId MakeCatalog() {
    // Decoded to wide so it can be prefix-matched against the wizard's drive roots and given as
    // the folder answer.
    const std::wstring tree = platform::DecodeOsName(m_tree);
    // Answers are queued before the command runs, because the prompts they meet come from inside
    // the modal wizard, where the test cannot act between them.
    Prompter().AnswerFolder(tree);
    // At the end: whether to make another one.
    Prompter().AnswerMessage(hdx::MessageAnswer::No);
    {
      // The steps handle the modal dialogs in the order they appear; the Command at the end of
      // this block runs while they are registered.
      guitest::ModalSteps steps;
      steps.Then<CMakeCatalogPageStart>([&](CMakeCatalogPageStart& start) {
        // The drive the folder is on: the longest mount point above it.
        const auto& drives = start.Model().State().drives;
        // best stays -1 until some drive's root is a prefix of the folder; length holds the
        // longest such root so far.
        int best = -1;
        size_t length = 0;
        std::vector<std::wstring> listed;
        for (size_t i = 0; i < drives.size(); ++i) {
          std::wstring root = drives[i].root;
          listed.push_back(root);
          // A trailing '/' makes the match stop at a path boundary: root "/mnt/data" becomes
          // "/mnt/data/", which matches "/mnt/data/x/tree" but not "/mnt/database/tree"; "/" is
          // left as it is.
          if (root.empty() || root.back() != L'/') root += L'/';
          // rfind(root, 0) == 0 is a prefix test. With "/" (length 1) and "/home/" (length 6) both
          // above "/home/u/tree", "/home/" wins; on equal lengths a later drive replaces an
          // earlier one.
          if (tree.rfind(root, 0) == 0 && root.size() >= length) {
            best = static_cast<int>(i);
            length = root.size();
          }
        }
        // With no matching drive the start page is cancelled; CatalogEntry then finds nothing and
        // the caller's IsOk check fails.
        if (best < 0) {
          ADD_FAILURE() << "no drive holds the folder; listed: " << platform::EncodeOsName(Joined(listed));
          start.EndModal(wxID_CANCEL);
          return;
        }
        guitest::Choose(&start, CMakeCatalogPageStart::IDC_DRIVE_LIST, best);
        // The root check with the browse click picks the folder queued through AnswerFolder above,
        // rather than the whole drive.
        guitest::SetCheck(&start, CMakeCatalogPageStart::IDC_ROOT_CHECK, true);
        guitest::Click(&start, CMakeCatalogPageStart::IDC_ROOT_BROWSE);
        Shot(start, "make-catalog-start");
        ClickToClose(start, wxID_OK);
      });
      // Turns on every archive, digest, codec, tag, EXIF and thumbnail option across the target,
      // option and thumbnail pages, selecting each page before reaching into it.
      steps.Then<hdx::CMakeCatalogSheet>([&](hdx::CMakeCatalogSheet& sheet) {
        wxBookCtrlBase* book = sheet.GetBookCtrl();
        e2e::Type(sheet.Page(hdx::kPageFirst), hdx::IDC_CATALOG_NAME, kCatalogName);
        book->SetSelection(hdx::kPageTarget);
        hdx::SheetPagePanel* target = sheet.Page(hdx::kPageTarget);
        for (int id : {hdx::IDC_BROWSE_ARCHIVE, hdx::IDC_ARCHIVE_HASH, hdx::IDC_ARCHIVE_EXIF, hdx::IDC_ARCHIVE_MP3})
          guitest::SetCheck(target, id, true);
        book->SetSelection(hdx::kPageOption);
        hdx::SheetPagePanel* option = sheet.Page(hdx::kPageOption);
        for (int id : {hdx::IDC_HASH_MD5, hdx::IDC_HASH_SHA1, hdx::IDC_VIDEO_CODEC, hdx::IDC_MP3_TAG,
                       hdx::IDC_OPTION_EXIF})
          guitest::SetCheck(option, id, true);
        Shot(sheet, "make-catalog-options");
        book->SetSelection(hdx::kPageThumb);
        hdx::SheetPagePanel* thumb = sheet.Page(hdx::kPageThumb);
        guitest::SetCheck(thumb, hdx::IDC_THUMB_IMAGE, true);
        guitest::SetCheck(thumb, hdx::IDC_THUMB_VIDEO, true);
        ClickToClose(sheet, wxID_OK);
      });
      Command(hdx::ID_EDIT_MAKE_CATALOG);
    }
    // The last prompt must be the "make another catalog?" question that was answered No before the
    // command.
    EXPECT_EQ(L"カタログを作成しました。引き続きカタログの作成を続けますか？", Prompter().asked().back().text);
    const wxTreeItemId made = CatalogEntry();
    EXPECT_TRUE(made.IsOk()) << "the new catalog is not in the catalog tree";
    return made;
  }

  // The catalog's entry in the catalog tree (entries are made again as the
  // tree follows the document, so each look-up is fresh).
  wxTreeItemId CatalogEntry() {
    // Looked up by kCatalogName directly under the tree's root, the same name typed into the
    // wizard's first page.
    CCatalogPane& catalogs = *Frame().CatalogTree();
    return e2e::TreeChild(catalogs, catalogs.GetRootItem(), kCatalogName);
  }
  wxTreeItemId FolderEntry(const std::wstring& name) {
    return e2e::TreeChild(*Frame().CatalogTree(), CatalogEntry(), name);
  }

  // Sorted, so comparisons such as the archive members check do not depend on the order the list
  // shows rows in.
  std::vector<std::wstring> ListNames() {
    HDXView& list = *Frame().FileList();
    std::vector<std::wstring> names;
    for (long row = 0; row < list.GetItemCount(); ++row) names.push_back(list.GetItemText(row, 0).ToStdWstring());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Opens the folder row `name` of the list as a double click does.
  void OpenRow(const std::wstring& name) {
    HDXView& list = *Frame().FileList();
    // RowNamed gives a negative row when the name is not listed.
    const long row = e2e::RowNamed(list, name);
    ASSERT_GE(row, 0) << platform::EncodeOsName(name) << " not listed: " << platform::EncodeOsName(Joined(ListNames()));
    e2e::DoubleClickRow(list, row);
    // The open is done once the clicked row has left the list or the list is empty, i.e. the list
    // no longer shows the parent folder.
    ASSERT_TRUE(PumpUntil([&] { return e2e::RowNamed(list, name) < 0 || list.GetItemCount() == 0; }))
        << "the folder did not open";
  }

  // The property panel's rows for the list row `name`, once shown.
  std::vector<hdx::PropertyRow> PropertiesOf(const std::wstring& name) {
    HDXView& list = *Frame().FileList();
    const long row = e2e::RowNamed(list, name);
    EXPECT_GE(row, 0) << platform::EncodeOsName(name);
    // Returns no rows at once for an absent name instead of waiting on the panel.
    if (row < 0) return {};
    e2e::ClickRow(list, row);
    CPropertyPanelWnd& panel = *Frame().PropertyPanel()->Window();
    // Waits until some row's value equals the name, so the rows returned belong to this item and
    // not to one shown earlier.
    EXPECT_TRUE(PumpUntil([&] {
      for (const hdx::PropertyRow& r : panel.Rows())
        if (r.second == name) return true;
      return false;
    })) << "the property panel did not show " << platform::EncodeOsName(name);
    return panel.Rows();
  }

  // A substring match on values, so a camera model or title inside a longer value still counts.
  static bool HasValue(const std::vector<hdx::PropertyRow>& rows, const std::wstring& value) {
    for (const hdx::PropertyRow& r : rows)
      if (r.second.find(value) != std::wstring::npos) return true;
    return false;
  }

  // The row's comment as the property panel shows it.
  std::wstring CommentOf(const std::wstring& name) {
    // The first "Comment" row's value, or an empty string when the panel has none.
    for (const hdx::PropertyRow& r : PropertiesOf(name))
      if (r.first == L"Comment") return r.second;
    return {};
  }

  // Typed into the wizard and used by CatalogEntry to find the catalog, so both must stay the same
  // value.
  static constexpr wchar_t kCatalogName[] = L"Test Folder";
  std::string m_tree;
};

TEST_F(CatalogAFolder, MadeWithTheWizardAndSeenInEveryPane) {
  StartFresh();
  const wxTreeItemId made = MakeCatalog();
  ASSERT_TRUE(made.IsOk());
  CMainFrame& frame = Frame();

  // The navigator counts it.
  CFolderPane& navigator = *frame.Navigator();
  // The count in parentheses is the number of catalogs in the document; one was just made.
  EXPECT_EQ(L"全てのカタログ (1)", navigator.GetItemText(navigator.AllCatalogsRoot()).ToStdWstring());

  // The catalog tree holds its folders, the archive among them.
  CCatalogPane& catalogs = *frame.CatalogTree();
  e2e::ClickTreeItem(catalogs, made);
  for (const wchar_t* name : {folder::kDocuments, folder::kPhotos, folder::kMusic, folder::kVideo, folder::kArchives})
    EXPECT_TRUE(e2e::TreeChild(catalogs, made, name).IsOk()) << platform::EncodeOsName(name);
  const wxTreeItemId letters = e2e::TreeChild(catalogs, FolderEntry(folder::kDocuments), folder::kLetters);
  EXPECT_TRUE(e2e::TreeChild(catalogs, letters, folder::kYear).IsOk());

  // The file list shows the folder's top level.
  HDXView& list = *frame.FileList();
  // The list fills after the tree click, so the test pumps events until it has rows.
  ASSERT_TRUE(PumpUntil([&] { return list.GetItemCount() > 0; })) << "the file list stayed empty";
  const std::vector<std::wstring> top = ListNames();
  for (const wchar_t* name : {folder::kDocuments, folder::kPhotos, folder::kMusic, folder::kVideo, folder::kArchives,
                              folder::kLink})
    EXPECT_NE(0, std::count(top.begin(), top.end(), name)) << platform::EncodeOsName(name);
  Shot("catalog-made");

  // The archive's members, with the names stored in CP932.
  OpenRow(folder::kArchives);
  OpenRow(folder::kZip);
  const std::vector<std::wstring> members = ListNames();
  // The expected order is the sorted one ListNames returns, not the archive's order.
  EXPECT_EQ((std::vector<std::wstring>{folder::kZipMember, folder::kZipFolder}), members)
      << platform::EncodeOsName(Joined(members));
  Shot("archive-members");

  // The photos as thumbnails, the property panel beside them with the
  // camera from the EXIF block.
  e2e::ClickTreeItem(catalogs, FolderEntry(folder::kPhotos));
  ASSERT_TRUE(PumpUntil([&] { return e2e::RowNamed(list, folder::kPhotoWithExif) >= 0; }));
  EXPECT_EQ(folder::kPhotoCount, list.GetItemCount());
  Command(hdx::ID_VIEW_LIST_THUMBNAIL);
  EXPECT_EQ(VIEW_MODE_THUMBNAIL, list.GetViewMode());
  // The command toggles the panel, so it is sent only when the panel is hidden.
  if (!frame.PropertyPanel()->IsShownOnScreen()) Command(hdx::ID_VIEW_PROPERTY_PANEL);
  ASSERT_TRUE(PumpUntil([&] { return frame.PropertyPanel()->IsShownOnScreen(); })) << "no property panel";
  const std::vector<hdx::PropertyRow> photo = PropertiesOf(folder::kPhotoWithExif);
  EXPECT_TRUE(HasValue(photo, folder::kCameraModel)) << "no camera model among the properties";
  // Waits for thumbnails so the screenshot shows them rather than placeholders.
  list.WaitForThumbnails();
  Shot("photos-thumbnails-properties");

  // A song's tag.
  e2e::ClickTreeItem(catalogs, FolderEntry(folder::kMusic));
  ASSERT_TRUE(PumpUntil([&] { return e2e::RowNamed(list, folder::kSongMorning) >= 0; }));
  Command(hdx::ID_VIEW_LIST_DETAIL);
  const std::vector<hdx::PropertyRow> song = PropertiesOf(folder::kSongMorning);
  EXPECT_TRUE(HasValue(song, folder::kSongMorningTitle)) << "no title among the properties";
  Shot("music-properties");
  // Closing asks about the unsaved document.
  Prompter().AnswerMessage(hdx::MessageAnswer::No);
  Quit();
  EXPECT_EQ(L"無題 への変更を保存しますか?", Prompter().asked().back().text);
}

TEST_F(CatalogAFolder, ACommentAndATagSavedReopenedAtTheNextStartAndKeptByARescan) {
  constexpr wchar_t kComment[] = L"港の夕日、二枚目より良い";
  constexpr wchar_t kTag[] = L"旅行";
  StartFresh();
  ASSERT_TRUE(MakeCatalog().IsOk());
  CCatalogPane& catalogs = *Frame().CatalogTree();
  HDXView& list = *Frame().FileList();
  if (!Frame().PropertyPanel()->IsShownOnScreen()) Command(hdx::ID_VIEW_PROPERTY_PANEL);

  // A comment on a photo, through the item dialog of the list's menu.
  e2e::ClickTreeItem(catalogs, FolderEntry(folder::kPhotos));
  ASSERT_TRUE(PumpUntil([&] { return e2e::RowNamed(list, folder::kPhotoWithExif) >= 0; }));
  e2e::ClickRow(list, e2e::RowNamed(list, folder::kPhotoWithExif));
  // The menu answer is consumed by the context menu the right click below opens; its choice opens
  // the item edit dialog.
  Prompter().AnswerMenu(hdx::kEditItem);
  {
    guitest::ModalSteps steps;
    steps.Then<CCatalogItemEditDlg>([&](CCatalogItemEditDlg& dialog) {
      EXPECT_EQ(folder::kPhotoWithExif, guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_NAME)->GetValue());
      e2e::Type(&dialog, CCatalogItemEditDlg::IDC_COMMENT, kComment);
      Shot(dialog, "item-comment");
      ClickToClose(dialog, wxID_OK);
    });
    e2e::RightClickRow(list, e2e::RowNamed(list, folder::kPhotoWithExif));
  }
  EXPECT_EQ(kComment, CommentOf(folder::kPhotoWithExif));

  // A tag on the catalog, through its properties.
  Prompter().AnswerMenu(ID_CATALOG_PROPERTIES);
  {
    guitest::ModalSteps steps;
    steps.Then<CCatalogPropertyDlg>([&](CCatalogPropertyDlg& dialog) {
      e2e::Type(&dialog, CCatalogPropertyDlg::IDC_TAGS, kTag);
      Shot(dialog, "catalog-tag");
      ClickToClose(dialog, wxID_OK);
    });
    e2e::RightClickTreeItem(catalogs, CatalogEntry());
  }
  CFolderPane& navigator = *Frame().Navigator();
  // The tag becomes an entry under the navigator's tag root once the dialog's change reaches the
  // panes.
  ASSERT_TRUE(PumpUntil([&] { return e2e::TreeChild(navigator, navigator.TagRoot(), kTag).IsOk(); }))
      << "the navigator has no entry for the tag";
  Shot("comment-and-tag");

  // Saved under a name of the person's choosing, then the program quits:
  // nothing is left to ask.
  const std::string document = Root("holiday.hdxc");
  // The file answer names the document for the save prompt, and the Ok answer dismisses the
  // "saved" message checked below.
  Prompter().AnswerFile(platform::DecodeOsName(document));
  Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
  Command(hdx::ID_FILE_SAVE);
  EXPECT_EQ(L"保存しました。", Prompter().asked().back().text);
  ASSERT_TRUE(std::filesystem::exists(document));
  // Nothing is unsaved, so Quit must not ask anything; no answer is queued.
  Quit();

  // The next start opens the recent document again, comment and tag kept.
  Start();
  // The frame and panes are new after Start, so everything from here on is fetched from Frame()
  // again rather than from the earlier references.
  ASSERT_TRUE(PumpUntil([&] { return CatalogEntry().IsOk(); })) << "the recent document was not opened";
  EXPECT_TRUE(e2e::TreeChild(*Frame().Navigator(), Frame().Navigator()->TagRoot(), kTag).IsOk());
  e2e::ClickTreeItem(*Frame().CatalogTree(), FolderEntry(folder::kPhotos));
  HDXView& again = *Frame().FileList();
  ASSERT_TRUE(PumpUntil([&] { return e2e::RowNamed(again, folder::kPhotoWithExif) >= 0; }));
  if (!Frame().PropertyPanel()->IsShownOnScreen()) Command(hdx::ID_VIEW_PROPERTY_PANEL);
  EXPECT_EQ(kComment, CommentOf(folder::kPhotoWithExif));
  Shot("reopened-with-comment");

  // The folder changes: a file changed, one added, one removed; the
  // catalog is re-scanned.
  namespace fs = std::filesystem;
  const fs::path tree = m_tree;
  const fs::path documents = tree / platform::EncodeOsName(folder::kDocuments);
  {
    // Appending a line changes the file's size, which the size column must show after the re-scan.
    std::ofstream out(documents / platform::EncodeOsName(folder::kReadme), std::ios::app);
    out << "A second line, longer than the first one.\n";
  }
  { std::ofstream(documents / "added.txt") << "new\n"; }
  // Removing a file that the catalog holds; the re-scan must drop its row.
  fs::remove(tree / platform::EncodeOsName(folder::kMusic) / platform::EncodeOsName(folder::kSongEvening));
  // Chooses the update command from the catalog's context menu; the Ok answer is for the "updated"
  // message.
  Prompter().AnswerMenu(ID_CATALOG_UPDATE);
  Prompter().AnswerMessage(hdx::MessageAnswer::Ok);  // "updated"
  {
    guitest::ModalSteps steps;
    steps.Then<CMakeCatalogPageStart>([&](CMakeCatalogPageStart& start) {
      Shot(start, "rescan-start");
      ClickToClose(start, wxID_OK);
    });
    steps.Then<hdx::CMakeCatalogSheet>([&](hdx::CMakeCatalogSheet& sheet) {
      // The same wizard runs for the update, told apart by its title.
      EXPECT_EQ(L"カタログの更新", sheet.GetTitle().ToStdWstring());
      Shot(sheet, "rescan-wizard");
      ClickToClose(sheet, wxID_OK);
    });
    e2e::RightClickTreeItem(*Frame().CatalogTree(), CatalogEntry());
  }
  EXPECT_EQ(L"カタログを更新しました。", Prompter().asked().back().text);
  e2e::ClickTreeItem(*Frame().CatalogTree(), FolderEntry(folder::kDocuments));
  ASSERT_TRUE(PumpUntil([&] { return e2e::RowNamed(again, L"added.txt") >= 0; })) << "the added file is not listed";
  const long readme = e2e::RowNamed(again, folder::kReadme);
  ASSERT_GE(readme, 0);
  // Column 1 is compared with the file's size on disk after the append, proving the re-scan read
  // the changed file.
  EXPECT_EQ(std::to_wstring(fs::file_size(documents / platform::EncodeOsName(folder::kReadme))),
            again.GetItemText(readme, 1).ToStdWstring());
  Shot("rescanned-documents");
  e2e::ClickTreeItem(*Frame().CatalogTree(), FolderEntry(folder::kMusic));
  ASSERT_TRUE(PumpUntil([&] { return e2e::RowNamed(again, folder::kSongMorning) >= 0; }));
  EXPECT_EQ(-1, e2e::RowNamed(again, folder::kSongEvening)) << "the removed file is still listed";
  e2e::ClickTreeItem(*Frame().CatalogTree(), FolderEntry(folder::kPhotos));
  ASSERT_TRUE(PumpUntil([&] { return e2e::RowNamed(again, folder::kPhotoWithExif) >= 0; }));
  // The comment was attached to the item in the catalog, and a re-scan of an unchanged file must
  // not drop it.
  EXPECT_EQ(kComment, CommentOf(folder::kPhotoWithExif)) << "the re-scan lost the comment";
  Shot("rescanned-comment-kept");

  // Answers No to the save question raised by the re-scan's unsaved changes.
  Prompter().AnswerMessage(hdx::MessageAnswer::No);
  Quit();
}

}  // namespace
