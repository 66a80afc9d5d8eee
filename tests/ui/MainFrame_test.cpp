// The main frame as a user meets it: its bars, panes, panels and menu, the
// commands that are there but not yet usable, the focus keys, the quick
// search's refusal, and the layout it keeps in the settings.
#include "App/MainFrame.h"

#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "App/FrameCommandIds.h"
#include "App/HelpPage.h"
#include "App/SearchBar.h"
#include "App/ThumbImageScaleBar.h"
#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Main/Options.h"
#include "View/LogPanel.h"
#include "View/PropertyPanel.h"
#include "View/SearchResultPanel.h"
#include "Main/LogQueue.h"
#include "Main/PanelRegistry.h"
#include "SaveLoad/DocumentController.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/shell/fake_volume_system.h"
#include "View/FlatSplitterWnd.h"
#include "libfqx/shell/fqx_media_notify.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "support/scripted_prompter.h"
#include "ui/support/GuiTest.h"

namespace {

using fqx::FrameMessage;

// Calls the frame's message handler directly with the message's number, with no queue in between,
// so the answer comes back at once; both parameters default to zero.
fqx::MsgResult SendToFrame(CMainFrame* frame, FrameMessage msg, fqx::MsgWParam w = 0, fqx::MsgLParam l = 0) {
  return frame->OnAppMessage(static_cast<uint32_t>(msg), w, l);
}

// The frames' document: it outlives every window of the program's run.
HDXDoc& Doc() {
  // A function-local static, built on first use and shared by every frame the tests below create
  // on Doc().
  static HDXDoc doc;
  return doc;
}

// An id that no update-UI handler touches counts as enabled, because GetSetEnabled stays false;
// otherwise the handler's Enable value decides.
bool IsEnabled(CMainFrame* frame, int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(frame);
  frame->ProcessWindowEvent(event);
  return !event.GetSetEnabled() || event.GetEnabled();
}

TEST(MainFrame, HoldsThreePanesBarsPanelsAndMenus) {
  auto* frame = new CMainFrame(Doc());
  // The weak reference turns null once the frame is deleted, which lets the end of the test prove
  // that the close really destroyed it.
  wxWeakRef<wxFrame> alive(frame);
  guitest::ShowAndPaint(frame);

  CFlatSplitterWnd* splitter = frame->Splitter();
  ASSERT_EQ(3, splitter->GetColumnCount());
  // Each of the three columns must be the pane the splitter holds in row 0 at that column.
  for (int column = 0; column < 3; ++column) EXPECT_EQ(frame->Pane(column), splitter->GetPane(0, column));
  const wxRect left = frame->Pane(0)->GetRect();
  const wxRect middle = frame->Pane(1)->GetRect();
  const wxRect right = frame->Pane(2)->GetRect();
  // The strict comparisons require a gap between neighbouring columns, so no two panes overlap or
  // touch.
  EXPECT_LT(left.GetRight(), middle.GetLeft());
  EXPECT_LT(middle.GetRight(), right.GetLeft());
  EXPECT_EQ(left.height, right.height);

  wxStatusBar* status = frame->GetStatusBar();
  ASSERT_NE(nullptr, status);
  EXPECT_EQ(4, status->GetFieldsCount());
  wxRect field;
  ASSERT_TRUE(status->GetFieldRect(3, field));
  // The last status pane must be about 200 pixels wide, with up to 8 pixels of slack either way.
  EXPECT_NEAR(200, field.width, 8);

  // The toolbar's twelve places, labels under the images.
  wxAuiToolBar* tools = frame->MainToolBar();
  EXPECT_EQ(12u, tools->GetToolCount());
  EXPECT_EQ(L"新規", tools->FindTool(hdx::ID_FILE_NEW)->GetLabel());
  EXPECT_EQ(L"上へ", tools->FindTool(hdx::ID_EDIT_UP_FOLDER)->GetLabel());
  EXPECT_NE(nullptr, frame->SearchBar()->FindTool(hdx::ID_EDIT_FIND_NEXT));
  // The scale slider starts in the middle of its range, at 100 within 50 to 150.
  EXPECT_EQ(100, frame->ScaleBar()->Slider()->GetValue());
  EXPECT_EQ(50, frame->ScaleBar()->Slider()->GetMin());
  EXPECT_EQ(150, frame->ScaleBar()->Slider()->GetMax());

  // Menus with GTK-parsable accelerators; the panels start hidden, docked.
  wxMenuBar* menus = frame->GetMenuBar();
  ASSERT_EQ(5u, menus->GetMenuCount());
  EXPECT_EQ(L"ファイル(&F)", menus->GetMenuLabel(0));
  wxMenuItem* open = menus->FindItem(hdx::ID_FILE_OPEN);
  ASSERT_NE(nullptr, open);
  // GetAccel hands over a new entry each call.
  const std::unique_ptr<wxAcceleratorEntry> openAccel(open->GetAccel());
  ASSERT_NE(nullptr, openAccel);
  EXPECT_EQ(wxACCEL_CTRL, openAccel->GetFlags());
  EXPECT_EQ('O', openAccel->GetKeyCode());
  wxMenuItem* search = menus->FindItem(hdx::ID_EDIT_SEARCH);
  ASSERT_NE(nullptr, search);
  const std::unique_ptr<wxAcceleratorEntry> searchAccel(search->GetAccel());
  ASSERT_NE(nullptr, searchAccel);
  EXPECT_EQ(wxACCEL_CTRL | wxACCEL_SHIFT, searchAccel->GetFlags());
  for (wxWindow* panel : {static_cast<wxWindow*>(frame->SearchResultPanel()), static_cast<wxWindow*>(frame->LogPanel()),
                          static_cast<wxWindow*>(frame->PropertyPanel())}) {
    // Each of the three panels must be hidden and docked, not floating.
    EXPECT_FALSE(frame->Aui().GetPane(panel).IsShown());
    EXPECT_FALSE(frame->Aui().GetPane(panel).IsFloating());
  }

  // Close(true) forces the close so no handler can veto it; the pumping afterwards lets wx delete
  // the frame.
  frame->Close(true);
  guitest::Pump(5);
  EXPECT_FALSE(alive);
}

TEST(MainFrame, CommandsWithoutTheirWindowAreDisabled) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  const int waiting[] = {hdx::ID_EDIT_SEARCH,     hdx::ID_EDIT_QUERY_SEARCH, hdx::ID_EDIT_COMPARE_FILES,
                         hdx::ID_FILE_IMPORT_CSV, hdx::ID_FILE_EXPORT_HTML,  hdx::ID_HELP_HOMEPAGE,
                         hdx::ID_HELP_SUPPORT,    hdx::ID_EDIT_MAKE_CATALOG, hdx::ID_EDIT_UP_FOLDER};
  // Each command in waiting must be refused by its update-UI handler.
  for (int id : waiting) EXPECT_FALSE(IsEnabled(frame, id)) << id;
  for (int id : {hdx::ID_EDIT_QUICK_SEARCH, hdx::ID_SEARCH_OPTIONS, hdx::ID_HELP_INDEX, hdx::ID_APP_ABOUT,
                 hdx::ID_TOOL_DEVICE_INFO, hdx::ID_VIEW_LIST_THUMBNAIL, hdx::ID_TOOL_OPTIONS,
                 hdx::ID_TOOL_PRESET_MANAGER, hdx::ID_VIEW_CATALOGSHEET})
    EXPECT_TRUE(IsEnabled(frame, id)) << id;
  // A make-catalog controller installed enables the make command.
  frame->SetMakeCatalogStarter([](const std::wstring&) {});
  // The starter here does nothing; only its presence matters to the update-UI check.
  EXPECT_TRUE(IsEnabled(frame, hdx::ID_EDIT_MAKE_CATALOG));
  // Destroy is deferred, and the pumping lets the frame go before the next test builds its own.
  frame->Destroy();
  guitest::Pump(2);
}

