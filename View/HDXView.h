// The file list: the children of one catalog folder on the owner-drawn list,
// as a report with the chosen item columns or as a grid of thumbnails (cells
// of the display size plus 1 by plus 30). What it shows and how it moves
// among folders is the FileListModel's; this window draws, answers the
// document's hints and the frame's messages, runs the item commands, the
// quick find and the thumbnail renderer, and announces the selected item
// 200 ms after the selection settles.
//
// UI thread only, except the renderer (CreateThumbThread.h), which is
// stopped before the shown items or the items change.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/headerctrl.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "View/CreateThumbThread.h"
#include "View/CustomListCtrl.h"
#include "View/FileListModel.h"
#include "View/IncrementalWidest.h"
#include "View/QuickFind.h"
#include "libfqx/thread/fqx_message_target.h"

struct Options;

enum ViewMode : int { VIEW_MODE_NONE = 0, VIEW_MODE_REPORT = 1, VIEW_MODE_THUMBNAIL = 2 };

class HDXView : public CCustomListCtrl,
                public hdx::DocumentView,
                public fqx::MessageTarget,
                public hdx::ThumbRenderHost {
 public:
  // Adds itself to the document's views; `doc` must outlive the view.
  HDXView(wxWindow* parent, HDXDoc* doc);
  ~HDXView() override;

  // Where the status texts go (pane 1 to 3) and where Tab moves the focus
  // (the frame's WM_APP_FOCUS_PANE: wParam, lParam). By default the texts
  // go to the status bar of the frame holding the view, when it has four
  // panes, and Tab goes nowhere.
  void SetStatusSink(std::function<void(int pane, const std::wstring& text)> sink) { m_status = std::move(sink); }
  void SetFocusPaneSink(std::function<void(int pane, int lParam)> sink) { m_focusPane = std::move(sink); }

  // New or opened document.
  void OnInitialUpdate();
  void OnUpdate(hdx::DocumentView* sender, int hint, const void* payload) override;
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  void SetViewMode(ViewMode mode, bool force = false);
  ViewMode GetViewMode() const { return m_viewMode; }
  void SetCatalog(uint32_t catalogId, uint32_t folderId);
  void RefreshRows();  // reloads the rows of the folder shown
  void ClearList();
  void OpenItem(long row);
  void GoUp();
  // A double click, and Enter: opens the first selected row, or goes up
  // when none is selected.
  void OpenSelectedOrGoUp();
  void SelectChildByName(const std::wstring& name);
  void SelectAll();
  void DeselectAll();
  void ShowCatalogCount();
  void ShowItemCount();
  void ShowSelectionSummary();

  // Columns and order.
  void ResetColumns();
  void StoreColumnWidths();
  void AutoSizeColumn(int column);
  // Fits the name column to the widest name shown. A long list is measured
  // a part at a time while the UI thread is idle, so its rows show at once
  // and the column follows.
  void FitNameColumn();
  // The name fit is through every row shown.
  bool NameColumnFitted() const { return m_nameFit.Finished(m_model.RowCount()); }
  void UpdateSortArrow();
  void SortItems();
  void SortByColumn(int column);
  void OnHeaderContextMenu();
  void ApplyLayout();
  void SaveState();

  // Quick find.
  bool QuickFind(const std::wstring& text);
  bool FindNext();

  // Item commands (numbers of hdx::FileListCommand) on the selected rows.
  // The menu is for the row right-clicked; -1 (not on a row): the first
  // selected row stands for it.
  void OnItemContextMenu(long clickedRow = -1);
  // `row` is the menu's row, which the edit command edits; -1: the first
  // selected row.
  void RunItemCommand(int command, long row = -1);
  // The text a copy command puts on the clipboard; nothing without a
  // selected row.
  std::optional<std::wstring> CopyTextOfSelection(int command) const;
  void ShowTotalFileSize();
  // Making catalogs runs the make-catalog controller, which the program
  // installs (it lives above this folder): `drivePath` is a mount point or
  // folder, empty to let the user choose. The renderer is stopped while the
  // controller may change items and started again after. False when no
  // controller is installed.
  using MakeCatalogRunner = std::function<void(const std::wstring& drivePath)>;
  void SetMakeCatalogRunner(MakeCatalogRunner runner) { m_makeCatalog = std::move(runner); }
  bool CanMakeCatalog() const { return static_cast<bool>(m_makeCatalog); }
  bool MakeCatalog(const std::wstring& drivePath);
  // The item dialog on `row` (-1: the first selected row), which it changes
  // in place: the renderer is stopped first and started again after. After
  // OK the row is drawn again and the document marked modified.
  void EditItem(long row = -1);
  // Runs the catalog sheet for the menu command `id` (the frame routes it
  // to the panes), enabled while there is a document.
  void BindCatalogsheetCommand(int id);

  // Thumbnails.
  void StopThumbnails();
  void RestartThumbnails();
  void OnThumbScale(unsigned percent);
  int ThumbGeneration() const { return m_thumbGeneration; }
  // A renderer is held, running or done; none once StopThumbnails ran.
  bool HoldsRenderer() const { return m_thumbThread != nullptr; }
  // For tests: waits until the renderer has ended and its cells are in.
  void WaitForThumbnails();

  const hdx::FileListModel& Model() const { return m_model; }
  hdx::FileListModel& Model() { return m_model; }
  std::vector<long> SelectedRows() const;
  int SortColumn() const { return m_sortColumn; }
  bool SortAscending() const { return m_sortAscending; }
  const hdx::QuickFind& Finder() const { return m_find; }
  bool SelectionTimerRunning() const { return m_selTimer.IsRunning(); }
  // The bitmap of a thumbnail slot; invalid when none.
  wxBitmap ThumbSlot(int slot) const;

  // ThumbRenderHost (renderer thread)
  bool GetThumbFile(uint32_t offset, std::wstring* path) override;
  void ThumbReady(int generation, long row, int slot, hdx::RgbBuffer cell) override;

 protected:
  wxString OnGetItemText(long row, long column) const override;
  int OnGetItemImage(long row) const override;
  void GetItemColors(COLORREF* text, COLORREF* back, int row) const override;
  void DrawThumbnailCell(wxDC& dc, long row, const wxRect& cell, const RowLook& look) override;

 private:
  ColumnKind KindOfColumn(int column) const;
  // Shows the model's rows: reloaded from the folder, or as the model's
  // navigation just left them.
  void ShowRows(bool reload);
  void ApplySettings();
  void ApplyIconSet();
  void SetStatus(int pane, const std::wstring& text);
  // Announces `row` once the changes have settled: the status pane and
  // the panels show it.
  void StartSelectionTimer(long row);
  void OnSelectionTimer();
  void AfterFolderEntered();
  void ThumbCellArrived(int generation, long row, int slot, const hdx::RgbBuffer& cell);
  void StartRenderer();
  void ApplyCellSize();
  hdx::ThumbIcons ResolveIcons() const;
  // Selects `row` alone (and focuses it) as the user's click would: the
  // one way the view selects a row itself (going up, a search hit, quick
  // find), so the panels follow it.
  void SelectOnly(long row, bool focus);
  void OnKey(wxListEvent& e);
  void OnActivated(wxListEvent& e);
  void OnHeaderSeparatorDClick(wxHeaderCtrlEvent& e);
  // `allOrSlice`: every name when they fit the budget, else a first slice.
  void ContinueNameFit(std::chrono::milliseconds budget, bool allOrSlice = false);

  HDXDoc* m_doc;
  hdx::FileListModel m_model;
  hdx::QuickFind m_find;
  ViewMode m_viewMode = VIEW_MODE_NONE;
  bool m_initialized = false;
  int m_sortColumn = 0;
  bool m_sortAscending = true;
  long m_selIndex = -1;
  wxTimer m_selTimer;
  wxFont m_font;
  // The file, folder and archive pictures of the simple icons, by item kind.
  wxImageList m_kindImages{16, 16, true};
  hdx::IncrementalWidest m_nameFit;

  std::unique_ptr<hdx::CreateThumbThread> m_thumbThread;
  int m_thumbGeneration = 0;
  std::vector<wxBitmap> m_thumbSlots;
  int m_thumbWidth = 150;
  int m_thumbHeight = 150;

  std::function<void(int, const std::wstring&)> m_status;
  std::function<void(int, int)> m_focusPane;
  MakeCatalogRunner m_makeCatalog;
};
