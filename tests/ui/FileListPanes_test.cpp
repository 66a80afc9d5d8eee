// The panes on a document made by a real scan of a small tree: the
// navigator, the catalog tree, the file list and the property panel side by
// side in one frame, driven as the user would.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItemEditDlg.h"
#include "Catalog/CatalogPropertyDlg.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/ScanHarness.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "Thumb/Image.h"
#include "View/AppHelpers.h"
#include "View/CatalogPane.h"
#include "View/CatalogsheetDlg.h"
#include "Columns/ColumnSort.h"
#include "View/FileListColumns.h"
#include "View/FileListCommands.h"
#include "View/FolderPane.h"
#include "View/HDXView.h"
#include "View/PropertyPanel.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/support/CatalogWindows.h"
#include "ui/support/GuiTest.h"

namespace {

using namespace hdx;
using hdxtest::ScriptedPrompter;

std::string Jpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(r ^ (x * 4));
      p[1] = static_cast<uint8_t>(g ^ (y * 4));
      p[2] = b;
    }
  }
  Image image;
  image.CreateFromPixels(w, h, 3, px.data(), static_cast<size_t>(w) * 3);
  std::vector<uint8_t> out;
  image.EncodeJpeg(&out);
  return std::string(out.begin(), out.end());
}

std::vector<std::wstring> ShownNames(const HDXView& view) {
  std::vector<std::wstring> names;
  for (const CatalogItem* item : view.Model().ShownItems()) names.push_back(item->GetName());
  return names;
}

class FileListPanes : public testing::Test {
 protected:
  void SetUp() override {
    VantrelSys& sys = GetSys();
    if (sys.tempFilePath.empty() || sys.thumbTempFolder.empty()) sys.SetupTempFolder();
    sys.options = Options();
    sys.lastSearch = SearchSettings();
    sys.lastSearch.m_options.m_switches[SearchOptions::kIgnoreCase] = 1;
    sys.lastSearch.m_options.m_switches[SearchOptions::kFiles] = 1;
    sys.lastSearch.m_options.m_switches[SearchOptions::kFolders] = 1;
    sys.lastSearch.m_options.m_switches[SearchOptions::kArchives] = 1;
    sys.lastSearch.m_options.Column(COL_NAME) = 1;
    m_previousPrompter = SetPrompter(&m_prompter);

    m_dir.Write("readme.txt", "hello");
    m_dir.Write("notes.md", std::string(3000, 'n'));
    mkdir(m_dir.File("photos").c_str(), 0755);
    m_dir.Write("photos/red.jpg", Jpeg(240, 160, 200, 30, 30));
    m_dir.Write("photos/green.jpg", Jpeg(160, 240, 30, 200, 30));
    m_dir.Write("photos/blue.jpg", Jpeg(200, 200, 30, 30, 220));
    mkdir(m_dir.File("photos/2011").c_str(), 0755);
    m_dir.Write("photos/2011/old.txt", "old");
    mkdir(m_dir.File("music").c_str(), 0755);
    m_dir.Write("music/song.mp3", std::string(500, 'm'));

    AddScan("Holiday", L"travel photos");
    AddScan("Backup", L"archive");
    m_doc.m_catalogs[1]->m_diskType = DISK_TYPE_DISC;

    m_frame = new wxFrame(nullptr, wxID_ANY, "panes", wxDefaultPosition, wxSize(1200, 620));
    m_frame->CreateStatusBar(4);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_folders = new CFolderPane(m_frame, &m_doc);
    m_tree = new CCatalogPane(m_frame, &m_doc);
    m_view = new HDXView(m_frame, &m_doc);
    m_panel = new CPropertyPanel(m_frame, &m_doc);
    sizer->Add(m_folders, 0, wxEXPAND);
    sizer->Add(m_tree, 0, wxEXPAND);
    m_folders->SetMinSize(wxSize(170, -1));
    m_tree->SetMinSize(wxSize(170, -1));
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_view, 3, wxEXPAND);
    right->Add(m_panel, 1, wxEXPAND);
    m_panel->SetMinSize(wxSize(-1, 170));
    sizer->Add(right, 1, wxEXPAND);
    m_frame->SetSizer(sizer);
    guitest::ApplySettings({m_folders, m_tree, m_view, m_panel});
    guitest::ShowAndPaint(m_frame);
  }

  void TearDown() override { guitest::EndWindowCase(m_previousPrompter); }

  void AddScan(const char* name, const wchar_t* tag) {
    hdxtest::ScanRun run;
    run.preset.ThumbImage = 1;
    run.preset.ThumbImageExts = L"jpg";
    run.preset.ThumbMinWidth = 10;
    run.preset.ThumbMinHeight = 10;
    run.preset.HashMD5 = 1;
    const CatalogPtr catalog = hdxtest::ScanCatalog(run, m_dir.path(), std::wstring(name, name + strlen(name)));
    ASSERT_TRUE(catalog);
    catalog->SetTag(tag);
    m_doc.AddCatalog(catalog);
  }

  Catalog* Holiday() { return m_doc.m_catalogs[0].get(); }

  // The catalog tree selects the catalog's item and announces it.
  void ShowCatalog(Catalog* catalog) { guitest::ShowCatalogInTree(m_tree, *catalog); }

  void Select(long row) {
    m_view->ClearSelection();
    m_view->SelectItem(row, true);
    m_view->SetFocusedItem(row);
  }

  long Row(const wchar_t* name) const { return m_view->Model().FindRow(name); }

  // What the user does: keys and clicks reach the list's windows as the
  // toolkit delivers them.
  void Key(int code, int modifiers = wxMOD_NONE) {
    wxWindow* body = m_view->GetBody();
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.SetEventObject(body);
    event.m_keyCode = code;
    event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    event.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    body->GetEventHandler()->ProcessEvent(event);
  }
  static void Mouse(wxWindow* window, wxEventType type, const wxPoint& at, bool control = false) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetPosition(at);
    event.SetControlDown(control);
    event.SetLeftDown(type == wxEVT_LEFT_DOWN);
    event.SetRightDown(type == wxEVT_RIGHT_DOWN);
    window->GetEventHandler()->ProcessEvent(event);
  }
  wxPoint RowPoint(long row) const {
    const wxRect rect = m_view->GetRowRect(row);
    return wxPoint(rect.x + std::min(24, rect.width / 2), rect.y + rect.height / 2);
  }
  void ClickRow(long row, bool control = false) {
    m_view->EnsureVisible(row);
    Mouse(m_view->GetBody(), wxEVT_LEFT_DOWN, RowPoint(row), control);
    Mouse(m_view->GetBody(), wxEVT_LEFT_UP, RowPoint(row), control);
  }
  void RightClickRow(long row) {
    m_view->EnsureVisible(row);
    Mouse(m_view->GetBody(), wxEVT_RIGHT_DOWN, RowPoint(row));
    Mouse(m_view->GetBody(), wxEVT_RIGHT_UP, RowPoint(row));
  }
  // Lets the selection timer fire.
  static void WaitForAnnouncement() {
    wxMilliSleep(250);
    guitest::Pump(20);
  }

  void Shot(const std::string& name) {
    guitest::Repaint(m_frame);
    const std::string path = guitest::SaveScreenshot(guitest::Grab(m_frame), name);
    EXPECT_FALSE(path.empty());
  }

  hdxtest::TempDir m_dir;
  HDXDoc m_doc;
  ScriptedPrompter m_prompter;
  Prompter* m_previousPrompter = nullptr;
  wxFrame* m_frame = nullptr;
  CFolderPane* m_folders = nullptr;
  CCatalogPane* m_tree = nullptr;
  HDXView* m_view = nullptr;
  CPropertyPanel* m_panel = nullptr;
};

