// The start and stop decisions: the notices, the settings place with its
// failure path, the window placement, the stop order and the recent files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "App/Announcements.h"
#include "App/RecentFileList.h"
#include "App/ShellRegistration.h"
#include "App/StartupSteps.h"
#include "Main/IniFile.h"
#include "libfqx/app/fqx_app_sys.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

// The three oldest keys are already marked, so only the four newer groups are collected. They come
// newest first, each under a version heading, with a separator between groups. Collecting them
// also marks every key as read.
TEST(Announcements, PendingGroupsNewestFirstAndMarkedAtOnce) {
  IniFile ini;
  for (const wchar_t* key : {L"1_6_0", L"1_6_1", L"1_7_0"}) ini.WriteInt(L"Announce", key, 1);
  const std::vector<std::wstring> lines = hdx::CollectAnnouncements(ini);
  ASSERT_FALSE(lines.empty());
  // The newest heading comes first and is followed by a blank line.
  EXPECT_EQ(L"version 1.9.1\r\n", lines[0]);
  EXPECT_EQ(L"\r\n", lines[1]);
  std::vector<std::wstring> headings;
  // The separator is a CRLF, 40 dashes, then two more CRLFs. Four groups give three separators.
  const std::wstring separator = L"\r\n" + std::wstring(40, L'-') + L"\r\n\r\n";
  int separators = 0;
  for (const std::wstring& line : lines) {
    if (line.rfind(L"version ", 0) == 0) headings.push_back(line);
    if (line == separator) ++separators;
    // Every entry, the separator included, ends with CRLF, so the lines can be joined as they are.
    EXPECT_EQ(L"\r\n", line.substr(line.size() - 2));
  }
  EXPECT_EQ((std::vector<std::wstring>{L"version 1.9.1\r\n", L"version 1.9.0\r\n", L"version 1.8.1\r\n",
                                       L"version 1.8.0\r\n"}),
            headings);
  EXPECT_EQ(3, separators);
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                   L"- Fixed: クイック検索ボックスでコピー、貼り付けなどが Ctr+C などで出来なかった不具合を修正しました。\r\n"));
  // After one collection every key in AnnouncementKeys is set to 1, so a second call returns
  // nothing.
  for (const std::wstring& key : hdx::AnnouncementKeys()) EXPECT_EQ(1, ini.GetInt(L"Announce", key, 0));
  EXPECT_TRUE(hdx::CollectAnnouncements(ini).empty());
}

// On a first start all seven keys are marked read without showing anything. The keys are listed
// oldest first.
TEST(Announcements, FirstStartMarksAllSevenInOrder) {
  IniFile ini;
  hdx::MarkAnnouncementsRead(ini);
  EXPECT_EQ((std::vector<std::wstring>{L"1_6_0", L"1_6_1", L"1_7_0", L"1_8_0", L"1_8_1", L"1_9_0", L"1_9_1"}),
            hdx::AnnouncementKeys());
  // The serialized INI text shows the keys written in list order, oldest before newest.
  const std::string text = ini.Serialize();
  EXPECT_LT(text.find("1_6_0"), text.find("1_9_1"));
  EXPECT_TRUE(hdx::CollectAnnouncements(ini).empty());
}

// The platform's answers come from the test.
class FakeSys : public libfqx_app::AppSys {
 public:
  // Program folder and config home come from the constructor, and the user name and the product
  // and company names are fixed. The base AppSys builds the settings places from these: a user
  // folder under the program folder, or a company/product folder under config home.
  FakeSys(std::wstring program, std::wstring config) : m_program(std::move(program)), m_config(std::move(config)) {}
  const wchar_t* GetProductName() const override { return L"Harrowdex"; }
  const wchar_t* GetCompanyName() const override { return L"Fernquill"; }

 protected:
  std::wstring QueryProgramFolder() const override { return m_program; }
  std::wstring QueryUserName() const override { return L"taro"; }
  std::wstring QueryConfigHome() const override { return m_config; }

 private:
  std::wstring m_program;
  std::wstring m_config;
};

