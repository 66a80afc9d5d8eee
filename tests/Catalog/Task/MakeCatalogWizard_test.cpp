/*
 * Tests MakeCatalogWizard and the helpers around it: name-template expansion, the category and
 * disk-type rules, and whole wizard runs against a fake volume system. ScriptedDialogs answers the
 * start dialog, the wizard sheet, the duplicate question and the making dialog as each test sets,
 * and runs the engine headless unless an outcome is forced. WizardRun mounts a temp folder as a
 * vfat volume and saves the global sequence and options, restoring them on TearDown. Its tests
 * cover creation, update of a duplicate volume, rollback after a cancelled or failed run, and
 * refusal when the volume leaves or the root cannot be listed. UpdateMode mounts two look-alike
 * volumes to test which drive a re-scan picks.
 */
#include "Catalog/Task/MakeCatalogWizard.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogVolume.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/HeadlessMaking.h"
#include "Catalog/Task/MakeCatalogCommands.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogDialogs.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Catalog/Task/ScanHarness.h"
#include "Catalog/Task/ScanRoot.h"
#include "Main/HDXSys.h"
#include "Main/LogQueue.h"
#include "libfqx/shell/fake_volume_system.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "platform/codepage.h"
#include "support/no_dac_override.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

using hdxtest::ItemAt;

// Only year, month and day are set; the other fields stay zero.
platform::SYSTEMTIME Day(int year, int month, int day) {
  platform::SYSTEMTIME t{};
  t.wYear = static_cast<uint16_t>(year);
  t.wMonth = static_cast<uint16_t>(month);
  t.wDay = static_cast<uint16_t>(day);
  return t;
}

// $VOLUME becomes the label and $DATE becomes yyyymmdd. $SEQn becomes the sequence zero-padded to
// n digits, and a bare $SEQ is not padded. Only the first $SEQ form found is expanded, at each of
// its places. The label is put in before $DATE is expanded, so a label of "$DATE" turns into the
// date as well.
TEST(ExpandCatalogName, Templates) {
  struct Case {
    const wchar_t* name;
    const wchar_t* label;
    int sequence;
    const wchar_t* want;
    bool used;
  };
  const Case cases[] = {
      {L"$VOLUME_$DATE_$SEQ4", L"DATA", 7, L"DATA_20110324_0007", true},
      {L"$VOLUME", L"DATA", 7, L"DATA", false},
      {L"disc $SEQ", L"X", 12, L"disc 12", true},
      {L"$SEQx", L"X", 5, L"5x", true},
      {L"$SEQ3-$SEQ3", L"X", 42, L"042-042", true},
      {L"$SEQ2 $SEQ", L"X", 3, L"03 $SEQ", true},  // only the first form counts
      {L"$SEQ9", L"X", 1, L"000000001", true},
      {L"$VOLUME $DATE", L"$DATE", 1, L"20110324 20110324", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::EncodeOsName(c.name));
    MakeCatalogSetup setup;
    setup.preset.CatalogName = c.name;
    setup.drive.m_volumeLabel = c.label;
    setup.sequenceNumber = c.sequence;
    // Preset to 1 so that each case shows whether expansion set it back to 0.
    setup.sequenceUsed = 1;
    EXPECT_EQ(c.want, ExpandCatalogName(setup, Day(2011, 3, 24)));
    EXPECT_EQ(c.used ? 1 : 0, setup.sequenceUsed);
  }
}

