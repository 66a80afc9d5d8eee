/*
 * Builds the start dialog's StartDialogState from the drive list, the saved presets and the setup
 * record, and updates it on each user action or media event. Start fills both lists and then picks
 * a drive: `initialDrive` first; otherwise the only listed drive in create mode; otherwise, in
 * update mode, the catalog's own drive, which becomes the sole locked entry. ReadSelectedDrive is
 * the one path that probes a mount and copies its volume data into `m_setup.drive`. `m_driveRead`
 * is set only there on success, and it gates `okEnabled`. Ok then copies the chosen preset, root
 * folder and sequence into the setup.
 */
#include "Catalog/Task/MakeCatalogStartModel.h"

#include "Catalog/Task/MakeCatalogSetup.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "libfqx/shell/fqx_browse_folder.h"
#include "libfqx/shell/fqx_drive_info.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/shell/fqx_pidl.h"
#include "libfqx/shell/fqx_shell_folder.h"
#include "libfqx/shell/fqx_volume_serial.h"
#include "platform/codepage.h"
#include "util/TextAdapters.h"
#include "util/TextCompare.h"

namespace hdx {
namespace {

// The suffix added after the mount point in a list entry. Other drive types return null, and
// FillDriveList leaves them out.
const wchar_t* KindText(uint32_t driveType) {
  switch (driveType) {
    case fqx::DRIVE_REMOVABLE: return L" REMOVABLE";
    case fqx::DRIVE_FIXED: return L" HDD";
    case fqx::DRIVE_REMOTE: return L" NETWORK";
    case fqx::DRIVE_CDROM: return L" CD/DVD";
    default: return nullptr;
  }
}

// Puts exactly one "/" between the parts. "/mnt/usb/" or "/mnt/usb" with "a/b" both give
// "/mnt/usb/a/b", and an empty `below` returns `root` unchanged.
std::wstring JoinBelow(const std::wstring& root, const std::wstring& below) {
  if (below.empty()) return root;
  return root.back() == L'/' ? root + below : root + L"/" + below;
}

// `path` relative to the mount point `root`; "" for the root itself.
std::wstring BelowRoot(const std::wstring& path, const std::wstring& root) {
  // Expects `path` to start with `root`. For example "/mnt/usb/a/b" under "/mnt/usb" leaves
  // "/a/b", and the loop strips that to "a/b".
  if (path.size() <= root.size()) return L"";
  std::wstring below = path.substr(root.size());
  while (!below.empty() && below.front() == L'/') below.erase(0, 1);
  return below;
}

}  // namespace

MakeCatalogStartModel::MakeCatalogStartModel(MakeCatalogSetup& setup, const VantrelSys& sys)
    : m_setup(setup), m_sys(sys) {}

bool MakeCatalogStartModel::UpdateMode() const { return m_setup.target != nullptr; }

bool MakeCatalogStartModel::WatchesMedia() const { return !UpdateMode() && m_sys.options.EnableAutoDetect != 0; }

void MakeCatalogStartModel::Start() {
  m_state.title = UpdateMode() ? L"カタログデータを確認してください" : L"カタログを作成するディスクを選択してください";
  ResetDriveData();
  FillDriveList();
  FillPresetList();
  m_state.sequence = m_sys.sequenceNumber;
  // Drive choice order: an explicit `initialDrive` wins even in update mode, then a lone drive in
  // create mode, then the target catalog's drive.
  if (!m_setup.initialDrive.empty()) {
    m_state.driveIndex = FindDrive(m_setup.initialDrive);
    if (m_state.driveIndex >= 0) ReadSelectedDrive();
  } else if (!UpdateMode()) {
    if (m_state.drives.size() == 1) {
      m_state.driveIndex = 0;
      ReadSelectedDrive();
    }
  } else {
    // The catalog's drive must pass FillDriveList's filters. If it is not listed, nothing is
    // selected and OK stays disabled.
    const int found = FindDrive(m_setup.drive.m_root);
    if (found >= 0) {
      // Copied by value, because assign overwrites the vector a reference would point into.
      const StartDriveEntry only = m_state.drives[static_cast<size_t>(found)];
      m_state.drives.assign(1, only);
      m_state.driveIndex = 0;
      ReadSelectedDrive();
      const std::wstring& root = m_setup.target->m_rootPath;
      // These lines must follow ReadSelectedDrive, which calls ResetRootControls(true). They show
      // the catalog's root folder and lock the drive and root controls.
      m_state.rootChecked = !root.empty();
      m_state.rootFolder = root;
      m_state.rootBoxEnabled = false;
      m_state.rootEditEnabled = false;
      m_state.refreshEnabled = false;
      m_state.driveListEnabled = false;
    }
  }
  // Runs after FillPresetList, which may have checked the last-used preset and set `usePreset`.
  // Update mode overrides both.
  if (UpdateMode()) {
    m_state.presetChecked = false;
    m_state.presetEnabled = false;
    m_setup.usePreset = 0;
  }
  m_state.okEnabled = m_driveRead;
}

void MakeCatalogStartModel::ResetDriveData() {
  m_driveRead = false;
  // In update mode the drive's identity and sizes are kept. The removable flag and
  // `driveInfoValid` are cleared in both modes.
  if (!m_setup.update) {
    fqx::FqxDriveInfo& drive = m_setup.drive;
    drive.m_volumeLabel.clear();
    drive.m_volumeSerialNumber = 0;
    drive.m_device = 0;
    drive.m_freeBytesAvailable = drive.m_totalBytes = drive.m_totalFreeBytes = 0;
    drive.m_root.clear();
  }
  m_setup.drive.m_removable = 0;
  m_setup.driveInfoValid = 0;
}

void MakeCatalogStartModel::FillDriveList() {
  m_state.drives.clear();
  m_state.driveIndex = -1;
  std::vector<fqx::FqxDriveInfo> drives;
  fqx::GetDriveList(drives);
  const Options& options = m_sys.options;
  for (fqx::FqxDriveInfo& drive : drives) {
    // A drive is listed when all drives are enabled or its mount point is switched on in
    // DriveEnabled.
    if (!options.EnableAllDrives && !options.DriveEnabled.IsOn(drive.m_root)) continue;
    const wchar_t* kind = KindText(drive.m_driveType);
    if (!kind) continue;
    StartDriveEntry entry{drive.m_root + kind, drive.m_root, drive.m_driveType};
    // Probes a local copy only. The label is added when readable, e.g. "/mnt/usb REMOVABLE
    // [PHOTOS]".
    if (drive.UpdateVolumeInformation()) entry.text += L" [" + drive.m_volumeLabel + L"]";
    m_state.drives.push_back(std::move(entry));
  }
  // After a refill `driveIndex` is -1, so the volume fields are cleared and the root box stays
  // disabled until a drive is read.
  ClearVolumeFields();
  ResetRootControls(false);
}

void MakeCatalogStartModel::FillPresetList() {
  m_setup.usePreset = 0;
  m_state.presetNames.clear();
  m_state.presetIndex = -1;
  m_state.presetChecked = false;
  // The first name is preselected, but the box stays unchecked unless the last-used name is found
  // below.
  for (const MakeCatalogPreset& preset : m_sys.presets) m_state.presetNames.push_back(preset.Name);
  m_state.presetEnabled = !m_state.presetNames.empty();
  if (m_state.presetEnabled) m_state.presetIndex = 0;
  const std::wstring& last = m_sys.lastPresetName;
  if (last.empty()) return;
  // Names may differ only in case: the exact one wins.
  int found = -1;
  // Two passes, so an exact match wins over an earlier case-only match: for the last name
  // "Photos", "Photos" beats a "photos" listed before it.
  for (size_t i = 0; i < m_state.presetNames.size() && found < 0; ++i)
    if (m_state.presetNames[i] == last) found = static_cast<int>(i);
  for (size_t i = 0; i < m_state.presetNames.size() && found < 0; ++i)
    if (EqualsAsciiNoCase(m_state.presetNames[i], last)) found = static_cast<int>(i);
  if (found < 0) return;
  m_state.presetIndex = found;
  m_state.presetChecked = true;
  m_setup.usePreset = 1;
}

void MakeCatalogStartModel::ResetRootControls(bool boxEnabled) {
  m_state.rootChecked = false;
  m_state.rootFolder.clear();
  m_state.rootEditEnabled = false;
  m_state.rootBoxEnabled = boxEnabled;
}

void MakeCatalogStartModel::ClearVolumeFields() {
  m_state.label.clear();
  m_state.serial.clear();
  m_state.total.clear();
  m_state.free.clear();
}

// Compares mount-point strings exactly, returns the first match, and gives -1 when there is none.
int MakeCatalogStartModel::FindDrive(const std::wstring& root) const {
  for (size_t i = 0; i < m_state.drives.size(); ++i)
    if (m_state.drives[i].root == root) return static_cast<int>(i);
  return -1;
}

void MakeCatalogStartModel::ReadSelectedDrive() {
  // An out-of-range index returns before anything changes, `okEnabled` included.
  if (m_state.driveIndex < 0 || static_cast<size_t>(m_state.driveIndex) >= m_state.drives.size()) return;
  const StartDriveEntry& entry = m_state.drives[static_cast<size_t>(m_state.driveIndex)];
  ResetDriveData();
  // Probes a separate object, so a failed read leaves `m_setup.drive` as ResetDriveData left it.
  fqx::FqxDriveInfo probe;
  probe.m_root = entry.root;
  // Both the volume information and the free space must be read for the drive to count as read.
  if (probe.UpdateVolumeInformation() && probe.UpdateFreeSpace()) {
    fqx::FqxDriveInfo& drive = m_setup.drive;
    drive.m_root = entry.root;
    drive.m_volumeLabel = probe.m_volumeLabel;
    drive.m_volumeSerialNumber = probe.m_volumeSerialNumber;
    drive.m_fileSystemName = probe.m_fileSystemName;
    drive.m_device = probe.m_device;
    drive.m_freeBytesAvailable = probe.m_freeBytesAvailable;
    drive.m_totalBytes = probe.m_totalBytes;
    drive.m_totalFreeBytes = probe.m_totalFreeBytes;
    m_state.label = drive.m_volumeLabel;
    m_state.serial = fqx::FormatVolumeSerial(drive.m_volumeSerialNumber);
    m_state.total = FormatThousands(std::to_wstring(drive.m_totalBytes));
    m_state.free = FormatThousands(std::to_wstring(drive.m_totalFreeBytes));
    ResetRootControls(true);
    // Kept for Ok, which writes it into `m_setup.drive.m_driveType`, a field this copy does not
    // set.
    m_readDriveType = entry.driveType;
    // Only CD/DVD and removable drives count as removable.
    drive.m_removable = entry.driveType == fqx::DRIVE_CDROM || entry.driveType == fqx::DRIVE_REMOVABLE;
    m_setup.driveInfoValid = 1;
    m_driveRead = true;
  } else {
    ClearVolumeFields();
    ResetRootControls(false);
  }
  m_state.okEnabled = m_driveRead;
}

void MakeCatalogStartModel::SelectDrive(int index) {
  // Any out-of-range index turns into -1, meaning no selection.
  m_state.driveIndex = index >= 0 && static_cast<size_t>(index) < m_state.drives.size() ? index : -1;
  ReadSelectedDrive();
}

void MakeCatalogStartModel::RefreshDrive() { ReadSelectedDrive(); }

void MakeCatalogStartModel::SetRootChecked(bool checked) {
  // Ignored while the box is disabled, which is before a drive is read and in update mode.
  if (!m_state.rootBoxEnabled) return;
  m_state.rootChecked = checked;
  m_state.rootEditEnabled = checked;
}

bool MakeCatalogStartModel::BrowseRootFolder() {
  if (!m_state.rootEditEnabled || m_state.driveIndex < 0) return false;
  const std::wstring root = m_state.drives[static_cast<size_t>(m_state.driveIndex)].root;
  // The folder dialog opens at the current folder on the drive, and the drive's mount point is
  // passed as its root.
  const std::wstring initial = JoinBelow(root, m_state.rootFolder);
  fqx::ITEMIDLIST* chosen = fqx::BrowseForFolder(initial.c_str(), nullptr, 0, root.c_str());
  if (!chosen) return false;
  fqx::FqxShellDesktop desktop;
  std::wstring path;
  // The display name is taken before the item list is freed. The list is freed whether or not
  // naming succeeded.
  const bool named = desktop.GetDisplayName(chosen, &path) == fqx::S_OK;
  fqx::FreeItemIdList(chosen);
  if (!named) return false;
  // A folder on another mount than the drive's: refused like one outside
  // the drive, and told why when that mount is no drive at all.
  const fqx::FqxFolderDrive where = fqx::FindFolderDrive(platform::EncodeOsName(path));
  if (where.kind == fqx::FqxFolderDrive::kNotADrive) {
    GetPrompter().Message(path + L"\n\nこのフォルダはドライブではない " + where.mountPoint + L" (" + where.fileSystem +
                              L") にあるため、カタログを作成できません。",
                          L"Error", MessageButtons::Ok, MessageIcon::Error);
    return false;
  }
  // A folder on a different drive is refused without a message, and `rootFolder` stays unchanged.
  if (where.kind == fqx::FqxFolderDrive::kDrive && where.drive.m_root != root) return false;
  // Stored relative to the mount point, so "/mnt/usb/a" becomes "a".
  m_state.rootFolder = BelowRoot(path, root);
  return true;
}

void MakeCatalogStartModel::SetUsePreset(bool use) {
  // Has no effect in update mode or when no presets exist.
  if (!m_state.presetEnabled) return;
  m_state.presetChecked = use;
  m_setup.usePreset = use ? 1 : 0;
  m_state.okEnabled = m_driveRead;
}

void MakeCatalogStartModel::SelectPreset(int index) {
  // An out-of-range index keeps the previous preset.
  if (index >= 0 && static_cast<size_t>(index) < m_state.presetNames.size()) m_state.presetIndex = index;
}

void MakeCatalogStartModel::OnMediaNotification(const fqx::MediaNotification& notification) {
  const std::wstring& path = notification.mountPoint;
  // Taken before any refill, because FillDriveList resets `driveIndex` to -1.
  const std::wstring selected =
      m_state.driveIndex >= 0 ? m_state.drives[static_cast<size_t>(m_state.driveIndex)].root : std::wstring();
  switch (notification.event) {
    case fqx::MEDIA_EVENT_MEDIA_INSERTED: {
      const int found = FindDrive(path);
      // Media in any listed drive selects and reads it, even if another drive was chosen.
      if (found >= 0) SelectDrive(found);
      return;
    }
    case fqx::MEDIA_EVENT_MEDIA_REMOVED:
      // Re-reading the drive whose media was removed makes the probe fail, which clears the fields
      // and disables OK.
      if (!selected.empty() && selected == path) ReadSelectedDrive();
      return;
    case fqx::MEDIA_EVENT_DRIVE_ADDED:
    case fqx::MEDIA_EVENT_DRIVE_REMOVED: {
      FillDriveList();
      // A new drive is taken at once; otherwise the chosen one stays chosen
      // while it is there, and when it has gone nothing is chosen rather
      // than some other drive the user did not pick.
      int found = notification.event == fqx::MEDIA_EVENT_DRIVE_ADDED ? FindDrive(path) : -1;
      if (found < 0 && !selected.empty()) found = FindDrive(selected);
      if (found >= 0) {
        SelectDrive(found);
      } else {
        // Clears the setup's drive record so OK cannot use a drive that is no longer listed.
        ResetDriveData();
        m_state.okEnabled = false;
      }
      return;
    }
  }
}

void MakeCatalogStartModel::Ok() {
  m_setup.drive.m_driveType = m_readDriveType;
  // The preset is found by exact name. If no preset has that name, `m_setup.preset` keeps its
  // earlier value.
  if (m_setup.usePreset && m_state.presetIndex >= 0) {
    m_setup.presetName = m_state.presetNames[static_cast<size_t>(m_state.presetIndex)];
    for (const MakeCatalogPreset& preset : m_sys.presets) {
      if (preset.Name == m_setup.presetName) {
        m_setup.preset = preset;
        break;
      }
    }
  } else {
    m_setup.usePreset = 0;
    // Without a preset, the last-used settings apply and `usePreset` is forced to 0.
    m_setup.preset = m_sys.lastPreset;
    m_setup.presetName.clear();
  }
  // Overrides the preset's root folder, and is empty when the root box is unchecked.
  m_setup.preset.RootFolder = m_state.rootChecked ? m_state.rootFolder : std::wstring();
  m_setup.sequenceNumber = m_state.sequence;
}

}  // namespace hdx
