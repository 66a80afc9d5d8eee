// The search windows on real windows with real workers over small
// documents: the search dialog's refusals and the settings its search
// leaves, cancelling, the result panel with its status texts, sorting,
// narrowing and stepping back, clearing before catalogs go, the query
// dialog with its insert menu and syntax check, saved queries, and the two
// screenshots of searching.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/headerctrl.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <functional>

#include "App/MainFrame.h"
#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "Search/NarrowSearchDlg.h"
#include "Search/QueryDialogText.h"
#include "Search/QuerySearchDlg.h"
#include "Search/QuerySearchingDlg.h"
#include "Search/SearchDlg.h"
#include "Search/SearchHarness.h"
#include "Search/SearchMessages.h"
#include "Search/SearchingDlg.h"
#include "View/FileListColumns.h"
#include "View/PanelFrame.h"
#include "View/PanelListCtrl.h"
#include "View/SearchResultPanel.h"
#include "libfqx/onig/fqx_onig_library.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "support/log_capture.h"
#include "support/scripted_prompter.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/GuiTest.h"

namespace {

using namespace hdx;
using fqx::FrameMessage;
using hdxtest::ScriptedPrompter;

// Runs `action` on the first shown modal dialog of type T, once.
template <class T>
class WhenModal {
 public:
  explicit WhenModal(std::function<void(T&)> action) : m_action(std::move(action)) {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<T*>(window);
        if (!dialog || !dialog->IsModal()) continue;
        m_timer.Stop();
        ++ran;
        m_action(*dialog);
        return;
      }
    });
    m_timer.Start(10);
  }
  int ran = 0;

 private:
  std::function<void(T&)> m_action;
  wxTimer m_timer;
};

// A panel registered after the result panel: it cancels the running search
// when the first hits arrive, so those hits are stored and the rest never
// come.
class CancelOnFirstHits : public fqx::MessageTarget {
 public:
  CancelOnFirstHits() { RegisterPanel(TargetId()); }
  ~CancelOnFirstHits() override { GetPanelRegistry().UnregisterPanel(TargetId()); }
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) override {
    if (msg != fqx::MessageId(FrameMessage::WM_APP_SEARCH_HIT) || cancelled) return 0;
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* running = dynamic_cast<CSearchProgressDlg*>(window)) {
        running->CancelRun();
        cancelled = true;
      }
    return 0;
  }
  bool cancelled = false;
};

std::vector<std::wstring> Names(const std::vector<CatalogItem*>& items) {
  std::vector<std::wstring> names;
  for (const CatalogItem* item : items) names.push_back(item->GetName());
  return names;
}

