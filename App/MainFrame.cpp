/*
 * Builds and runs the main window: a toolbar, search bar and scale bar in the top row, a
 * three-column splitter as the centre pane, and three hidden bottom panels, all under one AUI
 * manager. The constructor's order matters, because every bar and panel must already be a pane
 * before the saved perspective and band layout are applied. Application messages arrive through
 * OnAppMessage and are passed on to the panes with BroadcastToFramePanes. On close, the document
 * is offered for saving, then the layout is written once to the options and the settings file, and
 * the frame is destroyed.
 */
#include "App/MainFrame.h"

#include <wx/artprov.h>
#include <wx/evtloop.h>
#include <wx/aui/auibar.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/wupdlock.h>

#include <algorithm>

#include "App/FrameCommandIds.h"
#include "App/MainFramePanes.h"
#include "App/Profile.h"
#include "App/QuickSearchDecision.h"
#include "App/SearchBar.h"
#include "App/ThumbImageScaleBar.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "View/LogPanel.h"
#include "Main/LogQueue.h"
#include "Main/Options.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentController.h"
#include "Search/QuerySearchingDlg.h"
#include "Search/SearchRequest.h"
#include "Search/SearchingDlg.h"
#include "View/CatalogPane.h"
#include "View/FlatSplitterWnd.h"
#include "View/FolderPane.h"
#include "View/HDXView.h"
#include "Export/OutputTarget.h"
#include "View/PanelFrame.h"
#include "View/PropertyPanel.h"
#include "View/SearchResultPanel.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/shell/fqx_media_notify.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "ui/ShownPosition.h"

using namespace hdx;
using fqx::FrameMessage;

namespace {

constexpr wchar_t kAppTitle[] = L"Harrowdex";
constexpr wchar_t kBarStateSection[] = L"BarState";
constexpr wchar_t kBarStateKey[] = L"Layout";
// Field 0 stretches (-1); the other three fields have fixed pixel widths.
constexpr int kStatusWidths[4] = {-1, 120, 120, 200};

// AUI pane names: the three bands, then the three panels.
const wchar_t* const kBandNames[3] = {L"toolbar", L"searchbar", L"scalebar"};
// The order here matches kPanelCaptions, kPanelIds and PanelWindow, index by index.
const wchar_t* const kPanelNames[3] = {L"SearchResultPanel", L"LogPanel", L"PropertyPanel"};
const wchar_t* const kPanelCaptions[3] = {L"検索結果", L"ログ", L"Property"};
const int kPanelIds[3] = {kSearchResultPanelId, kLogPanelId, kPropertyPanelId};

uint32_t Msg(FrameMessage m) { return static_cast<uint32_t>(m); }

struct ToolButton {
  int id;
  const wchar_t* label;
  wxArtID art;
};

// An entry with a null label adds a separator; the id and art of such an entry are not read.
const ToolButton kToolButtons[] = {
    {ID_FILE_NEW, L"新規", wxART_NEW},
    {ID_FILE_OPEN, L"開く", wxART_FILE_OPEN},
    {ID_FILE_SAVE, L"保存", wxART_FILE_SAVE},
    {ID_FILE_PRINT_SETTING, L"印刷", wxART_PRINT},
    {0, nullptr, {}},
    {ID_EDIT_MAKE_CATALOG, L"作成", wxART_HARDDISK},
    {ID_EDIT_SEARCH, L"検索", wxART_FIND},
    {0, nullptr, {}},
    {ID_VIEW_LIST_DETAIL, L"詳細", wxART_REPORT_VIEW},
    {ID_VIEW_LIST_THUMBNAIL, L"画像", wxART_LIST_VIEW},
    {0, nullptr, {}},
    {ID_EDIT_UP_FOLDER, L"上へ", wxART_GO_UP},
};

// Runs the frame's size handling, the layout's first, with the frame
// frozen: the layout repaints each pane it moves and each toolbar at once,
// painting the frame over and over; frozen, it is painted once after.
// Pushed over the layout's own handler, so it sees the event first.
class FrozenSizing : public wxEvtHandler {
 public:
  explicit FrozenSizing(wxWindow* frame) : m_frame(frame) {
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      wxWindowUpdateLocker frozen(m_frame);
      // The event is forwarded down the chain while the locker lives, so every repaint the layout
      // triggers is held until the locker goes out of scope.
      if (wxEvtHandler* next = GetNextHandler()) next->ProcessEvent(event);
    });
  }

 private:
  wxWindow* m_frame;
};

}  // namespace