// Focus usually lands on a control inside a pane, so a descendant counts. With no focused window
// the result is false.
bool HasFocus(wxWindow* pane) {
  wxWindow* focus = wxWindow::FindFocus();
  return focus && (focus == pane || pane->IsDescendant(focus));
}

TEST(MainFrame, FocusRequestsAndF6ReachTheColumns) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  // Raise brings the frame forward so it can hold the keyboard focus the checks below look for.
  frame->Raise();
  guitest::Pump(5);
  // wParam names the column to focus: column 1 here.
  SendToFrame(frame, FrameMessage::WM_APP_FOCUS_PANE, 1);
  guitest::Pump(3);
  EXPECT_TRUE(HasFocus(frame->Pane(1)));
  // 4 with the result panel hidden falls back to lParam: the file list.
  SendToFrame(frame, FrameMessage::WM_APP_FOCUS_PANE, 4, 2);
  guitest::Pump(3);
  EXPECT_TRUE(HasFocus(frame->Pane(2)));
  wxCommandEvent next(wxEVT_MENU, hdx::ID_NEXT_PANE);
  // Starting from column 2, the next pane wraps round to column 0, and the previous pane from
  // there wraps back to column 2.
  frame->ProcessWindowEvent(next);
  guitest::Pump(3);
  EXPECT_TRUE(HasFocus(frame->Pane(0)));
  wxCommandEvent previous(wxEVT_MENU, hdx::ID_PREV_PANE);
  frame->ProcessWindowEvent(previous);
  guitest::Pump(3);
  EXPECT_TRUE(HasFocus(frame->Pane(2)));
  frame->Destroy();
  guitest::Pump(2);
}

