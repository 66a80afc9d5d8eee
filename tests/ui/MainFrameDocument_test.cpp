// The real main frame on a real document (made by scanning a small tree):
// its panes show the catalog and agree, F6 moves among them, a new
// document empties them, and the commands whose windows exist open them.
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "App/MakeCatalogLauncher.h"
#include "App/SearchBar.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/MakeCatalogPageStart.h"
#include "Catalog/Task/MakeCatalogSheet.h"
#include "Catalog/Task/ScanHarness.h"
#include "Compare/CompareFilesBeginDlg.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentController.h"
#include "SaveLoad/ImportChoiceDlg.h"
#include "SaveLoad/ImportCsvCustomDlg.h"
#include "View/CatalogPane.h"
#include "View/DeviceInspectorDlg.h"
#include "View/FolderPane.h"
#include "View/HDXView.h"
#include "View/PropertyPanel.h"
#include "libfqx/shell/fake_volume_system.h"
#include "libfqx/shell/fqx_media_notify.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "support/scoped_folder_chooser.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"
#include "ui/WxPrompter.h"
#include "ui/support/CatalogWindows.h"
#include "ui/support/GtkDialogButtons.h"
#include "ui/support/GuiTest.h"
#include "ui/support/ProgramWindows.h"
#include "ui/support/WindowManager.h"

namespace {

using namespace hdx;
using hdxtest::ScriptedPrompter;

// Asks the frame's update-UI handlers about a command the way a menu would. A command whose event
// no handler set counts as enabled, because a missing Enable call leaves GetSetEnabled false.
bool IsEnabled(CMainFrame* frame, int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(frame);
  frame->ProcessWindowEvent(event);
  return !event.GetSetEnabled() || event.GetEnabled();
}

// Sends the command as a menu selection straight through the frame's own handler chain, so it runs
// synchronously with no real menu or key press.
void RunCommand(CMainFrame* frame, int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(frame);
  frame->ProcessWindowEvent(command);
}

// Names in the order the list's model shows them, which is the order the cases compare against.
std::vector<std::wstring> ShownNames(const HDXView& view) {
  std::vector<std::wstring> names;
  for (const CatalogItem* item : view.Model().ShownItems()) names.push_back(item->GetName());
  return names;
}

// Ends the first modal dialog `wanted` accepts with Cancel as soon as it
// is shown, and counts it.
class ModalCloser {
 public:
  // Every 20 ms the timer scans the top-level windows. The first modal dialog that matches is
  // counted, and the timer stops so nothing else gets closed. EndModal with Cancel then ends that
  // dialog's run. Because wx timers also fire inside a dialog's own modal loop, a blocking
  // RunCommand can be answered this way.
  explicit ModalCloser(std::function<bool(wxDialog*)> wanted) : m_wanted(std::move(wanted)) {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (!dialog || !dialog->IsModal() || !m_wanted(dialog)) continue;
        ++closed;
        m_timer.Stop();
        dialog->EndModal(wxID_CANCEL);
        return;
      }
    });
    m_timer.Start(20);
  }
  // Dialogs ended so far, never more than one, since the timer stops at the first match.
  int closed = 0;

 private:
  std::function<bool(wxDialog*)> m_wanted;
  wxTimer m_timer;
};

// Predicate for ModalCloser: it matches a dialog whose dynamic type is T or derives from it.
template <class T>
std::function<bool(wxDialog*)> Of() {
  return [](wxDialog* dialog) { return dynamic_cast<T*>(dialog) != nullptr; };
}

// The program's real message boxes, GTK's own dialogs that wx lists among
// no windows: each is met as it begins its modal run and, once the window
// manager has given it the keyboard, answered by the next step. Notes what
// each box said; one beyond the steps fails the case and is closed with
// Escape.
class MessageBoxes : public wxModalDialogHook {
 public:
  struct Shown {
    std::wstring text, caption;
  };
  using Step = std::function<void(wxMessageDialog&)>;

  // Registering the hook lets Enter and Exit see every modal dialog. The timer drives Poll, which
  // runs inside the box's own modal loop.
  explicit MessageBoxes(std::vector<Step> steps) : m_steps(std::move(steps)) {
    Register();
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
    m_timer.Start(20);
  }
  // Unregisters before the count check, and fails the case if fewer boxes came than steps were
  // given.
  ~MessageBoxes() override {
    m_timer.Stop();
    Unregister();
    EXPECT_EQ(m_steps.size(), m_done) << "message boxes that never came";
  }
  std::vector<Shown> shown;