CMainFrame::CMainFrame(HDXDoc& doc, const wxRect& place)
    : wxFrame(nullptr, wxID_ANY, kAppTitle, place.GetPosition(), place.GetSize()),
      m_options(GetSys().options),
      m_doc(doc) {
  LibraryLogLine(LOG_CHANNEL_INFO, L"CMainFrame.OnCreate");
  m_aui.SetManagedWindow(this);
  // Pushed after SetManagedWindow, which pushes the docking manager's own handler, so this one
  // sits on top of it; PopEventHandler(true) in the destructor deletes it.
  PushEventHandler(new FrozenSizing(this));
  CreateBars();
  CreateStatusBar(4, wxSTB_DEFAULT_STYLE, kStatusBarId);
  GetStatusBar()->SetStatusWidths(4, kStatusWidths);
  CreateClientArea();
  CreatePanels();
  ConnectPanes();
  // Applied after the bars and panels exist, so every name the saved perspective may use is
  // already a pane.
  RestoreBarState();
  CreateMainMenu();
  // The band layout and grippers do not depend on the media watcher: a
  // watcher that failed to start is the application's to log.
  ApplyBands(LoadBandLayout(LoadProfile(), CurrentBands()));
  ApplyToolBarGrippers();
  m_aui.Update();
  BindCommands();
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  AppendArchiverLines();
  // Asks for media-inserted and drive-added notices addressed to this frame's target id.
  fqx::RegisterMediaNotify(TargetId(), fqx::MEDIA_EVENT_MEDIA_INSERTED | fqx::MEDIA_EVENT_DRIVE_ADDED);
  GetPanelRegistry().RegisterPanel(TargetId());
  // Exports and the search-result printer read the hits the panel shows.
  SetItemHitsProvider([this] {
    const std::vector<CatalogItem*>& hits = SearchResults().CurrentItemHits();
    // Copies the panel's list into a vector of const pointers; the panel's own vector is not kept.
    return std::vector<const CatalogItem*>(hits.begin(), hits.end());
  });
}

// Clears what the constructor and SetDocumentController registered, so no callback or registry
// entry still points at this frame once it is gone.
CMainFrame::~CMainFrame() {
  SetItemHitsProvider({});
  fqx::UnregisterMediaNotify(TargetId());
  GetPanelRegistry().UnregisterPanel(TargetId());
  if (m_documents) {
    m_documents->m_onDocumentReplaced = nullptr;
    m_documents->m_onTitleChanged = nullptr;
  }
  PopEventHandler(true);
  m_aui.UnInit();
}

void CMainFrame::CreateBars() {
  m_toolBar = new wxAuiToolBar(this, kMainToolBarId, wxDefaultPosition, wxDefaultSize,
                               wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT | wxAUI_TB_GRIPPER);
  // Pairs of command id and image index, handed to the main menu so that its items show the same
  // images as the tool buttons.
  std::vector<std::pair<int, int>> buttons;
  for (const ToolButton& b : kToolButtons) {
    if (!b.label) {
      m_toolBar->AddSeparator();
      continue;
    }
    const wxBitmap image = wxArtProvider::GetBitmap(b.art, wxART_TOOLBAR, wxSize(16, 16));
    const int index = m_toolImages.Add(image);
    buttons.emplace_back(b.id, index);
    m_toolBar->AddTool(b.id, b.label, image, b.label);
  }
  m_toolBar->Realize();
  m_mainMenu.AddToolbar(&m_toolImages, std::move(buttons));

  m_searchBar = new CSearchBar(this, TargetId(), GetSys().searchHistory);
  // Moving the slider stores the position in the options and sends it to every frame pane as
  // WM_APP_THUMB_SCALE.
  m_scaleBar = new CThumbImageScaleBar(this, m_options.TrackPos, [this](int position) {
    m_options.TrackPos = position;
    BroadcastToFramePanes(Msg(FrameMessage::WM_APP_THUMB_SCALE), static_cast<fqx::MsgWParam>(position));
  });
  wxAuiToolBar* bars[3] = {m_toolBar, m_searchBar, m_scaleBar};
  // All three bars start in row 0 at positions 0 to 2, without the manager's gripper and refusing
  // left or right docking; the bars' own grippers are set in ApplyToolBarGrippers.
  for (int i = 0; i < 3; ++i) {
    m_aui.AddPane(bars[i], wxAuiPaneInfo()
                               .Name(kBandNames[i])
                               .ToolbarPane()
                               .Top()
                               .Row(0)
                               .Position(i)
                               .Gripper(false)
                               .LeftDockable(false)
                               .RightDockable(false));
  }
}

