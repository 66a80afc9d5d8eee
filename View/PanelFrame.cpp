/*
 * Drives the search-result panel. App messages arriving through OnAppMessage start, fill and end a
 * search in the SearchResultModel, and the virtual list reads its rows back from that model
 * whenever it draws them. While hits arrive, the row count reaches the list at most every 200 ms
 * and once more at the end. At the end the name, catalog and path columns are queued for width
 * fitting, which runs in idle-time slices. Column layout is copied between the list and the
 * Options column settings, so each menu reads the list's order before changing a setting and
 * rebuilds the columns afterwards.
 */
#include "View/AppHelpers.h"
#include "View/PanelFrame.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>

#include "Catalog/Catalog.h"
#include "Catalog/DocumentHints.h"
#include "Catalog/CatalogItem.h"
#include "Columns/ColumnInserters.h"
#include "Columns/ColumnSetDlg.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/Options.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "Search/NarrowSearchDlg.h"
#include "Search/SearchMessages.h"
#include "View/FileListColumns.h"
#include "View/FileListModel.h"
#include "View/PanelListCtrl.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "ui/WxColours.h"
#include "util/FontConvert.h"
#include "util/IconDB.h"

using fqx::FrameMessage;
using hdx::PANEL_MODE_CATALOGS;
using hdx::PANEL_MODE_ITEMS;

namespace {

// Every option read or written here belongs to the global system, so column changes made through
// these menus are seen by every other reader of those options.
Options& Opts() { return GetSys().options; }

// Context-menu ids: PopupMenu's result is compared against them, and any other result does
// nothing.
constexpr int kMenuNarrow = 1;
constexpr int kMenuRestore = 2;

// Catalog mode uses the catalog column set; any other mode, including none, uses the item column
// set.
const hdx::ColumnSetting& ColumnsOf(hdx::PanelMode mode) {
  return mode == PANEL_MODE_CATALOGS ? Opts().SearchResultCatalogColumns : Opts().SearchResultColumns;
}

wxFont ToolFont() {
  // 9 points at 96 dots per inch; the face maps to an installed one.
  return FontFromLogFont(MakeSettingsFont(-12, L"ＭＳ Ｐゴシック"));
}

}  // namespace

CPanelFrame::CPanelFrame(wxWindow* parent) : wxPanel(parent, 1, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_hitLabel = new wxStaticText(this, IDC_HIT_TEXT, L"", wxPoint(8, 6), wxSize(72, 19), wxST_NO_AUTORESIZE);
  m_sizeLabel = new wxStaticText(this, IDC_SIZE_TEXT, L"", wxPoint(85, 6), wxSize(175, 19), wxST_NO_AUTORESIZE);
  m_narrowButton = new wxButton(this, IDC_NARROW, L"絞込み...", wxPoint(265, 1), wxSize(80, 24));
  m_backButton = new wxButton(this, IDC_BACK, L"戻す", wxPoint(350, 1), wxSize(80, 24));
  m_toolFont = ToolFont();
  if (m_toolFont.IsOk())
    for (wxWindow* control : {static_cast<wxWindow*>(m_hitLabel), static_cast<wxWindow*>(m_sizeLabel),
                              static_cast<wxWindow*>(m_narrowButton), static_cast<wxWindow*>(m_backButton)})
      control->SetFont(m_toolFont);

  m_list = new CPanelListCtrl(this, this);
  m_list->SetBackgroundColour(wxColour(0x47, 0x47, 0x47));
  m_list->SetOddColors(MakeRgb(255, 255, 255), MakeRgb(0x47, 0x47, 0x47));
  m_list->SetEvenColors(MakeRgb(255, 255, 255), MakeRgb(0x47, 0x47, 0x47));

  const wxArtID images[7] = {wxART_CDROM,       wxART_HARDDISK, wxART_GO_HOME,        wxART_REMOVABLE,
                             wxART_NORMAL_FILE, wxART_FOLDER,   wxART_EXECUTABLE_FILE};
  for (const wxArtID& id : images) m_imageList.Add(wxArtProvider::GetBitmap(id, wxART_OTHER, wxSize(16, 16)));
  m_sortColumn = -1;
  m_sortAscending = true;
  m_selectionTimer.SetOwner(this);

  // Skip lets the default size handling run as well; the list is then placed below the strip.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    PlaceControls(e.GetSize().x, e.GetSize().y);
  });
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintStrip(); });
  // Column fitting runs in slices of 15 ms of idle time. RequestMore asks for another idle event
  // while columns are still waiting, so fitting goes on without user input.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
    e.Skip();
    if (m_columnFits.empty()) return;
    ContinueItemColumnFit(std::chrono::milliseconds(15));
    if (!m_columnFits.empty()) e.RequestMore();
  });
  Bind(
      wxEVT_TIMER, [this](wxTimerEvent&) { OnSelectionTimer(); }, m_selectionTimer.GetId());
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnNarrowSearch(); }, IDC_NARROW);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnRestorePrevious(); }, IDC_BACK);
  // A narrowing before any keyword search starts from the last search's
  // settings, not from every switch off.
  m_model.Settings() = GetSys().lastSearch;
  // Every click shows the status texts again: the status bar may have
  // shown something else since.
  m_list->GetBody()->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    e.Skip();
    // true reuses the model's computed texts and only shows them again.
    UpdateStatusText(true);
  });
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { RestartSelectionTimer(); });
  m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { RestartSelectionTimer(); });
  m_list->Bind(wxEVT_LIST_ITEM_FOCUSED, [this](wxListEvent&) { RestartSelectionTimer(); });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { ActivateSelectedHit(); });
  m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent&) { ShowContextMenu(); });
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnColumnClick(e.GetColumn()); });
  m_list->Bind(wxEVT_LIST_COL_RIGHT_CLICK, [this](wxListEvent&) {
    if (Mode() == PANEL_MODE_ITEMS)
      ShowItemColumnMenu();
    else if (Mode() == PANEL_MODE_CATALOGS)
      ShowCatalogColumnMenu();
  });
  // Tab and Shift+Tab are consumed here and passed to the focus sink as pane 0 or 2. Enter and
  // keypad Enter open the selected hit, and every other key goes on to the list.
  m_list->GetBody()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_TAB) {
      if (m_focusPane) m_focusPane(e.ShiftDown() ? 2 : 0, 0);
    } else if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) {
      ActivateSelectedHit();
    } else {
      e.Skip();
    }
  });
  RegisterPanel(TargetId());
}