TEST(MainFrame, QuickSearchRefusesAnEmptyTextAndSearchBeginShowsResults) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  hdxtest::ScriptedPrompter prompter;
  hdx::ScopedPrompter scope(prompter);
  const int32_t before = GetSys().options.QuickSearchInFileList;
  // With QuickSearchInFileList off, Enter takes the search path that checks the text. The old
  // value is kept in before and put back further down.
  GetSys().options.QuickSearchInFileList = 0;
  const int historyBefore = GetSys().searchHistory.GetCount();
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  frame->SearchBar()->Combo()->SetValue(wxString());
  wxCommandEvent enter(wxEVT_TEXT_ENTER, CSearchBar::IDC_SEARCH_COMBO);
  enter.SetEventObject(frame->SearchBar()->Combo());
  frame->SearchBar()->Combo()->ProcessWindowEvent(enter);
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_EQ(L"検索文字を入力してください", prompter.asked()[0].text);
  EXPECT_EQ(L"ERROR", prompter.asked()[0].caption);
  EXPECT_EQ(hdx::MessageIcon::Error, prompter.asked()[0].icon);
  // A refused text must not enter the search history, so the count stays where it was.
  EXPECT_EQ(historyBefore, GetSys().searchHistory.GetCount());
  GetSys().options.QuickSearchInFileList = before;

  EXPECT_FALSE(frame->Aui().GetPane(frame->SearchResultPanel()).IsShown());
  // The search-begin broadcast alone must bring up the hidden result panel.
  BroadcastToPanels(FrameMessage::WM_APP_SEARCH_BEGIN, 0, 0);
  EXPECT_TRUE(frame->Aui().GetPane(frame->SearchResultPanel()).IsShown());
  frame->Destroy();
  guitest::Pump(2);
}

TEST(MainFrame, FlushMovesQueuedWorkerLinesIntoTheLogPanel) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  hdx::QueueLogLine(L"first");
  hdx::QueueLogLine(L"second");
  // The flush answers 1 and moves the queued lines into the log panel's text.
  EXPECT_EQ(1, SendToFrame(frame, FrameMessage::WM_APP_FLUSH_LOG));
  const wxString text = frame->LogPanel()->Edit()->GetValue();
  EXPECT_NE(wxNOT_FOUND, text.Find("first"));
  // Comparing the two offsets checks that the lines arrive in the order they were queued.
  EXPECT_LT(text.Find("first"), text.Find("second"));
  frame->Destroy();
  guitest::Pump(2);
}

TEST(MainFrame, SearchOptionsMenuStaysOpenAcrossChoices) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  hdxtest::ScriptedPrompter prompter;
  hdx::ScopedPrompter scope(prompter);
  SearchSettings& last = GetSys().lastSearch;
  // The whole search setting is copied so that the assignment at the end restores it.
  const SearchSettings saved = last;
  last.m_mode = SearchSettings::kModePlain;
  prompter.AnswerMenu(3);  // wildcard
  prompter.AnswerMenu(1);  // ignore case
  prompter.AnswerMenu(84);  // done
  // Read before the menu runs, so the check below can see that the ignore-case switch was flipped.
  const int32_t ignoreCase = last.m_options.m_switches[SearchOptions::kIgnoreCase];
  wxCommandEvent options(wxEVT_MENU, hdx::ID_SEARCH_OPTIONS);
  frame->ProcessWindowEvent(options);
  // Three questions for three scripted choices means the menu was shown again after each choice,
  // up to the final one.
  EXPECT_EQ(3u, prompter.asked().size());
  EXPECT_EQ(SearchSettings::kModeWildcard, last.m_mode);
  EXPECT_NE(ignoreCase != 0, last.m_options.m_switches[SearchOptions::kIgnoreCase] != 0);
  last = saved;
  frame->Destroy();
  guitest::Pump(2);
}

