// The main window: the tool bar, search bar and thumbnail scale bar as
// docked tool bars, the status bar of four panes, the three-column flat
// splitter (navigator, catalog tree, file list), the docking panels (search
// results, log, properties) and the menu. It receives the frame's private
// messages, sends its panes theirs in a fixed order, moves worker log lines
// into the log panel, starts a catalog when a medium is mounted, and keeps
// its layout in the settings. UI thread only.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/imaglist.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "App/FrameLayout.h"
#include "App/MakeCatalogGuard.h"
#include "Catalog/Catalog.h"
#include "SaveLoad/ImportFileRequest.h"
#include "libfqx/thread/fqx_message_target.h"
#include "ui/AfterModalDialogs.h"
#include "ui/FqxMfcCustomMainMenu.h"
#include "ui/ShownPosition.h"

class CCatalogPane;
class CFlatSplitterWnd;
class CFolderPane;
class CLogPanel;
class CPropertyPanel;
class CSearchResultPanel;
class HDXDoc;
class HDXView;
class CSearchBar;
class CThumbImageScaleBar;
class wxAuiToolBar;
class wxFileHistory;
struct Options;
struct QueryItem;

namespace fqx {
class MessageBridge;
}  // namespace fqx
namespace hdx {
class DocumentController;
class SearchResultSource;
}  // namespace hdx

class CMainFrame : public wxFrame, public fqx::MessageTarget {
 public:
  // Opens an address or a file with the desktop's default application;
  // false when it could not be handed over.
  using Opener = std::function<bool(const std::wstring& target)>;

  static constexpr int kSplitterMinimum = 100;
  static constexpr const wchar_t* kPanelSections[3] = {L"SearchResultPanel", L"LogPanel", L"PropertyPanel"};

  // The panes show `doc`, which must outlive the frame. A frame given no
  // position is placed by the window manager.
  explicit CMainFrame(HDXDoc& doc, const wxRect& place = wxRect(wxDefaultPosition, wxSize(1000, 700)));
  ~CMainFrame() override;

  // Messages 0 to 2 of WM_APP_SETTINGS_CHANGED's kind go to the splitter,
  // the three splitter panes, the result, log and property panels and the
  // scale bar, in that order, to each that receives private messages.
  void BroadcastToFramePanes(uint32_t msg, fqx::MsgWParam wParam);
  void AppendLogPanelLine(const std::wstring& text);
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // What the application hands over: the document commands, the recent
  // files, the make-catalog controller, the desktop opener, the watcher,
  // the bridge the workers of the comparison, the imports and the making
  // send through (without one those commands are off).
  void SetDocumentController(hdx::DocumentController* documents);
  void SetMessageBridge(fqx::MessageBridge* bridge) { m_bridge = bridge; }
  void SetFileHistory(wxFileHistory* history);
  // Lays the recent files out in the File menu again, after the history
  // changed (the frame does it after its own opens and saves).
  void RefreshRecentFiles();
  // The make-catalog controller, run through the file list.
  void SetMakeCatalogStarter(hdx::MakeCatalogStarter starter);
  void SetRescanRunner(std::function<void(const hdx::CatalogPtr&)> runner);
  // Runs a saved query the navigator chose (the query search).
  void SetSavedQueryRunner(std::function<void(const QueryItem&)> runner);
  void SetOpener(Opener opener) { m_opener = std::move(opener); }
  // Opens the document at `path`; false (reported) when it cannot be read.
  bool OpenDocumentFile(const std::wstring& path);

  // Saves window, splitter, pane, bar and panel layout (the close does it).
  // A maximised or minimised window stores the rectangle it last had
  // between, or the one it started with.
  void SaveLayout();
  // For a window started maximised: the rectangle it started with stays
  // the stored one until the user restores it.
  void KeepStartRectUntilRestored() { m_normalRect.WaitForRestore(); }
  // Every pane's initial update, after a new or opened document.
  void InitialUpdatePanes();
  // The import file chooser: the kind's title and filters; a name chosen
  // without an extension gets the kind's. False when cancelled.
  bool ChooseImportFile(hdx::ImportFileKind kind, std::wstring* path);
  // The export file chooser ("エクスポート", the import's filters and
  // extensions); a file the added extension names is replaced only when
  // the user agrees. False when cancelled.
  bool ChooseExportFile(hdx::ImportFileKind kind, std::wstring* path);

