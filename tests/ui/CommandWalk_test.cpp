// Every command a user can reach from the main window, walked with a
// document open and a file selected: each item of the menu bar, each
// button of the tool and search bars, and each entry of the panes' context
// menus must be enabled (or stand in the table of rightly disabled ones,
// with the reason) and must answer: open its dialog, ask its question,
// change what it switches, or call the runner it hands the work to. A new
// command without a handler, or one that is never enabled, fails here.
#include <cxxabi.h>
#include <sys/stat.h>

#include <wx/aui/auibar.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/filehistory.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "App/MainFramePanes.h"
#include "App/SearchBar.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/ScanHarness.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentController.h"
#include "View/AppHelpers.h"
#include "View/CatalogPane.h"
#include "View/FileListCommands.h"
#include "View/FolderPane.h"
#include "View/HDXView.h"
#include "View/PanelFrame.h"
#include "View/PanelListCtrl.h"
#include "View/PropertyPanel.h"
#include "View/SearchResultPanel.h"
#include "Main/PanelRegistry.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/CatalogWindows.h"
#include "ui/support/GuiTest.h"

namespace {

using namespace hdx;

// What a command did, as lines such as "dialog:CSearchDlg",
// "ask:file:開く", "open:...", "make", "rescan".
using Events = std::vector<std::string>;

// Converts to UTF-8 so that non-ASCII captions and texts can be matched against the narrow
// literals in the tables.
std::string Narrow(const std::wstring& text) { return wxString(text).ToStdString(wxConvUTF8); }

// Demangles the dialog's dynamic type with the Itanium ABI's __cxa_demangle, whose malloc'd buffer
// the unique_ptr frees; on failure the mangled name is used, so an event reads as
// dialog:CSearchDlg when demangling works.
std::string TypeName(const wxDialog& dialog) {
  int status = 0;
  const char* mangled = typeid(dialog).name();
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : mangled;
}

// Cancels every question and records it; a context menu is answered with
// the next scripted choice, else dismissed.
class RecordingPrompter : public Prompter {
 public:
  explicit RecordingPrompter(Events& events) : m_events(events) {}
  std::vector<int> menuChoices;
  std::vector<PopupMenuEntry> lastMenu;

  // A plain Ok box gets Ok, the Yes/No kinds get No since they offer no Cancel, and other kinds
  // get Cancel; every text is recorded with the ask:message: prefix.
  MessageAnswer Message(const std::wstring& text, const std::wstring&, MessageButtons buttons,
                        MessageIcon) override {
    m_events.push_back("ask:message:" + Narrow(text));
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    const bool noCancel = buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoDefaultNo;
    return noCancel ? MessageAnswer::No : MessageAnswer::Cancel;
  }
  bool InputText(const std::wstring& caption, bool, std::wstring*) override {
    m_events.push_back("ask:text:" + Narrow(caption));
    return false;
  }
  // Takes scripted choices from the front, in order; with none left it returns 0, which the walk
  // treats as a dismissed menu. lastMenu keeps the entries of the latest menu so Walk can read
  // them.
  int PopupMenu(const std::vector<PopupMenuEntry>& menu) override {
    lastMenu = menu;
    m_events.push_back("ask:menu");
    if (menuChoices.empty()) return 0;
    const int choice = menuChoices.front();
    menuChoices.erase(menuChoices.begin());
    return choice;
  }
  // Recorded as ask:save: or ask:file: according to request.save, followed by the title, to match
  // the lines in the tables.
  bool ChooseFile(const FileChooserRequest& request, std::wstring*) override {
    m_events.push_back(std::string("ask:") + (request.save ? "save:" : "file:") + Narrow(request.title));
    return false;
  }
  bool ChooseFolder(const std::wstring& title, const std::wstring&, std::wstring*) override {
    m_events.push_back("ask:folder:" + Narrow(title));
    return false;
  }
  bool ChooseFont(LogFontW*) override {
    m_events.push_back("ask:font");
    return false;
  }
  bool ChooseColour(COLORREF*) override {
    m_events.push_back("ask:colour");
    return false;
  }

