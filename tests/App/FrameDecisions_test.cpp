// The main frame's command decisions without a window: the quick search,
// the search options menu, the make guard and the scale debounce.
#include <gtest/gtest.h>

#include "App/MakeCatalogGuard.h"
#include "App/QuickSearchDecision.h"
#include "App/ScaleDebouncer.h"
#include "App/SearchOptionsMenu.h"
#include "Main/ColumnDefinitionTable.h"
#include "Main/Options.h"
#include "Main/SearchSettings.h"
#include "libfqx/shell/fake_volume_system.h"
#include "libfqx/shell/fqx_media_notify.h"
#include "support/scripted_prompter.h"

namespace {

using hdx::QuickSearchAction;

// Only the in-list flag and emptiness decide: empty text without the list is refused, any text, a
// lone "[" included, searches, and with the list on, both empty and non-empty text look within the
// list.
TEST(QuickSearchDecision, Table) {
  struct Case {
    const wchar_t* text;
    bool inList;
    QuickSearchAction action;
  };
  const Case cases[] = {
      {L"", false, QuickSearchAction::RefuseEmpty}, {L"abc", false, QuickSearchAction::Search},
      {L"[", false, QuickSearchAction::Search},     {L"", true, QuickSearchAction::FindInList},
      {L"abc", true, QuickSearchAction::FindInList},
  };
  for (const Case& c : cases) EXPECT_EQ(c.action, hdx::DecideQuickSearch(c.text, c.inList));
  EXPECT_STREQ(L"検索文字を入力してください", hdx::kEmptySearchTextMessage);
  SearchSettings last;
  last.m_mode = SearchSettings::kModeRegex;
  last.m_text = L"old";
  // The quick search takes its text from the argument and keeps the last settings' mode.
  const SearchSettings quick = hdx::QuickSearchSettings(last, L"new");
  EXPECT_EQ(L"new", quick.m_text);
  EXPECT_EQ(SearchSettings::kModeRegex, quick.m_mode);
}

// Ids 3 and 4 toggle wildcard and regex: picking the current mode returns to plain, while picking
// the other switches to it. Traced from plain: 3 wildcard, 4 regex, 4 plain, 3 wildcard, 3 plain.
TEST(SearchOptionsMenu, ToggleTable) {
  SearchSettings s;
  int32_t inList = 0;
  EXPECT_TRUE(hdx::ApplySearchOption(3, s, inList));
  EXPECT_EQ(SearchSettings::kModeWildcard, s.m_mode);
  EXPECT_TRUE(hdx::ApplySearchOption(4, s, inList));
  EXPECT_EQ(SearchSettings::kModeRegex, s.m_mode);
  EXPECT_TRUE(hdx::ApplySearchOption(4, s, inList));
  EXPECT_EQ(SearchSettings::kModePlain, s.m_mode);
  EXPECT_TRUE(hdx::ApplySearchOption(3, s, inList));
  EXPECT_TRUE(hdx::ApplySearchOption(3, s, inList));
  EXPECT_EQ(SearchSettings::kModePlain, s.m_mode);

  // With archives on and files off, id 5 turns both on; a second 5 turns both off.
  s.m_options.m_switches[SearchOptions::kArchives] = 1;
  EXPECT_TRUE(hdx::ApplySearchOption(5, s, inList));
  EXPECT_EQ(1, s.m_options.m_switches[SearchOptions::kFiles]);
  EXPECT_EQ(1, s.m_options.m_switches[SearchOptions::kArchives]);
  EXPECT_TRUE(hdx::ApplySearchOption(5, s, inList));
  EXPECT_EQ(0, s.m_options.m_switches[SearchOptions::kFiles]);
  EXPECT_EQ(0, s.m_options.m_switches[SearchOptions::kArchives]);

  for (int id : {1, 2, 6, 7}) {
    // Ids 1, 2, 6 and 7 each flip one switch, at index 0, 1, 4 and 6.
    const int index = id == 1 ? 0 : id == 2 ? 1 : id == 6 ? 4 : 6;
    const int32_t before = s.m_options.m_switches[index];
    EXPECT_TRUE(hdx::ApplySearchOption(id, s, inList));
    EXPECT_NE(before != 0, s.m_options.m_switches[index] != 0) << id;
  }
  // Column ids start at 8, so 8 + COL_COMMENT sets that column; 83 sets the in-list flag, while 84
  // and 0 are no known option and return false.
  EXPECT_TRUE(hdx::ApplySearchOption(8 + COL_COMMENT, s, inList));
  EXPECT_EQ(1, s.m_options.Column(COL_COMMENT));
  EXPECT_TRUE(hdx::ApplySearchOption(83, s, inList));
  EXPECT_EQ(1, inList);
  EXPECT_FALSE(hdx::ApplySearchOption(84, s, inList));
  EXPECT_FALSE(hdx::ApplySearchOption(0, s, inList));
}

TEST(SearchOptionsMenu, EntriesCarryChecksAndOnlyItemColumns) {
  SearchSettings s;
  s.m_mode = SearchSettings::kModeRegex;
  s.m_options.Column(COL_NAME) = 1;
  // Built with the in-list flag at 1, so entry 83 shows checked.
  const std::vector<hdx::PopupMenuEntry> menu = hdx::BuildSearchOptionsMenu(s, 1);
  ASSERT_GE(menu.size(), 18u);
  EXPECT_EQ(L"小文字大文字を無視", menu[0].label);
  EXPECT_FALSE(menu[2].checked);
  EXPECT_TRUE(menu[3].checked);
  EXPECT_EQ(L"正規表現", menu[3].label);
  EXPECT_EQ(L"設定終了", menu.back().label);
  // The in-list entry sits third from the end.
  const hdx::PopupMenuEntry& inList = menu[menu.size() - 3];
  EXPECT_EQ(83, inList.id);
  EXPECT_TRUE(inList.checked);
  int submenus = 0;
  bool nameChecked = false;
  for (const hdx::PopupMenuEntry& e : menu) {
    if (e.submenu.empty()) continue;
    EXPECT_EQ(0u, e.label.find(L"検索対象："));
    ++submenus;
    for (const hdx::PopupMenuEntry& column : e.submenu) {
      // A column entry's id is its table index plus 8; the submenus hold only enabled columns
      // meant for items, and there is one submenu per column group.
      const ColumnDefinition& def = ColumnDefinitionTable[column.id - 8];
      EXPECT_TRUE(def.m_enabled && def.m_forItems) << column.id;
      if (column.id == 8 + COL_NAME) nameChecked = column.checked;
    }
  }
  EXPECT_EQ(COLUMN_GROUP_COUNT, submenus);
  EXPECT_TRUE(nameChecked);
}

TEST(SearchOptionsMenu, LoopShowsTheMenuUntilDismissed) {
  hdxtest::ScriptedPrompter prompter;
  // Two picks, then a cancel: the loop shows the menu three times, applying ids 1 and 2 between
  // showings.
  prompter.AnswerMenu(1);
  prompter.AnswerMenu(2);
  prompter.Cancel(hdxtest::ScriptedPrompter::Kind::PopupMenu);
  SearchSettings s;
  int32_t inList = 0;
  hdx::RunSearchOptionsMenu(prompter, s, inList);
  EXPECT_EQ(3u, prompter.asked().size());
  EXPECT_EQ(1, s.m_options.m_switches[0]);
  EXPECT_EQ(1, s.m_options.m_switches[1]);
  EXPECT_TRUE(prompter.asked()[2].menu[0].checked);  // shown again with the new check
}

// With no starter set, nothing runs. MakeCatalog hands the starter an empty path even when a path
// was detected, then clears that path; it is busy only while the starter runs, so a nested make is
// refused.
TEST(MakeCatalogGuard, OneMakeAtATimeAndOnlyEnabledDrives) {
  hdx::MakeCatalogGuard guard;
  EXPECT_FALSE(guard.MakeCatalog());  // no controller: nothing runs
  std::vector<std::wstring> made;
  guard.SetStarter([&](const std::wstring& path) {
    made.push_back(path);
    EXPECT_TRUE(guard.IsBusy());
    EXPECT_FALSE(guard.MakeCatalog());  // a second make while one runs
  });
  guard.SetDetectedPath(L"/media/disc");
  EXPECT_TRUE(guard.MakeCatalog());
  EXPECT_EQ(std::vector<std::wstring>{L""}, made);
  EXPECT_TRUE(guard.DetectedPath().empty());
  EXPECT_FALSE(guard.IsBusy());

  shelltest::FakeVolumeSystem volumes;
  // Mount table lines in /proc/self/mountinfo layout: the root file system, and a stick mounted at
  // /media/usb.
  const std::string system = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
  const std::string stick = "23 1 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n";
  volumes.mountInfo = system + stick;
  DriveSwitches drives;
  // MakeDetected needs a detected path, that drive's switch on, and the drive still listed as
  // mounted; when any of these is missing it returns false without calling the starter.
  EXPECT_FALSE(guard.MakeDetected(drives));  // nothing detected
  guard.SetDetectedPath(L"/media/usb");
  drives.Set(L"/media/usb", false);
  EXPECT_FALSE(guard.MakeDetected(drives));
  drives.Set(L"/media/usb", true);
  EXPECT_TRUE(guard.MakeDetected(drives));
  EXPECT_EQ(L"/media/usb", made.back());
  // Gone while the make waited for the dialogs open then: nothing to make.
  volumes.mountInfo = system;
  EXPECT_FALSE(guard.MakeDetected(drives));
  EXPECT_EQ(2u, made.size());
}

TEST(MakeCatalogGuard, MediaEventsKeepThePathAndStartOnlyArrivalsWithDetectionOn) {
  struct Case {
    uint32_t event;
    bool autoDetect;
    bool starts;
  };
  // Only arrivals (media inserted, drive added) with detection on start a make; removals, and
  // anything with detection off, do not. Every event records the path.
  const Case cases[] = {
      {fqx::MEDIA_EVENT_MEDIA_INSERTED, true, true},  {fqx::MEDIA_EVENT_DRIVE_ADDED, true, true},
      {fqx::MEDIA_EVENT_MEDIA_REMOVED, true, false},  {fqx::MEDIA_EVENT_DRIVE_REMOVED, true, false},
      {fqx::MEDIA_EVENT_MEDIA_INSERTED, false, false}, {fqx::MEDIA_EVENT_DRIVE_ADDED, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.event << " detect " << c.autoDetect);
    hdx::MakeCatalogGuard guard;
    EXPECT_EQ(c.starts, guard.NoteMediaEvent(c.event, L"/media/u/DISC", c.autoDetect));
    EXPECT_EQ(L"/media/u/DISC", guard.DetectedPath());
  }
}

// The window is closing: the make detected before, still waiting for the
// close's question, does not run, and later media events are dropped.
TEST(MakeCatalogGuard, OnceDetectionEndedNothingDetectedIsMade) {
  shelltest::FakeVolumeSystem volumes;
  volumes.mountInfo = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n23 1 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n";
  DriveSwitches drives;
  drives.Set(L"/media/usb", true);
  hdx::MakeCatalogGuard guard;
  std::vector<std::wstring> made;
  guard.SetStarter([&](const std::wstring& path) { made.push_back(path); });
  ASSERT_TRUE(guard.NoteMediaEvent(fqx::MEDIA_EVENT_MEDIA_INSERTED, L"/media/usb", true));
  // After EndDetection, a pending detection is not made, and new events neither start a make nor
  // replace the path.
  guard.EndDetection();
  EXPECT_FALSE(guard.MakeDetected(drives));
  EXPECT_FALSE(guard.NoteMediaEvent(fqx::MEDIA_EVENT_DRIVE_ADDED, L"/mnt/new", true));
  EXPECT_EQ(L"/media/usb", guard.DetectedPath());
  EXPECT_TRUE(made.empty());
}

// Records the last duration and the number of starts; the tests fire it by calling OnTimer
// themselves.
class FakeTimer : public hdx::OneShotTimer {
 public:
  void Start(int ms) override {
    running = true;
    last = ms;
    ++starts;
  }
  void Stop() override { running = false; }
  bool IsRunning() const override { return running; }
  bool running = false;
  int last = 0;
  int starts = 0;
};

TEST(ScaleDebouncer, ManyChangesGiveOneAnnouncementOfTheLast) {
  FakeTimer timer;
  std::vector<int> announced;
  hdx::ScaleDebouncer debounce(timer, [&](int p) { announced.push_back(p); });
  // After the changes the timer runs with 200 ms and nothing is announced; OnTimer then announces
  // only the last position, 50, and nothing stays pending.
  for (int p : {60, 70, 80, 150, 50}) debounce.OnPositionChanged(p);  // a drag, then Home
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(200, timer.last);
  EXPECT_TRUE(announced.empty());
  debounce.OnTimer();
  EXPECT_EQ(std::vector<int>{50}, announced);
  EXPECT_FALSE(debounce.IsPending());
  // A later change starts a new round with its own announcement.
  debounce.OnPositionChanged(150);  // End, after a rest
  debounce.OnTimer();
  EXPECT_EQ((std::vector<int>{50, 150}), announced);
  // Scales clamp to 50..150.
  EXPECT_EQ(50, hdx::ClampThumbScale(10));
  EXPECT_EQ(150, hdx::ClampThumbScale(999));
}

}  // namespace