  CFlatSplitterWnd* Splitter() const { return m_splitter; }
  wxWindow* Pane(int column) const { return m_panes[column]; }
  CFolderPane* Navigator() const { return m_navigator; }
  CCatalogPane* CatalogTree() const { return m_catalogTree; }
  HDXView* FileList() const { return m_fileList; }
  CSearchBar* SearchBar() const { return m_searchBar; }
  CThumbImageScaleBar* ScaleBar() const { return m_scaleBar; }
  wxAuiToolBar* MainToolBar() const { return m_toolBar; }
  CLogPanel* LogPanel() const { return m_logPanel; }
  wxWindow* SearchResultPanel() const;
  CSearchResultPanel* ResultPanel() const { return m_resultPanel; }
  // The current item hits the exports and the printer read.
  const hdx::SearchResultSource& SearchResults() const;
  CPropertyPanel* PropertyPanel() const { return m_propertyPanel; }
  wxAuiManager& Aui() { return m_aui; }
  hdx::MakeCatalogGuard& MakeGuard() { return m_make; }
  bool IsPrintPreviewPending() const { return m_printPreview != 0; }
  // The three bands in their present positions.
  std::vector<hdx::BarBand> CurrentBands();
  // Places the bands in that order and rows, each as wide as its CX but
  // never narrower than its tools; the next layout pass shows it.
  void ApplyBands(const std::vector<hdx::BarBand>& bands);
  void ApplyToolBarGrippers();

 private:
  void CreateBars();
  void CreateClientArea();
  void ConnectPanes();
  void SetStatusField(int pane, const std::wstring& text);
  void CreatePanels();
  void CreateMainMenu();
  void UpdateTitle();
  void AppendArchiverLines();
  void RestoreBarState();
  wxWindow* PanelWindow(int index) const;
  void TogglePane(wxWindow* window);
  bool IsPaneShown(wxWindow* window);

  void OnClose(wxCloseEvent& event);
  void OnQuickSearch();
  void OnShellMediaNotify(fqx::MsgWParam wParam, fqx::MsgLParam lParam);
  void OnSettingsChanged();
  void OnFocusPane(fqx::MsgWParam wParam, fqx::MsgLParam lParam);
  void OnFlushLogQueue();
  void FocusTargetPane(hdx::FocusTarget target);

  // Commands (MainFrameCommands.cpp).
  void BindCommands();
  void OnCommand(wxCommandEvent& event);
  void OnUpdateCommand(wxUpdateUIEvent& event);
  bool RouteToPanes(wxEvent& event);
  void OnSetPassword();
  void OnSearchOptions();
  void OnHelpIndex();
  void OnOptions();
  void OnCyclePane(int step);
  void OnFileOpen();
  bool IsFileListCommand(int id) const;
  void OnUpdateFileListCommand(wxUpdateUIEvent& event);
  void OnFileListCommand(int id);
  bool CanRunWorkerCommand() const;
  void OnWorkerCommand(int id);
  void OnImport(int id);
  void OnSearchCommand(int id);

  wxAuiManager m_aui;
  wxImageList m_toolImages{16, 16, true, 9};
  int m_printPreview = 0;
  hdx::MakeCatalogGuard m_make;
  hdx::AfterModalDialogs m_afterModal{this};
  wxAuiToolBar* m_toolBar = nullptr;
  CSearchBar* m_searchBar = nullptr;
  CThumbImageScaleBar* m_scaleBar = nullptr;
  CFlatSplitterWnd* m_splitter = nullptr;
  wxWindow* m_panes[3] = {};
  CFolderPane* m_navigator = nullptr;
  CCatalogPane* m_catalogTree = nullptr;
  HDXView* m_fileList = nullptr;
  fqx::FqxMfcCustomMainMenu m_mainMenu;
  CSearchResultPanel* m_resultPanel = nullptr;
  CLogPanel* m_logPanel = nullptr;
  std::mutex m_logLock;  // held while a line goes into the log panel
  CPropertyPanel* m_propertyPanel = nullptr;
  bool m_panelsCreated = false;
  bool m_layoutSaved = false;
  hdx::NormalRect m_normalRect{this};

  Options& m_options;
  HDXDoc& m_doc;
  hdx::DocumentController* m_documents = nullptr;
  fqx::MessageBridge* m_bridge = nullptr;
  wxFileHistory* m_fileHistory = nullptr;
  wxMenu* m_fileMenu = nullptr;
  size_t m_recentPosition = 0;  // of the first recent entry in the File menu
  size_t m_recentCount = 0;     // entries there now, the placeholder included
  Opener m_opener;
};