 private:
  Events& m_events;
};

// Cancels each modal dialog as soon as it shows and records its class.
class DialogCanceller {
 public:
  explicit DialogCanceller(Events& events) : m_events(events) {
    // Fires every 20 ms while a modal dialog runs its own event loop, ends the first modal dialog
    // found and returns, so nested dialogs are closed one per tick.
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (!dialog || !dialog->IsModal()) continue;
        m_events.push_back("dialog:" + TypeName(*dialog));
        dialog->EndModal(wxID_CANCEL);
        return;
      }
    });
    m_timer.Start(20);
  }

 private:
  Events& m_events;
  // Destroying a wxTimer stops it, so dialogs are cancelled only while a canceller lives inside
  // Run.
  wxTimer m_timer;
};

struct MenuCommandLine {
  int id;
  std::string path;  // "ファイル(&F) > インポート > csv形式..."
  wxItemKind kind;
};

// Recurses into submenus, joining labels with " > " so each leaf carries its full path; separators
// are skipped, only leaf items are recorded, and the accelerator after a tab is cut from the
// label.
void CollectItems(wxMenu* menu, const std::string& path, std::vector<MenuCommandLine>* out) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    const std::string label = item->GetItemLabel().BeforeFirst('\t').ToStdString(wxConvUTF8);
    if (item->IsSubMenu()) {
      CollectItems(item->GetSubMenu(), path + " > " + label, out);
      continue;
    }
    out->push_back({item->GetId(), path + " > " + label, item->GetKind()});
  }
}

// Commands that are rightly disabled with a document open and a file
// selected, and why.
const std::map<int, const char*> kRightlyDisabled = {
    {ID_HELP_HOMEPAGE, "the maker's pages have no address"},
    {ID_HELP_SUPPORT, "the maker's pages have no address"},
};

class CommandWalk : public testing::Test {
 protected:
  // Resets the options, with EnableCheckContinue turned off, saves lastSearch for TearDown, and
  // sets the quick find to case-insensitive file-name search, which ID_EDIT_FIND_NEXT relies on.
  void SetUp() override {
    VantrelSys& sys = GetSys();
    if (sys.tempFilePath.empty() || sys.thumbTempFolder.empty()) sys.SetupTempFolder();
    sys.options = Options();
    sys.options.EnableCheckContinue = 0;
    m_lastSearch = sys.lastSearch;
    // The quick find looks at the names of files.
    sys.lastSearch.m_options.m_switches[SearchOptions::kIgnoreCase] = 1;
    sys.lastSearch.m_options.m_switches[SearchOptions::kFiles] = 1;
    sys.lastSearch.m_options.Column(COL_NAME) = 1;
    // The previous prompter and panel bridge are kept so that TearDown can put them back.
    m_previousPrompter = SetPrompter(&m_prompter);
    m_previousBridge = GetPanelRegistry().Bridge();

    hdxtest::WriteHolidayFolder(m_dir);
    // Stops SetUp if building the Holiday catalog failed, so no test runs without it.
    ASSERT_NO_FATAL_FAILURE(guitest::AddScannedCatalog(m_doc, m_dir.path(), L"Holiday"));

    m_frame = guitest::NewMainFrame(m_doc, m_documents, m_bridge);
    // The three hooks only record events, so commands that hand their work to a runner or an
    // opener can be checked without doing that work.
    m_frame->SetMakeCatalogStarter([this](const std::wstring&) { m_events.push_back("make"); });
    m_frame->SetRescanRunner([this](const CatalogPtr&) { m_events.push_back("rescan"); });
    m_frame->SetOpener([this](const std::wstring& target) {
      m_events.push_back("open:" + Narrow(target));
      return true;
    });
    guitest::ShowAndPaint(m_frame);
    m_frame->Raise();
    guitest::Pump(5);
  }

  void TearDown() override {
    guitest::EndWindowCase(m_previousPrompter);
    GetSys().lastSearch = m_lastSearch;
    GetPanelRegistry().SetBridge(m_previousBridge);
  }

  // Sends the update-UI event a menu would send; a handler that leaves the enabled state alone
  // counts as enabled.
  bool IsEnabled(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
    return !event.GetSetEnabled() || event.GetEnabled();
  }

  // 1 or 0 when a handler set the check mark, -1 when none did.
  int Checked(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(m_frame);
    m_frame->ProcessWindowEvent(event);
    return event.GetSetChecked() ? (event.GetChecked() ? 1 : 0) : -1;
  }