CPanelFrame::~CPanelFrame() {
  // Stopping the timer first means no pending selection announcement can run once the panel is
  // being destroyed.
  m_selectionTimer.Stop();
  GetPanelRegistry().UnregisterPanel(TargetId());
}

wxString CPanelFrame::HitLabel() const { return m_hitLabel->GetLabel(); }
wxString CPanelFrame::SizeLabel() const { return m_sizeLabel->GetLabel(); }

bool CPanelFrame::ToolStripShown() const { return Opts().SearchResultShowToolBar != 0; }

// --- messages

fqx::MsgResult CPanelFrame::OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  // Each message is routed by its id, and every case returns 0.
  switch (static_cast<FrameMessage>(msg)) {
    case FrameMessage::WM_APP_SAVE_STATE:
      SaveColumnState();
      break;
    case FrameMessage::WM_APP_SEARCH_BEGIN:
      OnSearchBegin(wParam, lParam);
      break;
    case FrameMessage::WM_APP_SEARCH_HIT:
      OnSearchHits(wParam, lParam);
      break;
    case FrameMessage::WM_APP_SEARCH_END:
      OnSearchEnd();
      break;
    case FrameMessage::WM_APP_SEARCH_SETTINGS:
      // Keeps the settings a later narrowing starts from in step with the last search.
      m_model.Settings() = GetSys().lastSearch;
      break;
    case FrameMessage::WM_APP_SETTINGS_CHANGED:
      OnSettingsChanged();
      break;
    case FrameMessage::WM_APP_DOCUMENT_RESET:
    case FrameMessage::WM_APP_CATALOG_REMOVED:
    case FrameMessage::WM_APP_CATALOG_UPDATE_BEGIN:
    case FrameMessage::WM_APP_CATALOG_CREATE_BEGIN:
      // The document is about to free or replace catalogs: nothing may be
      // announced or drawn from the hits after this.
      KillSelectionTimer();
      ClearResults();
      break;
    default:
      break;
  }
  return 0;
}

