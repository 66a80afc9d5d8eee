/*
 * Tests MakeCatalogStartModel, the model behind the drive choice dialog. It covers listing drives
 * from a fake mount table, reading the chosen drive, the first selection, writing choices to
 * MakeCatalogSetup on Ok, update mode, media and drive notifications, and browsing for a root
 * folder. StartModelTest saves and restores every global VantrelSys field it changes. It fills a
 * FakeVolumeSystem with mount lines, facts per mount point, probe results per device and space per
 * mount point. Each test calls Start before reading State. State is a reference that later calls
 * keep up to date, and edits to m_mounts take effect only after Remount.
 */
#include "Catalog/Task/MakeCatalogStartModel.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Catalog/Task/MakeCatalogSetup.h"
#include "Main/HDXSys.h"
#include "libfqx/shell/fake_volume_system.h"
#include "platform/codepage.h"
#include "support/scoped_folder_chooser.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

// Builds a line in the kernel's mountinfo form. For example, (23, "/media/u/STICK", "vfat",
// "/dev/sdb1") gives "23 1 8:23 / /media/u/STICK rw - vfat /dev/sdb1 rw\n".
std::string MountLine(int id, const std::string& mountPoint, const std::string& fsType, const std::string& source) {
  return std::to_string(id) + " 1 8:" + std::to_string(id) + " / " + mountPoint + " rw - " + fsType + " " + source +
         " rw\n";
}

// Four drives of every kind, and a pseudo file system that is no drive.
class StartModelTest : public testing::Test {
 protected:
  // The fields saved here are the ones the tests overwrite, so TearDown can put them back for the
  // next test.
  void SetUp() override {
    VantrelSys& sys = GetSys();
    m_savedOptions = sys.options;
    m_savedPresets = sys.presets;
    m_savedLastName = sys.lastPresetName;
    m_savedLast = sys.lastPreset;
    m_savedSequence = sys.sequenceNumber;
    sys.options.EnableAllDrives = 1;
    sys.options.EnableAutoDetect = 1;
    sys.presets.clear();
    sys.lastPresetName.clear();
    sys.lastPreset = MakeCatalogPreset();
    sys.sequenceNumber = 1;

    // There are five mounts: one proc pseudo file system, which must never be listed, and four
    // drives. The stick is mounted before the disc, but the list below shows them sorted by mount
    // point.
    m_mounts = {
        MountLine(21, "/proc", "proc", "proc"),
        MountLine(22, "/", "ext4", "/dev/sda1"),
        MountLine(23, "/media/u/STICK", "vfat", "/dev/sdb1"),
        MountLine(24, "/media/u/DISC", "iso9660", "/dev/sr0"),
        MountLine(25, "/mnt/nfs", "nfs4", "server:/export"),
    };
    Remount();
    m_volumes.facts["/"] = {true, false, false, false};
    m_volumes.facts["/media/u/STICK"] = {true, true, true, false};
    m_volumes.facts["/media/u/DISC"] = {true, true, false, true};
    m_volumes.probes["/dev/sda1"] = {"ext4", "1.0", "system", "0a1b2c3d-0000-0000-0000-000000000000"};
    m_volumes.probes["/dev/sdb1"] = {"vfat", "FAT32", "STICK", "ABCD-1234"};
    // The disc drive's statvfs fails: it cannot be read.
    for (const char* root : {"/", "/media/u/STICK", "/mnt/nfs"}) m_volumes.space[root] = {1000, 1234567, 2000};
  }
  void TearDown() override {
    VantrelSys& sys = GetSys();
    sys.options = m_savedOptions;
    sys.presets = m_savedPresets;
    sys.lastPresetName = m_savedLastName;
    sys.lastPreset = m_savedLast;
    sys.sequenceNumber = m_savedSequence;
  }
  // Rebuilds the fake mount table from m_mounts, so the model sees mounts added or removed by a
  // test.
  void Remount() {
    m_volumes.mountInfo.clear();
    for (const std::string& line : m_mounts) m_volumes.mountInfo += line;
  }
  static std::vector<std::wstring> Texts(const StartDialogState& state) {
    std::vector<std::wstring> texts;
    for (const StartDriveEntry& entry : state.drives) texts.push_back(entry.text);
    return texts;
  }
  static MakeCatalogPreset Named(const wchar_t* name, const wchar_t* comment) {
    MakeCatalogPreset preset;
    preset.Name = name;
    preset.Comment = comment;
    return preset;
  }