TEST(MainFrame, BandsKeepOrderRowsAndWidthButNeverCutTheirTools) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  const int searchNeeds = frame->SearchBar()->GetBestSize().x;
  // Each band is given as id, width and whether it starts a row: bar 2 leads on a new row, bar 0
  // joins that row, and bar 1 starts another row 120 pixels wider than it needs.
  frame->ApplyBands({{2, 0, true}, {0, 0, false}, {1, searchNeeds + 120, true}});
  frame->Aui().Update();
  guitest::Pump(5);
  std::vector<hdx::BarBand> now = frame->CurrentBands();
  ASSERT_EQ(3u, now.size());
  EXPECT_EQ(2, now[0].id);
  EXPECT_EQ(0, now[1].id);
  EXPECT_EQ(1, now[2].id);
  EXPECT_TRUE(now[0].newRow);
  EXPECT_FALSE(now[1].newRow);
  EXPECT_TRUE(now[2].newRow);
  // The width asked for is kept because it is larger than what the search bar needs.
  EXPECT_EQ(searchNeeds + 120, now[2].cx);

  // This time bar 1 is asked for 10 pixels, less than its tools need.
  frame->ApplyBands({{0, 0, true}, {1, 10, false}, {2, 0, false}});
  frame->Aui().Update();
  guitest::Pump(5);
  now = frame->CurrentBands();
  EXPECT_EQ(1, now[1].id);
  // The reported width is at least what the search bar needs, so none of its tools are cut.
  EXPECT_GE(now[1].cx, searchNeeds);
  frame->Destroy();
  guitest::Pump(2);
}

// A mount table with the system's root and each of `drives` mounted.
std::string MountedDrives(const std::vector<std::string>& drives) {
  // Lines follow the Linux mountinfo layout; this first line is the system root, so every table
  // has one mount even with no drives.
  std::string table = "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
  // Each drive gets its own id starting at 21, and the id also picks the device name.
  int id = 21;
  for (const std::string& drive : drives) {
    // For the first drive, id 21 gives "8:21" and the device letter 'a' + 21 - 20 = 'b', so the
    // line reads "21 1 8:21 / /media/u/DISC rw - vfat /dev/sdb1 rw".
    table += std::to_string(id) + " 1 8:" + std::to_string(id) + " / " + drive + " rw - vfat /dev/sd" +
             static_cast<char>('a' + id - 20) + "1 rw\n";
    ++id;
  }
  return table;
}