void CPanelFrame::OnSearchBegin(fqx::MsgWParam narrowing, fqx::MsgLParam target) {
  // Resets everything the previous search left behind: the pending announcement, column fitting,
  // the shown rows and the throttle time. The throttle time goes back to the clock's epoch, so the
  // first batch of hits is shown at once.
  KillSelectionTimer();
  StopItemColumnFit();
  m_list->SetItemCount(0);
  m_rowsShownAt = {};
  // wParam 1 marks a narrowing. Columns and image list change only when the model accepts the
  // begin. Item mode uses the panel's own seven images when simple icons are on and the system's
  // small icons otherwise; catalog mode always uses the panel's own images.
  if (m_model.Begin(narrowing == 1, target)) {
    if (Mode() == PANEL_MODE_ITEMS) {
      ApplyItemColumns();
      if (Opts().EnableSimpleIcon) {
        m_list->SetImageList(&m_imageList);
      } else {
        GetIconDB().AttachSystemImageLists();
        m_list->SetImageList(GetIconDB().GetSmallImageList());
      }
    } else {
      ApplyCatalogColumns();
      m_list->SetImageList(&m_imageList);
    }
  }
  // Applies the options' look only if a settings change has marked it dirty.
  ApplyAppearance();
}

// Nothing per row: the list asks for the rows it draws. Each new count
// repaints the list, which costs more than taking a batch: while hits come,
// the list takes their number a few times a second, and all at the end.
void CPanelFrame::OnSearchHits(fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  // Hits are dropped while no search mode is active.
  if (Mode() == hdx::PANEL_MODE_NONE) return;
  m_model.AddHits(hdx::HitBatchOf(wParam, lParam));
  const auto now = std::chrono::steady_clock::now();
  // Example: batches arrive 0, 80 and 230 ms after the last shown count. The first two only grow
  // the model, and the third sets the list's count.
  if (now - m_rowsShownAt < std::chrono::milliseconds(200)) return;
  m_rowsShownAt = now;
  m_list->SetItemCount(static_cast<long>(m_model.Count()));
}

void CPanelFrame::OnSearchEnd() {
  // The last batches may have fallen inside the 200 ms window, so the final count is set here
  // whenever it differs.
  if (m_list->GetItemCount() != static_cast<long>(m_model.Count()))
    m_list->SetItemCount(static_cast<long>(m_model.Count()));
  // Only item mode fits columns; the status texts are then recomputed.
  if (Mode() == PANEL_MODE_ITEMS) FitItemColumns();
  UpdateStatusText(false);
}

void CPanelFrame::FitItemColumns() {
  StopItemColumnFit();
  const hdx::ColumnSetting& setting = Opts().SearchResultColumns;
  struct Sized {
    ColumnKind kind;
    const wchar_t* name;
  };
  for (const Sized& sized : {Sized{COL_NAME, L"name"}, Sized{COL_CATALOG, L"catalog"}, Sized{COL_PATH, L"path"}}) {
    // Columns not in the setting, or beyond the list's present columns, are skipped.
    const int position = hdx::SlotOfKind(setting, sized.kind);
    if (position < 0 || position >= m_list->GetColumnCount()) continue;
    const int stored = setting.m_widths[static_cast<size_t>(sized.kind)];
    // A stored width of 0 or more is used instead of measuring, while a negative one asks for
    // fitting. The queued texts are copies of the longest texts of that kind among the current
    // item hits, up to kMeasuredTexts of them.
    if (stored >= 0) {
      m_list->SetColumnWidth(position, stored);
      continue;
    }
    m_columnFits.push_back(
        {position, sized.name, hdx::LongestColumnTexts(m_model.CurrentItemHits(), sized.kind, hdx::kMeasuredTexts)});
  }
  // Measuring waits for idle time, as the file list's name column does.
}