TEST_F(FileListPanes, BrowseDownAndUpWithThePanesAgreeing) {
  EXPECT_EQ(m_folders->GetItemText(m_folders->AllCatalogsRoot()), L"全てのカタログ (2)");
  ShowCatalog(Holiday());
  EXPECT_EQ(m_view->Model().CurrentFolder(), Holiday()->GetRootFolder().get());
  EXPECT_EQ(ShownNames(*m_view), (std::vector<std::wstring>{L"music", L"photos", L"notes.md", L"readme.txt"}));
  wxStatusBar* bar = m_frame->GetStatusBar();
  EXPECT_EQ(bar->GetStatusText(2), L"items : 4");
  // The property panel shows the catalog.
  ASSERT_FALSE(m_panel->Window()->Rows().empty());
  EXPECT_EQ(m_panel->Window()->Rows()[0], (PropertyRow{L"Name", L"Holiday"}));

  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  guitest::Pump();
  EXPECT_EQ(ShownNames(*m_view), (std::vector<std::wstring>{L"2011", L"blue.jpg", L"green.jpg", L"red.jpg"}));
  // The catalog tree drilled to the folder and selected it.
  EXPECT_EQ(m_tree->GetItemText(m_tree->GetSelection()), L"photos");
  m_view->OpenItem(m_view->Model().FindRow(L"2011"));
  EXPECT_EQ(ShownNames(*m_view), std::vector<std::wstring>{L"old.txt"});
  m_view->GoUp();
  EXPECT_EQ(m_view->GetNextSelected(-1), m_view->Model().FindRow(L"2011"));
  m_view->GoUp();
  EXPECT_EQ(m_view->Model().CurrentFolder(), Holiday()->GetRootFolder().get());
  EXPECT_EQ(m_view->GetNextSelected(-1), m_view->Model().FindRow(L"photos"));
  m_view->GoUp();  // at the root nothing happens
  EXPECT_EQ(m_view->Model().CurrentFolder(), Holiday()->GetRootFolder().get());

  // The selection is announced to the property panel 200 ms later.
  Select(m_view->Model().FindRow(L"notes.md"));
  wxListEvent focused(wxEVT_LIST_ITEM_FOCUSED, m_view->GetId());
  m_view->GetEventHandler()->ProcessEvent(focused);
  EXPECT_TRUE(m_view->SelectionTimerRunning());
  // A reload before it fires kills it, so no item of the old folder is named.
  m_view->OpenItem(m_view->Model().FindRow(L"music"));
  EXPECT_FALSE(m_view->SelectionTimerRunning());
  m_view->GoUp();
  Select(m_view->Model().FindRow(L"notes.md"));
  m_view->GetEventHandler()->ProcessEvent(focused);
  wxMilliSleep(250);
  guitest::Pump(20);
  ASSERT_FALSE(m_panel->Window()->Rows().empty());
  EXPECT_EQ(m_panel->Window()->Rows()[0], (PropertyRow{L"Name", L"notes.md"}));
  EXPECT_EQ(bar->GetStatusText(3), L"2.92 KB (3,000)");

  // Another folder's rows have no selection, so no size; going back
  // selects the folder left, whose own size is not counted.
  m_view->OpenItem(Row(L"photos"));
  EXPECT_EQ(bar->GetStatusText(2), L"items : 4");
  EXPECT_EQ(bar->GetStatusText(3), L"");
  m_view->GoUp();
  EXPECT_EQ(bar->GetStatusText(3), L"0 バイト (0)");
}

TEST_F(FileListPanes, ASearchHitOpensItsFolderAndAnEmptySelectionChangesNothing) {
  ShowCatalog(Holiday());
  m_view->OpenItem(m_view->Model().FindRow(L"music"));
  const CatalogItem* green = hdxtest::ItemAt(*Holiday()->GetRootFolder(), L"photos/green.jpg");
  ASSERT_NE(green, nullptr);
  m_view->OnAppMessage(fqx::MessageId(fqx::FrameMessage::WM_APP_SELECT_ITEM), reinterpret_cast<fqx::MsgWParam>(green),
                       0);
  EXPECT_EQ(m_view->Model().CurrentFolder(), green->m_parent);
  EXPECT_EQ(m_view->Model().ItemAt(m_view->GetNextSelected(-1)), green);
  EXPECT_EQ(m_view->Model().History(), std::vector<std::wstring>{L"music"});  // the history stays
  EXPECT_EQ(m_tree->GetItemText(m_tree->GetSelection()), L"photos");
  // The hit is announced as a row the user picked, though the reload left
  // the list no focused row.
  EXPECT_TRUE(guitest::PumpUntil(
      [&] { return !m_panel->Window()->Rows().empty() && m_panel->Window()->Rows()[0].second == L"green.jpg"; }, 30));
  // A selection of no catalog leaves the list as it is.
  GetSys().SetCurrentCatalog(0, 0);
  m_doc.UpdateAllViews(nullptr, UPDATE_HINT_SEL_CATALOG);
  EXPECT_EQ(m_view->GetItemCount(), 4);
  EXPECT_EQ(m_view->Model().CurrentFolder(), green->m_parent);
}