class SearchWindows : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(libfqx_onig::LoadOniguruma());
    VantrelSys& sys = GetSys();
    sys.options = Options();
    sys.options.SearchResultShowToolBar = 1;
    sys.lastSearch = SearchSettings();
    sys.lastSearch.m_options.m_switches[SearchOptions::kFiles] = 1;
    sys.lastSearch.m_options.m_switches[SearchOptions::kFolders] = 1;
    sys.lastSearch.m_options.m_switches[SearchOptions::kArchives] = 1;
    sys.lastSearch.m_options.m_switches[SearchOptions::kIgnoreCase] = 1;
    sys.lastSearch.m_options.Column(COL_NAME) = 1;
    sys.searchHistory.SetCapacity(20);
    m_previousQueries = sys.queryItems.GetItems();
    GetPanelRegistry().SetBridge(&m_bridge);

    CatalogPtr photos = hdxtest::MakeCatalog(L"Photos", {L"Trip/beach.jpg", L"Trip/Beach2.jpg", L"notes.txt"});
    CatalogPtr music = hdxtest::MakeCatalog(L"music", {L"album/song.mp3", L"beach-party.mp3", L"set.zip|/x.txt"});
    for (const CatalogPtr& catalog : {photos, music}) {
      for (CatalogItem* item : AllItems(*catalog)) {
        item->m_properties |= ITEM_PROP_SIZE;
        item->m_size = item->IsFolderKind() ? 0 : 1000;
      }
      m_doc.AddCatalog(catalog);
    }
    music->m_diskTotal = 5;
    photos->m_diskTotal = 9;
    m_previousDoc = g_pCurrentDoc;
    g_pCurrentDoc = &m_doc;

    m_host = new wxFrame(nullptr, wxID_ANY, L"results", wxDefaultPosition, wxSize(700, 300));
    m_results = new CSearchResultPanel(m_host);
    m_panel = m_results->Panel();
    m_panel->OnSettingsChanged();
    guitest::ShowAndPaint(m_host);
  }

  void TearDown() override {
    EXPECT_TRUE(m_prompter.AllAnswered());
    guitest::DestroyAllWindows();
    GetPanelRegistry().SetBridge(nullptr);
    GetSys().queryItems.ReplaceWithStored(m_previousQueries);
    g_pCurrentDoc = m_previousDoc;
    libfqx_onig::UnloadOniguruma();
  }

  static std::vector<CatalogItem*> AllItems(Catalog& catalog) {
    std::vector<CatalogItem*> out;
    std::function<void(CatalogFolder*)> walk = [&](CatalogFolder* folder) {
      for (const CatalogItemPtr& child : folder->Children()) {
        out.push_back(child.get());
        if (child->IsFolderKind()) walk(static_cast<CatalogFolder*>(child.get()));
      }
    };
    walk(catalog.GetRootFolder().get());
    return out;
  }

  // The search dialog, its text set, "検索" clicked; the dialog's result.
  // Returns once the panel's columns have their widths (measured while idle).
  int Search(const std::wstring& text, const std::function<void(CSearchDlg&)>& more = nullptr) {
    CSearchDlg dialog(m_host, m_bridge, m_doc);
    const int result = guitest::RunModal(dialog, [&] {
      dialog.FindWindow(CSearchDlg::IDC_TEXT)->SetLabel(text);
      static_cast<wxComboBox*>(dialog.FindWindow(CSearchDlg::IDC_TEXT))->SetValue(text);
      if (more) more(dialog);
      dialog.OnSearch();
      if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    });
    for (int round = 0; round < 500 && !m_panel->ItemColumnsFitted(); ++round) guitest::Pump(1);
    EXPECT_TRUE(m_panel->ItemColumnsFitted());
    return result;
  }

  void ClickColumn(int column) {
    wxListEvent event(wxEVT_LIST_COL_CLICK, CPanelListCtrl::IDC_LIST);
    event.m_col = column;
    event.SetEventObject(m_panel->List());
    m_panel->List()->ProcessWindowEvent(event);
  }

  std::vector<std::wstring> ShownColumn(int column) {
    std::vector<std::wstring> texts;
    for (long row = 0; row < m_panel->List()->GetItemCount(); ++row)
      texts.push_back(m_panel->List()->GetItemText(row, column).ToStdWstring());
    return texts;
  }

  hdx::WxMessageBridge m_bridge;
  HDXDoc m_doc;
  HDXDoc* m_previousDoc = nullptr;
  ScriptedPrompter m_prompter;
  ScopedPrompter m_installed{m_prompter};
  std::vector<QueryItem> m_previousQueries;
  wxFrame* m_host = nullptr;
  CSearchResultPanel* m_results = nullptr;
  CPanelFrame* m_panel = nullptr;
};

// Each refusal shows its message and leaves the dialog open (a category the
// document lost closes it); nothing reaches the panel.
TEST_F(SearchWindows, SearchDialogRefusesWithItsMessages) {
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_EQ(wxID_CANCEL, Search(L""));
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_EQ(wxID_CANCEL, Search(L"beach", [](CSearchDlg& d) {
              static_cast<wxRadioButton*>(d.FindWindow(CSearchDlg::IDC_IN_CATEGORY))->SetValue(true);
            }));
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_EQ(wxID_CANCEL, Search(L"(", [](CSearchDlg& d) { guitest::Choose(&d, CSearchDlg::IDC_MODE, 2); }));
  // A chosen category the document does not have.
  const SearchCategoryChooser previous = SetSearchCategoryChooser([](wxWindow*, HDXDoc&, uint32_t* id) {
    *id = 77;
    return true;
  });
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_EQ(wxID_CANCEL, Search(L"beach", [](CSearchDlg& d) {
              static_cast<wxRadioButton*>(d.FindWindow(CSearchDlg::IDC_IN_CATEGORY))->SetValue(true);
              guitest::Click(&d, CSearchDlg::IDC_CHOOSE_CATEGORY);
              EXPECT_EQ(77u, d.ChosenCategoryId());
            }));
  SetSearchCategoryChooser(previous);
  ASSERT_EQ(4u, m_prompter.asked().size());
  EXPECT_EQ(L"検索文字を入力してください", m_prompter.asked()[0].text);
  EXPECT_EQ(L"Warning", m_prompter.asked()[0].caption);
  EXPECT_EQ(MessageIcon::Warning, m_prompter.asked()[0].icon);
  EXPECT_EQ(L"検索するカテゴリを選択してください", m_prompter.asked()[1].text);
  EXPECT_EQ(L"検索文字が不正です", m_prompter.asked()[2].text);
  EXPECT_EQ(L"カテゴリ情報が壊れています", m_prompter.asked()[3].text);
  EXPECT_EQ(L"Error", m_prompter.asked()[3].caption);
  EXPECT_EQ(MessageIcon::Error, m_prompter.asked()[3].icon);
  EXPECT_EQ(hdx::PANEL_MODE_NONE, m_panel->Mode());
}