  // The catalog's top folder in the file list with readme.txt selected.
  void SelectAFile() {
    if (m_doc.m_catalogs.empty()) return;  // after the walk's new document
    CCatalogPane* tree = m_frame->CatalogTree();
    tree->SelectItem(tree->FindCatalogItem(m_doc.m_catalogs.at(0)->m_id));
    // Applies the tree selection at once, so the file list shows the catalog's top folder before
    // readme.txt is looked up.
    tree->FlushSelection();
    guitest::Pump(3);
    HDXView* list = m_frame->FileList();
    list->DeselectAll();
    const long row = list->Model().FindRow(L"readme.txt");
    // An ASSERT here returns only from this helper; the caller then carries on with no file
    // selected.
    ASSERT_GE(row, 0);
    list->SelectItem(row, true);
    list->SetFocusedItem(row);
    guitest::Pump(3);
  }

  // Runs `action` with every dialog cancelled and every question answered
  // as cancelled; what it did.
  Events Run(const std::function<void()>& action) {
    m_events.clear();
    {
      DialogCanceller canceller(m_events);
      action();
      guitest::Pump(3);
    }
    return m_events;
  }

  // Dispatches wxEVT_MENU through the frame's own handlers, the path a menu-bar choice takes.
  Events RunCommand(int id) {
    return Run([&] {
      wxCommandEvent command(wxEVT_MENU, id);
      command.SetEventObject(m_frame);
      m_frame->ProcessWindowEvent(command);
    });
  }

  hdxtest::TempDir m_dir;
  wxFileHistory m_history{8};  // outlives the frame, which uses its menu
  HDXDoc m_doc;
  // Members are built in declaration order, so m_doc exists before the controller that takes it,
  // and m_events before the prompter that holds a reference to it.
  DocumentController m_documents{m_doc};
  WxMessageBridge m_bridge;
  Events m_events;
  RecordingPrompter m_prompter{m_events};
  Prompter* m_previousPrompter = nullptr;
  fqx::MessageBridge* m_previousBridge = nullptr;
  SearchSettings m_lastSearch;
  CMainFrame* m_frame = nullptr;
};

// Used only in failure messages, to show everything a command did.
std::string Joined(const Events& events) {
  std::string text;
  for (const std::string& e : events) text += "[" + e + "] ";
  return text;
}