TEST_F(FileListPanes, SortsByEachKindOfColumnAndFlips) {
  ShowCatalog(Holiday());
  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  // Columns: the defaults plus the comment and the path (no order).
  hdx::ColumnSetting& columns = GetSys().options.FileListColumns;
  ASSERT_GE(hdx::AddColumnKind(columns, COL_PATH), 0);
  m_view->ResetColumns();
  m_view->RefreshRows();
  for (int column = 0; column < m_view->GetColumnCount(); ++column) {
    const ColumnKind kind = columns.m_columns[static_cast<size_t>(column)];
    SCOPED_TRACE(kind);
    // A click on the sort column flips it; on another it sorts ascending.
    const bool ascending = column != m_view->SortColumn() || !m_view->SortAscending();
    m_view->SortByColumn(column);
    std::vector<CatalogItem*> expected = m_view->Model().AllItems();
    if (!SortItemsByColumn(expected.data(), expected.data() + expected.size(), kind, ascending)) {
      expected = m_view->Model().AllItems();
    }
    EXPECT_EQ(m_view->Model().ShownItems(), expected);
    EXPECT_EQ(m_view->GetSortMarkColumn(), column);
    EXPECT_EQ(m_view->IsSortMarkAscending(), ascending);
  }
  const int sizeColumn = hdx::SlotOfKind(columns, COL_SIZE);
  ASSERT_GE(sizeColumn, 0);
  m_view->SortByColumn(sizeColumn);
  m_view->SortByColumn(sizeColumn);
  EXPECT_FALSE(m_view->IsSortMarkAscending());
  EXPECT_EQ(ShownNames(*m_view).front(), L"2011");  // folders first both ways

  // Removing the sort column from the header menu leaves the sort on the name.
  m_prompter.AnswerMenu(static_cast<int>(GetSys().options.ColumnSets.size()) + 2 + COL_SIZE);
  m_view->OnHeaderContextMenu();
  EXPECT_EQ(hdx::SlotOfKind(columns, COL_SIZE), -1);
  EXPECT_EQ(m_view->SortColumn(), 0);
  EXPECT_EQ(ShownNames(*m_view), (std::vector<std::wstring>{L"2011", L"blue.jpg", L"green.jpg", L"red.jpg"}));
}

TEST_F(FileListPanes, GridLinesFollowTheFileListSetting) {
  EXPECT_FALSE(m_view->HasGridLines());  // off by default
  for (int on : {1, 0}) {
    GetSys().options.ShowFileListGrid = on;
    GetSys().options.ShowGridOnSearchResultPanel = !on;  // not the file list's
    m_view->OnAppMessage(fqx::MessageId(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED), 0, 0);
    EXPECT_EQ(on == 1, m_view->HasGridLines());
  }
}

TEST_F(FileListPanes, ThumbnailModeRendersEveryCellInTheListsOrder) {
  ShowCatalog(Holiday());
  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  // Largest first, as the report was sorted last.
  const int sizeColumn = hdx::SlotOfKind(GetSys().options.FileListColumns, COL_SIZE);
  ASSERT_GE(sizeColumn, 0);
  m_view->SortByColumn(sizeColumn);
  m_view->SortByColumn(sizeColumn);
  const std::vector<std::wstring> reportOrder = ShownNames(*m_view);
  std::vector<std::wstring> folderOrder;
  for (const CatalogItem* item : m_view->Model().AllItems()) folderOrder.push_back(item->GetName());
  ASSERT_NE(reportOrder, folderOrder);
  m_view->SetViewMode(VIEW_MODE_THUMBNAIL);
  m_view->WaitForThumbnails();
  guitest::Pump(20);
  EXPECT_EQ(ShownNames(*m_view), reportOrder);
  // Going into a folder and back keeps that order.
  m_view->OpenItem(Row(L"2011"));
  m_view->GoUp();
  m_view->WaitForThumbnails();
  guitest::Pump(20);
  EXPECT_EQ(ShownNames(*m_view), reportOrder);
  for (const CatalogItem* item : m_view->Model().ShownItems()) {
    SCOPED_TRACE(std::string(item->m_name.begin(), item->m_name.end()));
    ASSERT_TRUE(item->m_state & ITEM_STATE_THUMB_HELD);
    const wxBitmap cell = m_view->ThumbSlot(item->m_thumbImageIndex);
    ASSERT_TRUE(cell.IsOk());
    EXPECT_EQ(cell.GetWidth(), 150);
  }
  const CatalogItem* red = m_view->Model().ItemAt(m_view->Model().FindRow(L"red.jpg"));
  const wxImage redCell = m_view->ThumbSlot(red->m_thumbImageIndex).ConvertToImage();
  // 150 x 100 stored, fitted to 140 x 93 at (5, 28): its black frame.
  const COLORREF back = GetSys().options.ColorSet[COLOR_SET_THUMB].back;
  EXPECT_EQ(redCell.GetRed(5, 75) + redCell.GetGreen(5, 75) + redCell.GetBlue(5, 75), 0);
  EXPECT_EQ(MakeRgb(redCell.GetRed(4, 75), redCell.GetGreen(4, 75), redCell.GetBlue(4, 75)), back);
  Shot("filelist-thumbnails");
  // The scale bar: 50 % gives 75-pixel cells, and a notice of the old
  // generation changes nothing.
  const int before = m_view->ThumbGeneration();
  m_view->OnAppMessage(fqx::MessageId(fqx::FrameMessage::WM_APP_THUMB_SCALE), 50, 0);
  m_view->WaitForThumbnails();
  guitest::Pump(20);
  EXPECT_EQ(m_view->ThumbGeneration(), before + 1);
  EXPECT_EQ(m_view->ThumbSlot(red->m_thumbImageIndex).GetWidth(), 75);
  EXPECT_EQ(GetSys().options.ThumbDispWidth, 75);
  m_view->SetViewMode(VIEW_MODE_REPORT);
  m_view->OnAppMessage(fqx::MessageId(fqx::FrameMessage::WM_APP_THUMB_SCALE), 150, 0);
  EXPECT_EQ(GetSys().options.ThumbDispWidth, 75);  // report mode ignores it
}