// The search reaches the panel; the last search takes the dialog's
// settings (the regular expression's ignore width off) and the history the
// text; the catalog rows of the last search survive an item search.
TEST_F(SearchWindows, SearchFillsThePanelAndRecordsTheSettings) {
  GetSys().lastSearch.m_options.Column(COL_TAG) = 1;  // a catalog-only row
  EXPECT_EQ(wxID_OK, Search(L"beach", [](CSearchDlg& d) {
              guitest::Choose(&d, CSearchDlg::IDC_MODE, 2);
              static_cast<wxCheckBox*>(d.FindWindow(CSearchDlg::IDC_IGNORE_WIDTH))->SetValue(true);
            }));
  EXPECT_EQ(PANEL_MODE_ITEMS, m_panel->Mode());
  EXPECT_EQ((std::vector<std::wstring>{L"beach.jpg", L"Beach2.jpg", L"beach-party.mp3"}),
            Names(m_panel->Model().CurrentItemHits()));
  const SearchSettings& last = GetSys().lastSearch;
  EXPECT_EQ(L"beach", last.m_text);
  EXPECT_EQ(2, last.m_mode);
  EXPECT_EQ(0, last.m_options.m_switches[SearchOptions::kIgnoreWidth]);
  EXPECT_EQ(1, last.m_options.Column(COL_TAG));
  EXPECT_EQ(L"beach", GetSys().searchHistory.Items().front());
  EXPECT_EQ(L"beach", m_panel->Model().Settings().m_text);  // WM_APP_SEARCH_SETTINGS
  EXPECT_EQ(L"Hit: 3", m_panel->HitLabel());
  EXPECT_EQ(L"Size: 2.92 KB(3,000)", m_panel->SizeLabel());
}

// Cancel: the hits delivered so far stay, the search dialog stays open,
// the history and the last search do not change.
TEST_F(SearchWindows, CancelKeepsTheDialogAndTheHitsSoFar) {
  CancelOnFirstHits canceller;
  bool stillOpen = false;
  std::wstring textAfter;
  CSearchDlg dialog(m_host, m_bridge, m_doc);
  guitest::RunModal(dialog, [&] {
    static_cast<wxComboBox*>(dialog.FindWindow(CSearchDlg::IDC_TEXT))->SetValue(L".");
    dialog.OnSearch();
    stillOpen = dialog.IsModal();
    textAfter = static_cast<wxComboBox*>(dialog.FindWindow(CSearchDlg::IDC_TEXT))->GetValue().ToStdWstring();
    dialog.EndModal(wxID_CANCEL);
  });
  EXPECT_TRUE(canceller.cancelled);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(L".", textAfter);
  // The first catalog's hits came; the second catalog was never searched.
  EXPECT_EQ((std::vector<std::wstring>{L"beach.jpg", L"Beach2.jpg", L"notes.txt"}),
            Names(m_panel->Model().CurrentItemHits()));
  EXPECT_TRUE(GetSys().searchHistory.Items().empty() || GetSys().searchHistory.Items().front() != L".");
  EXPECT_EQ(L"", GetSys().lastSearch.m_text);
}

TEST_F(SearchWindows, ZeroHitsAndFoldersShowTheirStatusTexts) {
  EXPECT_EQ(wxID_OK, Search(L"nothing-matches"));
  EXPECT_EQ(L"Hit: 0", m_panel->HitLabel());
  EXPECT_EQ(L"Size: 0 バイト(0)", m_panel->SizeLabel());
  EXPECT_EQ(wxID_OK, Search(L"Trip"));
  EXPECT_EQ(L"Hit: 1", m_panel->HitLabel());
  EXPECT_EQ(L"Size: 0 バイト(0)", m_panel->SizeLabel());
  // Without the tool strip the texts go to status pane 0.
  std::vector<std::pair<int, std::wstring>> status;
  m_panel->SetStatusSink([&](int pane, const std::wstring& text) { status.emplace_back(pane, text); });
  GetSys().options.SearchResultShowToolBar = 0;
  m_panel->OnSettingsChanged();
  m_panel->UpdateStatusText(false);
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(0, status.back().first);
  EXPECT_EQ(L"Hit: 1  Size: 0 バイト(0)", status.back().second);
  EXPECT_EQ(0, m_panel->List()->GetPosition().y);
  m_panel->SetStatusSink(nullptr);
}