// A nonzero id decides alone: an unknown id gives 0 without trying the path. Only a zero id falls
// back to looking up the category path, and then 0 if it is not found.
TEST(MakeCatalogRules, CategoryOfANewCatalog) {
  HDXDoc doc;
  CatalogCategoryPtr photos = doc.NewCategory();
  photos->m_name = L"Photos";
  doc.GetRootCategory()->AddChild(photos);
  struct Case {
    const char* name;
    int32_t id;
    const wchar_t* path;
    uint32_t want;
  };
  const Case cases[] = {
      {"a known id", static_cast<int32_t>(photos->m_id), L"", photos->m_id},
      {"an unknown id, the path is not tried", 999, L"Photos", 0},
      {"no id, a path found", 0, L"Photos", photos->m_id},
      {"no id, a path not found", 0, L"Music", 0},
      {"neither", 0, L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCatalogPreset preset;
    preset.CategoryId = c.id;
    preset.Category = c.path;
    EXPECT_EQ(c.want, CategoryOfNewCatalog(doc, preset));
  }
  EXPECT_EQ(DISK_TYPE_REMOVABLE, DiskTypeOfDrive(fqx::DRIVE_REMOVABLE, 0));
  EXPECT_EQ(DISK_TYPE_HDD, DiskTypeOfDrive(fqx::DRIVE_FIXED, 2));
  EXPECT_EQ(DISK_TYPE_NETWORK, DiskTypeOfDrive(fqx::DRIVE_REMOTE, 0));
  EXPECT_EQ(DISK_TYPE_DISC, DiskTypeOfDrive(fqx::DRIVE_CDROM, 0));
  // For the RAM disk the second argument, 2, comes back; for the fixed drive above the same 2
  // still gives DISK_TYPE_HDD.
  EXPECT_EQ(2, DiskTypeOfDrive(fqx::DRIVE_RAMDISK, 2));
}

// Answers the dialogs as the test says and runs the engine headless.
class ScriptedDialogs : public MakeCatalogDialogs {
 public:
  // A refused start ends the run. Only a new run takes the test's drive and root folder. A saved
  // preset replaces the settings, keeping the test's root folder.
  bool RunStartDialog(MakeCatalogSetup& setup) override {
    ++starts;
    if (!startOk) return false;
    if (!setup.update) {
      setup.drive = drive;
      setup.preset.RootFolder = rootFolder;
    }
    setup.sequenceNumber = sequence;
    if (savedPreset) {
      setup.usePreset = 1;
      setup.preset = *savedPreset;
      setup.preset.RootFolder = rootFolder;
    }
    return true;
  }
  // The caption is logged and the hook runs while the sheet is "open". seenPreset holds the
  // settings as the sheet received them, before editPreset changes them.
  bool RunWizardSheet(const std::wstring& caption, MakeCatalogSetup& setup) override {
    captions.push_back(caption);
    if (underTheSheet) underTheSheet();
    seenPreset = setup.preset;
    // The sheet edits the settings; the folder stays what the start chose.
    const std::wstring root = setup.preset.RootFolder;
    if (editPreset) editPreset(setup.preset);
    setup.preset.RootFolder = root;
    return wizardOk;
  }
  // On update, *catalog is replaced by the document's catalog for the same volume, which the
  // wizard then rescans.
  DuplicateChoice RunDuplicateDialog(HDXDoc& doc, CatalogPtr* catalog) override {
    ++duplicates;
    if (underTheDuplicateQuestion) underTheDuplicateQuestion();
    if (duplicate == DuplicateChoice::kUpdate) *catalog = doc.FindCatalogForVolume(catalog->get());
    return duplicate;
  }
  // A forced outcome skips the engine, and a forced failure supplies its reason. Otherwise the
  // engine really runs headless through prepare.
  MakingOutcome RunMaking(bool, const std::function<void(CMakeCatalogThread2&)>& prepare, std::wstring* why) override {
    ++makings;
    if (outcome) {
      if (*outcome == MakingOutcome::kFailed) *why = L"disk on fire";
      return *outcome;
    }
    return RunMakingHeadless(prepare, why);
  }

  fqx::FqxDriveInfo drive;
  std::wstring rootFolder;
  int32_t sequence = 7;
  bool startOk = true;
  bool wizardOk = true;
  std::optional<MakeCatalogPreset> savedPreset;
  std::function<void(MakeCatalogPreset&)> editPreset;
  DuplicateChoice duplicate = DuplicateChoice::kAddNew;
  // Empty means a real headless run.
  std::optional<MakingOutcome> outcome;
  // What happens while the wizard sheet or the duplicate question is open.
  std::function<void()> underTheSheet, underTheDuplicateQuestion;
  std::vector<std::wstring> captions;
  MakeCatalogPreset seenPreset;
  int starts = 0, duplicates = 0, makings = 0;
};

// The test folder is a volume of the volume system, mounted on a folder of
// the system disk.
class WizardRun : public testing::Test {
 protected:
  // Builds Photos/a.txt, Photos/b.txt and top.txt, and mounts the folder as /dev/sdb1 on device
  // 8:1 with label DATA and serial 1234-ABCD. The drive info below repeats the probe's and
  // free-space numbers, so the start dialog hands over a drive that matches the volume system.
  void SetUp() override {
    VantrelSys& sys = GetSys();
    m_savedSequence = sys.sequenceNumber;
    m_savedOptions = sys.options;
    sys.options.EmbeddedCatalogSetting = 1;
    mkdir(m_dir.File("Photos").c_str(), 0755);
    m_dir.Write("Photos/a.txt", "a");
    m_dir.Write("Photos/b.txt", "bb");
    m_dir.Write("top.txt", "t");
    m_volumes.mountInfo = SystemDisk() + VolumeMount("8:1");
    m_volumes.probes["/dev/sdb1"] = {"vfat", "FAT32", "DATA", "1234-ABCD"};
    m_volumes.space[m_dir.path()] = {300, 1000, 400};
    dialogs.drive.m_root = platform::DecodeOsName(m_dir.path());
    dialogs.drive.m_volumeLabel = L"DATA";
    dialogs.drive.m_volumeSerialNumber = 0x1234ABCD;
    dialogs.drive.m_totalBytes = 1000;
    dialogs.drive.m_totalFreeBytes = 400;
    dialogs.drive.m_freeBytesAvailable = 300;
    dialogs.drive.m_driveType = fqx::DRIVE_FIXED;
    dialogs.editPreset = [](MakeCatalogPreset& p) { p = hdx::MakeCatalog::MetadataOnlyPreset(); };
  }
  void TearDown() override {
    GetSys().sequenceNumber = m_savedSequence;
    GetSys().options = m_savedOptions;
    GetLogQueue().Flush(nullptr);
  }
  // Each call makes a fresh wizard. Ejecting is faked by recording the root, and out keeps the
  // wizard so its result and failure can be read.
  bool Make(std::unique_ptr<MakeCatalogWizard>* out = nullptr) {
    auto wizard = std::make_unique<MakeCatalogWizard>(dialogs, &doc, L"");
    wizard->m_ejectMedia = [this](const std::wstring& root) {
      ejected.push_back(root);
      return true;
    };
    wizard->m_onContext = onContext;
    const bool made = wizard->Run();
    if (out) *out = std::move(wizard);
    return made;
  }

  // Lines in mountinfo form: ids, major:minor, root, mount point, options, then the file-system
  // type and source after the dash.
  static std::string SystemDisk() { return "20 1 8:2 / / rw - ext4 /dev/sda2 rw\n"; }
  // The test folder's volume, /dev/sdb1, on device `numbers`.
  std::string VolumeMount(const std::string& numbers) const {
    // Changing the device numbers keeps the same label and serial on another device, as a
    // look-alike volume would appear.
    return "30 20 " + numbers + " / " + m_dir.path() + " rw - vfat /dev/sdb1 rw\n";
  }

  hdxtest::TempDir m_dir;
  shelltest::FakeVolumeSystem m_volumes;
  std::function<void(MakeCatalogContext&)> onContext;
  ScriptedDialogs dialogs;
  HDXDoc doc;
  hdxtest::ScriptedPrompter prompter;
  ScopedPrompter scopedPrompter{prompter};
  std::vector<std::wstring> ejected;
  int32_t m_savedSequence = 0;
  Options m_savedOptions;
};

// With root folder Photos, a.txt is in the catalog and top.txt above it is not.
TEST_F(WizardRun, CreatesACatalogOfTheFolderBelowTheMountPoint) {
  dialogs.rootFolder = L"Photos";
  dialogs.editPreset = [](MakeCatalogPreset& p) {
    p = hdx::MakeCatalog::MetadataOnlyPreset();
    p.Comment = L"旅行";
    p.Tag = L"trip";
    p.Name = L"mine";
    p.AutoEject = 1;
  };
  std::unique_ptr<MakeCatalogWizard> wizard;
  ASSERT_TRUE(Make(&wizard));
  EXPECT_EQ(MakeCatalogWizard::kCreated, wizard->GetResult());
  EXPECT_EQ(std::vector<std::wstring>{L"カタログの作成"}, dialogs.captions);
  ASSERT_EQ(1u, doc.m_catalogs.size());
  const Catalog& catalog = *doc.m_catalogs[0];
  EXPECT_NE(0u, catalog.m_id);
  EXPECT_EQ(L"Photos", catalog.m_rootPath);
  EXPECT_EQ(L"DATA", catalog.m_volumeName);
  EXPECT_EQ(0x1234ABCDu, catalog.m_volumeSerial);
  EXPECT_EQ(1000u, catalog.m_diskTotal);
  EXPECT_EQ(L"旅行", catalog.m_comment);
  EXPECT_EQ(L"trip", catalog.m_tag);
  // The date between the label and the sequence depends on the day the test runs, so only its ends
  // are checked: the label, then 7 padded to four digits.
  EXPECT_EQ(0u, catalog.m_name.find(L"DATA_"));
  EXPECT_EQ(L"_0007", catalog.m_name.substr(catalog.m_name.size() - 5));
  EXPECT_NE(nullptr, ItemAt(*catalog.GetRootFolder(), L"a.txt"));
  EXPECT_EQ(nullptr, ItemAt(*catalog.GetRootFolder(), L"top.txt"));
  // The settings become the next defaults; the sequence moves on.
  EXPECT_EQ(8, GetSys().sequenceNumber);
  EXPECT_EQ(L"mine", GetSys().lastPresetName);
  // The preset's own name and root folder are cleared from the saved defaults; the name is kept
  // apart in lastPresetName.
  EXPECT_EQ(L"", GetSys().lastPreset.Name);
  EXPECT_EQ(L"", GetSys().lastPreset.RootFolder);
  EXPECT_EQ(L"旅行", GetSys().lastPreset.Comment);
  // The preset is kept in the catalog, to be asked again on a re-scan.
  auto stored = std::dynamic_pointer_cast<CatalogExtensionMakeCatalogPreset>(catalog.FindExtension(L"MakeCatalogPreset"));
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ(0, stored->m_preset.ThumbRebuild);
  // A fixed disk is not ejected.
  EXPECT_TRUE(ejected.empty());
}

// With a saved preset no sheet is shown. The disk type comes from the CD-ROM drive, overriding the
// preset's network type. AutoEject on a removable drive ejects its root.
TEST_F(WizardRun, SavedPresetOnAnOpticalDriveAndEjects) {
  MakeCatalogPreset saved = hdx::MakeCatalog::MetadataOnlyPreset();
  saved.DiskType = DISK_TYPE_NETWORK;
  saved.AutoEject = 1;
  dialogs.savedPreset = saved;
  dialogs.drive.m_driveType = fqx::DRIVE_CDROM;
  dialogs.drive.m_removable = 1;
  ASSERT_TRUE(Make());
  EXPECT_TRUE(dialogs.captions.empty());  // no wizard sheet
  EXPECT_EQ(DISK_TYPE_DISC, doc.m_catalogs[0]->m_diskType);
  EXPECT_EQ(std::vector<std::wstring>{dialogs.drive.m_root}, ejected);
}

// A name without $SEQ leaves sequenceUsed at 0, so the stored number stays at 3.
TEST_F(WizardRun, NoSequenceLeavesTheNumberAlone) {
  dialogs.editPreset = [](MakeCatalogPreset& p) {
    p = hdx::MakeCatalog::MetadataOnlyPreset();
    p.CatalogName = L"$VOLUME";
  };
  GetSys().sequenceNumber = 3;
  ASSERT_TRUE(Make());
  EXPECT_EQ(L"DATA", doc.m_catalogs[0]->m_name);
  EXPECT_EQ(3, GetSys().sequenceNumber);
}

// Refusing either dialog stops before the making step, and the document stays empty.
TEST_F(WizardRun, CancelledDialogsMakeNothing) {
  dialogs.startOk = false;
  EXPECT_FALSE(Make());
  dialogs.startOk = true;
  dialogs.wizardOk = false;
  EXPECT_FALSE(Make());
  EXPECT_TRUE(doc.m_catalogs.empty());
  EXPECT_EQ(0, dialogs.makings);
}

// A new catalog of a folder that cannot be listed would be empty: the run
// is refused once the dialogs are done, and nothing is added.
TEST_F(WizardRun, CreateRefusesARootItCannotList) {
  dialogs.rootFolder = L"Photos";
  // Mode 0 on Photos; without the DAC override a privileged process could still list it, so the
  // test skips when the folder stays readable.
  hdxtest::ScopedMode shut(m_dir.File("Photos"), 0);
  ASSERT_TRUE(shut.Set());
  hdxtest::ScopedNoDacOverride noOverride;
  if (!hdxtest::FolderIsShut(m_dir.File("Photos"))) GTEST_SKIP() << "mode bits do not keep this process out";
  prompter.AnswerMessage(MessageAnswer::Ok);
  std::unique_ptr<MakeCatalogWizard> wizard;
  EXPECT_FALSE(Make(&wizard));
  // The path in the message ends with a slash.
  const std::wstring why = MakeCatalog::RootNotListedText(platform::DecodeOsName(m_dir.File("Photos/")), EACCES);
  EXPECT_EQ(why, wizard->GetFailure());
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_EQ(why, prompter.asked()[0].text);
  EXPECT_EQ(L"カタログを作成できません", prompter.asked()[0].caption);
  EXPECT_EQ(MessageIcon::Error, prompter.asked()[0].icon);
  EXPECT_EQ(MakeCatalogWizard::kNothing, wizard->GetResult());
  EXPECT_TRUE(doc.m_catalogs.empty());
  EXPECT_EQ(0, dialogs.makings);
}

// With no root folder the catalog covers the whole volume, so items sit under Photos/. The first
// catalog is then given user edits that an update must keep.
TEST_F(WizardRun, DuplicateVolume) {
  ASSERT_TRUE(Make());
  Catalog& first = *doc.m_catalogs[0];
  first.m_name = L"my name";
  first.m_comment = L"my comment";
  first.m_tag = L"mine";
  first.m_categoryId = 0;
  CatalogItem* a = ItemAt(*first.GetRootFolder(), L"Photos/a.txt");
  a->SetComment(L"note");
  a->m_properties |= ITEM_PROP_COMMENT;

  dialogs.duplicate = DuplicateChoice::kCancel;
  EXPECT_FALSE(Make());
  EXPECT_EQ(1u, doc.m_catalogs.size());

  dialogs.duplicate = DuplicateChoice::kAddNew;
  ASSERT_TRUE(Make());
  EXPECT_EQ(2u, doc.m_catalogs.size());
  doc.RemoveCatalog(doc.m_catalogs[1]->m_id);

  // Update rescans into the first catalog: its name, comment, tag and item comments survive, c.txt
  // appears, and the thumbnail store is marked for rebuild.
  dialogs.duplicate = DuplicateChoice::kUpdate;
  m_dir.Write("Photos/c.txt", "new");
  std::unique_ptr<MakeCatalogWizard> wizard;
  ASSERT_TRUE(Make(&wizard));
  EXPECT_EQ(MakeCatalogWizard::kUpdated, wizard->GetResult());
  ASSERT_EQ(1u, doc.m_catalogs.size());
  EXPECT_EQ(L"my name", first.m_name);
  EXPECT_EQ(L"my comment", first.m_comment);
  EXPECT_EQ(L"mine", first.m_tag);
  EXPECT_NE(nullptr, ItemAt(*first.GetRootFolder(), L"Photos/c.txt"));
  EXPECT_EQ(L"note", ItemAt(*first.GetRootFolder(), L"Photos/a.txt")->GetComment());
  EXPECT_EQ(1, doc.m_thumbRebuildNeeded);
}

// Both forced outcomes must leave the old root folder, its owner link, the id counter, the
// properties, the names, the sizes and the time exactly as before. The time is compared byte for
// byte.
TEST_F(WizardRun, CancelledOrFailedReScanPutsEverythingBack) {
  ASSERT_TRUE(Make());
  const CatalogPtr catalog = doc.m_catalogs[0];
  catalog->m_name = L"kept";
  catalog->m_comment = L"old comment";
  const CatalogFolderPtr oldRoot = catalog->GetRootFolder();
  const uint32_t nextId = catalog->m_nextItemId;
  const uint32_t properties = catalog->m_properties;
  const platform::SYSTEMTIME time = catalog->m_time;
  catalog->m_diskTotal = 5;
  prompter.AnswerMessage(MessageAnswer::Ok);

  for (MakingOutcome outcome : {MakingOutcome::kCancelled, MakingOutcome::kFailed}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    dialogs.outcome = outcome;
    dialogs.duplicate = DuplicateChoice::kUpdate;
    dialogs.editPreset = [](MakeCatalogPreset& p) {
      p = hdx::MakeCatalog::MetadataOnlyPreset();
      p.Comment = L"new comment";
    };
    EXPECT_FALSE(Make());
    EXPECT_EQ(oldRoot, catalog->GetRootFolder());
    EXPECT_EQ(catalog.get(), catalog->GetRootFolder()->m_catalog);
    EXPECT_EQ(nextId, catalog->m_nextItemId);
    EXPECT_EQ(properties, catalog->m_properties);
    EXPECT_EQ(L"kept", catalog->m_name);
    EXPECT_EQ(L"old comment", catalog->m_comment);
    EXPECT_EQ(5u, catalog->m_diskTotal);
    EXPECT_EQ(0, std::memcmp(&time, &catalog->m_time, sizeof time));
  }
  // Only the cancel is told; the failure was shown by the making dialog.
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_EQ(L"カタログの更新を中止しました。", prompter.asked()[0].text);
  EXPECT_EQ(L"Information", prompter.asked()[0].caption);
}

// Nothing is added, but the thumbnail store is still marked for rebuild.
TEST_F(WizardRun, CancelledCreateLeavesTheDocumentAndMarksTheStore) {
  dialogs.outcome = MakingOutcome::kCancelled;
  prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_FALSE(Make());
  EXPECT_TRUE(doc.m_catalogs.empty());
  EXPECT_EQ(1, doc.m_thumbRebuildNeeded);
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_EQ(L"カタログの作成を中止しました。", prompter.asked()[0].text);
}

// With EnableCheckContinue on, the first question is answered Yes, so a second catalog is made
// beside the first (duplicate defaults to add-new), and No then ends the command.
TEST_F(WizardRun, MakeCommandTellsAndMayGoOn) {
  GetSys().options.EnableCheckContinue = 1;
  prompter.AnswerMessage(MessageAnswer::Yes);
  prompter.AnswerMessage(MessageAnswer::No);
  MakeCatalogCommandContext context{&dialogs, &doc, nullptr};
  EXPECT_TRUE(RunMakeCatalogCommand(context, L""));
  EXPECT_EQ(2u, doc.m_catalogs.size());  // the second beside the first ("新規に追加")
  ASSERT_EQ(2u, prompter.asked().size());
  EXPECT_EQ(L"カタログを作成しました。引き続きカタログの作成を続けますか？", prompter.asked()[1].text);
  EXPECT_EQ(MessageButtons::YesNo, prompter.asked()[1].buttons);
  EXPECT_EQ(L"Information", prompter.asked()[1].caption);

  // Without the option a plain Information message follows each run, and a refused start makes the
  // command return false.
  GetSys().options.EnableCheckContinue = 0;
  prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_TRUE(RunMakeCatalogCommand(context, L""));
  EXPECT_EQ(L"カタログを作成しました。", prompter.asked().back().text);
  EXPECT_EQ(L"Information", prompter.asked().back().caption);
  EXPECT_EQ(MessageIcon::Information, prompter.asked().back().icon);
  dialogs.startOk = false;
  EXPECT_FALSE(RunMakeCatalogCommand(context, L""));
}

// A volume that leaves while a dialog is open leaves its mount point an
// empty folder of the disk above it, or another medium there; one that
// leaves while it is scanned may have been read in part. The run is
// refused as a disk not found, a new catalog is not added and the catalog
// to update keeps its tree: whether it was made or re-scanned, and whether
// it went under the wizard, the update sheet, the duplicate question (更新)
// or the scan.
TEST_F(WizardRun, AVolumeThatLeftIsRefusedAndNothingChanges) {
  // Three ways to leave: the mount line goes, the probe reports another label, or the same label
  // and serial appear on device 8:17.
  enum class Leaves { kUnmounted, kAnotherMedium, kSameIdentityOtherDevice };
  enum class When { kUnderTheSheet, kUnderTheDuplicateQuestion, kDuringTheScan };
  enum class Run { kNew, kUpdateOffered, kRescan };
  struct Case {
    const char* name;
    Run run;
    When when;
    Leaves leaves;
    const wchar_t* caption;
    int makings;
  };
  constexpr wchar_t kMake[] = L"カタログを作成できません";
  constexpr wchar_t kUpdate[] = L"カタログを更新できません";
  // makings counts runs that reached the making step: 0 when refused before the scan, 1 when the
  // volume left during it. The caption says "update" only once an update was chosen.
  const Case cases[] = {
      {"new, unmounted under the wizard", Run::kNew, When::kUnderTheSheet, Leaves::kUnmounted, kMake, 0},
      {"new, another medium under the wizard", Run::kNew, When::kUnderTheSheet, Leaves::kAnotherMedium, kMake, 0},
      {"new, its look-alike on another device under the wizard", Run::kNew, When::kUnderTheSheet,
       Leaves::kSameIdentityOtherDevice, kMake, 0},
      {"new, unmounted during the scan", Run::kNew, When::kDuringTheScan, Leaves::kUnmounted, kMake, 1},
      // Refused before the duplicate question is asked.
      {"existing, unmounted under the wizard", Run::kUpdateOffered, When::kUnderTheSheet, Leaves::kUnmounted, kMake,
       0},
      {"existing, unmounted under the duplicate question, 更新", Run::kUpdateOffered,
       When::kUnderTheDuplicateQuestion, Leaves::kUnmounted, kUpdate, 0},
      {"existing, unmounted during the scan, 更新", Run::kUpdateOffered, When::kDuringTheScan, Leaves::kUnmounted,
       kUpdate, 1},
      {"re-scan, unmounted under the update sheet", Run::kRescan, When::kUnderTheSheet, Leaves::kUnmounted, kUpdate,
       0},
      {"re-scan, another medium during the scan", Run::kRescan, When::kDuringTheScan, Leaves::kAnotherMedium, kUpdate,
       1},
  };
  GetSys().options.EnableAllDrives = 1;
  // The drive as the drive list reads it, its device too.
  ASSERT_TRUE(dialogs.drive.UpdateVolumeInformation());
  // The device packs major and minor: 8:1 gives 8 << 32 | 1.
  EXPECT_EQ(uint64_t{8} << 32 | 1, dialogs.drive.m_device);
  EXPECT_EQ(L"DATA", dialogs.drive.m_volumeLabel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case resets the mount, the label, the hooks and the document so that no case carries
    // over into the next.
    m_volumes.mountInfo = SystemDisk() + VolumeMount("8:1");
    m_volumes.probes["/dev/sdb1"].label = "DATA";
    dialogs.underTheSheet = dialogs.underTheDuplicateQuestion = nullptr;
    onContext = nullptr;
    dialogs.duplicate = DuplicateChoice::kUpdate;
    while (!doc.m_catalogs.empty()) doc.RemoveCatalog(doc.m_catalogs[0]->m_id);
    CatalogPtr existing;
    if (c.run != Run::kNew) {
      ASSERT_TRUE(Make());
      existing = doc.m_catalogs[0];
    }
    const CatalogFolderPtr tree = existing ? existing->GetRootFolder() : nullptr;
    const uint32_t nextId = existing ? existing->m_nextItemId : 0;
    // Cleared so that IsModified at the end shows the refused run changed nothing.
    doc.SetModifiedFlag(false);

    const auto leave = [&] {
      switch (c.leaves) {
        case Leaves::kUnmounted: m_volumes.mountInfo = SystemDisk(); break;
        case Leaves::kAnotherMedium: m_volumes.probes["/dev/sdb1"].label = "OTHER"; break;
        case Leaves::kSameIdentityOtherDevice: m_volumes.mountInfo = SystemDisk() + VolumeMount("8:17"); break;
      }
    };
    switch (c.when) {
      case When::kUnderTheSheet: dialogs.underTheSheet = leave; break;
      case When::kUnderTheDuplicateQuestion: dialogs.underTheDuplicateQuestion = leave; break;
      // m_onContext fires once the making context exists, so the volume leaves while it is being
      // scanned.
      case When::kDuringTheScan: onContext = [&](MakeCatalogContext&) { leave(); }; break;
    }
    const int makings = dialogs.makings;
    const size_t asked = prompter.asked().size();
    prompter.AnswerMessage(MessageAnswer::Ok);
    // A re-scan goes through SetUpdateMode on the existing catalog rather than through the start
    // dialog.
    if (c.run == Run::kRescan) {
      MakeCatalogWizard wizard(dialogs, &doc, L"");
      wizard.m_onContext = onContext;
      ASSERT_TRUE(wizard.SetUpdateMode(existing));
      EXPECT_FALSE(wizard.Run());
      EXPECT_EQ(L"カタログの元になったディスクが見つかりませんでした。", wizard.GetFailure());
    } else {
      std::unique_ptr<MakeCatalogWizard> wizard;
      EXPECT_FALSE(Make(&wizard));
      EXPECT_EQ(L"カタログの元になったディスクが見つかりませんでした。", wizard->GetFailure());
      EXPECT_EQ(MakeCatalogWizard::kNothing, wizard->GetResult());
    }
    // Exactly one new error message per refused run.
    ASSERT_EQ(asked + 1, prompter.asked().size());
    EXPECT_EQ(L"カタログの元になったディスクが見つかりませんでした。", prompter.asked().back().text);
    EXPECT_EQ(c.caption, prompter.asked().back().caption);
    EXPECT_EQ(MessageIcon::Error, prompter.asked().back().icon);
    EXPECT_EQ(c.makings, dialogs.makings - makings);
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(existing ? 1u : 0u, doc.m_catalogs.size());
    if (existing) {
      EXPECT_EQ(existing, doc.m_catalogs[0]);
      EXPECT_EQ(tree, existing->GetRootFolder());
      EXPECT_EQ(nextId, existing->m_nextItemId);
      EXPECT_NE(nullptr, ItemAt(*tree, L"Photos/a.txt"));
      EXPECT_EQ(L"DATA", existing->m_volumeName);
    }
  }
}

// Two drives of the volume system: the test folder mounted twice.
class UpdateMode : public WizardRun {
 protected:
  // mnt1 (8:1, /dev/sdb1) and mnt2 (8:17, /dev/sdc1) both probe as DATA / 1234-ABCD. Only mnt2
  // holds Photos, and their totals (2 against 20) show which drive was picked.
  void SetUp() override {
    WizardRun::SetUp();
    GetSys().options.EnableAllDrives = 1;
    mkdir(m_dir.File("mnt1").c_str(), 0755);
    mkdir(m_dir.File("mnt2").c_str(), 0755);
    mkdir(m_dir.File("mnt2/Photos").c_str(), 0755);
    // The test folder is no volume of its own here.
    m_volumes.mountInfo = SystemDisk() + "30 1 8:1 / " + m_dir.File("mnt1") + " rw - vfat /dev/sdb1 rw\n" +
                          "31 1 8:17 / " + m_dir.File("mnt2") + " rw - vfat /dev/sdc1 rw\n";
    m_volumes.facts[m_dir.File("mnt1")] = {true, true, true, false};
    m_volumes.facts[m_dir.File("mnt2")] = {true, true, true, false};
    m_volumes.probes["/dev/sdb1"] = {"vfat", "FAT32", "DATA", "1234-ABCD"};
    m_volumes.probes["/dev/sdc1"] = {"vfat", "FAT32", "DATA", "1234-ABCD"};
    m_volumes.space[m_dir.File("mnt1")] = {1, 2, 3};
    m_volumes.space[m_dir.File("mnt2")] = {10, 20, 30};
    m_catalog = std::make_shared<Catalog>();
    m_catalog->m_volumeName = L"DATA";
    m_catalog->m_volumeSerial = 0x1234ABCD;
  }
  CatalogPtr m_catalog;
};

TEST_F(UpdateMode, FindsTheVolumeWhereverItIsMounted) {
  // Only mnt2 has the catalog's volume now.
  m_volumes.probes["/dev/sdb1"].label = "ELSE";
  MakeCatalogWizard wizard(dialogs, &doc, L"");
  ASSERT_TRUE(wizard.SetUpdateMode(m_catalog));
  EXPECT_EQ(platform::DecodeOsName(m_dir.File("mnt2")), wizard.Setup().drive.m_root);
  EXPECT_EQ(20u, wizard.Setup().drive.m_totalBytes);
  EXPECT_EQ(1, wizard.Setup().update);
  EXPECT_EQ(L"", wizard.GetFailure());
  // The only drive of the volume decides: without the folder there is none.
  m_catalog->m_rootPath = L"Music";
  MakeCatalogWizard without(dialogs, &doc, L"");
  EXPECT_FALSE(without.SetUpdateMode(m_catalog));
  EXPECT_EQ(L"カタログの元になったディスクが見つかりませんでした。", without.GetFailure());
}

// Two drives with the catalog's label and serial: the one holding the
// catalog's root folder, else the one of a folder the user named, else
// none.
TEST_F(UpdateMode, OfLookAlikeDrivesTheOneHoldingTheRootFolder) {
  // mnt1 gets Music and mnt2 already has Photos, so each root path points at exactly one drive.
  const std::wstring mnt1 = platform::DecodeOsName(m_dir.File("mnt1"));
  const std::wstring mnt2 = platform::DecodeOsName(m_dir.File("mnt2"));
  mkdir(m_dir.File("mnt1/Music").c_str(), 0755);
  m_catalog->m_rootPath = L"Music";
  MakeCatalogWizard music(dialogs, &doc, L"");
  ASSERT_TRUE(music.SetUpdateMode(m_catalog));
  EXPECT_EQ(mnt1, music.Setup().drive.m_root);
  EXPECT_EQ(2u, music.Setup().drive.m_totalBytes);
  m_catalog->m_rootPath = L"Photos";
  MakeCatalogWizard photos(dialogs, &doc, L"");
  ASSERT_TRUE(photos.SetUpdateMode(m_catalog));
  EXPECT_EQ(mnt2, photos.Setup().drive.m_root);

  // Both hold the whole volume: refused, naming them.
  m_catalog->m_rootPath.clear();
  MakeCatalogWizard whole(dialogs, &doc, L"");
  EXPECT_FALSE(whole.SetUpdateMode(m_catalog));
  EXPECT_EQ(LookAlikeDrivesMessage({mnt2, mnt1}), whole.GetFailure());
  // Unless a folder was named on one of them.
  MakeCatalogWizard named(dialogs, &doc, L"");
  // A named folder picks mnt1 out of the two look-alikes.
  ASSERT_TRUE(named.SetUpdateMode(m_catalog, mnt1));
  EXPECT_EQ(mnt1, named.Setup().drive.m_root);
  EXPECT_EQ(L"", named.GetFailure());
  // A named folder decides alone: on no drive of the volume, nothing.
  m_catalog->m_rootPath = L"Photos";
  MakeCatalogWizard elsewhere(dialogs, &doc, L"");
  EXPECT_FALSE(elsewhere.SetUpdateMode(m_catalog, L"/nowhere"));
  EXPECT_EQ(L"カタログの元になったディスクが見つかりませんでした。", elsewhere.GetFailure());
  // Neither holds it.
  m_catalog->m_rootPath = L"Films";
  MakeCatalogWizard neither(dialogs, &doc, L"");
  EXPECT_FALSE(neither.SetUpdateMode(m_catalog));
  EXPECT_EQ(L"カタログの元になったディスクが見つかりませんでした。", neither.GetFailure());

  // A drive whose free space cannot be had is passed over.
  m_catalog->m_rootPath.clear();
  // mnt2 has no free-space entry, so it is passed over and mnt1 is chosen even with no root path.
  m_volumes.space.erase(m_dir.File("mnt2"));
  MakeCatalogWizard next(dialogs, &doc, L"");
  ASSERT_TRUE(next.SetUpdateMode(m_catalog));
  EXPECT_EQ(mnt1, next.Setup().drive.m_root);
}

TEST_F(UpdateMode, OtherVolumesAndSwitchedOffDrivesDoNotMatch) {
  // A wrong serial matches no drive, and a null catalog is refused.
  m_catalog->m_volumeSerial = 0x1;
  MakeCatalogWizard wizard(dialogs, &doc, L"");
  EXPECT_FALSE(wizard.SetUpdateMode(m_catalog));
  EXPECT_FALSE(wizard.SetUpdateMode(nullptr));
  m_catalog->m_volumeSerial = 0x1234ABCD;
  // With all drives off and both mounts disabled, no drive qualifies.
  GetSys().options.EnableAllDrives = 0;
  GetSys().options.DriveEnabled.Set(platform::DecodeOsName(m_dir.File("mnt1")), false);
  GetSys().options.DriveEnabled.Set(platform::DecodeOsName(m_dir.File("mnt2")), false);
  MakeCatalogWizard off(dialogs, &doc, L"");
  EXPECT_FALSE(off.SetUpdateMode(m_catalog));
}

TEST_F(UpdateMode, RescanCommandRefusesWhatItCannotFind) {
  MakeCatalogCommandContext context{&dialogs, &doc, nullptr};
  // Three refusals: without CATALOG_PROP_VOLUME_SN, an error for missing information; with it, the
  // two look-alikes; with another volume name, not found. None of them opens the start dialog.
  for (int i = 0; i < 3; ++i) prompter.AnswerMessage(MessageAnswer::Ok);
  m_catalog->m_properties &= ~CATALOG_PROP_VOLUME_SN;
  EXPECT_FALSE(RunRescanCommand(context, m_catalog));
  m_catalog->m_properties |= CATALOG_PROP_VOLUME_SN;
  EXPECT_FALSE(RunRescanCommand(context, m_catalog));
  m_catalog->m_volumeName = L"ELSEWHERE";
  EXPECT_FALSE(RunRescanCommand(context, m_catalog));
  ASSERT_EQ(3u, prompter.asked().size());
  EXPECT_EQ(L"カタログの更新に必要な情報が不足しています。", prompter.asked()[0].text);
  EXPECT_EQ(L"カタログを更新できません", prompter.asked()[0].caption);
  EXPECT_EQ(MessageIcon::Error, prompter.asked()[0].icon);
  // Two drives of the volume, both holding it whole.
  EXPECT_EQ(LookAlikeDrivesMessage({platform::DecodeOsName(m_dir.File("mnt2")),
                                    platform::DecodeOsName(m_dir.File("mnt1"))}),
            prompter.asked()[1].text);
  EXPECT_EQ(L"カタログの元になったディスクが見つかりませんでした。", prompter.asked()[2].text);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(L"Information", prompter.asked()[i].caption);
    EXPECT_EQ(MessageIcon::Information, prompter.asked()[i].icon);
  }
  EXPECT_EQ(0, dialogs.starts);
}