 protected:
  // Only message dialogs are recorded. Returning wxID_NONE lets each dialog show as usual instead
  // of ending it at once.
  int Enter(wxDialog* dialog) override {
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
      m_box = box;
      shown.push_back({box->GetMessage().ToStdWstring(), box->GetCaption().ToStdWstring()});
    }
    return wxID_NONE;
  }
  // Forgetting the box when its run ends keeps Poll from acting on a dialog that is gone.
  void Exit(wxDialog* dialog) override {
    if (dialog == m_box) m_box = nullptr;
  }

 private:
  // Acts at most once per recorded box, since m_answered must stay below the number shown. The box
  // is looked up among this process's windows by its caption. Until that window is the active one,
  // each tick asks for focus and returns, because keys sent earlier would land elsewhere.
  // m_running stops a step that pumps events from re-entering Poll through the same timer.
  void Poll() {
    if (m_running || !m_box || m_answered >= shown.size()) return;
    const unsigned long window = m_windows.Find(getpid(), wxString(shown.back().caption).utf8_string());
    if (!window) return;
    if (m_windows.ActiveWindow() != window) {
      m_windows.Focus(window);
      return;
    }
    m_running = true;
    ++m_answered;
    // Steps are used in order. A box beyond them fails the case, and Escape closes it so the case
    // does not hang in its modal loop.
    if (m_done < m_steps.size()) {
      m_steps[m_done++](*m_box);
    } else {
      ADD_FAILURE() << "an unexpected message box: " << wxString(shown.back().text).utf8_string();
      m_keys.Char(WXK_ESCAPE);
    }
    m_running = false;
  }

  std::vector<Step> m_steps;
  // Steps run so far; the destructor compares this with the number of steps.
  size_t m_done = 0;
  size_t m_answered = 0;
  bool m_running = false;
  wxMessageDialog* m_box = nullptr;
  guitest::ProgramWindows m_windows;
  wxUIActionSimulator m_keys;
  wxTimer m_timer;
};

// The program's message boxes and choosers, and a menu answered with one
// command.
class WindowsAndAMenuCommand : public WxPrompter {
 public:
  // Keeps the real prompter's message boxes and choosers, but answers any popup menu with the
  // given command id without showing it.
  explicit WindowsAndAMenuCommand(int command) : m_command(command) {}
  int PopupMenu(const std::vector<PopupMenuEntry>&) override { return m_command; }

 private:
  int m_command;
};

class MainFrameDocument : public testing::Test {
 protected:
  // Starts from fresh options with the continue question off, and puts the scripted prompter in
  // place of the previous one, which TearDown is given back. It then scans a holiday folder plus a
  // music folder holding one 500-byte file into a catalog named Holiday. Last, it builds a main
  // frame over that document and shows it with the settings applied.
  void SetUp() override {
    VantrelSys& sys = GetSys();
    // Sets up the temp folders only while either is still empty, so later cases reuse them.
    if (sys.tempFilePath.empty() || sys.thumbTempFolder.empty()) sys.SetupTempFolder();
    sys.options = Options();
    sys.options.EnableCheckContinue = 0;
    m_previousPrompter = SetPrompter(&m_prompter);

    hdxtest::WriteHolidayFolder(m_dir);
    mkdir(m_dir.File("music").c_str(), 0755);
    m_dir.Write("music/song.mp3", std::string(500, 'm'));
    // Stops SetUp here if the scan helper failed, so no frame is built over a half-made document.
    ASSERT_NO_FATAL_FAILURE(guitest::AddScannedCatalog(m_doc, m_dir.path(), L"Holiday"));

    m_frame = guitest::NewMainFrame(m_doc, m_documents, m_bridge);
    guitest::ApplySettingsAndShow(m_frame);
  }

  // Every scripted answer must have been used by the end of the case.
  void TearDown() override {
    EXPECT_TRUE(m_prompter.AllAnswered());
    guitest::EndWindowCase(m_previousPrompter);
  }

  // The catalog tree selects the catalog and announces it.
  void ShowCatalog(const wchar_t* name) {
    // Looks the catalog up by name. The last match wins when names repeat, and a missing name
    // fails the case.
    const Catalog* catalog = nullptr;
    for (const CatalogPtr& c : m_doc.m_catalogs)
      if (c->m_name == name) catalog = c.get();
    ASSERT_NE(nullptr, catalog);
    guitest::ShowCatalogInTree(m_frame->CatalogTree(), *catalog);
  }

  // The splitter column holding the focus, -1 for none.
  int FocusedColumn() {
    wxWindow* focus = wxWindow::FindFocus();
    // Columns 0 to 2 are the frame's three panes. A focus on any child of a pane still counts as
    // that pane.
    for (int column = 0; column < 3; ++column) {
      wxWindow* pane = m_frame->Pane(column);
      if (focus && (focus == pane || pane->IsDescendant(focus))) return column;
    }
    return -1;
  }

  hdxtest::TempDir m_dir;
  HDXDoc m_doc;
  // Declared after m_doc, which it is built on, since members are initialized in declaration
  // order.
  DocumentController m_documents{m_doc};
  WxMessageBridge m_bridge;
  ScriptedPrompter m_prompter;
  Prompter* m_previousPrompter = nullptr;
  CMainFrame* m_frame = nullptr;
};