void CMainFrame::CreateClientArea() {
  LibraryLogLine(LOG_CHANNEL_INFO, L"CMainFrame.OnCreateClient");
  // One row of three columns (navigator, catalog tree, file list); m_panes keeps them by column
  // for focusing and for saving sizes.
  m_splitter = new CFlatSplitterWnd(this, 1, 3);
  m_navigator = CreateNavigatorPane(m_splitter, &m_doc);
  m_catalogTree = CreateCatalogTreePane(m_splitter, &m_doc);
  m_fileList = CreateFileListPane(m_splitter, &m_doc);
  m_panes[0] = m_navigator;
  m_panes[1] = m_catalogTree;
  m_panes[2] = m_fileList;
  for (int column = 0; column < 3; ++column) m_splitter->SetPane(0, column, m_panes[column]);
  const int widths[2] = {m_options.WndSplit_Main_0_0.cx, m_options.WndSplit_Main_0_1.cx};
  // Only the first two columns get a width, and a stored width of zero or less falls back to 200.
  for (int column = 0; column < 2; ++column)
    m_splitter->SetColumnInfo(column, widths[column] > 0 ? widths[column] : 200, kSplitterMinimum);
  m_aui.AddPane(m_splitter, wxAuiPaneInfo().Name(L"splitter").CenterPane());
  m_splitter->RecalcLayout();
}

void CMainFrame::CreatePanels() {
  m_resultPanel = CreateSearchResultPanel(this);
  m_logPanel = new CLogPanel(this);
  m_logPanel->SetOptions(&m_options);
  m_propertyPanel = CreatePropertyPanel(this, &m_doc);
  const IniFile profile = LoadProfile();
  for (int i = 0; i < 3; ++i) {
    wxWindow* panel = PanelWindow(i);
    panel->SetId(kPanelIds[i]);
    wxAuiPaneInfo info;
    // Every panel starts hidden with a best size of 400 by 160; an applied perspective then
    // decides what shows.
    info.Name(kPanelNames[i]).Caption(kPanelCaptions[i]).BestSize(400, 160).MinSize(100, 60).Hide();
    // Only a Floating value of exactly 1 floats the panel; any other value docks it at the bottom
    // on layer 0.
    if (profile.GetInt(kPanelSections[i], L"Floating", 0) == 1)
      info.Float().FloatingPosition(0, 0);
    else
      info.Bottom().Layer(0);
    m_aui.AddPane(panel, info);
  }
  m_panelsCreated = true;
}

void CMainFrame::ConnectPanes() {
  // The panes and the result panel ask for focus through this sink, which goes through the same
  // routing as a WM_APP_FOCUS_PANE message.
  const auto focus = [this](int pane, int lParam) {
    OnFocusPane(static_cast<fqx::MsgWParam>(pane), static_cast<fqx::MsgLParam>(lParam));
  };
  m_navigator->SetFocusPaneSink(focus);
  m_catalogTree->SetFocusPaneSink(focus);
  m_fileList->SetFocusPaneSink(focus);
  m_fileList->SetStatusSink([this](int pane, const std::wstring& text) { SetStatusField(pane, text); });
  CPanelFrame* results = m_resultPanel->Panel();
  results->SetStatusSink([this](int pane, const std::wstring& text) { SetStatusField(pane, text); });
  results->SetFocusPaneSink(focus);
  results->SetFramePaneSink([this](uint32_t msg, fqx::MsgWParam wParam) { BroadcastToFramePanes(msg, wParam); });
  m_navigator->SetQueryRunner([this](const QueryItem& query) {
    // Saved queries do nothing while no message bridge is set.
    if (m_bridge) RunSavedQuery(this, *m_bridge, m_doc, query);
  });
}