void CPanelFrame::ContinueItemColumnFit(std::chrono::milliseconds budget) {
  // The budget is counted from entry, so a slice ends within about that time even when it covers
  // several columns.
  const auto until = std::chrono::steady_clock::now() + budget;
  // One device context for every text: making one costs more than a text.
  wxClientDC dc(m_list->GetBody());
  dc.SetFont(m_list->GetBody()->GetFont());
  // A character's width unrounded where the device context can tell it,
  // else with room for the rounding.
  wxGraphicsContext* graphics = dc.GetGraphicsContext();
  const auto charWidth = [&](wchar_t c) {
    const wxString text(c);
    if (!graphics) return dc.GetTextExtent(text).x + 1.0;
    wxDouble width = 0, height = 0;
    graphics->GetTextExtent(text, &width, &height);
    return static_cast<double>(width);
  };
  const auto measureText = [&](const std::wstring& text) { return dc.GetTextExtent(text).x; };
  while (!m_columnFits.empty()) {
    ColumnFit& fit = m_columnFits.front();
    // Candidates are narrowed only once per column. A column that the budget left unfinished
    // resumes later with the same narrowed texts.
    if (!fit.narrowed) {
      fit.texts = hdx::WidestTextCandidates(std::move(fit.texts), charWidth, measureText);
      fit.narrowed = true;
      m_columnFit.Start(static_cast<long>(fit.texts.size()));
    }
    const auto measure = [&](long i) { return dc.GetTextExtent(fit.texts[static_cast<size_t>(i)]).x; };
    // Step returns false when the remaining time runs out before every text is measured, and the
    // column then stays at the front.
    if (!m_columnFit.Step(measure, until - std::chrono::steady_clock::now())) return;
    // Example: a widest text of 140 pixels gives a width of 140 plus kFittedMargin; a narrower
    // text is first raised to kMinFittedWidth.
    const int widest = std::max(m_columnFit.Widest(), hdx::kMinFittedWidth);
    hdx::LibraryLogLine(LOG_CHANNEL_TRACE,
                   fqx::FormatString(L"SearchResultPanel : adjust %s column [%d] = %d", fit.name, fit.position, widest));
    m_list->SetColumnWidth(fit.position, widest + hdx::kFittedMargin);
    m_columnFits.erase(m_columnFits.begin());
    // Stops once the budget is spent; the idle handler asks for more time while columns remain.
    if (std::chrono::steady_clock::now() >= until) return;
  }
}

void CPanelFrame::StopItemColumnFit() {
  // Called whenever column positions or hits change, since the queued positions and texts would
  // then no longer match the list.
  m_columnFits.clear();
  m_columnFit.Stop();
}

// --- columns and rows

ColumnKind CPanelFrame::KindOfColumn(int column) const {
  // Positions outside the range of column kinds give -1, which the list shows as an empty cell.
  if (column < 0 || column >= COLUMN_KIND_COUNT) return -1;
  return ColumnsOf(Mode()).m_columns[static_cast<size_t>(column)];
}

void CPanelFrame::ApplyItemColumns() { ApplyColumns(Opts().SearchResultColumns); }
void CPanelFrame::ApplyCatalogColumns() { ApplyColumns(Opts().SearchResultCatalogColumns); }

void CPanelFrame::ApplyColumns(const hdx::ColumnSetting& setting) {
  StopItemColumnFit();  // the positions it would set are gone
  m_list->DeleteAllColumns();
  // InsertColumns returns how many columns it added, and only that many order entries are used.
  // The name column's slot carries the icons.
  const int count = InsertColumns(*m_list, setting.m_columns.data(), *m_list, setting.m_widths.data());
  std::vector<int> order(setting.m_order.begin(), setting.m_order.begin() + count);
  m_list->SetColumnsOrder(order);
  m_list->SetIconColumn(hdx::SlotOfKind(setting, COL_NAME));
}

void CPanelFrame::ShowRows() {
  // Dropping the count to zero first makes the list take the count anew even when it has not
  // changed, as after a sort or a column change.
  m_list->SetItemCount(0);
  m_list->SetItemCount(static_cast<long>(m_model.Count()));
  m_list->GetBody()->Refresh();
}

void CPanelFrame::ClearResults() {
  StopItemColumnFit();
  // Clearing also recomputes the status texts, so they show the empty result.
  m_model.Clear();
  m_list->SetItemCount(0);
  UpdateStatusText(false);
}

void CPanelFrame::UpdateStatusText(bool keep) {
  // keep reuses the model's cached texts; without it they are marked stale, so HitText and
  // SizeText compute them again.
  if (!keep) m_model.InvalidateStatus();
  const std::wstring& hit = m_model.HitText();
  const std::wstring& size = m_model.SizeText();
  // With the strip hidden, both texts go together into status pane 0, joined by two spaces.
  if (ToolStripShown()) {
    m_hitLabel->SetLabelText(hit);
    m_sizeLabel->SetLabelText(size);
  } else {
    SetStatus(0, hit + L"  " + size);
  }
}

void CPanelFrame::SetStatus(int pane, const std::wstring& text) {
  // A sink given by SetStatusSink takes the place of the frame's status bar.
  if (m_status) {
    m_status(pane, text);
    return;
  }
  SetFrameStatusText(this, pane, text);
}

