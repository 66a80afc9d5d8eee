// The main frame's menu and its commands. A command whose window is not
// part of the program yet stays in the menu, disabled.
#include <wx/aui/auibar.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/statusbr.h>


#include "App/FrameCommandIds.h"
#include "App/HelpPage.h"
#include "App/MainFrame.h"
#include "App/OptionSheet.h"
#include "App/RecentFileList.h"
#include "App/SearchBar.h"
#include "App/SearchOptionsMenu.h"
#include "App/StartDialogs.h"
#include "App/ThumbImageScaleBar.h"
#include "Catalog/HDXDoc.h"
#include "Compare/CompareFilesCommand.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/Options.h"
#include "View/LogPanel.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentController.h"
#include "SaveLoad/WxImportCommands.h"
#include "Search/QuerySearchingDlg.h"
#include "Search/SearchDlg.h"
#include "View/DeviceInspectorDlg.h"
#include "Export/ExportCommands.h"
#include "Export/ExportFileRequest.h"
#include "Print/PrintCommands.h"
#include "View/FileListModel.h"
#include "View/HDXView.h"
#include "View/LogPanel.h"
#include "View/PresetManageDlg.h"
#include "View/PropertyPanel.h"
#include "View/SearchResultPanel.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"

using namespace hdx;

namespace {

// Filter for the open chooser, as pairs of label and pattern separated by '|': the document files
// first, then every file.
constexpr wchar_t kDocumentFilter[] = L"Harrowdex Files (*.hdxc)|*.hdxc|all(*.*)|*";

// One entry of a menu table that AddLines reads from top to bottom.
struct MenuLine {
  int id;  // 0: separator; -1: submenu start; -2: submenu end
  const wchar_t* text;
  // Defaults to a plain item, so most entries give only an id and a text; the View menu's toggles
  // and its list-mode pair set check or radio here.
  wxItemKind kind = wxITEM_NORMAL;
};

// Builds a menu and its submenus from a flat table, using a stack of open menus. A -1 entry pushes
// a new submenu and remembers its title; a -2 entry pops it and appends it to the menu below it
// under that title. Each -2 must close an earlier -1, and every -1 needs its -2, or that submenu
// is never attached. For example, {-1, A}, {X}, {-2} puts X into a new submenu and then appends
// that submenu as A.
void AddLines(fqx::FqxMfcCustomMainMenu& images, wxMenu* menu, std::initializer_list<MenuLine> lines) {
  std::vector<wxMenu*> stack{menu};
  std::vector<const wchar_t*> titles;
  for (const MenuLine& line : lines) {
    if (line.id == 0) {
      stack.back()->AppendSeparator();
    } else if (line.id == -1) {
      stack.push_back(new wxMenu);
      titles.push_back(line.text);
    } else if (line.id == -2) {
      wxMenu* sub = stack.back();
      stack.pop_back();
      stack.back()->AppendSubMenu(sub, titles.back());
      titles.pop_back();
    } else {
      // Command items go through the object passed in, into whichever menu is innermost at this
      // point in the table.
      images.Append(stack.back(), line.id, line.text, line.kind);
    }
  }
}

}  // namespace