TEST_F(FileListPanes, QuickFindWalksTheMatchesAndWraps) {
  ShowCatalog(Holiday());
  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  EXPECT_TRUE(m_view->QuickFind(L"e"));  // blue.jpg, green.jpg, red.jpg
  EXPECT_EQ(m_view->GetNextSelected(-1), 1);
  EXPECT_TRUE(m_view->FindNext());
  EXPECT_EQ(m_view->GetNextSelected(-1), 2);
  EXPECT_TRUE(m_view->FindNext());
  EXPECT_EQ(m_view->GetNextSelected(-1), 3);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_FALSE(m_view->FindNext());
  ASSERT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(m_prompter.asked()[0].text, L"見つかりませんでした");
  EXPECT_EQ(m_prompter.asked()[0].caption, L"INFORMATION");
  EXPECT_TRUE(m_view->FindNext());
  EXPECT_EQ(m_view->GetNextSelected(-1), 1);
  // Match colours while the finder is held; a sort clears them.
  const COLORREF match = GetSys().options.ColorSet[COLOR_SET_LIST_SEARCH_MATCH].back;
  m_view->ClearSelection();
  EXPECT_EQ(m_view->GetRowLook(2).back, match);
  Shot("filelist-quickfind");
  m_view->SortByColumn(0);
  EXPECT_NE(m_view->GetRowLook(2).back, match);
}

TEST_F(FileListPanes, CopyCommandsPutTheTextsOnTheClipboard) {
  ShowCatalog(Holiday());
  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  Select(m_view->Model().FindRow(L"red.jpg"));
  auto clipboard = [] {
    wxTextDataObject data;
    if (!wxTheClipboard->Open()) return std::wstring(L"<closed>");
    wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    return data.GetText().ToStdWstring();
  };
  m_view->RunItemCommand(kCopyName);
  EXPECT_EQ(clipboard(), L"red.jpg");
  m_view->SelectItem(m_view->Model().FindRow(L"blue.jpg"), true);
  m_view->RunItemCommand(kCopyNameNoExtension);
  EXPECT_EQ(clipboard(), L"blue\r\nred\r\n");
  m_view->RunItemCommand(kCopyMd5);
  const std::wstring md5 = clipboard();
  EXPECT_EQ(md5.size(), 2u * 34u);
  // The path of an unmounted volume: the root path and the item's path.
  m_view->RunItemCommand(kCopyPath);
  EXPECT_NE(clipboard().find(L"photos/blue.jpg\r\n"), std::wstring::npos);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  m_view->ShowTotalFileSize();
  ASSERT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(m_prompter.asked()[0].caption, L"ファイルサイズ");
  EXPECT_NE(m_prompter.asked()[0].text.find(L"ﾌｧｲﾙ数:2  ﾌｫﾙﾀﾞ数:0"), std::wstring::npos);
  Shot("filelist-report");
}

// A thumbnail record that notes, when it is dropped, whether the list held
// a renderer at that moment (or the renderer itself dropped it).
class WatchedThumb : public CatalogExtensionThumb {
 public:
  enum State { kKept, kDroppedWithoutRenderer, kDroppedWhileRendering };
  WatchedThumb(const HDXView& view, std::shared_ptr<std::atomic<int>> state)
      : m_view(view), m_state(std::move(state)), m_uiThread(std::this_thread::get_id()) {}
  ~WatchedThumb() override {
    const bool renderer = std::this_thread::get_id() != m_uiThread || m_view.HoldsRenderer();
    *m_state = renderer ? kDroppedWhileRendering : kDroppedWithoutRenderer;
  }

 private:
  const HDXView& m_view;
  std::shared_ptr<std::atomic<int>> m_state;
  std::thread::id m_uiThread;
};

TEST_F(FileListPanes, RemovingThumbnailsStopsTheRendererFirst) {
  ShowCatalog(Holiday());
  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  m_view->SetViewMode(VIEW_MODE_THUMBNAIL);
  ASSERT_TRUE(m_view->HoldsRenderer());
  std::vector<std::shared_ptr<std::atomic<int>>> states;
  for (CatalogItem* item : m_view->Model().ShownItems()) {
    states.push_back(std::make_shared<std::atomic<int>>(WatchedThumb::kKept));
    item->AddExtension(std::make_shared<WatchedThumb>(*m_view, states.back()));
  }
  Key('A', wxMOD_CONTROL);
  m_prompter.AnswerMenu(kRemoveThumbnails);
  m_prompter.AnswerMessage(MessageAnswer::Yes);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  RightClickRow(Row(L"red.jpg"));
  ASSERT_TRUE(m_prompter.AllAnswered());
  for (const auto& state : states) EXPECT_EQ(WatchedThumb::kDroppedWithoutRenderer, *state);
  EXPECT_TRUE(m_view->HoldsRenderer());  // started again for what is left
  m_view->WaitForThumbnails();
  for (const CatalogItem* item : m_view->Model().ShownItems()) EXPECT_EQ(item->FindExtension(L"Thumbnail"), nullptr);
  EXPECT_TRUE(m_doc.m_thumbRebuildNeeded);
  EXPECT_TRUE(m_doc.IsModified());
}

