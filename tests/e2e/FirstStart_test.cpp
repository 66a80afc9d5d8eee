// The very first start: the settings-place question, the notices counted
// as read; a later start (as after an update) shows a notice not yet read,
// once.
#include <wx/textctrl.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "App/Announcements.h"
#include "App/StartDialogs.h"
#include "Main/IniFile.h"
#include "e2e/support/E2ETest.h"
#include "platform/codepage.h"

namespace {

class FirstStart : public e2e::E2ETest {
 protected:
  IniFile Settings() {
    IniFile ini;
    EXPECT_EQ(IniLoadResult::kOk, ini.Load(platform::DecodeOsName(SettingsFile())));
    return ini;
  }
};

TEST_F(FirstStart, AsksForTheSettingsPlaceThenShowsOnlyUnreadNotices) {
  ASSERT_FALSE(std::filesystem::exists(SettingsFile()));
  StartFresh();
  ASSERT_TRUE(Running());
  Shot("main-window-first-start");
  // The recommended place was taken; a first start has no news to tell.
  const std::vector<std::wstring> keys = hdx::AnnouncementKeys();
  ASSERT_FALSE(keys.empty());
  {
    IniFile ini = Settings();
    for (const std::wstring& key : keys) EXPECT_EQ(1, ini.GetInt(hdx::kAnnounceSection, key, 0)) << key;
  }
  Quit();
  ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
  EXPECT_FALSE(std::filesystem::exists(e2e::ProgramFolder() + "/Harrowdex.ini"));

  // An update brings a notice the settings have not seen.
  {
    IniFile ini = Settings();
    ini.WriteInt(hdx::kAnnounceSection, keys.back(), 0);
    ASSERT_TRUE(ini.Save(platform::DecodeOsName(SettingsFile())));
  }
  std::wstring shown;
  Start({}, [&](guitest::ModalSteps& steps) {
    steps.Then<CAnnounceDlg>([&](CAnnounceDlg& dialog) {
      shown = dialog.Text()->GetValue().ToStdWstring();
      Shot(dialog, "notices");
      ClickToClose(dialog, wxID_OK);
    });
  });
  EXPECT_FALSE(shown.empty());
  Quit();
  EXPECT_EQ(1, Settings().GetInt(hdx::kAnnounceSection, keys.back(), 0));

  // Read once, not shown again: a start without dialogs.
  Start();
  Quit();
}

}  // namespace