// Builds the File, Edit, View, Tool and Help menus in that order. It leaves a slot in the File
// menu for the recent files, then installs the menu bar and the F6 keys.
void CMainFrame::CreateMainMenu() {
  auto* bar = new wxMenuBar;
  auto* file = new wxMenu;
  AddLines(m_mainMenu, file,
           {{ID_FILE_NEW, L"新規作成(&N)\tCtrl+N"},
            {ID_FILE_OPEN, L"開く(&O)...\tCtrl+O"},
            {ID_FILE_SAVE, L"上書き保存(&S)\tCtrl+S"},
            {ID_FILE_SAVE_AS, L"名前を付けて保存(&A)..."},
            {0, nullptr},
            {ID_FILE_PRINT_SETTING, L"印刷...\tCtrl+P"},
            {0, nullptr},
            {-1, L"インポート"},
            {ID_FILE_IMPORT_CSV, L"csv形式..."},
            {ID_FILE_IMPORT_CSV_CUSTOM, L"csv形式(詳細)..."},
            {ID_FILE_IMPORT_HTML, L"html形式..."},
            {ID_FILE_IMPORT_OTHER, L"その他..."},
            {-2, nullptr},
            {-1, L"エクスポート"},
            {ID_FILE_EXPORT_CSV, L"csv形式..."},
            {ID_FILE_EXPORT_HTML, L"html形式..."},
            {-2, nullptr},
            {0, nullptr}});
  // The recent files stand here, in the menu itself (RefreshRecentFiles).
  m_fileMenu = file;
  // The table ends with a separator, so the recent entries are inserted at this index. That puts
  // them between that separator and the one added next, above the exit item.
  m_recentPosition = file->GetMenuItemCount();
  file->AppendSeparator();
  m_mainMenu.Append(file, ID_APP_EXIT, L"アプリケーションの終了(&X)");
  // Runs only after m_fileMenu and m_recentPosition are set; before that it returns at once.
  // m_recentCount is still 0 here, so nothing is removed first.
  RefreshRecentFiles();
  bar->Append(file, L"ファイル(&F)");

  auto* edit = new wxMenu;
  AddLines(m_mainMenu, edit,
           {{ID_EDIT_MAKE_CATALOG, L"カタログを作成...\tCtrl+M"},
            {ID_EDIT_SET_PASSWORD, L"パスワードを設定する..."},
            {ID_EDIT_UP_FOLDER, L"１つ上のフォルダに移動する"},
            {0, nullptr},
            {ID_EDIT_SEARCH, L"検索...\tCtrl+Shift+F"},
            {ID_EDIT_QUICK_SEARCH, L"クイック検索\tCtrl+F"},
            {ID_EDIT_FIND_NEXT, L"次を検索\tF3"},
            {ID_EDIT_QUERY_SEARCH, L"クエリー検索...\tCtrl+Q"},
            {0, nullptr},
            {ID_EDIT_COMPARE_FILES, L"ファイル比較..."}});
  bar->Append(edit, L"編集(&E)");

  auto* view = new wxMenu;
  AddLines(m_mainMenu, view,
           {{ID_VIEW_TOOLBAR, L"ツール バー(&T)", wxITEM_CHECK},
            {ID_VIEW_STATUS_BAR, L"ステータス バー(&S)", wxITEM_CHECK},
            {ID_VIEW_SEARCH_BAR, L"検索 バー", wxITEM_CHECK},
            {ID_VIEW_THUMB_SCALE_BAR, L"サムネイル スライド バー", wxITEM_CHECK},
            {ID_VIEW_SEARCH_RESULT_PANEL, L"検索結果 パネル", wxITEM_CHECK},
            {ID_VIEW_LOG_PANEL, L"ログ パネル", wxITEM_CHECK},
            {ID_VIEW_PROPERTY_PANEL, L"プロパティ パネル", wxITEM_CHECK},
            {ID_VIEW_FIX_TOOLBAR, L"ツール バーを固定する", wxITEM_CHECK},
            {0, nullptr},
            {-1, L"リスト"},
            {ID_VIEW_LIST_DETAIL, L"詳細", wxITEM_RADIO},
            {ID_VIEW_LIST_THUMBNAIL, L"サムネイル", wxITEM_RADIO},
            {-2, nullptr},
            {0, nullptr},
            {ID_VIEW_CATALOGSHEET, L"Catalogsheet"}});
  bar->Append(view, L"表示(&V)");

  auto* tool = new wxMenu;
  AddLines(m_mainMenu, tool,
           {{ID_TOOL_DEVICE_INFO, L"デバイス情報..."},
            {0, nullptr},
            {ID_TOOL_PRESET_MANAGER, L"プリセット管理..."},
            {ID_TOOL_OPTIONS, L"オプション..."}});
  bar->Append(tool, L"ツール(&T)");

  auto* help = new wxMenu;
  AddLines(m_mainMenu, help,
           {{ID_HELP_INDEX, L"ヘルプ目次"},
            {0, nullptr},
            {ID_HELP_HOMEPAGE, L"Fernquill software 公式サイト"},
            {ID_HELP_SUPPORT, L"Fernquill software サポート"},
            {0, nullptr},
            {ID_APP_ABOUT, L"バージョン情報 Harrowdex(&A)..."}});
  bar->Append(help, L"ヘルプ(&H)");
  SetMenuBar(bar);

  // The two pane-cycling ids have no menu item, so they reach OnCommand only through this table,
  // which calls OnCyclePane with +1 or -1.
  wxAcceleratorEntry keys[] = {
      {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
      {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
  };
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(std::size(keys)), keys));
}