// --- activation and the selection timer

void CPanelFrame::ActivateSelectedHit() {
  // The list allows single selection only, so the first selected row is the only one.
  const long row = m_list->GetNextSelected(-1);
  if (row < 0) return;
  const size_t index = static_cast<size_t>(row);
  hdx::CatalogItem* item = m_model.ItemAt(index);
  hdx::Catalog* catalog = m_model.CatalogAt(index);
  // Nothing happens if the row holds no hit or if no pane sink has been set.
  if ((!item && !catalog) || !m_panes) return;
  // The panes are first told to select all catalogs, then to select the item by pointer or the
  // catalog by id.
  m_panes(fqx::MessageId(FrameMessage::WM_APP_SELECT_ALL_CATALOGS), 0);
  if (item)
    m_panes(fqx::MessageId(FrameMessage::WM_APP_SELECT_ITEM), reinterpret_cast<fqx::MsgWParam>(item));
  else
    m_panes(fqx::MessageId(FrameMessage::WM_APP_SELECT_CATALOG), catalog->m_id);
}

void CPanelFrame::KillSelectionTimer() {
  m_selectionTimer.Stop();
  // Because the index is reset to 0 here, callers must read it before killing the timer.
  m_selectionIndex = 0;
}

void CPanelFrame::RestartSelectionTimer() {
  KillSelectionTimer();
  const long focused = m_list->GetFocusedItem();
  // A focused row outside the current item hits, including no focused row at all, starts no timer.
  if (focused < 0 || static_cast<size_t>(focused) >= m_model.CurrentItemHits().size()) return;
  m_selectionIndex = static_cast<size_t>(focused);
  m_selectionTimer.StartOnce(kSelectionDelayMs);
}

void CPanelFrame::OnSelectionTimer() {
  // Copied first, because KillSelectionTimer resets the index to 0.
  const size_t index = m_selectionIndex;
  KillSelectionTimer();
  // The hits may have changed since the timer started, so an index beyond them is dropped.
  if (index >= m_model.CurrentItemHits().size()) return;
  hdx::CatalogItem* item = m_model.CurrentItemHits()[index];
  GetPanelRegistry().DocumentEvent(hdx::DOCUMENT_EVENT_ITEM_SELECTED, item);
  // Status pane 3 shows the item's size together with its byte count.
  SetStatus(3, hdx::SizeWithBytesText(item->GetSize()));
}

// --- sorting, narrowing, stepping back

void CPanelFrame::OnColumnClick(int column) {
  // The toggle updates the sort column and direction even when there are no results.
  m_list->ToggleSortColumn(column, &m_sortColumn, &m_sortAscending);
  if (Mode() == hdx::PANEL_MODE_NONE) return;
  // Sorts by the kind of the clicked column, then redraws every row and marks the header.
  m_model.Sort(KindOfColumn(column), m_sortAscending);
  ShowRows();
  m_list->SetSortMark(column, m_sortAscending);
}

void CPanelFrame::OnNarrowSearch() {
  fqx::MessageBridge* bridge = GetPanelRegistry().Bridge();
  // Without a message bridge, no narrowing dialog opens.
  if (!bridge) return;
  m_model.KeepForNarrowing();
  CNarrowSearchDlg dialog(this, *bridge);
  // Target type 1 means catalogs and 0 means items; with no mode the dialog keeps its own default.
  if (Mode() != hdx::PANEL_MODE_NONE) dialog.m_targetType = Mode() == PANEL_MODE_CATALOGS ? 1 : 0;
  dialog.m_itemHits = m_model.CurrentItemHits();
  dialog.m_catalogHits = m_model.CatalogHits();
  dialog.m_settings = m_model.Settings();
  dialog.ShowFromSettings();
  // The settings change only when the dialog ends with OK.
  if (dialog.ShowModal() == wxID_OK) m_model.Settings() = dialog.m_settings;
}

void CPanelFrame::OnRestorePrevious() {
  // If there is nothing to step back to, the rows and texts stay as they are.
  if (!m_model.Restore()) return;
  ShowRows();
  UpdateStatusText(false);
}