TEST_F(MainFrameDocument, ThePanesShowTheCatalogAndAgree) {
  // The navigator's root shows the catalog count in its text, 1 after SetUp.
  EXPECT_EQ(L"全てのカタログ (1)", m_frame->Navigator()->GetItemText(m_frame->Navigator()->AllCatalogsRoot()));
  ShowCatalog(L"Holiday");
  HDXView* list = m_frame->FileList();
  // The expected order puts the two folders before the two files, each group by name.
  EXPECT_EQ((std::vector<std::wstring>{L"music", L"photos", L"notes.md", L"readme.txt"}), ShownNames(*list));
  // Status bar field 2 holds the item count of the shown folder.
  EXPECT_EQ(L"items : 4", m_frame->GetStatusBar()->GetStatusText(2));
  const std::vector<PropertyRow>& rows = m_frame->PropertyPanel()->Window()->Rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ((PropertyRow{L"Name", L"Holiday"}), rows[0]);

  // Up folder and the list modes are the file list's.
  list->OpenItem(list->Model().FindRow(L"photos"));
  EXPECT_EQ(std::vector<std::wstring>{L"a.txt"}, ShownNames(*list));
  EXPECT_EQ(L"photos", m_frame->CatalogTree()->GetItemText(m_frame->CatalogTree()->GetSelection()));
  ASSERT_TRUE(IsEnabled(m_frame, ID_EDIT_UP_FOLDER));
  RunCommand(m_frame, ID_EDIT_UP_FOLDER);
  // Up from photos returns the list to the catalog's root folder.
  EXPECT_EQ(m_doc.m_catalogs[0]->GetRootFolder().get(), list->Model().CurrentFolder());
  RunCommand(m_frame, ID_VIEW_LIST_THUMBNAIL);
  EXPECT_EQ(VIEW_MODE_THUMBNAIL, list->GetViewMode());
  // Waits for the thumbnails the mode switch started before switching back.
  list->WaitForThumbnails();
  RunCommand(m_frame, ID_VIEW_LIST_DETAIL);
  EXPECT_EQ(VIEW_MODE_REPORT, list->GetViewMode());
  // The report view lists the same four root items again.
  EXPECT_EQ(4, list->GetItemCount());

  // The quick search of the bar finds in the file list.
  GetSys().options.QuickSearchInFileList = 1;
  // These switches make the quick search ignore case, look at files and match the name column, so
  // "readme" finds readme.txt.
  GetSys().lastSearch.m_options.m_switches[SearchOptions::kIgnoreCase] = 1;
  GetSys().lastSearch.m_options.m_switches[SearchOptions::kFiles] = 1;
  GetSys().lastSearch.m_options.Column(COL_NAME) = 1;
  m_frame->SearchBar()->Combo()->SetValue(L"readme");
  // The quick-search message is handed to the frame directly, not through the bar's key handling.
  m_frame->OnAppMessage(static_cast<uint32_t>(fqx::FrameMessage::WM_APP_QUICK_SEARCH), 0, 0);
  // GetNextSelected(-1) gives the first selected row, which must be readme.txt.
  EXPECT_EQ(list->Model().FindRow(L"readme.txt"), list->GetNextSelected(-1));

  m_frame->Raise();
  guitest::Repaint(m_frame);
  // The screenshot is only checked to have been saved, under the name main-window.
  EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(m_frame), "main-window").empty());
}

TEST_F(MainFrameDocument, F6AndTabMoveAmongThePanes) {
  m_frame->Raise();
  // Pumping lets the frame come to the front before focus is set; every focus check below also
  // waits for events to run.
  guitest::Pump(5);
  m_frame->Navigator()->SetFocus();
  guitest::Pump(3);
  ASSERT_EQ(0, FocusedColumn());
  // Next pane walks from column 0 through 1 and 2 and wraps to 0; previous from 0 then goes to 2.
  for (int expected : {1, 2, 0}) {
    RunCommand(m_frame, ID_NEXT_PANE);
    guitest::Pump(3);
    EXPECT_EQ(expected, FocusedColumn());
  }
  RunCommand(m_frame, ID_PREV_PANE);
  guitest::Pump(3);
  EXPECT_EQ(2, FocusedColumn());
  // The panes' own Tab requests reach the frame: the catalog tree's Tab
  // goes to the file list, Shift+Tab to the navigator.
  m_frame->CatalogTree()->SetFocus();
  // A char-hook Tab sent to the tree's own handler, as the tree would get it from the keyboard.
  wxKeyEvent tab(wxEVT_CHAR_HOOK);
  tab.m_keyCode = WXK_TAB;
  m_frame->CatalogTree()->GetEventHandler()->ProcessEvent(tab);
  guitest::Pump(3);
  // From the tree in column 1, Tab lands on the file list in column 2.
  EXPECT_EQ(2, FocusedColumn());
  m_frame->CatalogTree()->SetFocus();
  // The same event with Shift set: from the tree back to the navigator in column 0.
  tab.SetShiftDown(true);
  m_frame->CatalogTree()->GetEventHandler()->ProcessEvent(tab);
  guitest::Pump(3);
  EXPECT_EQ(0, FocusedColumn());
}