// A root folder the re-scan cannot list is refused before any dialog, and
// the catalog keeps its tree.
TEST_F(UpdateMode, RescanCommandRefusesARootItCannotList) {
  // The root is refused before any dialog, and the tree is untouched.
  m_catalog->m_rootPath = L"Photos";
  const CatalogFolderPtr tree = m_catalog->GetRootFolder();
  // One child is added so that the kept tree can be told by its count.
  tree->AddChild(std::make_shared<CatalogItem>(), m_catalog->NewItemId());
  hdxtest::ScopedMode shut(m_dir.File("mnt2/Photos"), 0);
  ASSERT_TRUE(shut.Set());
  hdxtest::ScopedNoDacOverride noOverride;
  if (!hdxtest::FolderIsShut(m_dir.File("mnt2/Photos"))) GTEST_SKIP() << "mode bits do not keep this process out";
  MakeCatalogCommandContext context{&dialogs, &doc, nullptr};
  prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_FALSE(RunRescanCommand(context, m_catalog));
  ASSERT_EQ(1u, prompter.asked().size());
  EXPECT_EQ(MakeCatalog::RootNotListedText(platform::DecodeOsName(m_dir.File("mnt2/Photos/")), EACCES),
            prompter.asked()[0].text);
  EXPECT_EQ(L"カタログを更新できません", prompter.asked()[0].caption);
  EXPECT_EQ(MessageIcon::Error, prompter.asked()[0].icon);
  EXPECT_EQ(0, dialogs.starts);
  EXPECT_EQ(tree, m_catalog->GetRootFolder());
  EXPECT_EQ(1u, tree->Children().size());
}