void CMainFrame::SetFileHistory(wxFileHistory* history) {
  // The menu is rebuilt at once; a null history leaves only the disabled placeholder.
  m_fileHistory = history;
  RefreshRecentFiles();
}

// The list's own menu handling appends after the last item, past the exit:
// the entries are laid out here instead, with the disabled placeholder
// standing in for an empty list.
void CMainFrame::RefreshRecentFiles() {
  // SetFileHistory may run before the menu exists; CreateMainMenu calls this again once the slot
  // is known.
  if (!m_fileMenu) return;
  // Each pass removes the item at the same index, because every removal moves the next one up. The
  // count includes the placeholder, so it is removed as well.
  for (size_t i = 0; i < m_recentCount; ++i) m_fileMenu->Destroy(m_fileMenu->FindItemByPosition(m_recentPosition));
  // Never more than kRecentFileCount entries; with no history the count is 0.
  const size_t count = m_fileHistory ? std::min<size_t>(m_fileHistory->GetCount(), kRecentFileCount) : 0;
  if (count == 0) {
    m_fileMenu->Insert(m_recentPosition, ID_FILE_MRU_FILE1, L"最近使ったファイル");
    m_fileMenu->Enable(ID_FILE_MRU_FILE1, false);
    // The placeholder counts as one entry, so the next refresh removes it like any other.
    m_recentCount = 1;
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    wxString path = m_fileHistory->GetHistoryFile(i);
    // A literal '&' in a path would otherwise be taken as a mnemonic marker; doubling it shows it
    // as typed.
    path.Replace(L"&", L"&&");
    // Ids run on from ID_FILE_MRU_FILE1 in history order, and each label starts with its 1-based
    // number as the mnemonic. For example, i = 2 gives ID_FILE_MRU_FILE1 + 2 and a label starting
    // "&3 ".
    m_fileMenu->Insert(m_recentPosition + i, ID_FILE_MRU_FILE1 + static_cast<int>(i),
                       wxString::Format(L"&%zu %s", i + 1, path));
  }
  m_recentCount = count;
}

void CMainFrame::BindCommands() {
  // Every menu and update-UI event goes to these two dispatchers; ids they skip go on to other
  // handlers.
  Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this);
}

// Offers the event to the three columns in order and stops at the first that handles it; empty
// slots are skipped. ProcessEventLocally does not pass the event up to the parent, so the frame
// never receives it back from a pane.
bool CMainFrame::RouteToPanes(wxEvent& event) {
  for (wxWindow* pane : m_panes) {
    if (pane && pane->GetEventHandler()->ProcessEventLocally(event)) return true;
  }
  return false;
}

// Commands the panes carry out; with no pane taking one it is disabled.
static bool IsPaneCommand(int id) {
  // These ids are carried out by whichever pane handles them, not by the frame.
  switch (id) {
    case ID_VIEW_CATALOGSHEET:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
      return true;
    default:
      return false;
  }
}

// Commands the frame runs on the file list.
bool CMainFrame::IsFileListCommand(int id) const {
  // These ids the frame carries out on m_fileList directly.
  switch (id) {
    case ID_EDIT_UP_FOLDER:
    case ID_VIEW_LIST_DETAIL:
    case ID_VIEW_LIST_THUMBNAIL:
    case ID_EDIT_FIND_NEXT:
      return true;
    default:
      return false;
  }
}

void CMainFrame::OnUpdateFileListCommand(wxUpdateUIEvent& event) {
  switch (event.GetId()) {
    // "Up" is possible only while the list's model has a current folder. m_fileList must exist
    // whenever menus are updated.
    case ID_EDIT_UP_FOLDER: event.Enable(m_fileList->Model().CurrentFolder() != nullptr); return;
    // The two list modes are radio items: each is checked only while the view is in that mode.
    case ID_VIEW_LIST_DETAIL: event.Check(m_fileList->GetViewMode() == VIEW_MODE_REPORT); return;
    case ID_VIEW_LIST_THUMBNAIL: event.Check(m_fileList->GetViewMode() == VIEW_MODE_THUMBNAIL); return;
    case ID_EDIT_FIND_NEXT: event.Enable(true); return;
    default: return;
  }
}

