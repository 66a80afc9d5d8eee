// The file list inside the real main frame, driven from the frame's own
// controls: the search bar's quick find and its history, "次を検索", and the
// status bar panes the list writes.
#include <wx/combobox.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "App/SearchBar.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/ScanHarness.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentController.h"
#include "View/CatalogPane.h"
#include "View/HDXView.h"
#include "View/PropertyPanel.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/CatalogWindows.h"
#include "ui/support/GuiTest.h"
#include "ui/support/ProgramWindows.h"
#include "ui/support/WindowManager.h"
#include "util/MRUStringList.h"

namespace {

using namespace hdx;
using hdxtest::ScriptedPrompter;

class MainFrameFileList : public testing::Test {
 protected:
  void SetUp() override {
    VantrelSys& sys = GetSys();
    if (sys.tempFilePath.empty() || sys.thumbTempFolder.empty()) sys.SetupTempFolder();
    sys.options = Options();
    sys.options.QuickSearchInFileList = 1;
    sys.lastSearch = SearchSettings();
    sys.lastSearch.m_options.m_switches[SearchOptions::kIgnoreCase] = 1;
    sys.lastSearch.m_options.m_switches[SearchOptions::kFiles] = 1;
    sys.lastSearch.m_options.m_switches[SearchOptions::kFolders] = 1;
    sys.lastSearch.m_options.Column(COL_NAME) = 1;
    // The history of an earlier start.
    m_savedHistory = sys.searchHistory.Items();
    m_savedCapacity = sys.searchHistory.GetCapacity();
    sys.searchHistory.SetCapacity(8);
    sys.searchHistory.Add(L"first");
    sys.searchHistory.Add(L"second");
    m_previousPrompter = SetPrompter(&m_prompter);

    hdxtest::WriteHolidayFolder(m_dir);
    mkdir(m_dir.File("music").c_str(), 0755);
    m_dir.Write("music/song.mp3", std::string(500, 'm'));
    ASSERT_NO_FATAL_FAILURE(guitest::AddScannedCatalog(m_doc, m_dir.path(), L"Holiday"));

    m_frame = guitest::NewMainFrame(m_doc, m_documents, m_bridge);
    // Before anything ran idle: the list of a fresh start.
    m_listedAtStart = Listed();
    guitest::ApplySettingsAndShow(m_frame);
  }

  void TearDown() override {
    EXPECT_TRUE(m_prompter.AllAnswered());
    guitest::EndWindowCase(m_previousPrompter);
    MRUStringList& history = GetSys().searchHistory;
    history.SetCapacity(m_savedCapacity);
    for (auto it = m_savedHistory.rbegin(); it != m_savedHistory.rend(); ++it) history.Add(*it);
  }

  void ShowCatalog() { guitest::ShowCatalogInTree(m_frame->CatalogTree(), *m_doc.m_catalogs.at(0)); }

  std::vector<std::wstring> Listed() const {
    std::vector<std::wstring> texts;
    wxComboBox* combo = m_frame->SearchBar()->Combo();
    for (unsigned i = 0; i < combo->GetCount(); ++i) texts.push_back(combo->GetString(i).ToStdWstring());
    return texts;
  }

  // Typing a text into the search bar and pressing Enter.
  void QuickSearch(const wchar_t* text) {
    wxComboBox* combo = m_frame->SearchBar()->Combo();
    combo->SetValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, CSearchBar::IDC_SEARCH_COMBO);
    enter.SetEventObject(combo);
    combo->ProcessWindowEvent(enter);
  }
  // What F3 and the bar's "次を検索" send.
  void FindNext() {
    wxCommandEvent command(wxEVT_MENU, ID_EDIT_FIND_NEXT);
    command.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(command);
  }
  void ClickRow(long row) {
    HDXView* list = m_frame->FileList();
    const wxRect rect = list->GetRowRect(row);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent event(type);
      event.SetEventObject(list->GetBody());
      event.SetPosition(wxPoint(rect.x + 24, rect.y + rect.height / 2));
      event.SetLeftDown(type == wxEVT_LEFT_DOWN);
      list->GetBody()->GetEventHandler()->ProcessEvent(event);
    }
  }
  // Lets the list's selection timer fire.
  static void WaitForAnnouncement() {
    wxMilliSleep(250);
    guitest::Pump(20);
  }
  std::wstring Pane(int pane) const { return m_frame->GetStatusBar()->GetStatusText(pane).ToStdWstring(); }
  std::wstring PanelName() const {
    const std::vector<PropertyRow>& rows = m_frame->PropertyPanel()->Window()->Rows();
    return rows.empty() ? std::wstring() : rows[0].second;
  }

  hdxtest::TempDir m_dir;
  HDXDoc m_doc;
  DocumentController m_documents{m_doc};
  WxMessageBridge m_bridge;
  ScriptedPrompter m_prompter;
  Prompter* m_previousPrompter = nullptr;
  CMainFrame* m_frame = nullptr;
  std::vector<std::wstring> m_savedHistory;
  int m_savedCapacity = 0;
  std::vector<std::wstring> m_listedAtStart;
};