// A root that goes away once the checks are passed fails the run, which
// puts the previous tree back.
TEST_F(UpdateMode, RootGoneWhenTheRunStartsLeavesTheCatalogAsItWas) {
  // The catalog is made on mnt2/Photos, then rescanned while the folder is renamed away mid-run.
  dialogs.drive.m_root = platform::DecodeOsName(m_dir.File("mnt2"));
  dialogs.rootFolder = L"Photos";
  m_dir.Write("mnt2/Photos/p.txt", "p");
  ASSERT_TRUE(Make());
  const CatalogPtr catalog = doc.m_catalogs[0];
  const CatalogFolderPtr tree = catalog->GetRootFolder();
  const std::wstring name = catalog->m_name;

  MakeCatalogWizard wizard(dialogs, &doc, L"");
  ASSERT_TRUE(wizard.SetUpdateMode(catalog));
  std::wstring why;
  // The check passes before the run, so the ENOENT failure below comes from the run itself, and
  // the previous tree comes back.
  ASSERT_TRUE(wizard.CanListScanRoot(&why)) << platform::EncodeOsName(why);
  wizard.m_onContext = [&](MakeCatalogContext&) {
    ASSERT_EQ(0, rename(m_dir.File("mnt2/Photos").c_str(), m_dir.File("mnt2/Away").c_str()));
  };
  EXPECT_FALSE(wizard.Run());
  EXPECT_EQ(MakeCatalogWizard::kNothing, wizard.GetResult());
  EXPECT_EQ(MakeCatalog::RootNotListedText(platform::DecodeOsName(m_dir.File("mnt2/Photos/")), ENOENT),
            wizard.GetFailure());
  EXPECT_EQ(tree, catalog->GetRootFolder());
  EXPECT_NE(nullptr, ItemAt(*tree, L"p.txt"));
  EXPECT_EQ(name, catalog->m_name);
  EXPECT_EQ(1u, doc.m_catalogs.size());
}

