// The main window as a user sees it with a catalog open: a smoke test of
// the frame, the splitter, the tree and the list together, and the picture
// kept in docs/screenshots.
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "App/MainFrame.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "Catalog/CatalogItem.h"
#include "Columns/ColumnInserters.h"
#include "Columns/ColumnText.h"
#include "Main/Options.h"
#include "View/CustomListCtrl.h"
#include "View/FlatSplitterWnd.h"
#include "platform/win_time.h"
#include "support/scoped_time_zone.h"
#include "ui/support/GuiTest.h"
#include "util/IconDB.h"

namespace {

// One row of the listing shown in the window: the name, the size in bytes, the day of March 2024
// that becomes its update time, whether it is a folder, and a comment that stays unset when empty.
struct FileSpec {
  const wchar_t* name;
  uint64_t size;
  int day;
  bool folder;
  const wchar_t* comment;
};

// The three folders come first and also become children of the disc node in the tree. Rows keep
// this order in the list, so index 3 is DSC_0001.JPG and index 4 is DSC_0002.JPG.
const FileSpec kFiles[] = {
    {L"DCIM", 0, 2, true, L""},
    {L"music", 0, 3, true, L"リッピング済み"},
    {L"旅行の写真 2023", 0, 4, true, L""},
    {L"DSC_0001.JPG", 4823451, 5, false, L"富士山"},
    {L"DSC_0002.JPG", 5120033, 5, false, L""},
    {L"holiday.mp4", 734003200, 6, false, L"1080p"},
    {L"notes.txt", 2048, 7, false, L""},
    {L"report.pdf", 390221, 8, false, L"四半期報告"},
    {L"backup.zip", 104857600, 9, false, L"アーカイブ"},
    {L"track01.mp3", 7340032, 10, false, L""},
    {L"README", 911, 11, false, L""},
    {L"setup.iso", 4700000000, 12, false, L"インストールディスク"},
};

// Takes everything from the last dot on, so "notes.txt" gives ".txt" and "README" gives an empty
// string; the result picks the icon from the icon database.
std::wstring Extension(const std::wstring& name) {
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

TEST(MainWindow, ScreenshotWithAFilledList) {
  hdxtest::ScopedTimeZone zone;  // the update times shown are local
  auto* frame = new CMainFrame();
  frame->SetClientSize(960, 600);
  const Options options;
  // Sends the settings-changed app message with both parameters zero, the same path the app takes
  // when options change, before the panes are filled.
  frame->OnAppMessage(static_cast<uint32_t>(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED), 0, 0);

  // One catalog's tree and the files of its root folder.
  CIconDB& icons = GetIconDB();
  icons.AttachSystemImageLists();
  ASSERT_TRUE(icons.PrepareFolderIcon());
  // Pane 1 must be a tree and pane 2 a custom list. If a pane has another type, the cast yields
  // null and the assertion ends the test.
  auto* tree = dynamic_cast<wxTreeCtrl*>(frame->Pane(1));
  ASSERT_NE(nullptr, tree);
  tree->SetImageList(icons.GetSmallImageList());
  const wxTreeItemId disc = tree->AppendItem(tree->GetRootItem(), L"写真ディスク 2024", icons.GetSmallFolderIndex());
  for (const FileSpec& f : kFiles) {
    if (f.folder) tree->AppendItem(disc, f.name, icons.GetSmallFolderIndex());
  }
  tree->AppendItem(tree->GetRootItem(), L"Backup HDD", icons.GetSmallFolderIndex());
  tree->Expand(disc);

  auto* list = dynamic_cast<CCustomListCtrl*>(frame->Pane(2));
  ASSERT_NE(nullptr, list);
  list->SetImageList(icons.GetSmallImageList());
  // Odd, even and selected rows take their colours from a default Options, so the picture shows
  // the stock colour set.
  list->SetOddColors(options.ColorSet[COLOR_SET_LIST_ODD].text, options.ColorSet[COLOR_SET_LIST_ODD].back);
  list->SetEvenColors(options.ColorSet[COLOR_SET_LIST_EVEN].text, options.ColorSet[COLOR_SET_LIST_EVEN].back);
  list->SetSelectedColors(options.ColorSet[COLOR_SET_LIST_SELECT].text, options.ColorSet[COLOR_SET_LIST_SELECT].back);
  // The kinds table is set to -1 in every slot, then its first five slots get the wanted columns.
  // InsertColumns must report exactly those five.
  int kinds[COLUMN_KIND_COUNT];
  std::fill(std::begin(kinds), std::end(kinds), -1);
  const int shown[] = {COL_NAME, COL_SIZE, COL_UPDATETIME, COL_ATTR, COL_COMMENT};
  std::copy(std::begin(shown), std::end(shown), kinds);
  ASSERT_EQ(5, InsertColumns(*list, kinds, *list, nullptr));
  list->SetColumnWidth(0, 200);
  list->SetIconColumn(0);

  std::vector<std::shared_ptr<hdx::CatalogItem>> items;
  for (const FileSpec& f : kFiles) {
    auto item = f.folder ? std::make_shared<hdx::CatalogFolder>() : std::make_shared<hdx::CatalogItem>();
    item->SetName(f.name);
    item->m_size = f.size;
    // Folders and files get different attribute values, so the attribute column differs between
    // the two kinds of rows.
    item->m_attributes = f.folder ? 0x10 : 0x20;
    // The fields are year, month, day of week, day, hour, minute, second and millisecond. For
    // DSC_0001.JPG (day 5) this gives 2024-03-05 09:30:00.
    platform::SYSTEMTIME time{2024, 3, 0, static_cast<uint16_t>(f.day), 9, 30, 0, 0};
    platform::SystemTimeToFileTime(time, &item->m_updateTime);
    // A first character that is not zero means a non-empty comment. Only then are the text and the
    // comment property flag set together.
    if (*f.comment) {
      item->SetComment(f.comment);
      item->m_properties |= hdx::ITEM_PROP_COMMENT;
    }
    const int image = f.folder ? icons.GetSmallFolderIndex() : icons.GetIconIndex(Extension(f.name));
    // Each row is appended at the current end. Column 0 takes the name text and the row's icon,
    // and columns 1 to 4 take the text for shown[1] to shown[4].
    const long row = list->InsertItem(list->GetItemCount(), ColumnText(item.get(), COL_NAME), image);
    for (int column = 1; column < 5; ++column) list->SetItemText(row, column, ColumnText(item.get(), shown[column]));
    // The vector owns the items until the end of the test, after their column texts are copied
    // into the list.
    items.push_back(item);
  }
  // Row 4 (DSC_0002.JPG) is selected and focused. Showing the selection always keeps its highlight
  // in the picture even if the list lacks focus.
  list->SetShowSelectionAlways(true);
  list->SelectItem(4);
  list->SetFocusedItem(4);
  list->SetSortMark(0, true);

  // The frame is painted a second time so the grab and the checks below see the finished layout.
  guitest::ShowAndPaint(frame);
  guitest::Repaint(frame);
  EXPECT_EQ(static_cast<long>(std::size(kFiles)), list->GetItemCount());
  // The text at row 3 confirms the rows kept their insertion order, and the non-empty size cell
  // confirms ColumnText filled column 1.
  EXPECT_EQ(L"DSC_0001.JPG", list->GetItemText(3).ToStdWstring());
  EXPECT_FALSE(list->GetItemText(3, 1).empty());
  EXPECT_TRUE(frame->Splitter()->HasCustomColors());

  const wxImage shot = guitest::Grab(frame);
  ASSERT_TRUE(shot.IsOk());
  const std::string path = guitest::SaveScreenshot(shot, "main-window");
  EXPECT_FALSE(path.empty());
  EXPECT_TRUE(list->IsSelected(4));
  // Destroy only queues the frame's deletion; pumping events lets it happen before the test ends.
  frame->Destroy();
  guitest::Pump(2);
}

}  // namespace