// The row a quick find or "次を検索" selects is announced as a row the user
// picked: the property panel and pane 3 show it.
TEST_F(MainFrameFileList, QuickFindAndFindNextAnnounceTheRowFound) {
  ShowCatalog();
  HDXView* list = m_frame->FileList();
  ASSERT_EQ(L"Holiday", PanelName());
  QuickSearch(L"e");  // notes.md, readme.txt
  EXPECT_EQ(std::vector<long>{list->Model().FindRow(L"notes.md")}, list->SelectedRows());
  WaitForAnnouncement();
  EXPECT_EQ(L"notes.md", PanelName());
  EXPECT_EQ(L"2.92 KB (3,000)", Pane(3));
  FindNext();
  EXPECT_EQ(std::vector<long>{list->Model().FindRow(L"readme.txt")}, list->SelectedRows());
  WaitForAnnouncement();
  EXPECT_EQ(L"readme.txt", PanelName());
  EXPECT_EQ(L"5 バイト (5)", Pane(3));
}

// Backspace goes up one folder and selects the folder the list came from;
// the property panel shows that folder, as it shows a row clicked or reached
// with the arrow keys. Clicks and keys come through the X server, with a
// window manager giving the frame the keyboard.
TEST_F(MainFrameFileList, ThePropertyPanelFollowsTheSelectionBackspaceMakes) {
  hdxtest::TempDir managerFolder;
  guitest::WindowManager manager;
  std::string why;
  if (!manager.Start(managerFolder.File("openbox"), &why)) GTEST_SKIP() << why;
  ShowCatalog();
  guitest::ProgramWindows windows;
  ASSERT_TRUE(windows.IsOpen());
  const unsigned long frame = windows.Await(getpid(), "Harrowdex");
  ASSERT_NE(0u, frame) << "the frame never came under the window manager";
  windows.Focus(frame);
  ASSERT_TRUE(guitest::PumpUntil([&] { return windows.ActiveWindow() == frame; }))
      << "the window manager never focused the frame";

  HDXView* list = m_frame->FileList();
  const hdx::CatalogFolder* root = list->Model().CurrentFolder();
  ASSERT_NE(nullptr, root);
  wxUIActionSimulator user;
  const auto folderShown = [&] {
    const hdx::CatalogFolder* folder = list->Model().CurrentFolder();
    return folder ? folder->GetName() : std::wstring(L"(none)");
  };
  const auto panelShows = [&](const std::wstring& name) {
    return guitest::PumpUntil([&] { return PanelName() == name; }, 30);
  };

  const long photos = list->Model().FindRow(L"photos");
  ASSERT_GE(photos, 0);
  const wxRect rect = list->GetRowRect(photos);
  user.MouseMove(list->GetBody()->ClientToScreen(wxPoint(rect.x + 24, rect.y + rect.height / 2)));
  guitest::Pump(3);
  user.MouseClick();
  ASSERT_TRUE(panelShows(L"photos")) << "a click: " << PanelName();
  user.Char(WXK_RETURN);
  ASSERT_TRUE(guitest::PumpUntil([&] { return folderShown() == L"photos"; }, 30)) << folderShown();
  user.Char(WXK_DOWN);
  ASSERT_TRUE(panelShows(L"a.txt")) << "an arrow key: " << PanelName();

  user.Char(WXK_BACK);
  ASSERT_TRUE(guitest::PumpUntil([&] { return list->Model().CurrentFolder() == root; }, 30)) << folderShown();
  EXPECT_EQ(std::vector<long>{photos}, list->SelectedRows());
  EXPECT_TRUE(panelShows(L"photos")) << "Backspace: " << PanelName();
  // Nothing that follows the going up takes the panel back.
  guitest::Pump(30);
  EXPECT_EQ(L"photos", PanelName());
}

// GTK reports the drop-down after it has shown the list, so the list is
// filled before: at start, and again once a search has changed the history.
TEST_F(MainFrameFileList, TheHistoryIsListedBeforeItDropsDown) {
  EXPECT_EQ((std::vector<std::wstring>{L"second", L"first"}), m_listedAtStart);
  ShowCatalog();
  QuickSearch(L"notes");
  QuickSearch(L"readme");
  guitest::Pump();
  wxTheApp->ProcessIdle();
  EXPECT_EQ((std::vector<std::wstring>{L"readme", L"notes", L"second", L"first"}), Listed());
  EXPECT_EQ(L"readme", m_frame->SearchBar()->Combo()->GetValue());  // the text typed stays

  // Choosing an entry runs the quick search with it.
  HDXView* list = m_frame->FileList();
  wxComboBox* combo = m_frame->SearchBar()->Combo();
  combo->SetSelection(1);
  wxCommandEvent chosen(wxEVT_COMBOBOX, CSearchBar::IDC_SEARCH_COMBO);
  chosen.SetEventObject(combo);
  chosen.SetInt(1);
  combo->ProcessWindowEvent(chosen);
  EXPECT_EQ(std::vector<long>{list->Model().FindRow(L"notes.md")}, list->SelectedRows());
}

// The status panes follow the document: a new one has no catalog, no rows
// and no selection.
TEST_F(MainFrameFileList, ANewDocumentResetsTheStatusPanes) {
  ShowCatalog();
  HDXView* list = m_frame->FileList();
  ClickRow(list->Model().FindRow(L"notes.md"));
  WaitForAnnouncement();
  ASSERT_EQ(L"Catalogs : 1", Pane(1));
  ASSERT_EQ(L"items : 4", Pane(2));
  ASSERT_EQ(L"2.92 KB (3,000)", Pane(3));
  ASSERT_TRUE(m_documents.NewDocument());
  guitest::Pump();
  EXPECT_EQ(L"Catalogs : 0", Pane(1));
  EXPECT_EQ(L"items : 0", Pane(2));
  EXPECT_EQ(L"", Pane(3));
}

}  // namespace
