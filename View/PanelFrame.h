// The search-result panel's window: a strip of four tool controls (the hit
// text, the size text, "絞込み..." and "戻す") over the list of hits. It
// keeps the hits (SearchResultModel) as the search workers deliver them
// through the PanelRegistry, drops them before the document frees
// catalogs, sorts them by a clicked column, narrows them and steps back
// once, chooses the shown columns, announces the selected item 200 ms after
// the selection settles and opens a hit in the other panes.
//
// What it asks of the main window goes through the sinks: status panes 0
// and 3, the frame panes' broadcast and the focus moves of Tab. UI thread
// only.
#pragma once

#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Main/ColumnDefinitionTable.h"
#include "View/IncrementalWidest.h"
#include "View/SearchResultModel.h"
#include "libfqx/thread/fqx_message_target.h"

class CPanelListCtrl;
class wxButton;
class wxStaticText;
struct Options;

namespace hdx {
struct ColumnSetting;
}

class CPanelFrame : public wxPanel, public fqx::MessageTarget {
 public:
  enum : int { IDC_HIT_TEXT = 1, IDC_SIZE_TEXT = 2, IDC_NARROW = 3, IDC_BACK = 4 };
  static constexpr int kToolStripHeight = 28;
  static constexpr int kSelectionDelayMs = 200;

  explicit CPanelFrame(wxWindow* parent);
  ~CPanelFrame() override;

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // Status pane `pane` (0 or 3) shows `text`; by default the status bar of
  // the frame holding the panel, when it has four panes.
  void SetStatusSink(std::function<void(int pane, const std::wstring& text)> sink) { m_status = std::move(sink); }
  // Sends a message to the frame's panes (BroadcastToFramePanes).
  void SetFramePaneSink(std::function<void(uint32_t msg, fqx::MsgWParam wParam)> sink) { m_panes = std::move(sink); }
  // Tab (0: the navigator) and Shift+Tab (2: the file list).
  void SetFocusPaneSink(std::function<void(int pane, int lParam)> sink) { m_focusPane = std::move(sink); }

  void ClearResults();
  // Shows the status texts, recomputed first unless `keep`.
  void UpdateStatusText(bool keep);
  void ActivateSelectedHit();
  void OnColumnClick(int column);
  void OnNarrowSearch();
  void OnRestorePrevious();
  void ShowItemColumnMenu();
  void ShowCatalogColumnMenu();
  void SaveColumnState();
  void OnSettingsChanged();

  hdx::SearchResultModel& Model() { return m_model; }
  const hdx::SearchResultModel& Model() const { return m_model; }
  hdx::PanelMode Mode() const { return m_model.Mode(); }
  CPanelListCtrl* List() const { return m_list; }
  // The column kind at list column `column` in the mode's column set.
  ColumnKind KindOfColumn(int column) const;
  int SortColumn() const { return m_sortColumn; }
  bool SortAscending() const { return m_sortAscending; }
  bool SelectionTimerRunning() const { return m_selectionTimer.IsRunning(); }
  // The name, catalog and path columns have their widths for the last
  // search: they are measured while the UI thread is idle.
  bool ItemColumnsFitted() const { return m_columnFits.empty(); }
  wxImageList* SimpleImages() { return &m_imageList; }
  wxString HitLabel() const;
  wxString SizeLabel() const;

 private:
  void OnSearchBegin(fqx::MsgWParam narrowing, fqx::MsgLParam target);
  void OnSearchHits(fqx::MsgWParam wParam, fqx::MsgLParam lParam);
  void OnSearchEnd();
  void FitItemColumns();
  // Measures on for `budget`, setting each column's width once its texts
  // are measured.
  void ContinueItemColumnFit(std::chrono::milliseconds budget);
  void StopItemColumnFit();
  void ApplyItemColumns();
  void ApplyCatalogColumns();
  void ApplyColumns(const hdx::ColumnSetting& setting);
  void ShowRows();
  void ApplyAppearance();
  void PlaceControls(int width, int height);
  void PaintStrip();
  void RestartSelectionTimer();
  void KillSelectionTimer();
  void OnSelectionTimer();
  void ReadColumnOrder(hdx::ColumnSetting& setting) const;
  void SaveColumnWidths(hdx::ColumnSetting& setting) const;
  void RemoveColumnAt(hdx::ColumnSetting& setting, int position);
  void ShowContextMenu();
  void SetStatus(int pane, const std::wstring& text);
  bool ToolStripShown() const;

  hdx::SearchResultModel m_model;
  wxFont m_toolFont;
  wxStaticText* m_hitLabel = nullptr;
  wxStaticText* m_sizeLabel = nullptr;
  wxButton* m_narrowButton = nullptr;
  wxButton* m_backButton = nullptr;
  CPanelListCtrl* m_list = nullptr;
  wxFont m_listFont;
  int m_sortColumn = -1;
  bool m_sortAscending = true;
  wxImageList m_imageList{16, 16, true, 7};
  bool m_appearanceDirty = false;
  wxTimer m_selectionTimer;
  size_t m_selectionIndex = 0;
  // When the list last took the number of hits during a search.
  std::chrono::steady_clock::time_point m_rowsShownAt;
  // A column waiting for its width: the longest texts of its kind among the
  // hits (copies, so a document that changes meanwhile cannot harm them),
  // narrowed to those that may be the widest when its turn comes.
  struct ColumnFit {
    int position;
    const wchar_t* name;
    std::vector<std::wstring> texts;
    bool narrowed = false;
  };
  std::vector<ColumnFit> m_columnFits;  // the first is being measured
  hdx::IncrementalWidest m_columnFit;

  std::function<void(int, const std::wstring&)> m_status;
  std::function<void(uint32_t, fqx::MsgWParam)> m_panes;
  std::function<void(int, int)> m_focusPane;
};