void CMainFrame::OnFileListCommand(int id) {
  switch (id) {
    case ID_EDIT_UP_FOLDER: m_fileList->GoUp(); return;
    case ID_VIEW_LIST_DETAIL: m_fileList->SetViewMode(VIEW_MODE_REPORT); return;
    case ID_VIEW_LIST_THUMBNAIL: m_fileList->SetViewMode(VIEW_MODE_THUMBNAIL); return;
    case ID_EDIT_FIND_NEXT: m_fileList->FindNext(); return;
    default: return;
  }
}

// The comparison and the imports run workers that report through the
// bridge, on the document the controller keeps.
bool CMainFrame::CanRunWorkerCommand() const { return m_bridge != nullptr && m_documents != nullptr; }

// Checked again here because m_bridge is dereferenced below. Compare and the two searches are
// handled by id; any other id goes to OnImport, which ignores ids it does not know.
void CMainFrame::OnWorkerCommand(int id) {
  if (!CanRunWorkerCommand()) return;
  if (id == ID_EDIT_COMPARE_FILES) {
    RunCompareFilesCommand(this, &m_doc, *m_bridge, TargetId());
    return;
  }
  if (id == ID_EDIT_SEARCH || id == ID_EDIT_QUERY_SEARCH) {
    OnSearchCommand(id);
    return;
  }
  OnImport(id);
}

void CMainFrame::OnSearchCommand(int id) {
  // The query search runs at once; the plain search shows a dialog and moves focus to the results
  // panel only when it closes with OK.
  if (id == ID_EDIT_QUERY_SEARCH) {
    RunQuerySearchCommand(this, *m_bridge, m_doc);
    return;
  }
  CSearchDlg dialog(this, *m_bridge, m_doc);
  if (dialog.ShowModal() == wxID_OK) FocusTargetPane(FocusTarget::SearchResults);
}

// CSV and HTML ask for a file first. The detailed CSV import chooses its own input. Other programs
// first ask which program, where 0 means none was chosen, then ask for a file. Cancelling at any
// step imports nothing.
void CMainFrame::OnImport(int id) {
  std::wstring path;
  switch (id) {
    case ID_FILE_IMPORT_CSV:
      if (ChooseImportFile(ImportFileKind::kCsv, &path)) ImportCsvFile(this, *m_bridge, m_doc, path);
      return;
    case ID_FILE_IMPORT_CSV_CUSTOM: ImportCsvCustom(this, *m_bridge, m_doc); return;
    case ID_FILE_IMPORT_HTML:
      if (ChooseImportFile(ImportFileKind::kHtml, &path)) ImportHtmlFile(this, *m_bridge, m_doc, path);
      return;
    case ID_FILE_IMPORT_OTHER: {
      const int program = ChooseImportProgram(this);
      if (program != 0 && ChooseImportFile(ImportFileKind::kOtherProgram, &path))
        ImportOtherProgramFile(this, *m_bridge, m_doc, path, program);
      return;
    }
    default: return;
  }
}

bool CMainFrame::ChooseImportFile(ImportFileKind kind, std::wstring* path) {
  std::wstring chosen;
  // A cancel or an empty choice returns false and leaves *path untouched; *path is written only on
  // success.
  if (!GetPrompter().ChooseFile(ImportFileRequest(kind), &chosen) || chosen.empty()) return false;
  *path = ImportPathForChosen(kind, chosen);
  return true;
}