// The item menu is the clicked row's: 編集... edits that row even where
// another row is selected before it. The dialog changes what the renderer
// reads, so no renderer is held while it is open.
TEST_F(FileListPanes, EditFromTheMenuEditsTheRowClickedWithTheRendererStopped) {
  ShowCatalog(Holiday());
  m_view->OpenItem(Row(L"photos"));
  ClickRow(Row(L"blue.jpg"));
  ClickRow(Row(L"red.jpg"), true);
  ASSERT_EQ((std::vector<long>{Row(L"blue.jpg"), Row(L"red.jpg")}), m_view->SelectedRows());
  m_prompter.AnswerMenu(kEditItem);
  std::wstring edited;
  guitest::OnNextModal<CCatalogItemEditDlg>(m_frame, [&](CCatalogItemEditDlg& dialog) {
    edited = guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_NAME)->GetValue().ToStdWstring();
    guitest::Click(&dialog, wxID_CANCEL);
  });
  RightClickRow(Row(L"red.jpg"));
  EXPECT_EQ(L"red.jpg", edited);
  // A right click within the selection keeps it.
  EXPECT_EQ((std::vector<long>{Row(L"blue.jpg"), Row(L"red.jpg")}), m_view->SelectedRows());

  m_view->SetViewMode(VIEW_MODE_THUMBNAIL);
  ASSERT_TRUE(m_view->HoldsRenderer());
  const int generation = m_view->ThumbGeneration();
  m_prompter.AnswerMenu(kEditItem);
  bool heldInDialog = true;
  guitest::OnNextModal<CCatalogItemEditDlg>(m_frame, [&](CCatalogItemEditDlg& dialog) {
    heldInDialog = m_view->HoldsRenderer();
    edited = guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_NAME)->GetValue().ToStdWstring();
    guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_COMMENT)->SetValue(L"sea");
    guitest::Click(&dialog, wxID_OK);
  });
  RightClickRow(Row(L"green.jpg"));
  EXPECT_FALSE(heldInDialog);
  EXPECT_EQ(L"green.jpg", edited);
  EXPECT_EQ(L"sea", m_view->Model().ItemAt(Row(L"green.jpg"))->GetComment());
  // Drawn again afterwards.
  EXPECT_GT(m_view->ThumbGeneration(), generation);
  m_view->WaitForThumbnails();
  guitest::Pump(20);
  for (const CatalogItem* item : m_view->Model().ShownItems()) EXPECT_TRUE(item->m_state & ITEM_STATE_THUMB_HELD);
}

// Ctrl+A selects through the list's own SelectAll: pane 3 shows the total
// at once and no single row is announced.
TEST_F(FileListPanes, CtrlASelectsEveryRowAndShowsTheirSizeAtOnce) {
  ShowCatalog(Holiday());
  m_view->OpenItem(Row(L"photos"));
  ClickRow(Row(L"red.jpg"));
  WaitForAnnouncement();
  ASSERT_FALSE(m_view->SelectionTimerRunning());
  wxStatusBar* bar = m_frame->GetStatusBar();
  const std::wstring oneFile = bar->GetStatusText(3).ToStdWstring();
  Key('A', wxMOD_CONTROL);
  EXPECT_EQ(static_cast<size_t>(m_view->GetItemCount()), m_view->SelectedRows().size());
  const std::wstring all = m_view->Model().SelectionSummaryText(m_view->SelectedRows());
  EXPECT_NE(oneFile, all);
  EXPECT_EQ(all, bar->GetStatusText(3));
  EXPECT_FALSE(m_view->SelectionTimerRunning());
  // A alone selects nothing.
  ClickRow(Row(L"red.jpg"));
  Key('A');
  EXPECT_EQ(std::vector<long>{Row(L"red.jpg")}, m_view->SelectedRows());
}

// Enter is a double click: the first selected row opens; with none
// selected, even with a focused row, the list goes up once.
TEST_F(FileListPanes, EnterOpensOrGoesUpOnce) {
  ShowCatalog(Holiday());
  m_view->OpenItem(Row(L"photos"));
  CatalogFolder* photos = m_view->Model().CurrentFolder();
  m_view->OpenItem(Row(L"2011"));
  CatalogFolder* folder2011 = m_view->Model().CurrentFolder();
  ClickRow(0);
  ClickRow(0, true);  // Ctrl+click: the focus stays, the selection goes
  ASSERT_TRUE(m_view->SelectedRows().empty());
  ASSERT_EQ(0, m_view->GetFocusedItem());
  Key(WXK_RETURN);
  EXPECT_EQ(photos, m_view->Model().CurrentFolder());
  EXPECT_EQ(std::vector<long>{Row(L"2011")}, m_view->SelectedRows());
  Key(WXK_RETURN);  // the folder left is selected: it opens
  EXPECT_EQ(folder2011, m_view->Model().CurrentFolder());
  Key(WXK_NUMPAD_ENTER);  // nothing selected, nothing focused
  EXPECT_EQ(photos, m_view->Model().CurrentFolder());
}

// The column menu opens from any point of the header, also right of the
// last column, once per click.
TEST_F(FileListPanes, TheHeaderMenuOpensRightOfTheLastColumn) {
  ShowCatalog(Holiday());
  wxWindow* header = m_view->GetHeader();
  int columns = 0;
  for (int column = 0; column < m_view->GetColumnCount(); ++column) columns += m_view->GetColumnWidth(column);
  ASSERT_LT(columns + 20, header->GetClientSize().x);
  const auto rightClick = [&](int x) {
    const size_t before = m_prompter.asked().size();
    m_prompter.AnswerMenu(0);  // dismissed
    Mouse(header, wxEVT_RIGHT_DOWN, wxPoint(x, 5));
    Mouse(header, wxEVT_RIGHT_UP, wxPoint(x, 5));
    EXPECT_TRUE(m_prompter.AllAnswered());
    EXPECT_EQ(before + 1, m_prompter.asked().size());
    if (m_prompter.asked().size() <= before) return std::wstring();
    const ScriptedPrompter::Asked& menu = m_prompter.asked().back();
    EXPECT_EQ(ScriptedPrompter::Kind::PopupMenu, menu.kind);
    return menu.menu.empty() ? std::wstring() : menu.menu.front().label;
  };
  const std::wstring first = rightClick(columns + 10);
  EXPECT_EQ(first, rightClick(10));  // the same menu as on a column
  EXPECT_FALSE(first.empty());
}