TEST(MainFrame, AMediumArrivingStartsAMakeOfAnEnabledDriveWhenDetectionIsOn) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  std::vector<std::wstring> made;
  // The starter records the drive instead of making a catalog, so each case can see whether a make
  // began.
  frame->SetMakeCatalogStarter([&](const std::wstring& drive) { made.push_back(drive); });
  Options& options = GetSys().options;
  // The detection switch and the drive switches are shared settings; they are saved here and
  // restored after the cases run.
  const int32_t detect = options.EnableAutoDetect;
  const DriveSwitches drives = options.DriveEnabled;
  // This mount point is switched off, which covers the case where an arrival must not start a
  // make.
  options.DriveEnabled.Set(L"/media/u/OFF", false);
  shelltest::FakeVolumeSystem volumes;
  // All three mount points are mounted for every case, so the only things that stop a make are the
  // event, the drive switch and the detection switch.
  volumes.mountInfo = MountedDrives({"/media/u/DISC", "/mnt/backup", "/media/u/OFF"});

  struct Case {
    fqx::MediaEvent event;
    const wchar_t* mountPoint;
    int32_t autoDetect;
    bool makes;
    const wchar_t* detected;  // the path the frame keeps afterwards
  };
  // The frame asks only for arrivals: a removal does not reach it.
  const Case cases[] = {
      {fqx::MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/DISC", 1, true, L"/media/u/DISC"},
      {fqx::MEDIA_EVENT_DRIVE_ADDED, L"/mnt/backup", 1, true, L"/mnt/backup"},
      {fqx::MEDIA_EVENT_MEDIA_REMOVED, L"/media/u/DISC", 1, false, L"/mnt/backup"},
      {fqx::MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/OFF", 1, false, L"/media/u/OFF"},  // drive switched off
      {fqx::MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/DISC", 0, false, L"/media/u/DISC"},
  };
  fqx::HeadlessBridge bridge;
  for (const Case& c : cases) {
    // The trace names the event, the mount point and the detection switch of each failing case.
    SCOPED_TRACE(testing::Message() << c.event << " " << wxString(c.mountPoint) << " " << c.autoDetect);
    options.EnableAutoDetect = c.autoDetect;
    made.clear();
    fqx::DeliverMediaNotification(bridge, {c.event, c.mountPoint});
    guitest::Pump(3);  // the make is posted, after the notification's answer
    EXPECT_EQ(c.makes ? std::vector<std::wstring>{c.mountPoint} : std::vector<std::wstring>{}, made);
    // The detected path follows arrivals even when no make starts. After the removal it still
    // holds /mnt/backup from the case before.
    EXPECT_EQ(c.detected, frame->MakeGuard().DetectedPath());
  }
  options.EnableAutoDetect = detect;
  options.DriveEnabled = drives;
  frame->Destroy();
  guitest::Pump(2);
  // made was cleared for the last case, which makes nothing, so this checks that no make begins
  // after the frame is destroyed.
  EXPECT_TRUE(made.empty());
}

// While a modal dialog is up, the make a medium's arrival starts waits: its
// start dialog would open above that dialog and take the keys meant for
// it. It runs once the dialog has closed.
// The make waits for every modal dialog, one opened after the one it came
// under too (the recent document's loading after the notices); a volume
// gone meanwhile gets none.
TEST(MainFrame, AMediumArrivingUnderAModalDialogWaitsForItToClose) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  std::vector<std::wstring> made;
  frame->SetMakeCatalogStarter([&](const std::wstring& drive) { made.push_back(drive); });
  Options& options = GetSys().options;
  const int32_t detect = options.EnableAutoDetect;
  options.EnableAutoDetect = 1;
  shelltest::FakeVolumeSystem volumes;
  fqx::HeadlessBridge bridge;
  // The second pass unmounts the volume while the second dialog is up.
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "gone" : "mounted");
    // The mount table is rebuilt on each pass because the gone pass empties it.
    volumes.mountInfo = MountedDrives({"/media/u/DISC"});
    made.clear();
    {
      wxDialog notices(frame, wxID_ANY, "notices");
      // The lambda runs while the dialog is modal, so the arrival lands under it.
      guitest::RunModal(notices, [&] {
        fqx::DeliverMediaNotification(bridge, {fqx::MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/DISC"});
        guitest::Pump(3);
        // Even after pumping, nothing is made while the dialog is up.
        EXPECT_TRUE(made.empty());
        notices.EndModal(wxID_OK);
      });
    }
    {
      // Opened before the loop ran again, as the open after the notices is.
      wxDialog loading(frame, wxID_ANY, "loading");
      guitest::RunModal(loading, [&] {
        guitest::Pump(3);
        EXPECT_TRUE(made.empty());
        // Emptying the table before the close means that, when the wait ends, the volume is no
        // longer mounted.
        if (gone) volumes.mountInfo = MountedDrives({});
        loading.EndModal(wxID_OK);
      });
    }
    guitest::Pump(3);
    // Only the pass whose volume stayed mounted makes it, and only once, after both dialogs have
    // closed.
    EXPECT_EQ(gone ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"/media/u/DISC"}, made);
  }
  options.EnableAutoDetect = detect;
  frame->Destroy();
  guitest::Pump(2);
}

// Asks its questions in a real modal dialog, as the program's message
// boxes do, and runs `meanwhile` while it is up; the answers are scripted.
class ModalPrompter : public hdxtest::ScriptedPrompter {
 public:
  explicit ModalPrompter(std::function<void()> meanwhile) : m_meanwhile(std::move(meanwhile)) {}
  // Opens a real modal dialog, runs the meanwhile action inside it and ends the dialog; only then
  // does it take the scripted answer, so the base class still records the question.
  hdx::MessageAnswer Message(const std::wstring& text, const std::wstring& caption, hdx::MessageButtons buttons,
                             hdx::MessageIcon icon) override {
    wxDialog box(nullptr, wxID_ANY, caption);
    guitest::RunModal(box, [&] {
      m_meanwhile();
      box.EndModal(wxID_OK);
    });
    return ScriptedPrompter::Message(text, caption, buttons, icon);
  }

 private:
  std::function<void()> m_meanwhile;
};