// `wanted` may name alternatives separated by "|".
bool Has(const Events& events, const std::string& wanted) {
  size_t start = 0;
  while (true) {
    const size_t bar = wanted.find('|', start);
    const std::string one = wanted.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    for (const std::string& e : events)
      if (e.find(one) != std::string::npos) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

// What each menu command must do when run in the walk's state. A check
// item must flip its mark (and the walk flips it back); a radio item must
// take the mark.
struct Expected {
  int id;
  std::string event;  // a line that must be among its events; empty: check or radio mark
};

// Each event line is matched with Has, so it may be a prefix such as ask:save: or a set of
// alternatives; observed state such as folder:root and catalogs:0 is appended by the walk itself.
const Expected kMenuCommands[] = {
    {ID_FILE_OPEN, "ask:file:"},
    {ID_FILE_SAVE, "ask:save:"},
    {ID_FILE_SAVE_AS, "ask:save:"},
    {ID_FILE_PRINT_SETTING, "dialog:CExportInfoDlg"},
    {ID_FILE_IMPORT_CSV, "ask:file:インポートするファイルを選んでください"},
    {ID_FILE_IMPORT_CSV_CUSTOM, "dialog:CImportCsvCustomDlg"},
    {ID_FILE_IMPORT_HTML, "ask:file:インポートするファイルを選んでください"},
    {ID_FILE_IMPORT_OTHER, "dialog:CImportCsvAppDlg"},
    {ID_FILE_EXPORT_CSV, "dialog:CExportInfoDlg"},
    {ID_FILE_EXPORT_HTML, "dialog:CExportInfoDlg"},
    {ID_EDIT_MAKE_CATALOG, "make"},
    {ID_EDIT_SET_PASSWORD, "ask:text:パスワードの設定"},
    {ID_EDIT_UP_FOLDER, "folder:root"},
    {ID_EDIT_SEARCH, "dialog:CSearchDlg"},
    {ID_EDIT_QUICK_SEARCH, "focus:search bar"},
    {ID_EDIT_FIND_NEXT, "selected:readme.txt"},
    {ID_EDIT_QUERY_SEARCH, "dialog:CQuerySearchDlg"},
    {ID_EDIT_COMPARE_FILES, "dialog:CCompareFilesBeginDlg"},
    {ID_VIEW_TOOLBAR, ""},
    {ID_VIEW_STATUS_BAR, ""},
    {ID_VIEW_SEARCH_BAR, ""},
    {ID_VIEW_THUMB_SCALE_BAR, ""},
    {ID_VIEW_SEARCH_RESULT_PANEL, ""},
    {ID_VIEW_LOG_PANEL, ""},
    {ID_VIEW_PROPERTY_PANEL, ""},
    {ID_VIEW_FIX_TOOLBAR, ""},
    {ID_VIEW_LIST_THUMBNAIL, ""},
    {ID_VIEW_LIST_DETAIL, ""},
    {ID_VIEW_CATALOGSHEET, "dialog:CCatalogsheetDlg"},
    {ID_TOOL_DEVICE_INFO, "dialog:CDeviceInspectorDlg"},
    {ID_TOOL_PRESET_MANAGER, "dialog:CPresetManageDlg"},
    {ID_TOOL_OPTIONS, "dialog:COptionSheet"},
    // The page opened, or the message that the build made none.
    {ID_HELP_INDEX, "open:|ask:message:ヘルプファイルが見つかりませんでした"},
    {ID_APP_ABOUT, "dialog:CAboutDlg"},
    {ID_SEARCH_OPTIONS, "ask:menu"},
    // A recent file that is gone: the open says so.
    {ID_FILE_MRU_FILE1, "ファイルを開けませんでした。"},
    // Last: these replace the document and close the window.
    {ID_FILE_NEW, "catalogs:0"},
    {ID_APP_EXIT, "closed"},
};

TEST_F(CommandWalk, EveryMenuItemIsEnabledAndAnswers) {
  // A recent file that does not exist gives ID_FILE_MRU_FILE1 an entry to open; at the end the
  // history must be empty, showing the failed open removed it.
  m_history.AddFileToHistory(m_dir.WFile("gone.hdxc"));
  m_frame->SetFileHistory(&m_history);
  std::vector<MenuCommandLine> items;
  wxMenuBar* bar = m_frame->GetMenuBar();
  for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    CollectItems(bar->GetMenu(i), bar->GetMenuLabel(i).ToStdString(wxConvUTF8), &items);

  // One table row per id; if an id appeared twice, only its last row would be kept.
  std::map<int, const Expected*> expected;
  for (const Expected& e : kMenuCommands) expected[e.id] = &e;
  // Every item of the bar has its line in the table.
  for (const MenuCommandLine& item : items)
    EXPECT_TRUE(expected.count(item.id) || kRightlyDisabled.count(item.id)) << item.path << " is not walked";

  // The weak reference becomes null once the frame is destroyed, which is how the walk tells that
  // Exit closed it.
  const wxWeakRef<CMainFrame> frame(m_frame);
  std::map<int, std::string> paths;
  for (const MenuCommandLine& item : items) paths[item.id] = item.path;
  for (const Expected& e : kMenuCommands) {
    // Commands not in the menu bar, such as ID_SEARCH_OPTIONS, are traced by their numeric id.
    const std::string path = paths.count(e.id) ? paths[e.id] : "search bar > " + std::to_string(e.id);
    SCOPED_TRACE(path);
    // Selecting readme.txt again before each command undoes what the previous one changed.
    SelectAFile();
    // Opening the photos folder first gives Up Folder a folder to go up from; folder:root
    // afterwards shows it went back to the catalog's top folder.
    if (e.id == ID_EDIT_UP_FOLDER) m_frame->FileList()->OpenItem(m_frame->FileList()->Model().FindRow(L"photos"));
    // F3 goes on from the quick find's first match (notes.md).
    if (e.id == ID_EDIT_FIND_NEXT) {
      ASSERT_TRUE(FileListQuickFind(m_frame->FileList(), L"e"));
    }
    ASSERT_TRUE(IsEnabled(e.id)) << path << " is disabled";
    const int markBefore = Checked(e.id);
    Events events = RunCommand(e.id);
    guitest::Pump(3);
    // After the command the walk appends observed state as events: the folder shown, focus in the
    // search bar, the selected rows and the catalog count, so such lines match like recorded
    // questions.
    if (!frame) {
      events.push_back("closed");
    } else {
      HDXView* list = m_frame->FileList();
      const CatalogFolder* folder = list->Model().CurrentFolder();
      if (folder && folder == m_doc.m_catalogs.at(0)->GetRootFolder().get()) events.push_back("folder:root");
      wxWindow* focus = wxWindow::FindFocus();
      CSearchBar* search = m_frame->SearchBar();
      if (focus && (focus == search || search->IsDescendant(focus))) events.push_back("focus:search bar");
      for (long row = list->GetNextSelected(-1); row >= 0; row = list->GetNextSelected(row))
        if (const CatalogItem* item = list->Model().ItemAt(row)) events.push_back("selected:" + Narrow(item->GetName()));
      events.push_back("catalogs:" + std::to_string(m_doc.m_catalogs.size()));
    }
    if (!e.event.empty()) {
      EXPECT_TRUE(Has(events, e.event)) << path << " did " << Joined(events) << "; wanted " << e.event;
      continue;
    }
    // For check and radio items: a mark must show after the command; a radio item must hold it, a
    // check item must have changed, and is run again so the later commands see the starting
    // layout.
    const int markAfter = Checked(e.id);
    ASSERT_NE(-1, markAfter) << path << " shows no mark";
    const auto found = std::find_if(items.begin(), items.end(), [&](const MenuCommandLine& m) { return m.id == e.id; });
    ASSERT_NE(items.end(), found);
    if (found->kind == wxITEM_RADIO) {
      EXPECT_EQ(1, markAfter) << path << " did not take the mark";
      continue;
    }
    EXPECT_NE(markBefore, markAfter) << path << " did not switch";
    RunCommand(e.id);
    EXPECT_EQ(markBefore, Checked(e.id)) << path << " did not switch back";
  }
  // The walk ends with Exit, so the frame must be gone by now.
  EXPECT_EQ(nullptr, frame.get());
  EXPECT_EQ(0u, m_history.GetCount()) << "the recent file that is gone stays in the list";
}

// Each rightly disabled id must exist in the menu bar and report disabled, so a table entry cannot
// outlive its command.
TEST_F(CommandWalk, TheRightlyDisabledCommandsAreInTheMenuAndOff) {
  SelectAFile();
  for (const auto& [id, why] : kRightlyDisabled) {
    EXPECT_NE(nullptr, m_frame->GetMenuBar()->FindItem(id)) << why;
    EXPECT_FALSE(IsEnabled(id)) << why;
  }
}

// Only normal, check and radio tools with a real id are checked, other kinds are skipped; a button
// passes when its id is in the menu bar or in the walked table.
TEST_F(CommandWalk, EveryBarButtonIsAMenuCommandOrAnswers) {
  SelectAFile();
  wxAuiToolBar* bars[] = {m_frame->MainToolBar(), m_frame->SearchBar()};
  for (wxAuiToolBar* bar : bars) {
    for (size_t i = 0; i < bar->GetToolCount(); ++i) {
      const wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
      if (tool->GetKind() != wxITEM_NORMAL && tool->GetKind() != wxITEM_CHECK && tool->GetKind() != wxITEM_RADIO)
        continue;
      const int id = tool->GetId();
      if (id == wxID_ANY || id < 0) continue;
      const std::string label = tool->GetLabel().ToStdString(wxConvUTF8);
      EXPECT_TRUE(IsEnabled(id)) << label;
      const bool inMenu = m_frame->GetMenuBar()->FindItem(id) != nullptr;
      const bool walked = std::any_of(std::begin(kMenuCommands), std::end(kMenuCommands),
                                      [id](const Expected& e) { return e.id == id; });
      EXPECT_TRUE(inMenu || walked) << label << " has no command the walk covers";
    }
  }
}

// The panes' context menus: every entry enabled, and each one answers.
class PaneMenuWalk : public CommandWalk {
 protected:
  // Shows the menu once (dismissed) to read it, then chooses each entry in
  // turn; `prepare` puts the pane back into its state before each.
  // `greyed` names the entries that are rightly greyed in that state.
  void Walk(const char* name, const std::function<void()>& prepare, const std::function<void()>& show,
            const std::map<int, std::string>& wanted, const std::map<int, const char*>& greyed = {}) {
    SCOPED_TRACE(name);
    prepare();
    // The first show has no scripted choice, so the menu is dismissed and only lastMenu is kept.
    Run(show);
    const std::vector<PopupMenuEntry> menu = m_prompter.lastMenu;
    ASSERT_FALSE(menu.empty()) << name << " showed no menu";
    for (const PopupMenuEntry& entry : menu) {
      // An entry with id 0 and no submenu is taken as a separator.
      if (entry.id == 0 && entry.submenu.empty()) continue;  // separator
      const std::string label = Narrow(entry.label);
      if (greyed.count(entry.id)) {
        EXPECT_FALSE(entry.enabled) << name << " > " << label << " should be greyed: " << greyed.at(entry.id);
        continue;
      }
      EXPECT_TRUE(entry.enabled) << name << " > " << label << " is greyed";
      const auto expected = wanted.find(entry.id);
      if (expected == wanted.end()) {
        ADD_FAILURE() << name << " > " << label << " is not walked";
        continue;
      }
      prepare();
      // One choice per run, taken by the single menu that show opens.
      m_prompter.menuChoices = {entry.id};
      const Events events = Run(show);
      EXPECT_TRUE(Has(events, expected->second))
          << name << " > " << label << " did " << Joined(events) << "; wanted " << expected->second;
    }
  }
};

// The delete question is declined by the recording prompter, so the catalog count stays one.
TEST_F(PaneMenuWalk, TheCatalogTreeMenu) {
  CCatalogPane* tree = m_frame->CatalogTree();
  Walk("catalog tree", [&] { SelectAFile(); }, [&] { tree->ShowContextMenu(); },
       {{ID_CATALOG_DELETE, "ask:message:カタログ\"Holiday\"を削除してもよろしいですか？"},
        {ID_CATALOG_PROPERTIES, "dialog:CCatalogPropertyDlg"},
        {ID_CATALOG_UPDATE, "rescan"}});
  EXPECT_EQ(1u, m_doc.m_catalogs.size());
}

TEST_F(PaneMenuWalk, TheNavigatorMenus) {
  CFolderPane* navigator = m_frame->Navigator();
  const CatalogCategoryPtr discs = m_doc.NewCategory();
  discs->m_name = L"Discs";
  m_doc.GetRootCategory()->AddChild(discs);
  // Filed under it, so deleting it asks first.
  m_doc.m_catalogs.at(0)->m_categoryId = discs->m_id;
  navigator->OnInitialUpdate();
  QueryItems& queries = GetSys().queryItems;
  // The stored queries are saved, replaced by one known query for the walk, and restored at the
  // end.
  const std::vector<QueryItem> saved = queries.GetItems();
  queries.ReplaceWithStored({});
  const int32_t query = queries.AddQuery(L"big files", L"$.Size > 1000", 0);
  navigator->FillQueries();
  // Builds a prepare step that selects the given item again and lets the selection events run.
  const auto select = [navigator](wxTreeItemId item) {
    return [navigator, item] {
      navigator->SelectItem(item);
      guitest::Pump(2);
    };
  };
  const auto show = [navigator] { navigator->ShowContextMenu(); };
  Walk("navigator category root", select(navigator->CategoryRoot()), show,
       {{ID_CATEGORY_NEW, "ask:text:"}});
  const wxTreeItemId category = navigator->GetLastChild(navigator->CategoryRoot());
  ASSERT_TRUE(category.IsOk());
  Walk("navigator category", select(category), show,
       {{ID_CATEGORY_NEW, "ask:text:"}, {ID_CATEGORY_DELETE, "ask:message:"}, {ID_CATEGORY_RENAME, "ask:text:"}});
  Walk("navigator query root", select(navigator->QueryRoot()), show, {{ID_QUERY_NEW, "ask:text:検索クエリの新規作成"}});
  // Choosing a saved query runs it; the walk leaves running to other tests.
  navigator->SetQueryRunner([](const QueryItem&) {});
  Walk("navigator query", select(navigator->FindItemByValue(navigator->QueryRoot(), static_cast<uint32_t>(query))),
       show,
       {{ID_QUERY_NEW, "ask:text:検索クエリの新規作成"},
        {ID_QUERY_DELETE, "ask:message:"},
        {ID_QUERY_RENAME, "ask:text:"},
        {ID_QUERY_EDIT, "dialog:CQuerySearchDlg"}});
  queries.ReplaceWithStored(saved);
}

TEST_F(PaneMenuWalk, TheFileListMenu) {
  // Every digest is there to copy.
  for (const CatalogItemPtr& child : m_doc.m_catalogs.at(0)->GetRootFolder()->Children()) {
    if (child->GetName() != L"readme.txt") continue;
    ASSERT_TRUE(child->SetMd5(std::wstring(32, L'a')));
    ASSERT_TRUE(child->SetCrc32(std::wstring(8, L'b')));
    ASSERT_TRUE(child->SetSha1(std::wstring(40, L'c')));
    ASSERT_TRUE(child->SetSha256(std::wstring(64, L'd')));
    ASSERT_TRUE(child->SetSha512(std::wstring(128, L'e')));
  }
  HDXView* list = m_frame->FileList();
  // The clipboard is primed with "-" so that only a copy by the chosen entry leaves a different
  // text, which is then recorded as a clipboard: event.
  const auto showAndRead = [&] {
    CopyTextToClipboard(1, L"-");
    list->OnItemContextMenu();
    const std::wstring copied = guitest::ClipboardText();
    if (copied != L"-") m_events.push_back("clipboard:" + Narrow(copied));
  };
  Walk("file list", [&] { SelectAFile(); }, showAndRead,
       {{kCopyName, "clipboard:readme.txt"},
        {kCopyNameNoExtension, "clipboard:readme"},
        {kCopyPath, "readme.txt"},
        {kCopyMd5, "clipboard:" + std::string(32, 'a')},
        {kCopyCrc32, "clipboard:" + std::string(8, 'b')},
        {kCopySha1, "clipboard:" + std::string(40, 'c')},
        {kCopySha256, "clipboard:" + std::string(64, 'd')},
        {kCopySha512, "clipboard:" + std::string(128, 'e')},
        {kShowTotalSize, "ask:message:5 バイト"},
        {kRemoveThumbnails, "ask:message:サムネイル情報を削除してもよろしいですか？"},
        {kEditItem, "dialog:CCatalogItemEditDlg"}});
}

}  // namespace

namespace {

TEST_F(PaneMenuWalk, TheSearchResultMenu) {
  // The narrowing runs its worker through the panels' bridge.
  GetPanelRegistry().SetBridge(&m_bridge);
  CPanelFrame* results = m_frame->ResultPanel()->Panel();
  // Sends a right-click list event straight to the results list, so its context menu opens without
  // real mouse input.
  const auto show = [results] {
    wxListEvent click(wxEVT_LIST_ITEM_RIGHT_CLICK, results->List()->GetId());
    click.SetEventObject(results->List());
    results->List()->GetEventHandler()->ProcessEvent(click);
  };
  Walk("search results", [&] { SelectAFile(); }, show, {{1, "dialog:CNarrowSearchDlg"}},
       {{2, "there is no earlier result to go back to"}});
}

TEST_F(PaneMenuWalk, ThePropertyPanelMenu) {
  // The property panel is switched on through its view command first, so its window exists and has
  // a row layout.
  wxCommandEvent toggle(wxEVT_MENU, ID_VIEW_PROPERTY_PANEL);
  m_frame->ProcessWindowEvent(toggle);
  guitest::Pump(5);
  CPropertyPanelWnd* panel = m_frame->PropertyPanel()->Window();
  const auto show = [&] {
    CopyTextToClipboard(1, L"-");
    // The right-click lands two pixels inside the value cell of the first row, converted to screen
    // coordinates as a context-menu event carries them.
    const PixelRect value = panel->RowLayout().rows.at(0).value;
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, panel->GetId(), panel->ClientToScreen(wxPoint(value.x + 2, value.y + 2)));
    menu.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(menu);
    const std::wstring copied = guitest::ClipboardText();
    if (copied != L"-") m_events.push_back("clipboard:" + Narrow(copied));
  };
  const auto prepare = [&] {
    // Putting readme.txt into the panel makes the first row's value the text that entry 1 must
    // copy.
    SelectAFile();
    panel->SetCatalogItem(m_frame->FileList()->Model().ItemAt(m_frame->FileList()->Model().FindRow(L"readme.txt")));
    guitest::Pump(3);
  };
  Walk("property panel", prepare, show, {{1, "clipboard:readme.txt"}});
}

}  // namespace