bool CMainFrame::ChooseExportFile(ImportFileKind kind, std::wstring* path) { return ChooseExportPath(kind, path); }

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
  const int id = event.GetId();
  // The recent-file ids map to history indices from wxID_FILE1. For example, wxID_FILE1 + 2 with
  // two files in the history gives index 2, which is not below 2, so the item is disabled.
  if (id >= wxID_FILE1 && id <= wxID_FILE9) {
    event.Enable(m_fileHistory && m_documents && static_cast<size_t>(id - wxID_FILE1) < m_fileHistory->GetCount());
    return;
  }
  if (IsFileListCommand(id)) {
    OnUpdateFileListCommand(event);
    return;
  }
  if (IsPaneCommand(id)) {
    // A fresh probe event goes to the panes, so the menu state comes only from a pane's answer.
    // The command is enabled when a pane handled the probe and did not disable it; a check state
    // is copied only when a pane set one.
    wxUpdateUIEvent probe(id);
    probe.SetEventObject(this);
    const bool handled = RouteToPanes(probe);
    event.Enable(handled && (!probe.GetSetEnabled() || probe.GetEnabled()));
    if (handled && probe.GetSetChecked()) event.Check(probe.GetChecked());
    return;
  }
  switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS: event.Enable(m_documents != nullptr); return;
    case ID_EDIT_SET_PASSWORD: event.Enable(m_documents != nullptr); return;
    // Disabled while a catalog is being made, so a second run cannot start on top of it.
    case ID_EDIT_MAKE_CATALOG: event.Enable(m_make.HasStarter() && !m_make.IsBusy()); return;
    case ID_VIEW_TOOLBAR: event.Check(IsPaneShown(m_toolBar)); return;
    case ID_VIEW_STATUS_BAR: event.Check(GetStatusBar() && GetStatusBar()->IsShown()); return;
    case ID_VIEW_SEARCH_BAR: event.Check(IsPaneShown(m_searchBar)); return;
    case ID_VIEW_THUMB_SCALE_BAR: event.Check(IsPaneShown(m_scaleBar)); return;
    case ID_VIEW_SEARCH_RESULT_PANEL: event.Check(IsPaneShown(m_resultPanel)); return;
    case ID_VIEW_LOG_PANEL: event.Check(IsPaneShown(static_cast<wxPanel*>(m_logPanel))); return;
    case ID_VIEW_PROPERTY_PANEL: event.Check(IsPaneShown(m_propertyPanel)); return;
    case ID_VIEW_FIX_TOOLBAR: event.Check(m_options.FixedToolBar != 0); return;
    case ID_EDIT_QUICK_SEARCH:
    case ID_SEARCH_OPTIONS:
    case ID_HELP_INDEX:
    case ID_APP_EXIT:
    case ID_APP_ABOUT:
    case ID_TOOL_DEVICE_INFO:
    case ID_TOOL_OPTIONS:
    case ID_TOOL_PRESET_MANAGER:
      event.Enable(true);
      return;
    case ID_EDIT_COMPARE_FILES:
    case ID_EDIT_SEARCH:
    case ID_EDIT_QUERY_SEARCH:
    case ID_FILE_IMPORT_CSV:
    case ID_FILE_IMPORT_CSV_CUSTOM:
    case ID_FILE_IMPORT_HTML:
    case ID_FILE_IMPORT_OTHER: event.Enable(CanRunWorkerCommand()); return;
    case ID_FILE_EXPORT_CSV:
    case ID_FILE_EXPORT_HTML:
    case ID_FILE_PRINT_SETTING: event.Enable(m_documents != nullptr); return;
    // No address is known for the maker's pages.
    case ID_HELP_HOMEPAGE:
    case ID_HELP_SUPPORT:
      event.Enable(false);
      return;
    default:
      // Unknown ids are skipped so other handlers can set their state.
      event.Skip();
  }
}