// The name, catalog and path columns fit the longest of their texts among
// the hits, measured while the UI thread is idle; a column with a stored
// width keeps it.
TEST_F(SearchWindows, ItemColumnsFitTheirLongestTexts) {
  hdxtest::LogCapture log;
  ASSERT_EQ(wxID_OK, Search(L"."));
  CPanelListCtrl* list = m_panel->List();
  const hdx::ColumnSetting& setting = GetSys().options.SearchResultColumns;
  int fitted = 0;
  for (ColumnKind kind : {COL_NAME, COL_CATALOG, COL_PATH}) {
    const int position = hdx::SlotOfKind(setting, kind);
    if (position < 0 || setting.m_widths[static_cast<size_t>(kind)] >= 0) continue;
    int widest = hdx::kMinFittedWidth;
    for (const std::wstring& text :
         hdx::LongestColumnTexts(m_panel->Model().CurrentItemHits(), kind, hdx::kMeasuredTexts))
      widest = std::max(widest, list->TextWidth(text));
    EXPECT_EQ(widest + hdx::kFittedMargin, list->GetColumnWidth(position)) << kind;
    EXPECT_TRUE(log.Contains(L"] = " + std::to_wstring(widest)));
    ++fitted;
  }
  EXPECT_GT(fitted, 0);
}

// Hit batches that come in quick succession are stored at once, but the
// list takes their number only now and then, as every new number repaints
// it; the search's end shows them all.
TEST_F(SearchWindows, QuickHitBatchesReachTheListByTheEnd) {
  std::vector<void*> hits;
  for (CatalogItem* item : AllItems(*m_doc.m_catalogs[0])) hits.push_back(item);
  const auto send = [&](fqx::FrameMessage message, fqx::MsgWParam w, fqx::MsgLParam l) {
    m_panel->OnAppMessage(fqx::MessageId(message), w, l);
  };
  send(fqx::FrameMessage::WM_APP_SEARCH_BEGIN, 0, 0);
  for (void* hit : hits) send(fqx::FrameMessage::WM_APP_SEARCH_HIT, hdx::HitBatchWParam(&hit), 1);
  EXPECT_EQ(hits.size(), m_panel->Model().Count());
  EXPECT_GE(m_panel->List()->GetItemCount(), 1);  // the first batch shows at once
  send(fqx::FrameMessage::WM_APP_SEARCH_END, 0, 0);
  EXPECT_EQ(static_cast<long>(hits.size()), m_panel->List()->GetItemCount());
  EXPECT_EQ(L"Hit: " + std::to_wstring(hits.size()), m_panel->HitLabel());
  guitest::Pump(5);
  EXPECT_EQ(L"beach.jpg", m_panel->List()->GetItemText(1, hdx::SlotOfKind(GetSys().options.SearchResultColumns,
                                                                            COL_NAME)).ToStdWstring());
}

// The grid lines follow their own setting each time the settings change,
// and the rows show them: a line under each row and at each column's edge.
TEST_F(SearchWindows, GridLinesFollowTheirSetting) {
  ASSERT_EQ(wxID_OK, Search(L"."));
  CPanelListCtrl* list = m_panel->List();
  ASSERT_GT(list->GetItemCount(), 2);
  const wxRect row = list->GetRowRect(1);
  ASSERT_FALSE(list->GetRowLook(1).focusRect);
  const COLORREF back = list->GetRowLook(1).back;
  const wxColour grid = CCustomListCtrl::GridLineColour();
  const COLORREF gridRef = MakeRgb(grid.Red(), grid.Green(), grid.Blue());
  ASSERT_NE(back, gridRef);
  const int edge = list->GetColumnWidth(list->GetColumnsOrder()[0]) - 1;
  const auto shown = [&](int x, int y) {
    guitest::Repaint(list->GetBody());
    const wxImage shot = guitest::Grab(list->GetBody());
    return MakeRgb(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
  };

  for (int on : {1, 0, 1}) {
    SCOPED_TRACE(on);
    GetSys().options.ShowGridOnSearchResultPanel = on;
    m_panel->OnSettingsChanged();
    EXPECT_EQ(on == 1, list->HasGridLines());
    // Two pixels left of the edge is the cell's inset: no text, no icon.
    EXPECT_EQ(on ? gridRef : back, shown(edge - 2, row.GetBottom()));
    EXPECT_EQ(on ? gridRef : back, shown(edge, row.y + 1));
    EXPECT_EQ(back, shown(edge - 2, row.y + 1));
  }
}

// The panel's text colour is for its rows: the header keeps the theme's, so
// its titles stand out from the header's own background.
TEST_F(SearchWindows, HeaderTitlesShowInThePanelsColours) {
  ASSERT_EQ(wxID_OK, Search(L"."));
  CPanelListCtrl* list = m_panel->List();
  m_panel->OnSettingsChanged();
  wxWindow* header = list->GetHeader();
  guitest::Repaint(header);
  const wxImage shot = guitest::Grab(header);
  const int width = std::min(list->GetColumnWidth(list->GetColumnsOrder()[0]), shot.GetWidth()) - 4;
  ASSERT_GT(width, 8);
  const auto level = [&](int x, int y) { return shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y); };
  const int back = level(width - 2, shot.GetHeight() / 2);
  int title = 0;
  for (int y = 2; y < shot.GetHeight() - 2; ++y)
    for (int x = 2; x < width / 2; ++x)
      if (std::abs(level(x, y) - back) > 300) ++title;
  EXPECT_GT(title, 0) << "the first column's title cannot be seen";
}