TEST_F(MainFrameDocument, ASavedQueryChosenInTheNavigatorReachesTheFramesRunner) {
  QueryItems& queries = GetSys().queryItems;
  // Stored queries live in the shared system object, so they are swapped for a single one and put
  // back at the end.
  const std::vector<QueryItem> saved = queries.GetItems();
  queries.ReplaceWithStored({});
  const int32_t id = queries.AddQuery(L"big files", L"size > 1000", 0);
  CFolderPane* navigator = m_frame->Navigator();
  navigator->FillQueries();
  std::vector<std::wstring> ran;
  m_frame->SetSavedQueryRunner([&](const QueryItem& query) { ran.push_back(query.content); });
  // Selecting the query's node by its id is enough for the frame's runner to get the query's
  // content; no command is run.
  navigator->SelectItem(navigator->FindItemByValue(navigator->QueryRoot(), static_cast<uint32_t>(id)));
  EXPECT_EQ(std::vector<std::wstring>{L"size > 1000"}, ran);
  queries.ReplaceWithStored(saved);
}

TEST_F(MainFrameDocument, ANewDocumentEmptiesThePanes) {
  ShowCatalog(L"Holiday");
  // NewDocument clears the shared document, and the pump lets the panes handle the change.
  ASSERT_TRUE(m_documents.NewDocument());
  guitest::Pump();
  EXPECT_TRUE(m_doc.m_catalogs.empty());
  EXPECT_EQ(L"全てのカタログ (0)", m_frame->Navigator()->GetItemText(m_frame->Navigator()->AllCatalogsRoot()));
  EXPECT_EQ(0, m_frame->FileList()->GetItemCount());
  EXPECT_EQ(nullptr, m_frame->FileList()->Model().CurrentFolder());
  EXPECT_TRUE(m_frame->PropertyPanel()->Window()->Rows().empty());
  // With no current folder, up folder is off.
  EXPECT_FALSE(IsEnabled(m_frame, ID_EDIT_UP_FOLDER));
}

TEST_F(MainFrameDocument, CommandsWithWindowsOpenThem) {
  // A CSV with only a header row, for the CSV import's file chooser to pick.
  m_dir.Write("list.txt", "Name,Size,Catalog,CatalogID,\r\n");
  // Each case gives a command, a trace name, the dialog the command must open, and any prompter
  // answers needed before it.
  const struct {
    int id;
    const char* what;
    std::function<bool(wxDialog*)> dialog;
    std::function<void(ScriptedPrompter&)> answers;
  } cases[] = {
      {ID_TOOL_DEVICE_INFO, "device inspector", Of<CDeviceInspectorDlg>(), nullptr},
      {ID_EDIT_COMPARE_FILES, "comparison", Of<CCompareFilesBeginDlg>(), nullptr},
      {ID_FILE_IMPORT_CSV, "csv separator", Of<CImportCsvOptionDlg>(),
       [&](ScriptedPrompter& p) { p.AnswerFile(m_dir.WFile("list")); }},
      {ID_FILE_IMPORT_CSV_CUSTOM, "custom csv", Of<CImportCsvCustomDlg>(), nullptr},
      {ID_FILE_IMPORT_OTHER, "source program", Of<CImportCsvAppDlg>(), nullptr},
  };
  // For each command, it must be enabled, its dialog must open and be cancelled exactly once, and
  // every answer queued for it must be used.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(IsEnabled(m_frame, c.id));
    if (c.answers) c.answers(m_prompter);
    // The closer is made before the command so its timer is already running when the dialog's
    // modal loop starts.
    ModalCloser closer(c.dialog);
    RunCommand(m_frame, c.id);
    EXPECT_EQ(1, closer.closed);
    EXPECT_TRUE(m_prompter.AllAnswered());
  }
  // Only the CSV import asked anything, through its file chooser, whose caption is checked.
  ASSERT_EQ(1u, m_prompter.asked().size());
  EXPECT_EQ(L"インポートするファイルを選んでください", m_prompter.asked()[0].caption);
  // Cancelling every dialog leaves the document with just the catalog of SetUp.
  EXPECT_EQ(1u, m_doc.m_catalogs.size());
}

TEST_F(MainFrameDocument, HtmlImportTakesTheChosenNameWithItsExtension) {
  m_dir.Write("page.html",
              "<html><body><table><tr><th>Name</th><th>Catalog</th></tr>"
              "<tr><td>x.txt</td><td>Imported</td></tr></table></body></html>");
  // The chooser's answer names page, and the import is expected to read page.html written above.
  m_prompter.AnswerFile(m_dir.WFile("page"));
  // Answers the message reporting the import, which is the second thing asked.
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  ASSERT_TRUE(IsEnabled(m_frame, ID_FILE_IMPORT_HTML));
  RunCommand(m_frame, ID_FILE_IMPORT_HTML);
  guitest::Pump();
  // The imported catalog follows the one of SetUp, under the name in its table's Catalog column.
  ASSERT_EQ(2u, m_doc.m_catalogs.size());
  EXPECT_EQ(L"Imported", m_doc.m_catalogs[1]->m_name);
  ASSERT_EQ(2u, m_prompter.asked().size());
  EXPECT_EQ(L"インポートしました。", m_prompter.asked()[1].text);
  EXPECT_EQ(L"全てのカタログ (2)", m_frame->Navigator()->GetItemText(m_frame->Navigator()->AllCatalogsRoot()));
}