wxWindow* CMainFrame::SearchResultPanel() const { return m_resultPanel; }

const SearchResultSource& CMainFrame::SearchResults() const { return m_resultPanel->Panel()->Model(); }

void CMainFrame::SetStatusField(int pane, const std::wstring& text) {
  wxStatusBar* bar = GetStatusBar();
  // A pane index outside the bar's fields is ignored.
  if (bar && pane >= 0 && pane < bar->GetFieldsCount()) bar->SetStatusText(text, pane);
}

void CMainFrame::SetDocumentController(DocumentController* documents) {
  // The old controller's callbacks are cleared first so that it stops calling into this frame;
  // with a null controller the title is just the program name.
  if (m_documents) {
    m_documents->m_onDocumentReplaced = nullptr;
    m_documents->m_onTitleChanged = nullptr;
  }
  m_documents = documents;
  if (m_documents) {
    m_documents->m_onDocumentReplaced = [this] { InitialUpdatePanes(); };
    m_documents->m_onTitleChanged = [this] { UpdateTitle(); };
  }
  UpdateTitle();
}

void CMainFrame::UpdateTitle() {
  // A controller title T gives "T - Harrowdex".
  SetTitle(m_documents ? m_documents->GetTitle() + L" - " + kAppTitle : std::wstring(kAppTitle));
}

void CMainFrame::SetMakeCatalogStarter(MakeCatalogStarter starter) {
  // The flag is read before the starter is moved away; an empty starter clears both the file
  // list's runner and the detection starter.
  const bool installed = static_cast<bool>(starter);
  m_fileList->SetMakeCatalogRunner(std::move(starter));
  if (installed)
    m_make.SetStarter([this](const std::wstring& drivePath) { m_fileList->MakeCatalog(drivePath); });
  else
    m_make.SetStarter({});
}

void CMainFrame::SetRescanRunner(std::function<void(const CatalogPtr&)> runner) {
  // An empty runner clears the tree's runner rather than wrapping nothing.
  if (!runner) {
    m_catalogTree->SetRescanRunner({});
    return;
  }
  m_catalogTree->SetRescanRunner([this, runner = std::move(runner)](const CatalogPtr& catalog) {
    m_make.Rescan([&] { runner(catalog); });
  });
}

void CMainFrame::SetSavedQueryRunner(std::function<void(const QueryItem&)> runner) {
  m_navigator->SetQueryRunner(std::move(runner));
}

void CMainFrame::InitialUpdatePanes() {
  m_navigator->OnInitialUpdate();
  m_catalogTree->OnInitialUpdate();
  m_fileList->OnInitialUpdate();
  // The property panel gets no initial update of its own; it is reset and repainted instead.
  m_propertyPanel->Window()->Reset();
  m_propertyPanel->Window()->Refresh();
}

wxWindow* CMainFrame::PanelWindow(int index) const {
  // The index must be 0 to 2, in kPanelNames order.
  wxWindow* panels[3] = {m_resultPanel, m_logPanel, m_propertyPanel};
  return panels[index];
}

void CMainFrame::RestoreBarState() {
  const std::wstring perspective = LoadProfile().GetString(kBarStateSection, kBarStateKey, L"");
  // Without a saved layout, the panes stay as they were created.
  if (perspective.empty()) return;
  std::set<std::wstring> known;
  for (const wchar_t* name : kBandNames) known.insert(name);
  for (const wchar_t* name : kPanelNames) known.insert(name);
  // The centre pane is added too, because a perspective names every pane, including the splitter.
  known.insert(L"splitter");
  if (!VerifyBarState(perspective, known)) {
    LibraryLogLine(LOG_CHANNEL_ERROR, L"HDX> saved bar state names an unknown bar; not applied");
    return;
  }
  // With false the manager is not updated here; the constructor's later Update applies the result.
  m_aui.LoadPerspective(perspective, false);
}