// With simple icons each kind has its picture: an archive is no file.
TEST_F(FileListPanes, SimpleIconsByKind) {
  auto bundle = std::make_shared<CatalogFolder>();
  bundle->SetName(L"bundle.zip");
  bundle->m_kind = ITEM_KIND_ARCHIVE;
  Holiday()->GetRootFolder()->AddChild(bundle, Holiday()->NewItemId());
  GetSys().options.EnableSimpleIcon = 1;
  m_view->OnAppMessage(fqx::MessageId(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED), 0, 0);
  ShowCatalog(Holiday());
  const int file = m_view->GetItemImage(Row(L"notes.md"));
  const int folder = m_view->GetItemImage(Row(L"photos"));
  const int archive = m_view->GetItemImage(Row(L"bundle.zip"));
  EXPECT_EQ(file, m_view->GetItemImage(Row(L"readme.txt")));  // every file alike
  EXPECT_EQ(folder, m_view->GetItemImage(Row(L"music")));
  EXPECT_NE(file, archive);
  EXPECT_NE(folder, archive);
  EXPECT_NE(file, folder);
  Shot("filelist-simple-icons");
}

// Copying a digest the items lack: one row gives an empty text, several
// rows one empty line each; the clipboard is replaced either way.
TEST_F(FileListPanes, CopyingADigestTheItemsLackPutsEmptyLines) {
  ShowCatalog(Holiday());
  m_view->OpenItem(Row(L"photos"));
  ClickRow(Row(L"red.jpg"));
  ASSERT_TRUE(CopyTextToClipboard(1, L"-"));
  m_view->RunItemCommand(kCopySha1);
  EXPECT_EQ(L"", guitest::ClipboardText());
  ClickRow(Row(L"blue.jpg"), true);
  ASSERT_TRUE(CopyTextToClipboard(1, L"-"));
  m_view->RunItemCommand(kCopySha1);
  EXPECT_EQ(L"\r\n\r\n", guitest::ClipboardText());
  // Without a selected row nothing is copied.
  m_view->DeselectAll();
  ASSERT_TRUE(CopyTextToClipboard(1, L"-"));
  m_view->RunItemCommand(kCopyName);
  EXPECT_EQ(L"-", guitest::ClipboardText());
}

TEST_F(FileListPanes, MakingACatalogRunsTheControllerWithTheRendererStopped) {
  EXPECT_FALSE(m_view->MakeCatalog(L""));  // no controller installed
  ShowCatalog(Holiday());
  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  m_view->SetViewMode(VIEW_MODE_THUMBNAIL);
  std::vector<std::wstring> drives;
  ASSERT_TRUE(m_view->HoldsRenderer());
  m_view->SetMakeCatalogRunner([&](const std::wstring& drive) {
    EXPECT_FALSE(m_view->HoldsRenderer());
    drives.push_back(drive);
  });
  const int before = m_view->ThumbGeneration();
  EXPECT_TRUE(m_view->MakeCatalog(L"/media/u/DISC"));
  EXPECT_EQ(std::vector<std::wstring>{L"/media/u/DISC"}, drives);
  EXPECT_GT(m_view->ThumbGeneration(), before);  // started again
  m_view->WaitForThumbnails();
  m_view->SetMakeCatalogRunner({});
}

TEST_F(FileListPanes, RenameAndDeleteACatalog) {
  ShowCatalog(Holiday());
  const wxTreeItemId item = m_tree->FindCatalogItem(Holiday()->m_id);
  m_tree->RenameCatalog(item, L"Summer");
  EXPECT_EQ(Holiday()->m_name, L"Summer");
  EXPECT_EQ(m_tree->GetItemText(m_tree->FindCatalogItem(Holiday()->m_id)), L"Summer");
  // Delete from a folder below the catalog: the catalog it lies in goes.
  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  ASSERT_EQ(m_tree->GetItemText(m_tree->GetSelection()), L"photos");
  ClickRow(Row(L"red.jpg"));
  WaitForAnnouncement();
  ASSERT_NE(L"", m_frame->GetStatusBar()->GetStatusText(3));
  ASSERT_EQ(L"Catalogs : 2", m_frame->GetStatusBar()->GetStatusText(1));
  const uint32_t id = Holiday()->m_id;
  m_prompter.AnswerMessage(MessageAnswer::No);
  m_tree->DeleteCatalog();
  EXPECT_EQ(m_doc.m_catalogs.size(), 2u);
  EXPECT_EQ(m_prompter.asked().back().text, L"カタログ\"Summer\"を削除してもよろしいですか？");
  EXPECT_EQ(m_prompter.asked().back().caption, L"Warning");
  m_prompter.AnswerMessage(MessageAnswer::Yes);
  m_tree->DeleteCatalog();
  ASSERT_EQ(m_doc.m_catalogs.size(), 1u);
  EXPECT_EQ(m_doc.FindCatalogById(id), nullptr);
  wxStatusBar* bar = m_frame->GetStatusBar();
  EXPECT_EQ(L"Catalogs : 1", bar->GetStatusText(1));
  EXPECT_EQ(L"items : 0", bar->GetStatusText(2));
  EXPECT_EQ(L"", bar->GetStatusText(3));
  EXPECT_EQ(m_view->Model().CurrentFolder(), nullptr);
  EXPECT_TRUE(m_view->Model().ShownItems().empty());
  EXPECT_EQ(m_folders->GetItemText(m_folders->AllCatalogsRoot()), L"全てのカタログ (1)");
  EXPECT_EQ(m_tree->GetChildrenCount(m_tree->GetRootItem(), false), 1u);
}