void CMainFrame::OnCommand(wxCommandEvent& event) {
  const int id = event.GetId();
  // Checked in the same order as in OnUpdateCommand: file-list ids, then pane ids, then recent
  // files, then the rest.
  if (IsFileListCommand(id)) {
    OnFileListCommand(id);
    return;
  }
  if (IsPaneCommand(id)) {
    RouteToPanes(event);
    return;
  }
  if (id >= wxID_FILE1 && id <= wxID_FILE9) {
    // The index is checked against the history's present size; an index past it does nothing.
    if (!m_fileHistory || !m_documents) return;
    const size_t index = static_cast<size_t>(id - wxID_FILE1);
    if (index < m_fileHistory->GetCount()) OpenDocumentFile(m_fileHistory->GetHistoryFile(index).ToStdWstring());
    return;
  }
  switch (id) {
    case ID_FILE_NEW:
      // The controller asks about unsaved changes itself.
      if (m_documents) m_documents->NewDocument();
      return;
    case ID_FILE_OPEN: OnFileOpen(); return;
    case ID_FILE_SAVE:
      if (m_documents) m_documents->SaveDocument();
      return;
    case ID_FILE_SAVE_AS:
      if (m_documents) m_documents->SaveDocumentAs();
      return;
    // Close raises the close event, so OnClose runs just as it does for the window's close button.
    case ID_APP_EXIT: Close(); return;
    case ID_APP_ABOUT: {
      CAboutDlg about(this);
      about.ShowModal();
      return;
    }
    case ID_EDIT_MAKE_CATALOG: m_make.MakeCatalog(); return;
    case ID_MAKE_CATALOG_DETECTED:
      // The closure reads m_options.DriveEnabled when m_afterModal runs it, not when it is handed
      // over.
      m_afterModal.Run([this] { m_make.MakeDetected(m_options.DriveEnabled); });
      return;
    case ID_EDIT_SET_PASSWORD: OnSetPassword(); return;
    case ID_EDIT_QUICK_SEARCH: m_searchBar->FocusSearchText(); return;
    case ID_SEARCH_OPTIONS: OnSearchOptions(); return;
    case ID_VIEW_TOOLBAR: TogglePane(m_toolBar); return;
    case ID_VIEW_STATUS_BAR:
      // The status bar is not an AUI pane, so it is toggled directly. The size event makes the
      // frame lay out its client area again around the space the bar takes or frees.
      GetStatusBar()->Show(!GetStatusBar()->IsShown());
      SendSizeEvent();
      return;
    case ID_VIEW_SEARCH_BAR: TogglePane(m_searchBar); return;
    case ID_VIEW_THUMB_SCALE_BAR: TogglePane(m_scaleBar); return;
    case ID_VIEW_SEARCH_RESULT_PANEL: TogglePane(m_resultPanel); return;
    case ID_VIEW_LOG_PANEL: TogglePane(static_cast<wxPanel*>(m_logPanel)); return;
    case ID_VIEW_PROPERTY_PANEL: TogglePane(m_propertyPanel); return;
    case ID_VIEW_FIX_TOOLBAR:
      // Flips the stored 0 or 1, then shows or hides the tool bars' grippers to match.
      m_options.FixedToolBar = m_options.FixedToolBar ? 0 : 1;
      ApplyToolBarGrippers();
      return;
    case ID_HELP_INDEX: OnHelpIndex(); return;
    case ID_TOOL_OPTIONS: OnOptions(); return;
    case ID_TOOL_DEVICE_INFO: {
      CDeviceInspectorDlg inspector(this);
      inspector.ShowModal();
      return;
    }
    case ID_TOOL_PRESET_MANAGER: {
      // Without a controller the preset dialog is given no document.
      CPresetManageDlg presets(this, m_documents ? &m_documents->Document() : nullptr);
      presets.ShowModal();
      return;
    }
    case ID_EDIT_COMPARE_FILES:
    case ID_EDIT_SEARCH:
    case ID_EDIT_QUERY_SEARCH:
    case ID_FILE_IMPORT_CSV:
    case ID_FILE_IMPORT_CSV_CUSTOM:
    case ID_FILE_IMPORT_HTML:
    case ID_FILE_IMPORT_OTHER: OnWorkerCommand(id); return;
    case ID_FILE_EXPORT_CSV:
    case ID_FILE_EXPORT_HTML: {
      if (!m_documents) return;
      // The format chooses both the export writer and the chooser's filters. The chooser is passed
      // as a closure that captures the kind, so the writer decides when to ask, and it is given
      // the current document's path name.
      const bool csv = id == ID_FILE_EXPORT_CSV;
      const ImportFileKind kind = csv ? ImportFileKind::kCsv : ImportFileKind::kHtml;
      RunExportCommand(this, m_doc, csv ? ExportFormat::kCsv : ExportFormat::kHtml,
                       [this, kind](std::wstring* path) { return ChooseExportFile(kind, path); },
                       m_documents->GetPathName());
      return;
    }
    case ID_FILE_PRINT_SETTING:
      // m_printPreview is handed to the print setting and is read by IsPrintPreviewPending. When
      // the outcome is a preview, a made-up preview command goes to the panes, the same route pane
      // commands take.
      if (m_documents && RunPrintSettingCommand(this, m_doc, &m_printPreview) == PrintSettingOutcome::kPreview) {
        wxCommandEvent preview(wxEVT_MENU, ID_FILE_PRINT_PREVIEW);
        preview.SetEventObject(this);
        RouteToPanes(preview);
      }
      return;
    case ID_NEXT_PANE: OnCyclePane(1); return;
    case ID_PREV_PANE: OnCyclePane(-1); return;
    default: event.Skip();
  }
}