// The open dialog gave an existing file without an extension: that file is
// read, not the one the default extension would name.
TEST_F(MainFrameDocument, ImportReadsAnExistingFileWithoutExtensionAsChosen) {
  // The two files differ only by extension and each names a different catalog, so the catalog's
  // name shows which file was read.
  m_dir.Write("LIST",
              "<html><body><table><tr><th>Name</th><th>Catalog</th></tr>"
              "<tr><td>x.txt</td><td>Chosen</td></tr></table></body></html>");
  m_dir.Write("LIST.html",
              "<html><body><table><tr><th>Name</th><th>Catalog</th></tr>"
              "<tr><td>y.txt</td><td>Completed</td></tr></table></body></html>");
  m_prompter.AnswerFile(m_dir.WFile("LIST"));
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  RunCommand(m_frame, ID_FILE_IMPORT_HTML);
  guitest::Pump();
  ASSERT_EQ(2u, m_doc.m_catalogs.size());
  EXPECT_EQ(L"Chosen", m_doc.m_catalogs[1]->m_name);
}

TEST_F(MainFrameDocument, WithoutABridgeTheWorkerCommandsAreOff) {
  // Only update-UI is checked here; none of these commands is run without the bridge.
  m_frame->SetMessageBridge(nullptr);
  for (int id : {ID_EDIT_COMPARE_FILES, ID_FILE_IMPORT_CSV, ID_FILE_IMPORT_CSV_CUSTOM, ID_FILE_IMPORT_HTML,
                 ID_FILE_IMPORT_OTHER})
    EXPECT_FALSE(IsEnabled(m_frame, id)) << id;
  EXPECT_TRUE(IsEnabled(m_frame, ID_TOOL_DEVICE_INFO));
}

TEST_F(MainFrameDocument, MakeCatalogGoesThroughItsDialogsAndTheTreeOffersARescan) {
  // The test's folder is the one drive there is.
  shelltest::FakeVolumeSystem volumes;
  // A single mount line puts the test's folder on one device, and the probe entry gives that
  // device its details, so the make dialogs find one known volume.
  volumes.mountInfo = "23 1 8:2 / " + m_dir.path() + " rw - ext4 /dev/sdz1 rw\n";
  volumes.probes["/dev/sdz1"] = {"ext4", "1.0", "DATA", "12345678-0000-0000-0000-000000000000"};
  volumes.space[m_dir.path()] = {1, 2, 3};
  const std::wstring music = m_dir.WFile("music");
  // The chooser always answers with the music folder, so the catalog is made of it.
  hdxtest::ScopedFolderChooser chooser([music](const std::wstring&, const std::wstring&, std::wstring* path) {
    *path = music;
    return true;
  });
  MakeCatalogLauncher launcher(m_frame, m_bridge, m_frame->TargetId(), m_doc, {});
  EXPECT_FALSE(IsEnabled(m_frame, ID_EDIT_MAKE_CATALOG));
  // Setting the starter turns the make command on; the starter hands the chosen drive to the
  // launcher.
  m_frame->SetMakeCatalogStarter([&](const std::wstring& drive) { launcher.Make(drive); });
  ASSERT_TRUE(IsEnabled(m_frame, ID_EDIT_MAKE_CATALOG));
  // The new document empties the catalogs, so the one made is the only one.
  ASSERT_TRUE(m_documents.NewDocument());

  // Answers the message reporting that the catalog was made.
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  {
    // Each Then step answers the next dialog of that type as it opens, in the order given.
    guitest::ModalSteps steps;
    steps.Then<CMakeCatalogPageStart>([](CMakeCatalogPageStart& start) {
      // The only drive is chosen and read already.
      guitest::SetCheck(&start, CMakeCatalogPageStart::IDC_ROOT_CHECK, true);
      guitest::Click(&start, CMakeCatalogPageStart::IDC_ROOT_BROWSE);
      guitest::Click(&start, wxID_OK);
    });
    steps.Then<hdx::CMakeCatalogSheet>([](hdx::CMakeCatalogSheet& sheet) { guitest::Click(&sheet, wxID_OK); });
    RunCommand(m_frame, ID_EDIT_MAKE_CATALOG);
  }
  // Runs the events left once the dialogs end, before the document is checked.
  guitest::Pump();
  ASSERT_EQ(1u, m_doc.m_catalogs.size());
  ASSERT_EQ(1u, m_prompter.asked().size());
  EXPECT_EQ(L"カタログを作成しました。", m_prompter.asked()[0].text);
  EXPECT_EQ(L"全てのカタログ (1)", m_frame->Navigator()->GetItemText(m_frame->Navigator()->AllCatalogsRoot()));
  const CatalogPtr made = m_doc.m_catalogs[0];
  // The root path is the chooser's folder relative to the mount point the mount line gave.
  EXPECT_EQ(L"music", made->m_rootPath);
  ASSERT_TRUE(m_frame->CatalogTree()->FindCatalogItem(made->m_id).IsOk());

  // Cancelling the start dialog makes nothing.
  {
    guitest::ModalSteps steps;
    // Cancel on the first dialog, with no sheet step given; the catalog count must stay at one.
    steps.Then<CMakeCatalogPageStart>([](CMakeCatalogPageStart& start) { guitest::Click(&start, wxID_CANCEL); });
    RunCommand(m_frame, ID_EDIT_MAKE_CATALOG);
  }
  EXPECT_EQ(1u, m_doc.m_catalogs.size());

  // The tree's re-scan reaches the runner with the selected catalog.
  std::vector<Catalog*> rescanned;
  // The runner only records the catalog, so no re-scan actually runs.
  m_frame->SetRescanRunner([&](const CatalogPtr& catalog) { rescanned.push_back(catalog.get()); });
  m_frame->CatalogTree()->SelectItem(m_frame->CatalogTree()->FindCatalogItem(made->m_id));
  // The scripted prompter answers the tree's popup menu with update, which the tree then carries
  // out.
  m_prompter.AnswerMenu(ID_CATALOG_UPDATE);
  m_frame->CatalogTree()->ShowContextMenu();
  const ScriptedPrompter::Asked& menu = m_prompter.asked().back();
  ASSERT_EQ(ScriptedPrompter::Kind::PopupMenu, menu.kind);
  bool offered = false;
  // The prompter records the menu as offered; the update entry must be there and enabled.
  for (const PopupMenuEntry& entry : menu.menu)
    if (entry.id == ID_CATALOG_UPDATE) offered = entry.enabled;
  EXPECT_TRUE(offered);
  // The runner received exactly the selected catalog, once.
  EXPECT_EQ(std::vector<Catalog*>{made.get()}, rescanned);
}