// Reads each bar's dock row and position, sorts by row and then by position, and marks a band as
// starting a row where its row differs from the one before. Example: toolbar at row 0 pos 0,
// search bar at row 1 pos 0 and scale bar at row 0 pos 1 give ids 0,2,1 with newRow
// true,false,true.
std::vector<BarBand> CMainFrame::CurrentBands() {
  struct Placed {
    BarBand band;
    int row;
    int position;
  };
  std::vector<Placed> placed;
  wxAuiToolBar* bars[3] = {m_toolBar, m_searchBar, m_scaleBar};
  for (int i = 0; i < 3; ++i) {
    const wxAuiPaneInfo& info = m_aui.GetPane(bars[i]);
    // The band id is the bar's index in bars[], which is the index ApplyBands maps back.
    placed.push_back({{i, bars[i]->GetSize().x, false}, info.dock_row, info.dock_pos});
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.row != b.row ? a.row < b.row : a.position < b.position;
  });
  std::vector<BarBand> bands;
  for (size_t i = 0; i < placed.size(); ++i) {
    BarBand band = placed[i].band;
    band.newRow = i == 0 || placed[i].row != placed[i - 1].row;
    bands.push_back(band);
  }
  return bands;
}

void CMainFrame::ApplyBands(const std::vector<BarBand>& bands) {
  wxAuiToolBar* bars[3] = {m_toolBar, m_searchBar, m_scaleBar};
  const std::vector<int> rows = BandRows(bands);
  for (size_t i = 0; i < bands.size(); ++i) {
    // Ids outside 0 to 2 are skipped, so a stored id naming no bar changes nothing.
    if (bands[i].id < 0 || bands[i].id > 2) continue;
    wxAuiToolBar* bar = bars[bands[i].id];
    wxAuiPaneInfo& info = m_aui.GetPane(bar);
    // The position is the band's overall index i, not its index within its row.
    info.Row(rows[i]).Position(static_cast<int>(i));
    const wxSize needed = bar->GetBestSize();
    // A stored width can only widen a bar: a stored 80 for a bar that needs 150 gives 150, and
    // zero or less leaves the size alone.
    if (bands[i].cx > 0) info.BestSize(std::max(bands[i].cx, needed.x), needed.y);
  }
}

void CMainFrame::ApplyToolBarGrippers() {
  // A fixed toolbar hides all three grippers and makes the bars neither movable nor floatable.
  const bool fixed = m_options.FixedToolBar != 0;
  for (wxAuiToolBar* bar : {m_toolBar, static_cast<wxAuiToolBar*>(m_searchBar), static_cast<wxAuiToolBar*>(m_scaleBar)}) {
    bar->SetGripperVisible(!fixed);
    m_aui.GetPane(bar).Movable(!fixed).Floatable(!fixed);
    // Realize runs again so that the bar lays its tools out for the changed gripper.
    bar->Realize();
  }
  m_aui.Update();
}

// Which archivers the program found, for the user reading the log.
void CMainFrame::AppendArchiverLines() {
  const fqx::FqxPtr<fqx::FqxArcMgr>& archivers = GetSys().arcMgr;
  if (!archivers) return;
  for (size_t i = 0; i < archivers->GetArchiverCount(); ++i) {
    const fqx::FqxArcMgr::Archiver* archiver = archivers->GetArchiver(static_cast<int>(i));
    if (!archiver) continue;
    const auto& version = archiver->Entries().getVersion;
    // A missing version entry shows as 0.0; a version of 105 prints as 1.5 and 123 as 1.23.
    const int number = version ? version() : 0;
    AppendLogPanelLine(fqx::FormatString(L"[%s] loaded. version=%d.%d", archiver->m_libraryFileName.c_str(),
                                         number / 100, number % 100));
  }
}

void CMainFrame::BroadcastToFramePanes(uint32_t msg, fqx::MsgWParam wParam) {
  // Messages go out in a fixed order: splitter, the three columns, the three panels, then the
  // scale bar. Windows that are not message targets are skipped, and each delivery gets lParam 0
  // with its result ignored.
  std::vector<wxWindow*> order = {m_splitter, m_panes[0], m_panes[1], m_panes[2],
                                  m_resultPanel, m_logPanel, m_propertyPanel, m_scaleBar};
  for (wxWindow* window : order) {
    auto* target = dynamic_cast<fqx::MessageTarget*>(window);
    if (!target) continue;
    fqx::MsgResult result = 0;
    fqx::DeliverMessage(target->TargetId(), msg, wParam, 0, &result);
  }
}