// Arrows follow the clicks; a second click reverses; Path puts upper case
// first; Comment keeps the order.
TEST_F(SearchWindows, ColumnClicksSortWithArrows) {
  ASSERT_EQ(wxID_OK, Search(L"."));
  const ColumnSetting& columns = GetSys().options.SearchResultColumns;
  const int name = 0;
  ASSERT_EQ(COL_NAME, columns.m_columns[name]);
  int path = -1, comment = -1;
  for (int c = 0; c < COLUMN_KIND_COUNT; ++c) {
    if (columns.m_columns[c] == COL_PATH) path = c;
    if (columns.m_columns[c] == COL_COMMENT) comment = c;
  }
  ASSERT_GE(path, 0);
  ClickColumn(name);
  EXPECT_EQ(name, m_panel->List()->GetSortMarkColumn());
  EXPECT_TRUE(m_panel->List()->IsSortMarkAscending());
  const std::vector<std::wstring> up = ShownColumn(name);
  EXPECT_EQ(L"beach-party.mp3", up.front());  // "-" before "."
  EXPECT_EQ(L"song.mp3", up.back());          // nothing inside the archive
  ClickColumn(name);
  EXPECT_FALSE(m_panel->List()->IsSortMarkAscending());
  ClickColumn(path);
  EXPECT_EQ(path, m_panel->List()->GetSortMarkColumn());
  EXPECT_TRUE(m_panel->List()->IsSortMarkAscending());
  const std::vector<std::wstring> paths = ShownColumn(path);
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
  const auto trip = std::find(paths.begin(), paths.end(), L"Trip/Beach2.jpg");
  const auto tripLower = std::find(paths.begin(), paths.end(), L"Trip/beach.jpg");
  EXPECT_LT(trip, tripLower);
  if (comment >= 0) {
    const std::vector<CatalogItem*> before = m_panel->Model().CurrentItemHits();
    ClickColumn(comment);
    EXPECT_EQ(before, m_panel->Model().CurrentItemHits());
    EXPECT_EQ(comment, m_panel->List()->GetSortMarkColumn());
  }
}

// Narrowing twice with a step back each time; a regular-expression
// narrowing returns ignore width off; a second step back does nothing.
TEST_F(SearchWindows, NarrowingThenBackTwice) {
  ASSERT_EQ(wxID_OK, Search(L"beach"));
  const std::vector<CatalogItem*> all = m_panel->Model().CurrentItemHits();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    WhenModal<CNarrowSearchDlg> narrow([](CNarrowSearchDlg& d) {
      EXPECT_FALSE(d.FindWindow(CSearchFormDlg::IDC_TARGET_CATALOGS)->IsEnabled());
      static_cast<wxComboBox*>(d.FindWindow(CSearchFormDlg::IDC_TEXT))->SetValue(L"^Beach");
      guitest::Choose(&d, CSearchFormDlg::IDC_MODE, 2);
      static_cast<wxCheckBox*>(d.FindWindow(CSearchFormDlg::IDC_IGNORE_CASE))->SetValue(false);
      static_cast<wxCheckBox*>(d.FindWindow(CSearchFormDlg::IDC_IGNORE_WIDTH))->SetValue(true);
      d.OnSearch();
      if (d.IsModal()) d.EndModal(wxID_CANCEL);
    });
    guitest::Click(m_panel, CPanelFrame::IDC_NARROW);
    EXPECT_EQ(1, narrow.ran);
    EXPECT_EQ((std::vector<std::wstring>{L"Beach2.jpg"}), Names(m_panel->Model().CurrentItemHits()));
    EXPECT_EQ(L"^Beach", m_panel->Model().Settings().m_text);
    EXPECT_EQ(0, m_panel->Model().Settings().m_options.m_switches[SearchOptions::kIgnoreWidth]);
    EXPECT_EQ(L"Hit: 1", m_panel->HitLabel());
    guitest::Click(m_panel, CPanelFrame::IDC_BACK);
    EXPECT_EQ(all, m_panel->Model().CurrentItemHits());
    EXPECT_EQ(L"beach", m_panel->Model().Settings().m_text);
    EXPECT_EQ(L"Hit: 3", m_panel->HitLabel());
    guitest::Click(m_panel, CPanelFrame::IDC_BACK);
    EXPECT_EQ(all, m_panel->Model().CurrentItemHits());
  }
  // The context menu greys the step back now.
  m_prompter.AnswerMenu(0);
  wxListEvent right(wxEVT_LIST_ITEM_RIGHT_CLICK, CPanelListCtrl::IDC_LIST);
  m_panel->List()->ProcessWindowEvent(right);
  ASSERT_EQ(1u, m_prompter.asked().size());
  EXPECT_FALSE(m_prompter.asked()[0].menu[1].enabled);
  EXPECT_EQ(L"１つ前の検索結果に戻す", m_prompter.asked()[0].menu[1].label);
}

