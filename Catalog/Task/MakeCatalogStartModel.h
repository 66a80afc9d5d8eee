// The rules of the make-catalog start dialog, without its window: which
// drives it lists and how, what it shows of the chosen drive, how it
// follows media and drives coming and going, and what OK writes into the
// run's setup record. The dialog shows State after every call.
//
// Drives are named by their mount points; the dialog's entries read
// "<mount point> HDD [label]". In update mode (the setup has a target
// catalog) the drive is the catalog's, fixed, and no saved preset can be
// chosen: a preset would rename the re-scanned catalog and replace its
// comment.
//
// `setup` and `sys` outlive the model. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libfqx/shell/fqx_media_notify.h"

class VantrelSys;
struct MakeCatalogSetup;

namespace hdx {

struct StartDriveEntry {
  std::wstring text;  // as listed
  std::wstring root;  // mount point
  uint32_t driveType = 0;
};

// What the dialog's controls show.
struct StartDialogState {
  std::wstring title;
  std::vector<StartDriveEntry> drives;
  int driveIndex = -1;  // -1: none selected
  bool driveListEnabled = true;
  bool refreshEnabled = true;
  // The chosen drive's volume: label, "%04X-%04X", total and free bytes
  // with thousands separators; all empty when it was not read.
  std::wstring label, serial, total, free;
  bool rootChecked = false;
  bool rootBoxEnabled = false;
  bool rootEditEnabled = false;  // the folder field and its "選択..." button
  std::wstring rootFolder;       // below the mount point, "/" between names
  std::vector<std::wstring> presetNames;
  int presetIndex = -1;
  bool presetChecked = false;
  bool presetEnabled = true;  // the box and the list
  int32_t sequence = 0;
  bool okEnabled = false;
};

class MakeCatalogStartModel {
 public:
  static constexpr uint32_t kWatchedEvents = fqx::MEDIA_EVENT_MEDIA_INSERTED | fqx::MEDIA_EVENT_MEDIA_REMOVED |
                                             fqx::MEDIA_EVENT_DRIVE_REMOVED | fqx::MEDIA_EVENT_DRIVE_ADDED;

  MakeCatalogStartModel(MakeCatalogSetup& setup, const VantrelSys& sys);

  // Fills everything and chooses the first drive.
  void Start();
  bool UpdateMode() const;
  // Whether the dialog should follow media: create mode with
  // Options::EnableAutoDetect on.
  bool WatchesMedia() const;

  // The user's actions.
  void SelectDrive(int index);
  void RefreshDrive();
  void SetRootChecked(bool checked);
  // "選択...": asks through fqx::BrowseForFolder for a folder inside the
  // chosen drive; false when none was chosen. A folder that lies on another
  // mount is not taken; where that mount is no drive (/proc) an error box
  // says so.
  bool BrowseRootFolder();
  void SetUsePreset(bool use);
  void SelectPreset(int index);
  void SetSequence(int32_t value) { m_state.sequence = value; }
  // WM_APP_SHELL_NOTIFY.
  void OnMediaNotification(const fqx::MediaNotification& notification);
  // Writes the choices into the setup record; call only while OK is
  // enabled.
  void Ok();

  const StartDialogState& State() const { return m_state; }

 private:
  void ResetDriveData();
  void FillDriveList();
  void FillPresetList();
  void ResetRootControls(bool boxEnabled);
  void ClearVolumeFields();
  void ReadSelectedDrive();
  int FindDrive(const std::wstring& root) const;

  MakeCatalogSetup& m_setup;
  const VantrelSys& m_sys;
  StartDialogState m_state;
  bool m_driveRead = false;
  uint32_t m_readDriveType = 0;
};

}  // namespace hdx