void CMainFrame::AppendLogPanelLine(const std::wstring& text) {
  // The lock serialises callers of this method; m_logPanel is null until CreatePanels has run.
  std::lock_guard<std::mutex> hold(m_logLock);
  if (m_logPanel) m_logPanel->Edit()->AppendLine(text);
}

fqx::MsgResult CMainFrame::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  // Only the settings-changed and flush-log messages answer 1; every other message, known or not,
  // answers 0.
  switch (static_cast<FrameMessage>(msg)) {
    case FrameMessage::WM_APP_QUICK_SEARCH: OnQuickSearch(); return 0;
    case FrameMessage::WM_APP_SHELL_NOTIFY: OnShellMediaNotify(wParam, lParam); return 0;
    case FrameMessage::WM_APP_SEARCH_BEGIN:
      // Starting a search shows the result panel if it is hidden and never hides it.
      if (!IsPaneShown(m_resultPanel)) TogglePane(m_resultPanel);
      return 0;
    case FrameMessage::WM_APP_SETTINGS_CHANGED: OnSettingsChanged(); return 1;
    case FrameMessage::WM_APP_FOCUS_PANE: OnFocusPane(wParam, lParam); return 0;
    case FrameMessage::WM_APP_FLUSH_LOG: OnFlushLogQueue(); return 1;
    default: return 0;
  }
}

void CMainFrame::OnQuickSearch() {
  const std::wstring text = m_searchBar->GetSearchText();
  // With FindInList, the text is recorded in the search history even when the list has no match; a
  // miss sends focus back to the search box.
  switch (DecideQuickSearch(text, m_options.QuickSearchInFileList != 0)) {
    case QuickSearchAction::FindInList:
      if (!FileListQuickFind(m_fileList, text)) m_searchBar->FocusSearchText();
      GetSys().searchHistory.Add(text);
      break;
    case QuickSearchAction::RefuseEmpty:
      GetPrompter().Message(kEmptySearchTextMessage, kSearchErrorCaption, MessageButtons::Ok, MessageIcon::Error);
      break;
    case QuickSearchAction::Search: {
      if (!m_bridge) break;
      SearchRequest request;
      request.m_document = &m_doc;
      // A quick search reuses the last search settings with the new text; a finder that cannot be
      // built is reported as invalid text.
      if (!CreateFinder(request, QuickSearchSettings(GetSys().lastSearch, text))) {
        GetPrompter().Message(kInvalidSearchTextMessage, kSearchErrorCaption, MessageButtons::Ok, MessageIcon::Error);
        break;
      }
      // Focus moves to the result list only when the search ran.
      if (RunSearch(this, *m_bridge, request)) FocusTargetPane(FocusTarget::SearchResults);
      break;
    }
  }
}

void CMainFrame::OnShellMediaNotify(fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  // wParam carries a pointer to the notification; a null pointer is ignored.
  const auto* notification = reinterpret_cast<const fqx::MediaNotification*>(wParam);
  if (!notification) return;
  // Posted: the watcher waits for this answer, not for the make.
  if (m_make.NoteMediaEvent(static_cast<uint32_t>(lParam), notification->mountPoint, m_options.EnableAutoDetect != 0))
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, ID_MAKE_CATALOG_DETECTED));
}

void CMainFrame::OnSettingsChanged() {
  const ColorSet& colors = m_options.ColorSet;
  m_splitter->SetFlatColors(m_options.SplitBarColorDefault == 0, colors[COLOR_SET_SPLITBAR_LEFT_TOP].back,
                            colors[COLOR_SET_SPLITBAR_RIGHT_BOTTOM].back, colors[COLOR_SET_SPLITBAR].back);
  // The relayout makes the splitter draw its new bar colours.
  m_splitter->RecalcLayout();
}

void CMainFrame::OnFocusPane(fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  // The result panel's visibility is read at the time of the request, so a hidden panel is never
  // focused by this route.
  FocusTargetPane(RouteFocus(wParam, lParam, IsPaneShown(m_resultPanel)));
}