// The sheet receives the preset stored in the catalog, with the catalog's current comment.
// editPreset is null, so it is kept as is. p.txt keeps its item comment and the new q.txt is
// added.
TEST_F(UpdateMode, ReScanStartsFromTheStoredPresetAndCarriesCommentsOver) {
  dialogs.drive.m_root = platform::DecodeOsName(m_dir.File("mnt2"));
  dialogs.rootFolder = L"Photos";
  m_dir.Write("mnt2/Photos/p.txt", "p");
  dialogs.editPreset = [](MakeCatalogPreset& p) {
    p = hdx::MakeCatalog::MetadataOnlyPreset();
    p.Name = L"stored";
    p.CatalogName = L"$VOLUME";
  };
  ASSERT_TRUE(Make());
  const CatalogPtr catalog = doc.m_catalogs[0];
  catalog->m_comment = L"mine";
  CatalogItem* p = ItemAt(*catalog->GetRootFolder(), L"p.txt");
  ASSERT_NE(nullptr, p);
  p->SetComment(L"pc");
  p->m_properties |= ITEM_PROP_COMMENT;
  m_dir.Write("mnt2/Photos/q.txt", "q");

  dialogs.editPreset = nullptr;
  MakeCatalogWizard wizard(dialogs, &doc, L"");
  ASSERT_TRUE(wizard.SetUpdateMode(catalog));
  ASSERT_TRUE(wizard.Run());
  EXPECT_EQ(MakeCatalogWizard::kUpdated, wizard.GetResult());
  EXPECT_EQ(L"カタログの更新", dialogs.captions.back());
  EXPECT_EQ(L"stored", dialogs.seenPreset.Name);
  EXPECT_EQ(L"mine", dialogs.seenPreset.Comment);
  EXPECT_EQ(L"pc", ItemAt(*catalog->GetRootFolder(), L"p.txt")->GetComment());
  EXPECT_NE(nullptr, ItemAt(*catalog->GetRootFolder(), L"q.txt"));
  EXPECT_EQ(1u, doc.m_catalogs.size());
}

}  // namespace
}  // namespace hdx