void CMainFrame::OnFileOpen() {
  // SaveModified runs first, and a false result stops the open before any chooser is shown.
  if (!m_documents || !m_documents->SaveModified()) return;
  FileChooserRequest request;
  request.filter = kDocumentFilter;
  std::wstring path;
  if (!GetPrompter().ChooseFile(request, &path)) return;
  OpenDocumentFile(path);
}

bool CMainFrame::OpenDocumentFile(const std::wstring& path) {
  if (!m_documents) return false;
  // On failure the first history entry equal to the path (exact string match) is removed. The menu
  // is rebuilt in either case, so it matches the history as it now is.
  const bool opened = m_documents->OpenDocument(path);
  if (!opened && m_fileHistory) {
    for (size_t i = 0; i < m_fileHistory->GetCount(); ++i) {
      if (m_fileHistory->GetHistoryFile(i).ToStdWstring() == path) {
        m_fileHistory->RemoveFileFromHistory(i);
        break;
      }
    }
  }
  RefreshRecentFiles();
  return opened;
}

void CMainFrame::OnSetPassword() {
  std::wstring text;
  if (!GetPrompter().InputText(L"パスワードの設定", true, &text)) return;
  if (!m_documents) return;
  // A non-zero result from SetPassword counts as success; either result is reported in a message
  // box.
  const bool ok = m_documents->Document().SetPassword(text) != 0;
  if (ok)
    GetPrompter().Message(L"パスワードを設定しました。", L"Harrowdex", MessageButtons::Ok, MessageIcon::Information);
  else
    GetPrompter().Message(L"パスワードを設定出来ませんでした。", L"Harrowdex", MessageButtons::Ok, MessageIcon::Error);
}

void CMainFrame::OnSearchOptions() {
  // The menu gets the last search and the option that decides whether quick search targets the
  // file list.
  RunSearchOptionsMenu(GetPrompter(), GetSys().lastSearch, m_options.QuickSearchInFileList);
}

void CMainFrame::OnHelpIndex() {
  const std::wstring help = FindHelpPage(GetSys().GetProgramFolder());
  // An empty path means no help page was found. A page that was found but could not be handed
  // over, or with no opener set, is reported with its path.
  if (help.empty()) {
    GetPrompter().Message(kHelpMissingMessage, L"", MessageButtons::Ok, MessageIcon::None);
    return;
  }
  if (!m_opener || !m_opener(help))
    GetPrompter().Message(HelpNotShownMessage(help), L"", MessageButtons::Ok, MessageIcon::Error);
}

void CMainFrame::OnOptions() {
  // After the sheet applies its changes, the frame handles the settings change itself first, then
  // passes it to its panes in BroadcastToFramePanes' order.
  RunOptionSheet(this, m_options, [this] {
    const auto changed = static_cast<uint32_t>(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED);
    OnAppMessage(changed, 0, 0);
    BroadcastToFramePanes(changed, 0);
  });
}

void CMainFrame::OnCyclePane(int step) {
  wxWindow* focus = wxWindow::FindFocus();
  int current = -1;
  // Finds the column holding the focus, either the pane itself or a window inside it. All three
  // panes must exist by now.
  for (int column = 0; column < 3; ++column) {
    if (focus && (focus == m_panes[column] || m_panes[column]->IsDescendant(focus))) current = column;
  }
  // With no column focused, forward starts at column 0 and backward at column 2. Otherwise it
  // wraps: current 0 with step -1 gives (0 - 1 + 3) % 3 = 2, and current 2 with step 1 gives 0.
  const int next = current < 0 ? (step > 0 ? 0 : 2) : (current + step + 3) % 3;
  FocusTargetPane(RouteFocus(static_cast<fqx::MsgWParam>(next), 0, false));
}