// A query search leaves no keyword settings behind: narrowing its result
// starts from the last search's settings, so the name is searched, case
// ignored.
TEST_F(SearchWindows, NarrowingAQueryResultStartsFromTheLastSearchSettings) {
  ASSERT_TRUE(RunQuerySearch(m_host, m_bridge, m_doc, L"$.Name LIKE \"*each*\""));
  ASSERT_EQ(PANEL_MODE_ITEMS, m_panel->Mode());
  ASSERT_EQ(3u, m_panel->Model().CurrentItemHits().size());
  WhenModal<CNarrowSearchDlg> narrow([](CNarrowSearchDlg& d) {
    EXPECT_TRUE(static_cast<wxCheckBox*>(d.FindWindow(CSearchFormDlg::IDC_IGNORE_CASE))->GetValue());
    static_cast<wxComboBox*>(d.FindWindow(CSearchFormDlg::IDC_TEXT))->SetValue(L"BEACH2");
    d.OnSearch();
    if (d.IsModal()) d.EndModal(wxID_CANCEL);
  });
  guitest::Click(m_panel, CPanelFrame::IDC_NARROW);
  EXPECT_EQ(1, narrow.ran);
  EXPECT_EQ((std::vector<std::wstring>{L"Beach2.jpg"}), Names(m_panel->Model().CurrentItemHits()));
}

// Without the panel's tool strip the status texts stand in the status
// bar; a click in the list shows them again after something else did.
TEST_F(SearchWindows, AClickInTheListShowsTheStatusTextsAgain) {
  GetSys().options.SearchResultShowToolBar = 0;
  m_panel->OnSettingsChanged();
  std::wstring pane0;
  m_panel->SetStatusSink([&](int pane, const std::wstring& text) {
    if (pane == 0) pane0 = text;
  });
  ASSERT_EQ(wxID_OK, Search(L"beach"));
  const std::wstring shown = pane0;
  EXPECT_EQ(0u, shown.find(L"Hit: 3  Size: "));
  pane0 = L"a menu's prompt";
  wxMouseEvent up(wxEVT_LEFT_UP);
  up.SetPosition(wxPoint(5, 5));
  up.SetEventObject(m_panel->List()->GetBody());
  m_panel->List()->GetBody()->GetEventHandler()->ProcessEvent(up);
  EXPECT_EQ(shown, pane0);
  m_panel->SetStatusSink({});
}

// Removing a catalog, a new document or a scan start drops the hits; the
// selection timer stops, and the list asks for no row any more.
TEST_F(SearchWindows, HitsAreDroppedBeforeCatalogsGo) {
  for (FrameMessage message : {FrameMessage::WM_APP_CATALOG_REMOVED, FrameMessage::WM_APP_CATALOG_UPDATE_BEGIN,
                               FrameMessage::WM_APP_CATALOG_CREATE_BEGIN, FrameMessage::WM_APP_DOCUMENT_RESET}) {
    ASSERT_EQ(wxID_OK, Search(L"beach"));
    m_panel->List()->SelectItem(0);
    m_panel->List()->SetFocusedItem(0);
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, CPanelListCtrl::IDC_LIST);
    m_panel->List()->ProcessWindowEvent(selected);
    EXPECT_TRUE(m_panel->SelectionTimerRunning());
    BroadcastToPanels(message);
    EXPECT_FALSE(m_panel->SelectionTimerRunning());
    EXPECT_TRUE(m_panel->Model().CurrentItemHits().empty());
    EXPECT_EQ(0, m_panel->List()->GetItemCount());
    EXPECT_EQ(L"Hit: 0", m_panel->HitLabel());
  }
  // An added or updated catalog keeps them.
  ASSERT_EQ(wxID_OK, Search(L"beach"));
  BroadcastToPanels(FrameMessage::WM_APP_CATALOG_UPDATED, 1, 0);
  EXPECT_EQ(3u, m_panel->Model().CurrentItemHits().size());
  // A catalog really removed: after its removal nothing of it is drawn.
  m_doc.RemoveCatalog(m_doc.m_catalogs.front()->m_id);
  EXPECT_TRUE(m_panel->Model().CurrentItemHits().empty());
  guitest::Repaint(m_panel);
}