// A drive whose label and serial tell no volume, mounted on the test's
// folder: its device numbers, then its type and source.
struct UnidentifiedDrive {
  const char* name;
  const char* device;
  const char* mount;
};

// Lets gtest print a parameter by its name alone.
void PrintTo(const UnidentifiedDrive& drive, std::ostream* out) { *out << drive.name; }

// The same fixture, run once per drive listed in the instantiation below.
class UnidentifiedDriveReScan : public MainFrameDocument, public testing::WithParamInterface<UnidentifiedDrive> {};

// A drive of "" and 0, which tell no volume: a FUSE stick as a user reads
// it (as every stick of its model), or a network share (as every share).
// The catalog tree's re-scan of the catalog made of it says it cannot tell
// whether the volume is the catalog's and asks, in a real message box,
// before any dialog of the re-scan. Enter gives No, the default, and the
// catalog stays as it was; a click on Yes re-scans it, and it keeps its
// label and serial. Keys and clicks come through the X server, with a
// window manager giving the box the keyboard.
TEST_P(UnidentifiedDriveReScan, AsksFirstWithNoTheDefault) {
  // Both skips cover setups where the boxes could not be answered: no GTK buttons to locate, or no
  // window manager to give them the keyboard.
  if (!guitest::GtkDialogButtonsFound()) GTEST_SKIP() << "the windows are not drawn by GTK";
  hdxtest::TempDir managerFolder;
  guitest::WindowManager manager;
  std::string why;
  if (!manager.Start(managerFolder.File("openbox"), &why)) GTEST_SKIP() << why;
  // The test's folder is that drive alone, the catalog one made of it.
  shelltest::FakeVolumeSystem volumes;
  // The mount line is built from the parameter's device numbers and its type and source fields.
  volumes.mountInfo =
      "23 1 " + std::string(GetParam().device) + " / " + m_dir.path() + " rw - " + GetParam().mount + " rw\n";
  volumes.space[m_dir.path()] = {1, 2, 3};
  GetSys().options.EnableAllDrives = 1;
  const CatalogPtr catalog = m_doc.m_catalogs[0];
  // Makes the catalog look like one taken of such a drive: an empty label, serial 0, an empty root
  // path, and kRescanProperties added.
  catalog->SetVolumeName(L"");
  catalog->m_volumeSerial = 0;
  catalog->SetRootPath(L"");
  catalog->m_properties |= kRescanProperties;
  // The tree's lines before the re-scan, to show that refusing it left the catalog untouched.
  const std::vector<std::string> before = hdxtest::TreeLines(*catalog->GetRootFolder());
  // A new file that only a real re-scan can pick up.
  m_dir.Write("added.txt", "new");
  MakeCatalogLauncher launcher(m_frame, m_bridge, m_frame->TargetId(), m_doc, {});
  m_frame->SetRescanRunner([&](const CatalogPtr& c) { launcher.Rescan(c); });
  m_frame->CatalogTree()->SelectItem(m_frame->CatalogTree()->FindCatalogItem(catalog->m_id));
  // Real message boxes and choosers, with the tree's popup menu answered by update, installed for
  // the rest of the case.
  WindowsAndAMenuCommand desktop(ID_CATALOG_UPDATE);
  ScopedPrompter scope{desktop};
  wxUIActionSimulator user;
  // The expected question names the mount point decoded from the OS name, and the catalog by its
  // name.
  const std::wstring question = platform::DecodeOsName(m_dir.path()) +
                                L" のボリュームラベルとシリアル番号を読み取れないため、カタログの元になったディスク"
                                L"かどうか確かめられません。\nカタログ「Holiday」をこのドライブの内容で更新しますか?";

  {
    // Any start dialog that opens would be counted; the count must stay zero, since No must stop
    // before the re-scan's dialogs.
    ModalCloser start(Of<CMakeCatalogPageStart>());
    // Return picks the box's default button, which must be No.
    MessageBoxes boxes({[&](wxMessageDialog&) { user.Char(WXK_RETURN); }});
    m_frame->CatalogTree()->ShowContextMenu();
    ASSERT_EQ(1u, boxes.shown.size());
    EXPECT_EQ(question, boxes.shown[0].text);
    EXPECT_EQ(L"カタログの更新", boxes.shown[0].caption);
    EXPECT_EQ(0, start.closed);
  }
  // No changed nothing: the tree is as before and the document is not modified.
  EXPECT_EQ(before, hdxtest::TreeLines(*catalog->GetRootFolder()));
  EXPECT_FALSE(m_doc.IsModified());

  {
    guitest::ModalSteps steps;
    steps.Then<CMakeCatalogPageStart>([](CMakeCatalogPageStart& start) { guitest::Click(&start, wxID_OK); });
    steps.Then<hdx::CMakeCatalogSheet>([](hdx::CMakeCatalogSheet& sheet) { guitest::Click(&sheet, wxID_OK); });
    // The first box is the question, answered by a real mouse click on Yes. The second reports the
    // finished re-scan and takes Return.
    MessageBoxes boxes({
        [&](wxMessageDialog& box) {
          wxPoint yes;
          // Waits until GTK has laid out the Yes button and reports its centre; if it never does,
          // Escape closes the box so the case does not hang.
          if (!guitest::PumpUntil(
                  [&] { return guitest::GtkDialogButtonCentre(box.GetHandle(), guitest::kGtkResponseYes, &yes); })) {
            ADD_FAILURE() << "the box's Yes never showed";
            user.Char(WXK_ESCAPE);
            return;
          }
          user.MouseMove(yes);
          // A short pump between the move and the click lets the pointer's new position reach the
          // button first.
          guitest::Pump(3);
          user.MouseClick();
        },
        [&](wxMessageDialog&) { user.Char(WXK_RETURN); },
    });
    m_frame->CatalogTree()->ShowContextMenu();
    ASSERT_EQ(2u, boxes.shown.size());
    EXPECT_EQ(question, boxes.shown[0].text);
    EXPECT_EQ(L"カタログを更新しました。", boxes.shown[1].text);
  }
  const std::vector<std::string> after = hdxtest::TreeLines(*catalog->GetRootFolder());
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const std::string& line) {
    // rfind at position 0 is a prefix test: some line must start with added.txt|.
    return line.rfind("added.txt|", 0) == 0;
  })) << "the re-scan did not run";
  EXPECT_EQ(L"Holiday", catalog->m_name);
  // The re-scan keeps the empty label and serial 0 instead of reading new ones.
  EXPECT_EQ(L"", catalog->m_volumeName);
  EXPECT_EQ(0u, catalog->m_volumeSerial);
}