TEST_F(FileListPanes, ItemEditPropertiesAndCatalogSheetOpenFromThePanes) {
  ShowCatalog(Holiday());
  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  const long row = m_view->Model().FindRow(L"red.jpg");
  Select(row);
  m_prompter.AnswerMenu(kEditItem);
  guitest::OnNextModal<CCatalogItemEditDlg>(m_frame, [](CCatalogItemEditDlg& dialog) {
    EXPECT_EQ(L"red.jpg", guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_NAME)->GetValue().ToStdWstring());
    guitest::TextCtrl(&dialog, CCatalogItemEditDlg::IDC_NAME)->SetValue(L"crimson.jpg");
    guitest::Click(&dialog, wxID_OK);
  });
  m_view->OnItemContextMenu();
  ASSERT_FALSE(m_prompter.asked().empty());
  EXPECT_TRUE(m_prompter.asked().back().menu.back().enabled);
  EXPECT_EQ(L"crimson.jpg", m_view->Model().ItemAt(row)->GetName());
  EXPECT_EQ(L"crimson.jpg", m_view->GetItemText(row).ToStdWstring());
  EXPECT_TRUE(m_doc.IsModified());

  // The catalog tree's properties rename the catalog and the tree follows.
  m_tree->SelectItem(m_tree->FindCatalogItem(Holiday()->m_id));
  guitest::OnNextModal<CCatalogPropertyDlg>(m_frame, [](CCatalogPropertyDlg& dialog) {
    guitest::TextCtrl(&dialog, CCatalogPropertyDlg::IDC_NAME)->SetValue(L"Winter");
    guitest::Click(&dialog, wxID_OK);
  });
  m_tree->EditCatalogProperties();
  EXPECT_EQ(L"Winter", Holiday()->m_name);
  EXPECT_EQ(L"Winter", m_tree->GetItemText(m_tree->FindCatalogItem(Holiday()->m_id)));
  EXPECT_EQ(Holiday()->m_id, m_doc.m_lastChangedCatalogId);

  // The frame routes the catalog sheet's command to the file list.
  constexpr int kCommand = 4852;
  m_view->BindCatalogsheetCommand(kCommand);
  wxUpdateUIEvent probe(kCommand);
  EXPECT_TRUE(m_view->GetEventHandler()->ProcessEventLocally(probe));
  EXPECT_TRUE(!probe.GetSetEnabled() || probe.GetEnabled());
  bool shown = false;
  guitest::OnNextModal<CCatalogsheetDlg>(m_frame, [&](CCatalogsheetDlg& sheet) {
    shown = true;
    EXPECT_EQ(2, sheet.List()->GetItemCount());
    guitest::Click(&sheet, wxID_CANCEL);
  });
  wxCommandEvent command(wxEVT_MENU, kCommand);
  EXPECT_TRUE(m_view->GetEventHandler()->ProcessEventLocally(command));
  EXPECT_TRUE(shown);
}

TEST_F(FileListPanes, NavigatorSelectsCategoryTagAndSavedQuery) {
  // A category with one catalog filed under it.
  m_folders->SelectItem(m_folders->CategoryRoot());
  m_prompter.AnswerText(L"Trips");
  m_folders->RunCommand(ID_CATEGORY_NEW);
  ASSERT_EQ(m_doc.GetRootCategory()->m_children.size(), 1u);
  const CatalogCategoryPtr trips = m_doc.GetRootCategory()->m_children[0];
  // The same name again beside it is refused.
  m_folders->SelectItem(m_folders->CategoryRoot());
  m_prompter.AnswerText(L"Trips");
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  m_folders->RunCommand(ID_CATEGORY_NEW);
  EXPECT_EQ(m_prompter.asked().back().text, L"そのカテゴリはすでに存在しています。");
  EXPECT_EQ(m_doc.GetRootCategory()->m_children.size(), 1u);

  Holiday()->m_categoryId = trips->m_id;
  wxTreeItemIdValue cookie;
  const wxTreeItemId tripsItem = m_folders->GetFirstChild(m_folders->CategoryRoot(), cookie);
  ASSERT_TRUE(tripsItem.IsOk());
  m_folders->SelectItem(tripsItem);
  guitest::Pump();
  EXPECT_EQ(GetSys().currentCategoryId, trips->m_id);
  ASSERT_EQ(m_tree->GetChildrenCount(m_tree->GetRootItem(), false), 1u);
  EXPECT_EQ(m_tree->GetItemText(m_tree->FindCatalogItem(Holiday()->m_id)), L"Holiday");

  // Tags: the filter ignores case.
  EXPECT_EQ(m_folders->GetItemText(m_folders->TagRoot()), L"タグ (3)");  // travel, photos, archive
  wxTreeItemId tag = m_folders->GetFirstChild(m_folders->TagRoot(), cookie);
  while (tag.IsOk() && m_folders->GetItemText(tag) != L"archive") tag = m_folders->GetNextChild(m_folders->TagRoot(), cookie);
  ASSERT_TRUE(tag.IsOk());
  m_folders->SelectItem(tag);
  guitest::Pump();
  ASSERT_EQ(m_tree->GetChildrenCount(m_tree->GetRootItem(), false), 1u);
  EXPECT_TRUE(m_tree->FindCatalogItem(m_doc.m_catalogs[1]->m_id).IsOk());
  m_folders->OnAppMessage(fqx::MessageId(fqx::FrameMessage::WM_APP_SELECT_ALL_CATALOGS), 0, 0);
  EXPECT_EQ(m_tree->GetChildrenCount(m_tree->GetRootItem(), false), 2u);

  // Saved queries: the runner gets the query; one whose parent comes later
  // hangs at the top.
  hdx::QueryItems& queries = GetSys().queryItems;
  queries.ReplaceWithStored({});
  const int32_t first = queries.AddQuery(L"big files", L"size > 1000", 0);
  queries.AddQuery(L"big jpegs", L"size > 1000 AND name = \"*.jpg\"", first);
  m_folders->FillQueries();
  std::vector<std::wstring> ran;
  m_folders->SetQueryRunner([&](const QueryItem& q) { ran.push_back(q.content); });
  const wxTreeItemId big = m_folders->FindItemByValue(m_folders->QueryRoot(), static_cast<uint32_t>(first));
  ASSERT_NE(big, m_folders->QueryRoot());
  EXPECT_EQ(m_folders->GetChildrenCount(big, false), 1u);
  m_folders->SelectItem(big);
  EXPECT_EQ(ran, std::vector<std::wstring>{L"size > 1000"});

  // Deleting a category that holds a catalog asks first and unfiles it.
  m_folders->SelectItem(tripsItem);
  m_prompter.AnswerMessage(MessageAnswer::Yes);
  m_folders->RunCommand(ID_CATEGORY_DELETE);
  EXPECT_TRUE(m_doc.GetRootCategory()->m_children.empty());
  EXPECT_EQ(Holiday()->m_categoryId, 0u);
  EXPECT_EQ(m_tree->GetChildrenCount(m_tree->GetRootItem(), false), 2u);
  queries.ReplaceWithStored({});
}