  shelltest::FakeVolumeSystem m_volumes;
  std::vector<std::string> m_mounts;
  MakeCatalogSetup m_setup;
  Options m_savedOptions;
  std::vector<MakeCatalogPreset> m_savedPresets;
  std::wstring m_savedLastName;
  MakeCatalogPreset m_savedLast;
  int32_t m_savedSequence = 0;
};

// Entries read as "mount point, kind, [label]". The NFS mount has no probe and shows "[]", and the
// disc shows no brackets. With EnableAllDrives set, a drive switched off in DriveEnabled is still
// listed. Otherwise only enabled drives appear.
TEST_F(StartModelTest, ListsEnabledDrivesWithKindAndLabel) {
  struct Case {
    const char* name;
    bool all;
    std::vector<std::wstring> off;
    std::vector<std::wstring> listed;
  };
  const Case cases[] = {
      {"all drives",
       true,
       {L"/mnt/nfs"},
       {L"/ HDD [system]", L"/media/u/DISC CD/DVD", L"/media/u/STICK REMOVABLE [STICK]", L"/mnt/nfs NETWORK []"}},
      {"switched off", false, {L"/mnt/nfs", L"/"}, {L"/media/u/DISC CD/DVD", L"/media/u/STICK REMOVABLE [STICK]"}},
      {"none", false, {L"/mnt/nfs", L"/", L"/media/u/DISC", L"/media/u/STICK"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options& options = GetSys().options;
    options.EnableAllDrives = c.all;
    options.DriveEnabled.SetAllOn();
    for (const std::wstring& root : c.off) options.DriveEnabled.Set(root, false);
    MakeCatalogSetup setup;
    MakeCatalogStartModel model(setup, GetSys());
    model.Start();
    EXPECT_EQ(c.listed, Texts(model.State()));
    EXPECT_EQ(L"カタログを作成するディスクを選択してください", model.State().title);
    // Several drives or none: nothing is chosen, OK waits.
    EXPECT_EQ(-1, model.State().driveIndex);
    EXPECT_FALSE(model.State().okEnabled);
  }
}

// A VM's disk no probe may open is read from what the kernel tells; a RAM
// disk is a drive, but none to make a catalog of.
TEST_F(StartModelTest, ADriveNoProbeCanOpenIsReadAndRamDisksAreNotListed) {
  // /dev/vda has no probe entry, so its facts come from the kernel entry below. The tmpfs line is
  // mounted and has space, but it is not listed.
  m_mounts.push_back("30 1 254:0 / /vm rw - ext4 /dev/vda rw\n");
  m_mounts.push_back("31 1 0:40 / /tmp rw - tmpfs tmpfs rw\n");
  Remount();
  m_volumes.space["/vm"] = {5, 6000, 7};
  m_volumes.space["/tmp"] = {1, 2, 3};
  m_volumes.kernel["/vm"] = {true, "vmroot", "b650a96d-2141-43e6-b6d8-cdde8d9e221f", 0xF961DFACB3648800u};
  MakeCatalogStartModel model(m_setup, GetSys());
  model.Start();
  const StartDialogState& s = model.State();
  EXPECT_EQ((std::vector<std::wstring>{L"/ HDD [system]", L"/media/u/DISC CD/DVD", L"/media/u/STICK REMOVABLE [STICK]",
                                       L"/mnt/nfs NETWORK []", L"/vm HDD [vmroot]"}),
            Texts(s));
  // /vm sorts last, at index 4. Its serial is the first eight hex digits of the kernel UUID,
  // "b650a96d", shown as "B650-A96D" and stored as 0xB650A96D. The total is the second space
  // field, 6000, with thousands separators.
  model.SelectDrive(4);
  EXPECT_EQ(L"vmroot", s.label);
  EXPECT_EQ(L"B650-A96D", s.serial);
  EXPECT_EQ(L"6,000", s.total);
  EXPECT_TRUE(s.okEnabled);
  EXPECT_TRUE(s.rootBoxEnabled);
  EXPECT_EQ(0xB650A96Du, m_setup.drive.m_volumeSerialNumber);
}

TEST_F(StartModelTest, ReadsTheChosenDriveAndEmptiesItsFieldsWhenItCannotBeRead) {
  MakeCatalogStartModel model(m_setup, GetSys());
  model.Start();
  // In the sorted list, index 2 is the stick. The probe serial "ABCD-1234" is stored as the number
  // 0xABCD1234.
  model.SelectDrive(2);  // the stick
  const StartDialogState& s = model.State();
  EXPECT_EQ(L"STICK", s.label);
  EXPECT_EQ(L"ABCD-1234", s.serial);
  EXPECT_EQ(L"1,234,567", s.total);
  EXPECT_EQ(L"2,000", s.free);
  EXPECT_TRUE(s.okEnabled);
  EXPECT_TRUE(s.rootBoxEnabled);
  EXPECT_FALSE(s.rootEditEnabled);
  EXPECT_EQ(L"/media/u/STICK", m_setup.drive.m_root);
  EXPECT_EQ(0xABCD1234u, m_setup.drive.m_volumeSerialNumber);
  EXPECT_EQ(1, m_setup.drive.m_removable);
  EXPECT_EQ(1, m_setup.driveInfoValid);

  // The disc drive holds no readable medium.
  model.SelectDrive(1);
  EXPECT_EQ(L"", s.label);
  EXPECT_EQ(L"", s.serial);
  EXPECT_EQ(L"", s.total);
  EXPECT_FALSE(s.okEnabled);
  EXPECT_FALSE(s.rootBoxEnabled);
  EXPECT_EQ(L"", m_setup.drive.m_root);
  EXPECT_EQ(0, m_setup.driveInfoValid);
}

TEST_F(StartModelTest, FirstChoiceOfDrive) {
  struct Case {
    const char* name;
    std::vector<int> mounts;  // indices into the mount lines
    const wchar_t* initial;
    int chosen;
  };
  // Mounts {0, 2} are proc and the stick, so the stick is the one usable drive and is taken. In
  // {0, 1, 2}, the suggested stick is index 1, after "/". A suggestion that is not listed selects
  // nothing.
  const Case cases[] = {
      {"one usable drive is taken", {0, 2}, L"", 0},
      {"the suggested drive", {0, 1, 2}, L"/media/u/STICK", 1},
      {"a suggested drive that is not listed", {0, 1, 2}, L"/media/u/GONE", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_volumes.mountInfo.clear();
    for (int i : c.mounts) m_volumes.mountInfo += m_mounts[static_cast<size_t>(i)];
    MakeCatalogSetup setup;
    setup.initialDrive = c.initial;
    MakeCatalogStartModel model(setup, GetSys());
    model.Start();
    EXPECT_EQ(c.chosen, model.State().driveIndex);
    EXPECT_EQ(c.chosen >= 0, model.State().okEnabled);
  }
}

TEST_F(StartModelTest, OkWritesTheChoicesBack) {
  VantrelSys& sys = GetSys();
  // Two presets differ only in case, to show that the exact name is tried first and then a
  // case-insensitive match.
  sys.presets = {Named(L"Mine", L"upper"), Named(L"mine", L"lower")};
  sys.lastPreset = Named(L"", L"last one");
  sys.sequenceNumber = 70000;
  struct Case {
    const char* name;
    const wchar_t* lastName;
    bool usePreset;
    bool root;
    int presetIndex;
    const wchar_t* comment;
    const wchar_t* presetName;
  };
  const Case cases[] = {
      {"exact name first", L"mine", true, false, 1, L"lower", L"mine"},
      {"then ignoring case", L"MINE", true, true, 0, L"upper", L"Mine"},
      {"no preset", L"", false, true, 0, L"last one", L""},
      {"box cleared by the user", L"mine", false, false, 1, L"last one", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.lastPresetName = c.lastName;
    MakeCatalogSetup setup;
    setup.initialDrive = L"/media/u/STICK";
    MakeCatalogStartModel model(setup, sys);
    model.Start();
    // The shown sequence comes from the global counter, and the value set through SetSequence is
    // what Ok writes to the setup.
    EXPECT_EQ(70000, model.State().sequence);
    EXPECT_EQ(c.presetIndex, model.State().presetIndex);
    model.SetUsePreset(c.usePreset);
    if (c.root) {
      model.SetRootChecked(true);
      EXPECT_TRUE(model.State().rootEditEnabled);
    }
    model.SetSequence(70001);
    model.Ok();
    // Without a preset, Ok copies the last preset's comment and leaves presetName empty. The case
    // "box cleared by the user" shows that a preset found by name is dropped once the box is
    // unchecked.
    EXPECT_EQ(c.usePreset ? 1 : 0, setup.usePreset);
    EXPECT_EQ(c.comment, setup.preset.Comment);
    EXPECT_EQ(c.presetName, setup.presetName);
    // The box was checked but no folder was browsed, so the root folder stays empty.
    EXPECT_EQ(L"", setup.preset.RootFolder);  // no folder was chosen
    EXPECT_EQ(70001, setup.sequenceNumber);
    EXPECT_EQ(fqx::DRIVE_REMOVABLE, setup.drive.m_driveType);
  }
}

// The fixture clears all presets, so the box is disabled and a request to use a preset is ignored.
TEST_F(StartModelTest, WithoutPresetsTheBoxAndListAreOff) {
  MakeCatalogStartModel model(m_setup, GetSys());
  model.Start();
  EXPECT_FALSE(model.State().presetEnabled);
  model.SetUsePreset(true);
  EXPECT_FALSE(model.State().presetChecked);
  EXPECT_EQ(0, m_setup.usePreset);
}

TEST_F(StartModelTest, UpdateModeFixesTheDriveAndRefusesPresets) {
  VantrelSys& sys = GetSys();
  sys.presets = {Named(L"mine", L"preset comment")};
  sys.lastPresetName = L"mine";
  // Both a target with a root path and one without are tried. The box is checked only when the
  // path is not empty, and Ok passes the path through unchanged.
  for (const wchar_t* root : {L"Photos/2011", L""}) {
    SCOPED_TRACE(platform::EncodeOsName(root));
    MakeCatalogSetup setup;
    setup.update = 1;
    setup.target = std::make_shared<Catalog>();
    setup.target->m_rootPath = root;
    setup.drive.m_root = L"/media/u/STICK";
    MakeCatalogStartModel model(setup, sys);
    // Update mode does not follow media changes. The single entry comes from setup.drive.m_root,
    // and the drive and preset controls are off.
    EXPECT_FALSE(model.WatchesMedia());
    model.Start();
    const StartDialogState& s = model.State();
    EXPECT_EQ(L"カタログデータを確認してください", s.title);
    ASSERT_EQ(1u, s.drives.size());
    EXPECT_EQ(0, s.driveIndex);
    EXPECT_TRUE(s.okEnabled);
    EXPECT_EQ(*root != 0, s.rootChecked);
    EXPECT_FALSE(s.rootBoxEnabled);
    EXPECT_FALSE(s.refreshEnabled);
    EXPECT_FALSE(s.presetEnabled);
    EXPECT_FALSE(s.presetChecked);
    model.SetUsePreset(true);
    model.Ok();
    EXPECT_EQ(0, setup.usePreset);
    EXPECT_EQ(L"", setup.presetName);
    EXPECT_EQ(root, setup.preset.RootFolder);
  }
}

TEST_F(StartModelTest, FollowsMediaAndDrives) {
  GetSys().options.EnableAllDrives = 1;
  MakeCatalogStartModel model(m_setup, GetSys());
  EXPECT_TRUE(model.WatchesMedia());
  model.Start();
  const StartDialogState& s = model.State();
  model.SelectDrive(0);
  ASSERT_TRUE(s.okEnabled);

  // A medium in another drive moves the choice there.
  model.OnMediaNotification({fqx::MEDIA_EVENT_MEDIA_INSERTED, L"/media/u/STICK"});
  EXPECT_EQ(2, s.driveIndex);
  EXPECT_EQ(L"STICK", s.label);
  // Its medium taken out: read again, which fails.
  m_volumes.probes.erase("/dev/sdb1");
  m_volumes.space.erase("/media/u/STICK");
  // A removal event for a drive that is not chosen leaves the shown fields as they were.
  model.OnMediaNotification({fqx::MEDIA_EVENT_MEDIA_REMOVED, L"/media/u/DISC"});
  EXPECT_EQ(L"STICK", s.label);  // another drive: nothing happens
  model.OnMediaNotification({fqx::MEDIA_EVENT_MEDIA_REMOVED, L"/media/u/STICK"});
  EXPECT_EQ(L"", s.label);
  EXPECT_FALSE(s.okEnabled);

  // A new mount is chosen at once.
  m_volumes.probes["/dev/sdb1"] = {"vfat", "FAT32", "STICK", "ABCD-1234"};
  m_volumes.space["/media/u/STICK"] = {1000, 1234567, 2000};
  // DRIVE_ADDED lists the drives again and selects the new mount at once.
  m_mounts.push_back(MountLine(26, "/media/u/NEW", "vfat", "/dev/sdc1"));
  m_volumes.probes["/dev/sdc1"] = {"vfat", "FAT32", "NEW", "1111-2222"};
  m_volumes.space["/media/u/NEW"] = {1, 2, 3};
  Remount();
  model.OnMediaNotification({fqx::MEDIA_EVENT_DRIVE_ADDED, L"/media/u/NEW"});
  ASSERT_EQ(5u, s.drives.size());
  EXPECT_EQ(L"/media/u/NEW HDD [NEW]", s.drives[static_cast<size_t>(s.driveIndex)].text);
  EXPECT_EQ(L"1111-2222", s.serial);
  EXPECT_TRUE(s.okEnabled);

  // Another drive going keeps the choice; the chosen one going leaves none.
  m_mounts.erase(m_mounts.begin() + 4);  // /mnt/nfs
  Remount();
  model.OnMediaNotification({fqx::MEDIA_EVENT_DRIVE_REMOVED, L"/mnt/nfs"});
  ASSERT_EQ(4u, s.drives.size());
  EXPECT_EQ(L"/media/u/NEW", s.drives[static_cast<size_t>(s.driveIndex)].root);
  EXPECT_TRUE(s.okEnabled);
  m_mounts.pop_back();
  Remount();
  // Removing the chosen drive leaves no selection and clears every field the read had filled.
  model.OnMediaNotification({fqx::MEDIA_EVENT_DRIVE_REMOVED, L"/media/u/NEW"});
  EXPECT_EQ(3u, s.drives.size());
  EXPECT_EQ(-1, s.driveIndex);
  EXPECT_EQ(L"", s.label);
  EXPECT_EQ(L"", s.serial);
  EXPECT_FALSE(s.rootBoxEnabled);
  EXPECT_FALSE(s.okEnabled);
  EXPECT_EQ(0, m_setup.driveInfoValid);
}

TEST_F(StartModelTest, RootFolderIsKeptBelowTheMountPoint) {
  hdxtest::TempDir dir;
  mkdir(dir.File("Photos").c_str(), 0755);
  mkdir(dir.File("Photos/2011").c_str(), 0755);
  m_mounts.push_back(MountLine(27, dir.path(), "ext4", "/dev/sdd1"));
  Remount();
  m_volumes.probes["/dev/sdd1"] = {"ext4", "1.0", "TMP", "12345678-0000-0000-0000-000000000000"};
  m_volumes.space[dir.path()] = {1, 2, 3};
  // The scripted answers are a folder inside the mount, "/" outside it, and the mount point
  // itself. After these run out, the chooser returns false, as a cancel would.
  std::vector<std::wstring> answers = {dir.WFile("Photos/2011"), L"/", dir.WFile("")};
  std::vector<std::wstring> starts;
  hdxtest::ScopedFolderChooser chooser([&](const std::wstring&, const std::wstring& start, std::wstring* path) {
    starts.push_back(start);
    if (starts.size() > answers.size()) return false;
    *path = answers[starts.size() - 1];
    return true;
  });
  MakeCatalogSetup setup;
  setup.initialDrive = platform::DecodeOsName(dir.path());
  MakeCatalogStartModel model(setup, GetSys());
  model.Start();
  // The box is not checked, so the chooser is not asked. That is why only two starts are recorded
  // after three calls.
  EXPECT_FALSE(model.BrowseRootFolder());  // the box is not checked
  model.SetRootChecked(true);
  EXPECT_TRUE(model.BrowseRootFolder());
  // The folder is kept relative to the mount point.
  EXPECT_EQ(L"Photos/2011", model.State().rootFolder);
  model.Ok();
  EXPECT_EQ(L"Photos/2011", setup.preset.RootFolder);
  // Outside the drive: as if cancelled.
  EXPECT_FALSE(model.BrowseRootFolder());
  EXPECT_EQ(L"Photos/2011", model.State().rootFolder);
  ASSERT_EQ(2u, starts.size());
  // The second browse starts at the full path of the folder chosen before.
  EXPECT_EQ(dir.WFile("Photos/2011"), starts[1]);
  // Choosing the mount point itself succeeds and gives an empty root folder, which means the whole
  // drive.
  EXPECT_TRUE(model.BrowseRootFolder());
  EXPECT_EQ(L"", model.State().rootFolder);
  // Unchecked: OK scans the whole drive.
  model.SetRootChecked(false);
  model.Ok();
  EXPECT_EQ(L"", setup.preset.RootFolder);
}

}  // namespace
// A folder below the drive's mount point that lies on another mount is not
// taken: silently where that is another drive, with an error box where it
// is no drive at all.
TEST_F(StartModelTest, AFolderOnAnotherMountIsNotTaken) {
  hdxtest::TempDir dir;
  // Inside the temp drive, "proc" gets a proc mount and "stick" a vfat mount, and "Photos" stays
  // on the drive itself.
  for (const char* folder : {"Photos", "proc", "stick"}) mkdir(dir.File(folder).c_str(), 0755);
  m_mounts.push_back(MountLine(27, dir.path(), "ext4", "/dev/sdd1"));
  m_mounts.push_back(MountLine(28, dir.File("proc"), "proc", "proc"));
  m_mounts.push_back(MountLine(29, dir.File("stick"), "vfat", "/dev/sde1"));
  Remount();
  m_volumes.probes["/dev/sdd1"] = {"ext4", "1.0", "TMP", "12345678-0000-0000-0000-000000000000"};
  m_volumes.space[dir.path()] = {1, 2, 3};
  std::vector<std::wstring> answers = {dir.WFile("proc"), dir.WFile("stick"), dir.WFile("Photos")};
  size_t asked = 0;
  hdxtest::ScopedFolderChooser chooser([&](const std::wstring&, const std::wstring&, std::wstring* path) {
    if (asked >= answers.size()) return false;
    *path = answers[asked++];
    return true;
  });
  hdxtest::ScriptedPrompter prompter;
  hdx::ScopedPrompter scoped(prompter);
  // The prompter answers OK to the error box that the proc folder raises.
  prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  MakeCatalogSetup setup;
  setup.initialDrive = platform::DecodeOsName(dir.path());
  MakeCatalogStartModel model(setup, GetSys());
  model.Start();
  model.SetRootChecked(true);
  // The proc folder is refused with an error box that names its path followed by the file system
  // type in parentheses.
  EXPECT_FALSE(model.BrowseRootFolder());
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_NE(std::wstring::npos, prompter.asked()[0].text.find(dir.WFile("proc") + L" (proc)"));
  EXPECT_EQ(hdx::MessageIcon::Error, prompter.asked()[0].icon);
  // The stick folder lies on another drive and is refused without a second box, so the prompt
  // count stays at 1.
  EXPECT_FALSE(model.BrowseRootFolder());
  EXPECT_EQ(L"", model.State().rootFolder);
  EXPECT_TRUE(model.BrowseRootFolder());
  EXPECT_EQ(L"Photos", model.State().rootFolder);
  EXPECT_EQ(1u, prompter.asked().size());
}

}  // namespace hdx