// Two parameters, a FUSE block device and an NFS share; the last lambda names each instance by its
// name field.
INSTANTIATE_TEST_SUITE_P(Drives, UnidentifiedDriveReScan,
                         testing::Values(UnidentifiedDrive{"FuseStick", "7:7", "fuseblk /dev/loop7"},
                                         UnidentifiedDrive{"NfsShare", "0:45", "nfs4 nas:/photos"}),
                         [](const testing::TestParamInfo<UnidentifiedDrive>& info) { return info.param.name; });

// One make or re-scan at a time, however it starts: the make command with
// its "continue?" follow-up, and the catalog tree's 最新に更新.... A medium
// or drive arriving meanwhile, while their dialogs are open, is dropped:
// no second make follows, then or once the first has ended.
TEST_F(MainFrameDocument, MakeAndReScanRunUnderOneGuardAndDropMediaArrivingMeanwhile) {
  shelltest::FakeVolumeSystem volumes;
  volumes.mountInfo = "23 1 8:2 / " + m_dir.path() + " rw - ext4 /dev/sdz1 rw\n";
  volumes.probes["/dev/sdz1"] = {"ext4", "1.0", "DATA", "12345678-0000-0000-0000-000000000000"};
  volumes.space[m_dir.path()] = {1, 2, 3};
  Options& options = GetSys().options;
  options.EnableAutoDetect = 1;
  options.EnableAllDrives = 1;
  // With the continue check on, a finished make asks whether to go on, and the Yes answer below
  // leads to the follow-up start dialog.
  options.EnableCheckContinue = 1;
  MakeCatalogLauncher launcher(m_frame, m_bridge, m_frame->TargetId(), m_doc, {});
  // Counts how often each runner is reached; the case ends expecting one make and one re-scan.
  int makes = 0, rescans = 0;
  m_frame->SetMakeCatalogStarter([&](const std::wstring& drive) {
    ++makes;
    launcher.Make(drive);
  });
  m_frame->SetRescanRunner([&](const CatalogPtr& catalog) {
    ++rescans;
    launcher.Rescan(catalog);
  });
  ASSERT_TRUE(m_documents.NewDocument());
  // Called while a make or re-scan dialog is open. The guard must be busy, the notification must
  // leave no detected path, and make must be disabled.
  auto arrives = [&](fqx::MediaEvent event, const wchar_t* where) {
    EXPECT_TRUE(m_frame->MakeGuard().IsBusy());
    fqx::DeliverMediaNotification(m_bridge, {event, where});
    // Kept, it would start a second make once the posted command runs.
    EXPECT_EQ(L"", m_frame->MakeGuard().DetectedPath());
    // Clearing the path anyway keeps one failed check from also starting a second make later in
    // the case.
    m_frame->MakeGuard().SetDetectedPath(L"");
    guitest::Pump(3);
    EXPECT_FALSE(IsEnabled(m_frame, ID_EDIT_MAKE_CATALOG));
  };

  m_prompter.AnswerMessage(MessageAnswer::Yes);  // go on making catalogs
  {
    guitest::ModalSteps steps;
    steps.Then<CMakeCatalogPageStart>([&](CMakeCatalogPageStart& start) {
      arrives(fqx::MEDIA_EVENT_DRIVE_ADDED, L"/media/u/NEW");
      guitest::Click(&start, wxID_OK);
    });
    steps.Then<hdx::CMakeCatalogSheet>([&](hdx::CMakeCatalogSheet& sheet) {
      arrives(fqx::MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/DISC");
      guitest::Click(&sheet, wxID_OK);
    });
    // The follow-up's start dialog: the command again is ignored.
    steps.Then<CMakeCatalogPageStart>([&](CMakeCatalogPageStart& start) {
      arrives(fqx::MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/DISC");
      // The command run while the guard is busy must open no second start dialog, so makes stays
      // at 1.
      RunCommand(m_frame, ID_EDIT_MAKE_CATALOG);
      guitest::Click(&start, wxID_CANCEL);
    });
    // Ctrl+M, as the user presses it.
    m_frame->Raise();
    // Focus on the file list and the pointer over the frame, so the simulated Ctrl+M reaches this
    // window.
    m_frame->FileList()->SetFocus();
    guitest::Pump(5);
    wxUIActionSimulator keys;
    keys.MouseMove(m_frame->GetScreenRect().GetPosition() + wxPoint(500, 300));
    guitest::Pump(3);
    keys.Char('m', wxMOD_CONTROL);
    // Waits up to 300 pumps for all three steps; a run that stops early fails in the checks that
    // follow.
    for (int i = 0; i < 300 && steps.Done() < 3; ++i) guitest::Pump(1);
  }
  {
    // For 20 more pumps any late start dialog would be closed and counted, and the dropped media
    // must start none.
    ModalCloser late([](wxDialog* d) { return dynamic_cast<CMakeCatalogPageStart*>(d) != nullptr; });
    guitest::Pump(20);
    EXPECT_EQ(0, late.closed);
  }
  EXPECT_EQ(1, makes);
  ASSERT_EQ(1u, m_doc.m_catalogs.size());
  EXPECT_FALSE(m_frame->MakeGuard().IsBusy());

  const CatalogPtr made = m_doc.m_catalogs[0];
  m_frame->CatalogTree()->SelectItem(m_frame->CatalogTree()->FindCatalogItem(made->m_id));
  // The tree's menu is answered with update, which starts the re-scan through the runner.
  m_prompter.AnswerMenu(ID_CATALOG_UPDATE);
  {
    guitest::ModalSteps steps;
    steps.Then<CMakeCatalogPageStart>([&](CMakeCatalogPageStart& start) {
      arrives(fqx::MEDIA_EVENT_DRIVE_ADDED, L"/media/u/NEW");
      // Make during the re-scan's start dialog is ignored as well.
      RunCommand(m_frame, ID_EDIT_MAKE_CATALOG);
      guitest::Click(&start, wxID_CANCEL);
    });
    m_frame->CatalogTree()->ShowContextMenu();
  }
  {
    ModalCloser later([](wxDialog* d) { return dynamic_cast<CMakeCatalogPageStart*>(d) != nullptr; });
    guitest::Pump(20);
    EXPECT_EQ(0, later.closed);
  }
  EXPECT_EQ(1, rescans);
  EXPECT_EQ(1, makes);
  EXPECT_FALSE(m_frame->MakeGuard().IsBusy());
  // Once both have ended, the guard is free and make is enabled again.
  EXPECT_TRUE(IsEnabled(m_frame, ID_EDIT_MAKE_CATALOG));
}

}  // namespace