void CMainFrame::FocusTargetPane(FocusTarget target) {
  switch (target) {
    case FocusTarget::Navigator: m_panes[0]->SetFocus(); break;
    case FocusTarget::CatalogTree: m_panes[1]->SetFocus(); break;
    case FocusTarget::FileList: m_panes[2]->SetFocus(); break;
    case FocusTarget::SearchResults: m_resultPanel->FocusResultList(); break;
    case FocusTarget::None: break;
  }
}

void CMainFrame::OnFlushLogQueue() {
  // Each queued line goes through AppendLogPanelLine and so runs under its lock.
  GetLogQueue().Flush([this](const std::wstring& line) { AppendLogPanelLine(line); });
}

bool CMainFrame::IsPaneShown(wxWindow* window) { return m_aui.GetPane(window).IsShown(); }

void CMainFrame::TogglePane(wxWindow* window) {
  wxAuiPaneInfo& info = m_aui.GetPane(window);
  // Only the flag is flipped here; the Update below applies it.
  info.Show(!info.IsShown());
  // The layout repaints each pane it moves, and each toolbar, at once:
  // frozen, the frame is painted once after it.
  wxWindowUpdateLocker frozen(this);
  m_aui.Update();
}

void CMainFrame::SaveLayout() {
  // Runs once per frame; later calls return at once and leave the first saved layout in place.
  if (m_layoutSaved) return;
  m_layoutSaved = true;
  m_options.FrameShow = IsMaximized() ? WS_MAXIMIZE : IsIconized() ? WS_MINIMIZE : 0;
  // In the normal state the rectangle as shown is saved; when maximised or minimised, m_normalRect
  // is saved instead. An empty rectangle leaves the stored FrameRect as it was.
  const wxRect rect = m_options.FrameShow == 0 ? ShownRect(this) : m_normalRect.Rect();
  // Saved as left, top, right, bottom; for example, x 10 with width 800 gives left 10 and right
  // 810.
  if (!rect.IsEmpty()) m_options.FrameRect = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
  // Only the first two columns' sizes are kept, matching the two widths that CreateClientArea
  // restores.
  PaneSize* sizes[2] = {&m_options.WndSplit_Main_0_0, &m_options.WndSplit_Main_0_1};
  for (int column = 0; column < 2; ++column) {
    const wxSize size = m_panes[column]->GetSize();
    *sizes[column] = {size.x, size.y};
  }
  // The panes save their own state before the bars and perspective are read.
  BroadcastToFramePanes(Msg(FrameMessage::WM_APP_SAVE_STATE), 0);

  // Everything destined for the settings is captured first and then written in a single
  // UpdateProfile call.
  const std::vector<BarBand> bands = CurrentBands();
  const std::wstring perspective = m_aui.SavePerspective().ToStdWstring();
  bool floating[3];
  for (int i = 0; i < 3; ++i) floating[i] = m_aui.GetPane(PanelWindow(i)).IsFloating();
  UpdateProfile([&](IniFile& ini) {
    ini.WriteString(kBarStateSection, kBarStateKey, perspective);
    SaveBandLayout(ini, bands);
    for (int i = 0; i < 3; ++i) ini.WriteInt(kPanelSections[i], L"Floating", floating[i] ? 1 : 0);
  });
}

void CMainFrame::OnClose(wxCloseEvent& event) {
  // While a dialog runs its own loop (an open or a save among them, whose
  // worker waits on this window's thread) the close box waits for it, as
  // a disabled window's would.
  const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (event.CanVeto() && loop && !loop->IsMain()) {
    event.Veto();
    return;
  }
  // The save question is asked only when the close can be vetoed; a forced close goes on without
  // asking.
  if (m_documents && event.CanVeto() && !m_documents->SaveModified()) {
    event.Veto();
    return;
  }
  // A volume that came while the question was up waits for it to close;
  // offered now, its dialog's loop would delete this window under it.
  m_make.EndDetection();
  SaveLayout();
  // Unregistered here as well as in the destructor, because Destroy deletes the frame only later
  // and messages should stop reaching it now.
  GetPanelRegistry().UnregisterPanel(TargetId());
  Destroy();
}