// A medium arriving while the close asks whether to save waits for the
// question, as under any modal dialog. When the answer lets the window
// close, nothing is made: the make's dialogs would run on the window on
// its way out. Cancel keeps the window, and the make runs.
TEST(MainFrame, AMediumArrivingUnderTheCloseQuestionIsMadeOnlyIfTheWindowStays) {
  Options& options = GetSys().options;
  const int32_t detect = options.EnableAutoDetect;
  options.EnableAutoDetect = 1;
  shelltest::FakeVolumeSystem volumes;
  volumes.mountInfo = MountedDrives({"/media/u/DISC"});
  fqx::HeadlessBridge bridge;
  // No lets the window close without saving; Cancel vetoes the close.
  for (const hdx::MessageAnswer answer : {hdx::MessageAnswer::No, hdx::MessageAnswer::Cancel}) {
    const bool stays = answer == hdx::MessageAnswer::Cancel;
    SCOPED_TRACE(stays ? "cancelled" : "not saved");
    // Each pass has its own modified document and controller, so the close asks whether to save.
    HDXDoc doc;
    hdx::DocumentController documents(doc);
    doc.SetModifiedFlag();
    auto* frame = new CMainFrame(doc);
    frame->SetDocumentController(&documents);
    guitest::ShowAndPaint(frame);
    std::vector<std::wstring> made;
    frame->SetMakeCatalogStarter([&](const std::wstring& drive) { made.push_back(drive); });
    // The arrival is delivered while the save question is up, and nothing may be made at that
    // point.
    ModalPrompter prompter([&] {
      fqx::DeliverMediaNotification(bridge, {fqx::MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/DISC"});
      guitest::Pump(3);
      EXPECT_TRUE(made.empty());
    });
    hdx::ScopedPrompter scope(prompter);
    prompter.AnswerMessage(answer);
    wxWeakRef<CMainFrame> alive(frame);
    // Close without force, so the answer to the question decides whether the window goes.
    frame->Close();
    guitest::Pump(5);
    // Exactly one question: the save question.
    ASSERT_EQ(1u, prompter.asked().size());
    EXPECT_EQ(stays, static_cast<bool>(alive));
    EXPECT_EQ(stays ? std::vector<std::wstring>{L"/media/u/DISC"} : std::vector<std::wstring>{}, made);
    if (alive) alive->Destroy();
    // doc and documents are local to the pass, so the frame must be gone before they are
    // destroyed.
    ASSERT_TRUE(guitest::PumpUntil([&] { return !alive; }));
  }
  options.EnableAutoDetect = detect;
}

TEST(MainFrame, HelpWithoutItsPageSaysSoAndOpensNothing) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  hdxtest::ScriptedPrompter prompter;
  hdx::ScopedPrompter scope(prompter);
  std::vector<std::wstring> opened;
  // The opener records its targets and reports success, so nothing outside the test is ever
  // opened.
  frame->SetOpener([&](const std::wstring& target) {
    opened.push_back(target);
    return true;
  });
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  // Checked only when the program folder has no help page; otherwise the command would find one.
  if (hdx::FindHelpPage(GetSys().GetProgramFolder()).empty()) {
    wxCommandEvent help(wxEVT_MENU, hdx::ID_HELP_INDEX);
    frame->ProcessWindowEvent(help);
    ASSERT_EQ(1u, prompter.asked().size());
    EXPECT_EQ(L"ヘルプファイルが見つかりませんでした", prompter.asked()[0].text);
    EXPECT_TRUE(opened.empty());
  }
  // The opener's lambda refers to the local opened vector, so it is removed before the frame is
  // destroyed.
  frame->SetOpener({});
  frame->Destroy();
  guitest::Pump(2);
}

// What GTK shows beside a menu item: the keys of the accelerators bound to
// its widget (a stock id brings one of its own). Reached by name in the
// toolkit already loaded, as no GTK headers are needed to build.
struct ShownKey {
  unsigned key;
  unsigned mods;
  // The defaulted comparison checks key and mods, which lets vectors of shown keys be compared
  // with EXPECT_EQ.
  bool operator==(const ShownKey&) const = default;
};

// Walks the accelerator closures on the item's GTK widget. For each one it finds the closure's
// group, then asks that group for the key bound to that same closure. The structs mirror GList
// nodes and accelerator keys, and the functions are looked up by name once, in the libraries
// already loaded.
std::vector<ShownKey> ShownKeys(wxMenuItem* item) {
  struct ListNode {
    void* data;
    ListNode* next;
    ListNode* prev;
  };
  struct AccelKey {
    unsigned key;
    unsigned mods;
    unsigned flags : 16;
  };
  using FindFunc = int (*)(AccelKey*, void*, void*);
  static const auto list = reinterpret_cast<ListNode* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_list_accel_closures"));
  static const auto group = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_accel_group_from_accel_closure"));
  static const auto find = reinterpret_cast<AccelKey* (*)(void*, FindFunc, void*)>(dlsym(RTLD_DEFAULT, "gtk_accel_group_find"));
  static const auto freeList = reinterpret_cast<void (*)(ListNode*)>(dlsym(RTLD_DEFAULT, "g_list_free"));
  std::vector<ShownKey> keys;
  // If any of the four functions is missing, the test records a single failure and the result is
  // empty.
  if (!list || !group || !find || !freeList) {
    ADD_FAILURE() << "the toolkit's accelerator functions are not there";
    return keys;
  }
  ListNode* closures = list(item->GetMenuItem());
  for (ListNode* node = closures; node; node = node->next) {
    void* accelGroup = group(node->data);
    if (!accelGroup) continue;
    // A lambda with no captures converts to the plain function pointer the search takes; it
    // matches only the closure passed as the wanted one.
    const FindFunc same = [](AccelKey*, void* closure, void* wanted) { return closure == wanted ? 1 : 0; };
    // Only the low eight bits of mods are kept, so the result compares against the kShift and
    // kControl masks alone.
    if (const AccelKey* key = find(accelGroup, same, node->data)) keys.push_back({key->key, key->mods & 0xFFu});
  }
  // Frees the list the widget handed out.
  freeList(closures);
  return keys;
}

// Collects items depth-first in menu order: submenus are entered but not added, and separators are
// skipped.
void CollectItems(wxMenu* menu, std::vector<wxMenuItem*>* items) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSubMenu())
      CollectItems(item->GetSubMenu(), items);
    else if (!item->IsSeparator())
      items->push_back(item);
  }
}