// "CATALOG" switches the panel to catalogs; the capacity column orders
// them and descending is the reverse.
TEST_F(SearchWindows, CatalogQuerySwitchesThePanelToCatalogs) {
  EXPECT_TRUE(RunQuerySearch(m_host, m_bridge, m_doc, L"CATALOG\r\n$.Name LIKE \"*\""));
  EXPECT_EQ(L"CATALOG\r\n$.Name LIKE \"*\"", GetSys().lastQueryText);
  EXPECT_EQ(PANEL_MODE_CATALOGS, m_panel->Mode());
  EXPECT_EQ(2u, m_panel->Model().CatalogHits().size());
  EXPECT_EQ(L"Hit: 2", m_panel->HitLabel());
  const ColumnSetting& columns = GetSys().options.SearchResultCatalogColumns;
  int capacity = -1;
  for (int c = 0; c < COLUMN_KIND_COUNT; ++c)
    if (columns.m_columns[c] == COL_CAPACITY) capacity = c;
  if (capacity >= 0) {
    ClickColumn(capacity);
    EXPECT_EQ(L"music", m_panel->Model().CatalogHits()[0]->m_name);
    ClickColumn(capacity);
    EXPECT_EQ(L"Photos", m_panel->Model().CatalogHits()[0]->m_name);
  }
  // A query that does not parse: "構文エラー", nothing reaches the panel.
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_FALSE(RunQuerySearch(m_host, m_bridge, m_doc, L"$.Name LIKE"));
  EXPECT_EQ(L"構文エラー", m_prompter.asked().back().text);
  EXPECT_EQ(2u, m_panel->Model().CatalogHits().size());
}