void CPanelFrame::ShowContextMenu() {
  const std::vector<hdx::PopupMenuEntry> menu = {
      hdx::MenuCommand(kMenuNarrow, L"絞込み検索..."),
      hdx::MenuCommand(kMenuRestore, L"１つ前の検索結果に戻す", m_model.CanRestore())};
  switch (hdx::GetPrompter().PopupMenu(menu)) {
    case kMenuNarrow:
      OnNarrowSearch();
      break;
    case kMenuRestore:
      OnRestorePrevious();
      break;
    default:
      break;
  }
}

// --- column menus and state

void CPanelFrame::ReadColumnOrder(hdx::ColumnSetting& setting) const {
  const std::vector<int> order = m_list->GetColumnsOrder();
  // Example: a list order of {2,0,1} with five setting slots gives {2,0,1,-1,-1}.
  for (size_t i = 0; i < setting.m_order.size(); ++i) setting.m_order[i] = i < order.size() ? order[i] : -1;
}

void CPanelFrame::SaveColumnWidths(hdx::ColumnSetting& setting) const {
  // Widths are written back only when the options ask for column widths to be saved.
  if (!Opts().SaveColumnWidth) return;
  std::vector<int> widths;
  for (int column = 0; column < m_list->GetColumnCount(); ++column) widths.push_back(m_list->GetColumnWidth(column));
  hdx::StoreColumnWidths(setting, widths);
}

void CPanelFrame::RemoveColumnAt(hdx::ColumnSetting& setting, int position) {
  // The setting decides first; if it refuses the slot, the list keeps the column. The order is
  // then read again because deleting shifts positions, and the icon column follows the name
  // column's new slot.
  if (!hdx::RemoveColumnSlot(setting, position)) return;
  m_list->DeleteColumn(position);
  ReadColumnOrder(setting);
  m_list->SetIconColumn(hdx::SlotOfKind(setting, COL_NAME));
  ShowRows();
}

void CPanelFrame::ShowItemColumnMenu() {
  hdx::ColumnSetting& setting = Opts().SearchResultColumns;
  // Reading the order first means the menu and any change start from the columns as the user
  // arranged them.
  ReadColumnOrder(setting);
  const auto& sets = Opts().ColumnSets;
  const int id = hdx::GetPrompter().PopupMenu(hdx::BuildColumnMenu(setting, sets));
  const hdx::ColumnMenuChoice choice = hdx::InterpretColumnMenu(id, setting, sets.size());
  switch (choice.kind) {
    case hdx::ColumnMenuChoice::kSet: {
      // A preset column set replaces the columns, their order and their widths together.
      const hdx::ColumnSetting& set = *sets[static_cast<size_t>(choice.index)];
      setting.m_columns = set.m_columns;
      setting.m_order = set.m_order;
      setting.m_widths = set.m_widths;
      ApplyItemColumns();
      ShowRows();
      break;
    }
    case hdx::ColumnMenuChoice::kCustomize: {
      CColumnSetDlg dialog(this, Opts().ColumnSets);
      // The shown columns are not rebuilt after this dialog closes.
      dialog.ShowModal();
      break;
    }
    case hdx::ColumnMenuChoice::kAdd:
      // A negative result means the kind was not added, and the list is left as it is.
      if (hdx::AddColumnKind(setting, choice.index) < 0) break;
      ApplyItemColumns();
      ShowRows();
      break;
    case hdx::ColumnMenuChoice::kRemove:
      // Here choice.index holds a column kind, which is turned into its slot.
      RemoveColumnAt(setting, hdx::SlotOfKind(setting, choice.index));
      break;
    case hdx::ColumnMenuChoice::kNone:
      break;
  }
}

void CPanelFrame::ShowCatalogColumnMenu() {
  hdx::ColumnSetting& setting = Opts().SearchResultCatalogColumns;
  ReadColumnOrder(setting);
  std::vector<hdx::PopupMenuEntry> menu;
  for (const ColumnDefinition& column : ColumnDefinitionTable) {
    if (!column.m_forCatalogs) continue;
    // Ids are the kind plus one, so 0 is never a kind's id; for example, kind 3 gets id 4. The
    // name column's entry is passed false, and a pick of it is ignored below.
    hdx::PopupMenuEntry entry = hdx::MenuCommand(column.m_kind + 1, column.m_key, column.m_kind != COL_NAME);
    entry.checked = hdx::SlotOfKind(setting, column.m_kind) >= 0;
    menu.push_back(entry);
  }
  const int id = hdx::GetPrompter().PopupMenu(menu);
  // Ids outside 1 to COLUMN_KIND_COUNT do nothing.
  if (id <= 0 || id > COLUMN_KIND_COUNT) return;
  const ColumnKind kind = id - 1;
  if (kind == COL_NAME) return;
  const int shown = hdx::SlotOfKind(setting, kind);
  // A shown kind is removed and a hidden one is added, so each entry toggles its column.
  if (shown >= 0) {
    RemoveColumnAt(setting, shown);
    return;
  }
  // When the options keep widths, the present widths are saved before the columns are rebuilt, so
  // adding a column does not lose the others' widths.
  SaveColumnWidths(setting);
  if (hdx::AddColumnKind(setting, kind) < 0) return;
  ApplyCatalogColumns();
  ShowRows();
}