// With no INI anywhere, FindIniFile fails. Choice 1 then makes the user folder under the program
// folder and returns 1, with no reports. Once both places hold an INI, the program-folder place
// wins.
TEST(SettingsPlace, FoundInOrderThenChosenPlaceIsMade) {
  hdxtest::TempDir dir;
  const std::wstring root = platform::DecodeOsName(dir.path());
  std::filesystem::create_directories(dir.File("prog"));
  FakeSys sys(root + L"/prog", root + L"/config");
  EXPECT_FALSE(sys.FindIniFile());
  std::vector<std::wstring> reports;
  // The return value is the place actually used. A report callback is called only when a place
  // cannot be made.
  EXPECT_EQ(1, hdx::ResolveSettingsPlace(sys, 1, [&](const std::wstring& r) { reports.push_back(r); }));
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("prog/taro")));
  dir.Write("prog/taro/Harrowdex.ini", "[Options]\n");
  dir.Write("config/Fernquill/Harrowdex/Harrowdex.ini", "[Options]\n");
  FakeSys again(root + L"/prog", root + L"/config");
  EXPECT_TRUE(again.FindIniFile());
  // The settings folder is returned with a trailing slash.
  EXPECT_EQ(root + L"/prog/taro/", again.GetSettingsFolder());
}

// A plain file named prog blocks the making of prog/taro. The failure is reported, and place 0,
// the folder under config home, is made and used instead.
TEST(SettingsPlace, AnUnmakeablePlaceIsReportedAndTheConfigFolderUsed) {
  hdxtest::TempDir dir;
  const std::wstring root = platform::DecodeOsName(dir.path());
  // The program folder is a file, so nothing can be made under it.
  dir.Write("prog", "");
  FakeSys sys(root + L"/prog", root + L"/config");
  sys.FindIniFile();
  std::vector<std::wstring> reports;
  EXPECT_EQ(0, hdx::ResolveSettingsPlace(sys, 1, [&](const std::wstring& r) { reports.push_back(r); }));
  ASSERT_EQ(1u, reports.size());
  // The report starts with kSettingsPlaceFailedMessage and may carry more text after it.
  EXPECT_EQ(0u, reports[0].find(hdx::kSettingsPlaceFailedMessage));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("config/Fernquill/Harrowdex")));
  EXPECT_EQ(root + L"/config/Fernquill/Harrowdex/", sys.GetSettingsFolder());

  // Neither place: both reported, -1.
  dir.Write("config2", "");
  FakeSys none(root + L"/prog", root + L"/config2");
  none.FindIniFile();
  reports.clear();
  // When neither place can be made, each failure is reported and -1 is returned.
  EXPECT_EQ(-1, hdx::ResolveSettingsPlace(none, 1, [&](const std::wstring& r) { reports.push_back(r); }));
  EXPECT_EQ(2u, reports.size());
}

// PlanFramePlacement turns a saved rect and show state into three flags. Traced: show -1 does
// nothing, even with a good rect. An all -1 or all-zero rect, or a negative left edge, gives no
// move. WS_MAXIMIZE and WS_MINIMIZE set their flags, and move is added only when the rect is
// usable.
TEST(FramePlacement, Table) {
  struct Case {
    WinRect rect;
    int32_t show;
    bool maximize, minimize, move;
  };
  const Case cases[] = {
      {{10, 10, 800, 600}, -1, false, false, false},
      {{-1, -1, -1, -1}, WS_MAXIMIZE, true, false, false},
      {{10, 10, 800, 600}, WS_MAXIMIZE, true, false, true},
      {{10, 10, 800, 600}, WS_MINIMIZE, false, true, true},
      {{-5, 10, 800, 600}, 0, false, false, false},
      {{10, 20, 810, 620}, 0, false, false, true},
      {{0, 0, 0, 0}, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << " show " << c.show);
    const hdx::PlacementPlan plan = hdx::PlanFramePlacement(c.rect, c.show);
    EXPECT_EQ(c.maximize, plan.maximize);
    EXPECT_EQ(c.minimize, plan.minimize);
    EXPECT_EQ(c.move, plan.move);
  }
}