// The menus show exactly the keys of the command table, no stock key of
// the toolkit's beside them (Exit, Help and Save As have none).
TEST(MainFrame, MenusShowExactlyTheirOwnKeys) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  // Modifier masks as the toolkit reports them in the low bits that ShownKeys keeps.
  constexpr unsigned kShift = 1, kControl = 4;
  const std::map<int, ShownKey> keys = {
      {hdx::ID_FILE_NEW, {'n', kControl}},         {hdx::ID_FILE_OPEN, {'o', kControl}},
      {hdx::ID_FILE_SAVE, {'s', kControl}},        {hdx::ID_FILE_PRINT_SETTING, {'p', kControl}},
      {hdx::ID_EDIT_MAKE_CATALOG, {'m', kControl}}, {hdx::ID_EDIT_SEARCH, {'f', kControl | kShift}},
      {hdx::ID_EDIT_QUICK_SEARCH, {'f', kControl}}, {hdx::ID_EDIT_FIND_NEXT, {0xffc0, 0}},  // F3
      {hdx::ID_EDIT_QUERY_SEARCH, {'q', kControl}},
  };
  std::vector<wxMenuItem*> items;
  wxMenuBar* bar = frame->GetMenuBar();
  for (size_t i = 0; i < bar->GetMenuCount(); ++i) CollectItems(bar->GetMenu(i), &items);
  // More than thirty items guards against a walk that reached too few of the menus.
  ASSERT_GT(items.size(), 30u);
  for (wxMenuItem* item : items) {
    SCOPED_TRACE(item->GetItemLabel().ToStdString());
    const auto wanted = keys.find(item->GetId());
    const std::vector<ShownKey> shown = ShownKeys(item);
    // gtest streams the message only when the expectation fails, so front() is read only from a
    // non-empty vector.
    if (wanted == keys.end())
      EXPECT_TRUE(shown.empty()) << shown.front().key;
    else
      EXPECT_EQ(std::vector<ShownKey>{wanted->second}, shown);
  }
  frame->Destroy();
  guitest::Pump(2);
}

// The recent files stand in the File menu itself, before the exit, with a
// separator after them; an empty list shows its name, greyed.
TEST(MainFrame, RecentFilesStandInTheFileMenu) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  wxMenu* file = frame->GetMenuBar()->GetMenu(0);
  // Lists the File menu's labels, with "-" for separators, and fails on any submenu named for the
  // recent files, since they must stand inline.
  const auto texts = [&] {
    std::vector<std::wstring> out;
    for (wxMenuItem* item : file->GetMenuItems()) {
      EXPECT_FALSE(item->IsSubMenu() && item->GetItemLabelText() == L"最近使ったファイル");
      out.push_back(item->IsSeparator() ? L"-" : item->GetItemLabelText().ToStdWstring());
    }
    return out;
  };
  // Returns the last n labels; the checks below look only at the end of the menu.
  const auto tail = [](const std::vector<std::wstring>& all, size_t n) {
    return std::vector<std::wstring>(all.end() - static_cast<long>(n), all.end());
  };
  EXPECT_EQ((std::vector<std::wstring>{L"エクスポート", L"-", L"最近使ったファイル", L"-", L"アプリケーションの終了"}),
            tail(texts(), 5));
  // With no history, the placeholder entry stands under the first recent-file id and is disabled.
  EXPECT_FALSE(file->FindItem(hdx::ID_FILE_MRU_FILE1)->IsEnabled());

  wxFileHistory history(8);
  history.AddFileToHistory(L"/data/old.hdxc");
  // The newest file comes first, so new.hdxc is numbered 1 and old.hdxc 2.
  history.AddFileToHistory(L"/data/new.hdxc");
  frame->SetFileHistory(&history);
  EXPECT_EQ((std::vector<std::wstring>{L"エクスポート", L"-", L"1 /data/new.hdxc", L"2 /data/old.hdxc", L"-",
                                       L"アプリケーションの終了"}),
            tail(texts(), 6));
  // Index 0 is the newest file; RefreshRecentFiles rebuilds the entries, leaving old.hdxc as
  // number 1.
  history.RemoveFileFromHistory(0);
  frame->RefreshRecentFiles();
  EXPECT_EQ((std::vector<std::wstring>{L"-", L"1 /data/old.hdxc", L"-", L"アプリケーションの終了"}), tail(texts(), 4));
  // Detached before the local history is destroyed.
  frame->SetFileHistory(nullptr);
  frame->Destroy();
  guitest::Pump(2);
}