TEST_F(FileListPanes, PropertyPanelShowsThumbnailsAndCopies) {
  ShowCatalog(Holiday());
  m_view->OpenItem(m_view->Model().FindRow(L"photos"));
  CatalogItem* red = m_view->Model().ItemAt(m_view->Model().FindRow(L"red.jpg"));
  CPropertyPanelWnd* wnd = m_panel->Window();
  wnd->SetCatalogItem(red);
  guitest::Pump();
  ASSERT_EQ(wnd->PictureCount(), 1u);
  ASSERT_EQ(wnd->ThumbFiles().size(), 1u);
  const std::wstring thumbFile = wnd->ThumbFiles()[0];
  struct stat st;
  EXPECT_EQ(stat(platform::EncodeOsName(thumbFile).c_str(), &st), 0);
  std::vector<std::wstring> labels;
  for (const auto& row : wnd->Rows()) labels.push_back(row.first);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Name", L"Size", L"Attr", L"Update Time", L"Comment", L"MD5"}));
  Shot("property-panel");
  // A click on the name's value copies it.
  const PixelRect value = wnd->RowLayout().rows[0].value;
  EXPECT_TRUE(wnd->CopyAt(wxPoint(value.x + 2, value.y + 2)));
  wxTextDataObject data;
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTheClipboard->GetData(data);
  wxTheClipboard->Close();
  EXPECT_EQ(data.GetText(), L"red.jpg");
  // The next content deletes the temporary file.
  wnd->SetCatalog(Holiday());
  EXPECT_NE(stat(platform::EncodeOsName(thumbFile).c_str(), &st), 0);
  EXPECT_EQ(wnd->Rows()[0], (PropertyRow{L"Name", L"Holiday"}));
}

}  // namespace

namespace {

// A catalog of one folder "big" of `files` photos and one file with a much
// longer name, made in memory.
CatalogPtr BigFolderCatalog(HDXDoc& doc, int files, const std::wstring& longName) {
  CatalogPtr catalog = doc.CreateCatalog();
  catalog->m_name = L"Large";
  auto folder = std::make_shared<CatalogFolder>();
  folder->SetName(L"big");
  catalog->GetRootFolder()->AddChild(folder, catalog->NewItemId());
  for (int i = 0; i <= files; ++i) {
    auto item = std::make_shared<CatalogItem>();
    wchar_t name[32];
    std::swprintf(name, 32, L"IMG_%06d.jpg", i);
    item->SetName(i == files / 2 ? longName : std::wstring(name));
    item->m_size = static_cast<uint64_t>((i * 7919) % 100000);
    folder->AddChild(item, catalog->NewItemId());
  }
  return catalog;
}

}  // namespace

// A folder too long to measure at once shows its rows at once; its name
// column is fitted to the widest name after, while the UI thread is idle,
// a sort keeps that fit, and another folder shown meanwhile gets its own.
TEST_F(FileListPanes, ALargeFolderShowsAtOnceAndItsNameColumnFitsAfter) {
  hdx::ColumnSetting& columns = GetSys().options.FileListColumns;
  columns.m_widths[COL_NAME] = -1;  // automatic: the widest name plus 32
  const std::wstring longName = L"a photo with a much longer name than all the others.jpg";
  CatalogPtr large = BigFolderCatalog(m_doc, 6000, longName);
  m_doc.AddCatalog(large);  // announced: the tree shows it
  guitest::Pump();
  const int nameColumn = hdx::SlotOfKind(columns, COL_NAME);
  ASSERT_GE(nameColumn, 0);
  const auto widestName = [&] {
    wxClientDC dc(m_view->GetBody());
    dc.SetFont(m_view->GetBody()->GetFont());
    int widest = -1;
    for (const CatalogItem* item : m_view->Model().ShownItems())
      widest = std::max(widest, dc.GetTextExtent(item->GetName()).x);
    return widest;
  };
  const auto waitForFit = [&] {
    for (int round = 0; round < 500 && !m_view->NameColumnFitted(); ++round) guitest::Pump(1);
    return m_view->NameColumnFitted();
  };
  CatalogFolder* big = static_cast<CatalogFolder*>(large->GetRootFolder()->Children().front().get());

  const auto showBig = [&] {
    const wxTreeItemId item = m_tree->DrillTreeItem(large->m_id, big->m_id);
    ASSERT_TRUE(item.IsOk());
    m_tree->SelectItem(item);
    m_tree->FlushSelection();
    // Every row is there, whether or not the fit has run its course.
    EXPECT_EQ(m_view->Model().CurrentFolder(), big);
    EXPECT_EQ(m_view->GetItemCount(), 6001);
  };
  showBig();
  ASSERT_TRUE(waitForFit());
  const int fitted = m_view->GetColumnWidth(nameColumn);
  EXPECT_EQ(fitted, widestName() + 32);
  {
    wxClientDC dc(m_view->GetBody());
    dc.SetFont(m_view->GetBody()->GetFont());
    EXPECT_EQ(fitted, dc.GetTextExtent(longName).x + 32);
  }
  // The same names sorted otherwise: the fit stands, nothing to measure.
  m_view->SortByColumn(hdx::SlotOfKind(columns, COL_SIZE));
  EXPECT_TRUE(m_view->NameColumnFitted());
  EXPECT_EQ(m_view->GetColumnWidth(nameColumn), fitted);
  EXPECT_EQ(m_view->GetItemCount(), 6001);

  // A small folder shown right after the large one, before its fit could
  // end, is fitted to its own names at once.
  {
    const wxTreeItemId holiday = m_tree->FindCatalogItem(Holiday()->m_id);
    ASSERT_TRUE(holiday.IsOk());
    m_tree->SelectItem(holiday);
    m_tree->FlushSelection();
    EXPECT_TRUE(m_view->NameColumnFitted());
  }
  const int small = m_view->GetColumnWidth(nameColumn);
  EXPECT_EQ(small, widestName() + 32);
  EXPECT_LT(small, fitted);
  showBig();
  ShowCatalog(Holiday());
  ASSERT_TRUE(waitForFit());
  EXPECT_EQ(m_view->GetColumnWidth(nameColumn), small);
}