// The insert menu replaces the selection with the name and a blank; a
// text that does not parse keeps the dialog open with the fragment
// selected; the accepted text keeps its line breaks.
TEST_F(SearchWindows, QueryDialogInsertsAndChecksTheSyntax) {
  const QueryInsertMenu menu = BuildQueryInsertMenu();
  int like = 0;
  for (size_t i = 0; i < menu.names.size(); ++i)
    if (menu.names[i] == L"LIKE") like = static_cast<int>(i) + 1;
  ASSERT_GT(like, 0);
  CQuerySearchDlg dialog(m_host, L"$.Name XX \"a*\"", true);
  EXPECT_EQ(L"OK", dialog.FindWindow(wxID_OK)->GetLabel());
  m_prompter.AnswerMenu(like);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  const int result = guitest::RunModal(dialog, [&] {
    dialog.Editor()->SetSelection(7, 10);
    guitest::Click(&dialog, CQuerySearchDlg::IDC_INSERT);
    EXPECT_EQ(L"$.Name LIKE \"a*\"", dialog.Editor()->GetValue());
    dialog.Editor()->ChangeValue(L"$.Name LIKE\n\"a*\" AND");
    guitest::Click(&dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsModal());
    long from = 0, to = 0;
    dialog.Editor()->GetSelection(&from, &to);
    EXPECT_LT(from, to);
    dialog.Editor()->ChangeValue(L"$.Name LIKE\n\"a*\"");
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(L"$.Name LIKE\n\"a*\"", dialog.QueryText());
  // The menu: names and labels apart, a group's entries without its name.
  ASSERT_EQ(4u, m_prompter.asked()[0].menu.size());
  const PopupMenuEntry& options = m_prompter.asked()[0].menu[0];
  EXPECT_EQ(L"オプション", options.label);
  EXPECT_EQ(L"CATALOG", options.submenu[0].label);
  EXPECT_EQ(L"カタログを対象", options.submenu[0].detail);
  EXPECT_EQ(std::wstring::npos, options.submenu[0].label.find(L'\t'));
}

// The navigator's calls: a saved query edited in edit mode and stored, and
// run directly.
TEST_F(SearchWindows, SavedQueryIsEditedAndRun) {
  QueryItems& queries = GetSys().queryItems;
  queries.ReplaceWithStored({});
  const int32_t id = queries.AddQuery(L"mp3", L"$.Name LIKE \"*.txt\"", 0);
  QueryItem query;
  ASSERT_TRUE(queries.FindQuery(id, query));
  WhenModal<CQuerySearchDlg> edit([](CQuerySearchDlg& d) {
    d.Editor()->ChangeValue(L"$.Name LIKE \"*.mp3\"");
    guitest::Click(&d, wxID_OK);
  });
  EXPECT_TRUE(EditSavedQuery(m_host, query));
  QueryItem stored;
  ASSERT_TRUE(queries.FindQuery(id, stored));
  EXPECT_EQ(L"$.Name LIKE \"*.mp3\"", stored.content);
  EXPECT_TRUE(RunSavedQuery(m_host, m_bridge, m_doc, stored));
  EXPECT_EQ((std::vector<std::wstring>{L"song.mp3", L"beach-party.mp3"}), Names(m_panel->Model().CurrentItemHits()));
}

// The item column menu adds and removes a column.
TEST_F(SearchWindows, ColumnMenusAddAndRemoveColumns) {
  ASSERT_EQ(wxID_OK, Search(L"beach"));
  const int before = m_panel->List()->GetColumnCount();
  const size_t sets = GetSys().options.ColumnSets.size();
  m_prompter.AnswerMenu(static_cast<int>(sets) + 2 + COL_MD5);
  wxListEvent header(wxEVT_LIST_COL_RIGHT_CLICK, CPanelListCtrl::IDC_LIST);
  m_panel->List()->ProcessWindowEvent(header);
  EXPECT_EQ(before + 1, m_panel->List()->GetColumnCount());
  m_prompter.AnswerMenu(static_cast<int>(sets) + 2 + COL_MD5);
  m_panel->List()->ProcessWindowEvent(header);
  EXPECT_EQ(before, m_panel->List()->GetColumnCount());

  EXPECT_TRUE(RunQuerySearch(m_host, m_bridge, m_doc, L"CATALOG"));
  const int catalogColumns = m_panel->List()->GetColumnCount();
  m_prompter.AnswerMenu(COL_VOLUMESN + 1);
  m_panel->List()->ProcessWindowEvent(header);
  const std::vector<PopupMenuEntry>& menu = m_prompter.asked().back().menu;
  EXPECT_EQ(L"Name", menu[0].label);
  EXPECT_FALSE(menu[0].enabled);
  EXPECT_NE(catalogColumns, m_panel->List()->GetColumnCount());
}

// Tab goes to the navigator, Shift+Tab to the file list; Enter activates.
TEST_F(SearchWindows, TabAndEnterLeaveThePanel) {
  ASSERT_EQ(wxID_OK, Search(L"beach"));
  std::vector<int> panes;
  std::vector<uint32_t> sent;
  m_panel->SetFocusPaneSink([&](int pane, int) { panes.push_back(pane); });
  m_panel->SetFramePaneSink([&](uint32_t msg, fqx::MsgWParam) { sent.push_back(msg); });
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = WXK_TAB;
  m_panel->List()->GetBody()->GetEventHandler()->ProcessEvent(key);
  key.SetShiftDown(true);
  m_panel->List()->GetBody()->GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ((std::vector<int>{0, 2}), panes);
  m_panel->List()->SelectItem(1);
  wxKeyEvent enter(wxEVT_CHAR_HOOK);
  enter.m_keyCode = WXK_RETURN;
  m_panel->List()->GetBody()->GetEventHandler()->ProcessEvent(enter);
  EXPECT_EQ((std::vector<uint32_t>{fqx::MessageId(FrameMessage::WM_APP_SELECT_ALL_CATALOGS),
                                   fqx::MessageId(FrameMessage::WM_APP_SELECT_ITEM)}),
            sent);
  m_panel->SetFocusPaneSink(nullptr);
  m_panel->SetFramePaneSink(nullptr);
}

// The pictures of the README: the search dialog, and the main window with
// hits in its result panel.
TEST_F(SearchWindows, Screenshots) {
  {
    CSearchDlg dialog(m_host, m_bridge, m_doc);
    static_cast<wxComboBox*>(dialog.FindWindow(CSearchDlg::IDC_TEXT))->SetValue(L"beach");
    guitest::ShowAndPaint(&dialog);
    EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(&dialog), "search-dialog").empty());
    dialog.Hide();
  }
  auto* frame = new CMainFrame(m_doc);
  frame->SetMessageBridge(&m_bridge);
  frame->SetClientSize(1000, 600);
  const auto settingsChanged = fqx::MessageId(FrameMessage::WM_APP_SETTINGS_CHANGED);
  frame->BroadcastToFramePanes(settingsChanged, 0);
  guitest::ShowAndPaint(frame);
  SearchRequest request;
  request.m_document = &m_doc;
  SearchSettings settings = GetSys().lastSearch;
  settings.m_text = L"beach";
  ASSERT_TRUE(CreateFinder(request, settings));
  ASSERT_TRUE(RunSearch(frame, m_bridge, request));
  guitest::Pump();
  EXPECT_EQ(3u, frame->SearchResults().CurrentItemHits().size());
  EXPECT_TRUE(frame->Aui().GetPane(frame->SearchResultPanel()).IsShown());
  frame->Raise();
  guitest::Repaint(frame);
  EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(frame), "search-results").empty());
}

}  // namespace