// The window names its document; the log names the archivers found.
TEST(MainFrame, TitleNamesTheDocumentAndTheLogTheArchivers) {
  VantrelSys& sys = GetSys();
  // Archivers are created and registered only when the shared settings have none, and are reset
  // afterwards so later tests find what they had.
  const bool hadArchivers = static_cast<bool>(sys.arcMgr);
  if (!hadArchivers) {
    sys.arcMgr = fqx::FqxAdopt(fqx::CreateFqxArcMgr(FQX_HERE));
    sys.arcMgr->RegisterDefaultArchivers();
  }
  ASSERT_GT(sys.arcMgr->GetArchiverCount(), 0u);
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  const wxString log = frame->LogPanel()->Edit()->GetValue();
  for (size_t i = 0; i < sys.arcMgr->GetArchiverCount(); ++i) {
    const fqx::FqxArcMgr::Archiver* archiver = sys.arcMgr->GetArchiver(static_cast<int>(i));
    // With no version function the version is 0. A version of 213 gives "version=2.13" through the
    // division and remainder by 100.
    const int version = archiver->Entries().getVersion ? archiver->Entries().getVersion() : 0;
    const wxString line = wxString::Format(L"[%s] loaded. version=%d.%d", archiver->m_libraryFileName, version / 100,
                                           version % 100);
    EXPECT_NE(wxNOT_FOUND, log.Find(line)) << line;
  }
  if (!hadArchivers) sys.arcMgr.Reset();

  hdx::DocumentController documents(Doc());
  frame->SetDocumentController(&documents);
  EXPECT_EQ(L"無題 - Harrowdex", frame->GetTitle().ToStdWstring());
  // Unset before the local controller is destroyed.
  frame->SetDocumentController(nullptr);
  frame->Destroy();
  guitest::Pump(2);
}

// An invalid pattern in the search bar is an error, as an empty one is.
TEST(MainFrame, AnInvalidQuickSearchPatternIsAnError) {
  auto* frame = new CMainFrame(Doc());
  guitest::ShowAndPaint(frame);
  fqx::HeadlessBridge bridge;
  frame->SetMessageBridge(&bridge);
  hdxtest::ScriptedPrompter prompter;
  hdx::ScopedPrompter scope(prompter);
  const int32_t inList = GetSys().options.QuickSearchInFileList;
  const SearchSettings saved = GetSys().lastSearch;
  GetSys().options.QuickSearchInFileList = 0;
  // Regex mode makes the text a regular expression; "(unclosed" has an unbalanced parenthesis.
  GetSys().lastSearch.m_mode = SearchSettings::kModeRegex;
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  frame->SearchBar()->Combo()->SetValue(L"(unclosed");
  wxCommandEvent enter(wxEVT_TEXT_ENTER, CSearchBar::IDC_SEARCH_COMBO);
  enter.SetEventObject(frame->SearchBar()->Combo());
  frame->SearchBar()->Combo()->ProcessWindowEvent(enter);
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_EQ(L"検索文字が不正です", prompter.asked()[0].text);
  EXPECT_EQ(L"ERROR", prompter.asked()[0].caption);
  EXPECT_EQ(hdx::MessageIcon::Error, prompter.asked()[0].icon);
  // The quick-search switch and the search setting are shared, so both are put back.
  GetSys().options.QuickSearchInFileList = inList;
  GetSys().lastSearch = saved;
  frame->SetMessageBridge(nullptr);
  frame->Destroy();
  guitest::Pump(2);
}

}  // namespace
