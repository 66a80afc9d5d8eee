/*
 * Drives one catalog making or re-scan on the UI thread. Run shows the start dialog and wizard
 * sheet (SetupMakeCatalogPreset), checks that the scan root is still on the chosen volume and can
 * be listed, then Build creates or refreshes the catalog and runs the build engine through the
 * making dialog. If that does not complete, Build puts the old tree and values back or drops the
 * new catalog. Run then gives the catalog to the document, saves and ejects as the preset says,
 * and stores the sequence counter and last preset. SetUpdateMode, called before Run, picks the
 * drive for a re-scan. m_setup carries the choices through all these steps.
 */
#include "Catalog/Task/MakeCatalogWizard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogVolume.h"
#include "Catalog/DocumentHints.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogDialogs.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Catalog/Task/ScanRoot.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/text/fqx_string_helpers.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"

namespace hdx {
namespace {

void Info(const std::wstring& line) { LibraryLogLine(LOG_CHANNEL_INFO, line); }

constexpr wchar_t kDiskNotFound[] = L"カタログの元になったディスクが見つかりませんでした。";

// The mount point and the folder below it, joined, ending with "/".
std::wstring ScanRoot(const std::wstring& mountPoint, const std::wstring& rootFolder) {
  // For example, "/media/x" with "/photos" gives "/media/x/photos/", and with an empty folder
  // gives "/media/x/". An empty mount point gives "/".
  std::wstring root = mountPoint;
  if (root.empty() || root.back() != L'/') root += L'/';
  std::wstring below = rootFolder;
  while (!below.empty() && below.front() == L'/') below.erase(0, 1);
  if (!below.empty()) {
    root += below;
    if (root.back() != L'/') root += L'/';
  }
  return root;
}

bool FolderExists(const std::wstring& path) {
  struct stat st;
  // stat follows links and fails for a missing or unreadable path, so only a reachable directory
  // counts.
  return stat(platform::EncodeOsName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What a re-scan changes of the catalog's own values, to put back when the
// run does not complete.
struct CatalogValues {
  std::wstring comment, tag;
  platform::SYSTEMTIME time{};
  uint64_t avail = 0, total = 0, free = 0;
  uint32_t properties = 0;

  static CatalogValues Of(const Catalog& c) {
    // The list follows the field order: comment, tag, time, the three sizes, then properties.
    // Properties are included so that the bits SetScanValues adds are undone too.
    return {c.m_comment, c.m_tag, c.m_time, c.m_diskAvail, c.m_diskTotal, c.m_diskFree, c.m_properties};
  }
  void RestoreTo(Catalog& c) const {
    c.m_comment = comment;
    c.m_tag = tag;
    c.m_time = time;
    c.m_diskAvail = avail;
    c.m_diskTotal = total;
    c.m_diskFree = free;
    c.m_properties = properties;
  }
};

void SetScanValues(Catalog& catalog, const MakeCatalogSetup& setup, const platform::SYSTEMTIME& now) {
  catalog.m_time = now;
  catalog.m_diskAvail = setup.drive.m_freeBytesAvailable;
  catalog.m_diskTotal = setup.drive.m_totalBytes;
  catalog.m_diskFree = setup.drive.m_totalFreeBytes;
  // Only the scan's time and sizes are set, and their bits are added; name, comment, tag and
  // category are left alone.
  catalog.m_properties |= CATALOG_PROP_TIME | CATALOG_PROP_CAPACITY | CATALOG_PROP_FREE_SPACE;
}

}  // namespace

std::wstring ExpandCatalogName(MakeCatalogSetup& setup, const platform::SYSTEMTIME& now) {
  // For example, the template "$VOLUME_$SEQ3" with label "DATA" and number 7 becomes "DATA_$SEQ3",
  // then the width digit 3 gives "%03d" and the name "DATA_007". A final "$SEQ" with no fifth
  // character, or "$SEQ" followed by a non-digit, uses plain "%d".
  std::wstring name = setup.preset.CatalogName;
  fqx::ReplaceAll(name, L"$VOLUME", name, setup.drive.m_volumeLabel);
  fqx::ReplaceAll(name, L"$DATE", name,
                  fqx::FormatString(L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay));
  const size_t at = name.find(L"$SEQ");
  if (at == std::wstring::npos) {
    setup.sequenceUsed = 0;
    return name;
  }
  const std::wstring five = name.substr(at, 5);
  if (five.size() == 5 && five[4] >= L'0' && five[4] <= L'9') {
    const std::wstring format = std::wstring(L"%0") + five[4] + L"d";
    fqx::ReplaceAll(name, five, name, fqx::FormatString(format.c_str(), setup.sequenceNumber));
  } else {
    fqx::ReplaceAll(name, L"$SEQ", name, fqx::FormatString(L"%d", setup.sequenceNumber));
  }
  setup.sequenceUsed = 1;
  return name;
}

int32_t FreeSequenceNumber(const HDXDoc& doc, const MakeCatalogSetup& setup, const platform::SYSTEMTIME& now) {
  std::set<std::wstring> taken;
  for (const CatalogPtr& c : doc.m_catalogs) taken.insert(c->m_name);
  // Each number gives another name, so this ends within taken.size() + 1 tries.
  MakeCatalogSetup trial = setup;
  for (;;) {
    const std::wstring name = ExpandCatalogName(trial, now);
    // The loop stops at INT32_MAX so the increment cannot overflow; that number is returned even
    // when its name is taken.
    if (!trial.sequenceUsed || !taken.count(name) || trial.sequenceNumber == INT32_MAX) return trial.sequenceNumber;
    ++trial.sequenceNumber;
  }
}

uint32_t CategoryOfNewCatalog(const HDXDoc& doc, const MakeCatalogPreset& preset) {
  if (preset.CategoryId != 0) {
    const uint32_t id = static_cast<uint32_t>(preset.CategoryId);
    // An id that the document lacks gives 0; the path is not tried then.
    return doc.FindCategory(id) ? id : 0;
  }
  if (!preset.Category.empty()) {
    const CatalogCategoryPtr found = doc.FindCategoryByPath(preset.Category);
    return found ? found->m_id : 0;
  }
  return 0;
}

int DiskTypeOfDrive(uint32_t driveType, int presetType) {
  switch (driveType) {
    case fqx::DRIVE_REMOVABLE:
      return DISK_TYPE_REMOVABLE;
    case fqx::DRIVE_FIXED:
      return DISK_TYPE_HDD;
    case fqx::DRIVE_REMOTE:
      return DISK_TYPE_NETWORK;
    case fqx::DRIVE_CDROM:
      return DISK_TYPE_DISC;
    default:
      return presetType;
  }
}

MakeCatalogWizard::MakeCatalogWizard(MakeCatalogDialogs& dialogs, HDXDoc* doc, std::wstring initialDrive)
    : m_ejectMedia(&EjectMedia), m_dialogs(dialogs) {
  m_setup.initialDrive = std::move(initialDrive);
  m_setup.document = doc;
}

MakeCatalogWizard::~MakeCatalogWizard() = default;

bool MakeCatalogWizard::SetUpdateMode(CatalogPtr catalog, const std::wstring& folderDrive) {
  // Preset here so that every early false return carries the not-found text; it is cleared only on
  // success.
  m_failure = kDiskNotFound;
  if (!catalog) return false;
  Info(fqx::FormatString(L"SetUpdateMode : image=%08X\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(catalog.get()))));
  // These are set before any drive is found, so they stay set even when the call returns false.
  m_setup.update = 1;
  m_setup.target = catalog;
  const Options& options = GetSys().options;
  fqx::FqxLogicalDrives drives;
  std::vector<fqx::FqxDriveInfo> candidates;
  fqx::FqxDriveInfo listed;
  // If the list cannot be loaded, candidates stays empty and only folderDrive can be found.
  if (drives.Load())
    while (drives.Next(listed)) candidates.push_back(listed);
  // The list has mounts only; the folder's drive may be a btrfs subvolume
  // mounted nowhere on its own.
  if (!folderDrive.empty() && std::none_of(candidates.begin(), candidates.end(),
                                           [&](const fqx::FqxDriveInfo& d) { return d.m_root == folderDrive; })) {
    const fqx::FqxFolderDrive where = fqx::FindFolderDrive(platform::EncodeOsName(folderDrive));
    // Added only when the folder resolves to a drive whose root is exactly folderDrive.
    if (where.kind == fqx::FqxFolderDrive::kDrive && where.drive.m_root == folderDrive)
      candidates.push_back(where.drive);
  }
  // Every drive that could be the volume; a drive whose free space cannot
  // be had is passed over. What a drive of unknown identity reads tells
  // nothing of the catalog it was made by (root reads the real label and
  // serial): the folder's drive is the user's choice.
  std::vector<fqx::FqxDriveInfo> matching;
  std::vector<std::wstring> roots;
  for (fqx::FqxDriveInfo& drive : candidates) {
    // Drives that the options disable are skipped unless all drives are enabled.
    if (!options.EnableAllDrives && !options.DriveEnabled.IsOn(drive.m_root)) continue;
    if (!drive.UpdateVolumeInformation()) continue;
    const bool chosenByUser = !drive.m_volumeKnown && drive.m_root == folderDrive;
    if (!chosenByUser &&
        (drive.m_volumeLabel != catalog->m_volumeName || drive.m_volumeSerialNumber != catalog->m_volumeSerial))
      continue;
    // Free space is needed because the scan writes the sizes into the catalog.
    if (!drive.UpdateFreeSpace()) continue;
    matching.push_back(drive);
    // matching and roots are filled in step, so the index ChooseCatalogVolume returns into roots
    // also picks from matching.
    roots.push_back(drive.m_root);
  }
  const CatalogVolumeChoice choice = ChooseCatalogVolume(roots, catalog->m_rootPath, folderDrive);
  // Look-alike drives replace the not-found text; a negative choice, with none or with several,
  // returns false.
  if (!choice.lookAlikes.empty()) m_failure = LookAlikeDrivesMessage(choice.lookAlikes);
  if (choice.chosen < 0) return false;
  const fqx::FqxDriveInfo& chosen = matching[static_cast<size_t>(choice.chosen)];
  // A catalog with a root folder is refused when that folder is not on the chosen drive; an empty
  // root path skips the check.
  if (!catalog->m_rootPath.empty() && !FolderExists(ScanRoot(chosen.m_root, catalog->m_rootPath))) return false;
  // The label and serial too: a name template's "$VOLUME" needs them.
  m_setup.drive.m_root = chosen.m_root;
  m_setup.drive.m_volumeLabel = chosen.m_volumeLabel;
  m_setup.drive.m_volumeSerialNumber = chosen.m_volumeSerialNumber;
  m_setup.drive.m_volumeKnown = chosen.m_volumeKnown;
  m_setup.drive.m_device = chosen.m_device;
  m_setup.drive.m_driveType = chosen.m_driveType;
  m_setup.drive.m_removable = chosen.m_removable;
  m_setup.drive.m_freeBytesAvailable = chosen.m_freeBytesAvailable;
  m_setup.drive.m_totalBytes = chosen.m_totalBytes;
  m_setup.drive.m_totalFreeBytes = chosen.m_totalFreeBytes;
  m_failure.clear();
  return true;
}

std::wstring MakeCatalogWizard::RunScanRoot() const {
  // A new catalog's root is the preset's, a re-scanned one's its own.
  const bool update = m_setup.update && m_setup.target;
  return ScanRoot(m_setup.drive.m_root, update ? m_setup.target->m_rootPath : m_setup.preset.RootFolder);
}

bool MakeCatalogWizard::OnChosenVolume(const std::wstring& scanRoot) {
  // The refusal is shown here, so callers only return false.
  if (MakeCatalog::RootOnVolume(scanRoot, m_setup.drive)) return true;
  Info(L"MakeCatalog : " + scanRoot + L" is not on the volume chosen");
  m_failure = kDiskNotFound;
  Refuse();
  return false;
}

void MakeCatalogWizard::Refuse() const {
  GetPrompter().Message(m_failure, m_setup.update ? L"カタログを更新できません" : L"カタログを作成できません",
                        MessageButtons::Ok, MessageIcon::Error);
}

bool MakeCatalogWizard::CanListScanRoot(std::wstring* why) const {
  const std::wstring root = RunScanRoot();
  const int error = MakeCatalog::FolderListingError(root);
  if (error == 0) return true;
  // A null why just gets false.
  if (why) *why = MakeCatalog::RootNotListedText(root, error);
  return false;
}

bool MakeCatalogWizard::Run() {
  // Reset at the start so neither a previous result nor a failure from SetUpdateMode carries over.
  m_result = kNothing;
  m_failure.clear();
  if (!SetupMakeCatalogPreset()) return false;
  if (!OnChosenVolume(RunScanRoot())) return false;
  // A root that cannot be listed would give an empty catalog, or empty a
  // re-scanned one: refused with the folder and the system's reason.
  if (!CanListScanRoot(&m_failure)) {
    Refuse();
    return false;
  }
  if (!Build()) return false;
  HDXDoc& doc = *m_setup.document;
  const CatalogPtr catalog = m_setup.target;
  // m_update, which Build sets, is also set when a new catalog turned into an update of its
  // duplicate.
  if (m_update) {
    // The old tree's thumbnails may be orphaned now.
    doc.m_thumbRebuildNeeded = 1;
    doc.UpdateCatalog(catalog);
  } else {
    doc.AddCatalog(catalog);
    const uint32_t id = catalog->m_id;
    // A new catalog is added and then focused in every view by its id.
    doc.UpdateAllViews(nullptr, UPDATE_HINT_FOCUS_CATALOG, &id);
  }
  const MakeCatalogPreset& preset = m_setup.preset;
  if (preset.AutoSave) {
    Info(L"MakeCatalogWizard> Database autosave.");
    if (m_saveDocument) m_saveDocument();
  }
  // Eject is tried only for a removable drive and when a handler is set.
  if (preset.AutoEject && m_setup.drive.m_removable && m_ejectMedia) m_ejectMedia(m_setup.drive.m_root);
  VantrelSys& sys = GetSys();
  // The counter moves only when the name used "$SEQ"; Build clears sequenceUsed for a re-scan, so
  // the counter stays as it was.
  if (m_setup.sequenceUsed) sys.sequenceNumber = m_setup.sequenceNumber + 1;
  sys.lastPresetName = preset.Name;
  // The last preset is kept without its name and root folder.
  sys.lastPreset = preset;
  sys.lastPreset.Name.clear();
  sys.lastPreset.RootFolder.clear();
  return true;
}

bool MakeCatalogWizard::SetupMakeCatalogPreset() {
  if (!m_dialogs.RunStartDialog(m_setup)) return false;
  // A saved preset skips the wizard sheet and the catalog's stored preset.
  if (m_setup.usePreset) return true;
  std::wstring caption;
  if (m_setup.update && m_setup.target) {
    const Catalog& catalog = *m_setup.target;
    // For a re-scan, the catalog's stored preset is loaded when it has one. Comment and tag are
    // taken only when the catalog has those bits, and the category always comes from the catalog.
    if (auto stored = std::dynamic_pointer_cast<CatalogExtensionMakeCatalogPreset>(
            catalog.FindExtension(L"MakeCatalogPreset")))
      m_setup.preset = stored->m_preset;
    if (catalog.m_properties & CATALOG_PROP_COMMENT) m_setup.preset.Comment = catalog.m_comment;
    if (catalog.m_properties & CATALOG_PROP_TAG) m_setup.preset.Tag = catalog.m_tag;
    m_setup.preset.CategoryId = static_cast<int32_t>(catalog.m_categoryId);
    Info(L"SetupMakeCatalogPreset : Update Mode");
    caption = L"カタログの更新";
  } else {
    Info(L"SetupMakeCatalogPreset : Create Mode");
    caption = L"カタログの作成";
  }
  if (!m_dialogs.RunWizardSheet(caption, m_setup)) {
    Info(L"SetupMakeCatalogPreset : Canceled");
    return false;
  }
  return true;
}

void MakeCatalogWizard::DetachTree(Catalog& catalog) {
  // Saved first even when the tree stays, so Build can restore them on failure.
  m_oldNextItemId = catalog.m_nextItemId;
  m_oldProperties = catalog.m_properties;
  // With FilterType 3 the tree stays attached and m_oldRoot stays empty, so PutTreeBack does
  // nothing.
  if (m_setup.preset.FilterType == 3) return;
  m_oldRoot = catalog.GetRootFolder();
  catalog.ResetRootFolder();
  // The catalog's own values stay what they were; only the tree is new.
  catalog.m_properties = m_oldProperties;
}

void MakeCatalogWizard::PutTreeBack(Catalog& catalog) {
  if (!m_oldRoot) return;
  // The failed scan's tree is released before the old one goes back, and the root's back-pointer
  // is set to this catalog again.
  catalog.ResetRootFolder();
  catalog.SetRootFolder(m_oldRoot);
  m_oldRoot->m_catalog = &catalog;
  // The item counter goes back to where it was before the scan.
  catalog.m_nextItemId = m_oldNextItemId;
  m_oldRoot.reset();
}

bool MakeCatalogWizard::Build() {
  platform::SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  HDXDoc& doc = *m_setup.document;
  MakeCatalogPreset& preset = m_setup.preset;
  CatalogValues before;
  if (m_setup.update && m_setup.target) {
    Catalog& catalog = *m_setup.target;
    // The values are taken before SetScanValues changes them, so a failure restores what the user
    // had.
    before = CatalogValues::Of(catalog);
    // The catalog keeps its name: a re-scan names nothing, whatever the
    // preset's template says, and takes no sequence number.
    m_setup.sequenceUsed = 0;
    SetScanValues(catalog, m_setup, now);
    // The preset's comment and tag replace the catalog's only where the catalog already had them.
    if (catalog.m_properties & CATALOG_PROP_COMMENT) catalog.m_comment = preset.Comment;
    if (catalog.m_properties & CATALOG_PROP_TAG) catalog.SetTag(preset.Tag.c_str());
    DetachTree(catalog);
    m_update = 1;
    Info(L"MakeCatalog : Update Mode");
  } else {
    // The new catalog is not in the document yet; Run adds it only after a completed build, and a
    // failure just drops m_setup.target.
    CatalogPtr catalog = doc.CreateCatalog();
    m_setup.target = catalog;
    catalog->m_name = ExpandCatalogName(m_setup, now);
    catalog->m_time = now;
    catalog->m_categoryId = CategoryOfNewCatalog(doc, preset);
    catalog->SetRootPath(preset.RootFolder.c_str());
    catalog->SetVolumeName(m_setup.drive.m_volumeLabel.c_str());
    catalog->m_volumeSerial = m_setup.drive.m_volumeSerialNumber;
    catalog->m_diskAvail = m_setup.drive.m_freeBytesAvailable;
    catalog->m_diskTotal = m_setup.drive.m_totalBytes;
    catalog->m_diskFree = m_setup.drive.m_totalFreeBytes;
    catalog->m_comment = preset.Comment;
    catalog->SetTag(preset.Tag.c_str());
    catalog->m_diskType = preset.DiskType;

    if (doc.FindCatalogForVolume(catalog.get())) {
      CatalogPtr chosen = catalog;
      // chosen starts as the new catalog. Cancel returns with nothing added; kUpdate with a
      // catalog switches to updating that one, and any other answer goes on creating the new one.
      const DuplicateChoice choice = m_dialogs.RunDuplicateDialog(doc, &chosen);
      if (choice == DuplicateChoice::kCancel) return false;
      Info(L"MakeCatalog : Catalog exists. Switch to Update Mode");
      if (choice == DuplicateChoice::kUpdate && chosen) {
        Info(L"Doc> カタログを更新します。");
        m_setup.target = chosen;
        // Its name, comment, tags and category stay.
        before = CatalogValues::Of(*chosen);
        DetachTree(*chosen);
        SetScanValues(*chosen, m_setup, now);
        m_setup.update = 1;
        m_update = 1;
      }
    }
    // Only a new catalog made from a saved preset takes its disk type from the drive.
    if (!m_update && m_setup.usePreset)
      m_setup.target->m_diskType = DiskTypeOfDrive(m_setup.drive.m_driveType, m_setup.target->m_diskType);
  }
  Info(L"making catalog...");
  Catalog& catalog = *m_setup.target;
  // For an update, this is the re-scanned catalog's own root under the current mount point.
  const std::wstring scanRoot = ScanRoot(m_setup.drive.m_root, catalog.m_rootPath);
  VantrelSys& sys = GetSys();
  // The volume may have gone under the duplicate question too.
  MakingOutcome outcome = MakingOutcome::kFailed;
  const bool started = OnChosenVolume(scanRoot);
  if (started) {
    BroadcastToPanels(m_update ? fqx::FrameMessage::WM_APP_CATALOG_UPDATE_BEGIN
                               : fqx::FrameMessage::WM_APP_CATALOG_CREATE_BEGIN);
    // The context points into m_setup (preset, drive), which lives as long as this controller and
    // so outlasts the engine. The callback adds the tasks and fills the context before the engine
    // starts.
    outcome = m_dialogs.RunMaking(
        m_setup.update != 0,
        [&](CMakeCatalogThread2& engine) {
          MakeCatalog::AddMakeCatalogTasks(engine, preset, m_update);
          MakeCatalogContext& context = engine.Context();
          context.rootPath = scanRoot;
          context.catalog = m_setup.target;
          context.oldRoot = m_oldRoot;
          context.preset = &m_setup.preset;
          context.drive = &m_setup.drive;
          context.update = m_update;
          context.showDetail = sys.options.ShowDetailMakingCatalog != 0;
          context.arcMgr = sys.arcMgr.get();
          context.extractFolder = sys.thumbTempFolder;
          // A trailing "/" is added so that tasks can append names directly.
          if (!context.extractFolder.empty() && context.extractFolder.back() != L'/') context.extractFolder += L'/';
          if (m_onContext) m_onContext(context);
        },
        &m_failure);
    // And once more before the tree made goes into the document: a volume
    // that went while the scan ran may have been read in part.
    if (outcome == MakingOutcome::kCompleted && !OnChosenVolume(scanRoot)) outcome = MakingOutcome::kFailed;
  }

  // This covers a build that never started, failed, was cancelled, or whose volume was gone at the
  // end.
  if (outcome != MakingOutcome::kCompleted) {
    // A failed run is put back like a cancelled one: nothing half made
    // stays in the document.
    if (m_update) {
      PutTreeBack(catalog);
      catalog.m_properties = m_oldProperties;
      // The saved values are restored after the tree and its properties, so the values from before
      // the scan are the ones that stay.
      before.RestoreTo(catalog);
    } else {
      // Thumbnails made for the dropped catalog are left in the store.
      if (started) doc.m_thumbRebuildNeeded = 1;
      m_setup.target.reset();
    }
    // Only a cancel is announced here; a failure's text is left in m_failure for the caller.
    if (outcome == MakingOutcome::kCancelled)
      GetPrompter().Message(m_setup.update ? L"カタログの更新を中止しました。" : L"カタログの作成を中止しました。",
                            L"Information", MessageButtons::Ok, MessageIcon::Information);
    return false;
  }
  // After a completed build the detached old tree is no longer needed.
  m_oldRoot.reset();
  m_result = m_update ? kUpdated : kCreated;
  if (sys.options.EmbeddedCatalogSetting) {
    auto stored =
        std::dynamic_pointer_cast<CatalogExtensionMakeCatalogPreset>(catalog.FindExtension(L"MakeCatalogPreset"));
    if (!stored) {
      stored = std::make_shared<CatalogExtensionMakeCatalogPreset>();
      catalog.AddExtension(stored);
    }
    stored->m_preset = preset;
    // The stored copy always has ThumbRebuild cleared, so a later re-scan does not inherit it.
    stored->m_preset.ThumbRebuild = 0;
  }
  Info(L"make catalog finished");
  return true;
}

}  // namespace hdx