void CPanelFrame::SaveColumnState() {
  // With no mode nothing is shown, so nothing is saved.
  if (Mode() == hdx::PANEL_MODE_NONE) return;
  hdx::ColumnSetting& setting =
      Mode() == PANEL_MODE_CATALOGS ? Opts().SearchResultCatalogColumns : Opts().SearchResultColumns;
  SaveColumnWidths(setting);
  ReadColumnOrder(setting);
}

// --- appearance and layout

void CPanelFrame::ApplyAppearance() {
  // Runs only after OnSettingsChanged has marked the look dirty, and clears that mark at the end.
  if (!m_appearanceDirty) return;
  const Options& o = Opts();
  m_listFont = FontFromLogFont(o.FontSearchResultPanel);
  if (m_listFont.IsOk()) m_list->SetFont(m_listFont);
  m_list->SetGridLines(o.ShowGridOnSearchResultPanel != 0);
  const ColorSet& colors = o.ColorSet;
  m_list->SetBackgroundColour(ToWxColour(colors[COLOR_SET_BASE].back));
  m_list->SetOddColors(colors[COLOR_SET_LIST_ODD].text, colors[COLOR_SET_LIST_ODD].back);
  m_list->SetEvenColors(colors[COLOR_SET_LIST_EVEN].text, colors[COLOR_SET_LIST_EVEN].back);
  m_list->SetSelectedColors(colors[COLOR_SET_LIST_SELECT].text, colors[COLOR_SET_LIST_SELECT].back);
  // Rows are at least 16 pixels high plus the options' extra spacing, and are then measured again
  // with the new font.
  m_list->SetMinRowHeight(16);
  m_list->SetExtraRowSpacing(o.LINE_HEIGHT);
  m_list->RemeasureItems();
  m_appearanceDirty = false;
}

void CPanelFrame::OnSettingsChanged() {
  m_appearanceDirty = true;
  ApplyAppearance();
  const bool shown = ToolStripShown();
  // The tool-strip controls follow the option. PlaceControls then places the list at the top of
  // the panel or below the strip.
  for (wxWindow* control : {static_cast<wxWindow*>(m_hitLabel), static_cast<wxWindow*>(m_sizeLabel),
                            static_cast<wxWindow*>(m_narrowButton), static_cast<wxWindow*>(m_backButton)})
    control->Show(shown);
  const wxSize size = GetClientSize();
  PlaceControls(size.x, size.y);
  // An empty list needs no immediate redraw.
  if (m_list->GetItemCount() > 0) {
    m_list->GetBody()->Refresh();
    m_list->GetBody()->Update();
  }
}

void CPanelFrame::PlaceControls(int width, int height) {
  // m_list is null until the constructor creates it.
  if (!m_list) return;
  const int top = ToolStripShown() ? kToolStripHeight : 0;
  // Example: a panel 300 pixels high with the strip shown places the list at y 28 with height 272;
  // heights smaller than the strip clamp to 0.
  m_list->SetSize(0, top, width, std::max(0, height - top));
}

void CPanelFrame::PaintStrip() {
  // The paint context is created even when nothing is drawn, as wxWidgets requires in a paint
  // handler; with wxBG_STYLE_PAINT nothing else fills the strip.
  wxPaintDC dc(this);
  if (!ToolStripShown()) return;
  const int width = GetClientSize().x;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  // The strip is filled with the button-face colour, and a shadow line is drawn on its last row, y
  // 27.
  dc.DrawRectangle(0, 0, width, kToolStripHeight);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawLine(0, kToolStripHeight - 1, width, kToolStripHeight - 1);
}