// RunShutdown runs the four steps in a fixed order and goes on even when saving the options fails.
// Only the failed options save is reported.
TEST(Shutdown, RunsInOrderAndReportsLostSaves) {
  std::vector<std::string> order;
  std::vector<std::wstring> reports;
  hdx::ShutdownSteps steps;
  steps.saveOptions = [&] { order.push_back("options"); return false; };
  steps.saveQueries = [&] { order.push_back("queries"); return true; };
  steps.terminateSystem = [&] { order.push_back("terminate"); };
  steps.releaseLog = [&] { order.push_back("log"); };
  steps.report = [&](const std::wstring& r) { reports.push_back(r); };
  hdx::RunShutdown(steps, L"/cfg/");
  EXPECT_EQ((std::vector<std::string>{"options", "queries", "terminate", "log"}), order);
  ASSERT_EQ(1u, reports.size());
  // The report is kOptionsNotSavedMessage with the settings folder appended.
  EXPECT_EQ(std::wstring(hdx::kOptionsNotSavedMessage) + L"/cfg/", reports[0]);
}

// At most eight paths are saved, as File1 to File8, and extra paths are dropped. Loading returns
// them in the same order.
TEST(RecentFiles, KeysFile1ToFile8RoundTrip) {
  IniFile ini;
  std::vector<std::wstring> paths;
  for (int i = 0; i < 10; ++i) paths.push_back(L"/docs/" + std::to_wstring(i) + L".hdxc");
  hdx::SaveRecentFiles(ini, paths);
  EXPECT_EQ(L"/docs/0.hdxc", ini.GetString(L"Recent File List", L"File1", L""));
  EXPECT_EQ(L"/docs/7.hdxc", ini.GetString(L"Recent File List", L"File8", L""));
  EXPECT_FALSE(ini.HasKey(L"Recent File List", L"File9"));
  EXPECT_EQ(std::vector<std::wstring>(paths.begin(), paths.begin() + 8), hdx::LoadRecentFiles(ini));
  // After saving a shorter list, older File2 to File8 values are not read back.
  hdx::SaveRecentFiles(ini, {L"/a.hdxc"});
  EXPECT_EQ(std::vector<std::wstring>{L"/a.hdxc"}, hdx::LoadRecentFiles(ini));
}

// Registration writes a MIME package file and a desktop entry under the data folder, then runs the
// two database update tools in that order. Unregistering removes the desktop entry. A relative
// data folder is refused, and the call returns false.
TEST(ShellRegistration, WritesOnlyIntoTheDataFolderAndRemovesAgain) {
  hdxtest::TempDir dir;
  const std::wstring data = platform::DecodeOsName(dir.File("data"));
  std::vector<std::string> ran;
  // The runner only records program names and ignores the arguments, so no external tool runs.
  const hdx::ToolRunner record = [&](const std::string& program, const std::vector<std::string>&) {
    ran.push_back(program);
  };
  EXPECT_TRUE(hdx::RegisterDocumentType(data, L"/opt/hdx/Harrowdex", record));
  const std::string mime = hdxtest::ReadAll(dir.File("data/mime/packages/harrowdex-hdxc.xml"));
  EXPECT_NE(std::string::npos, mime.find("<glob pattern=\"*.hdxc\"/>"));
  const std::string entry = hdxtest::ReadAll(dir.File("data/applications/harrowdex.desktop"));
  // The program path is quoted in Exec and followed by %f.
  EXPECT_NE(std::string::npos, entry.find("Exec=\"/opt/hdx/Harrowdex\" %f\n"));
  EXPECT_EQ((std::vector<std::string>{"update-mime-database", "update-desktop-database"}), ran);
  EXPECT_TRUE(hdx::UnregisterDocumentType(data, record));
  EXPECT_FALSE(std::filesystem::exists(dir.File("data/applications/harrowdex.desktop")));
  EXPECT_FALSE(hdx::RegisterDocumentType(L"relative", L"/opt/hdx/Harrowdex", record));
}

}  // namespace
