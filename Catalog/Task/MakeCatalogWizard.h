// The make-catalog controller: drives one catalog making or one re-scan on
// the UI thread, from the start dialog to the finished catalog in the
// document. It shows the start dialog and (unless a saved preset was
// chosen) the wizard sheet, fills a new catalog or refreshes the one to
// re-scan, offers to update a catalog of the same volume instead, runs the
// build engine under the making dialog, and hands the catalog to the
// document, saving and ejecting as the preset says.
//
// A catalog's root path is the scanned folder below its volume's mount
// point; the scan root is the mount point joined with it, so a re-scan finds
// the volume wherever it is mounted now.
//
// A run that is cancelled or fails leaves the document as it was: a new
// catalog is dropped (its thumbnails are left for the next compaction of
// the store), a re-scanned one gets back its tree and its name, time,
// sizes, comment and tags.
//
// Made on the caller's stack for one run; UI thread only.
#pragma once

#include <functional>
#include <string>

#include "Catalog/Catalog.h"
#include "Catalog/Task/MakeCatalogSetup.h"
#include "platform/win_time.h"

class HDXDoc;
struct MakeCatalogContext;

namespace hdx {

class MakeCatalogDialogs;

class MakeCatalogWizard {
 public:
  enum Result { kNothing = 0, kCreated = 1, kUpdated = 2 };

  // `dialogs` and `doc` outlive the controller. `initialDrive`: the mount
  // point the caller suggests, empty for none.
  MakeCatalogWizard(MakeCatalogDialogs& dialogs, HDXDoc* doc, std::wstring initialDrive);
  ~MakeCatalogWizard();
  MakeCatalogWizard(const MakeCatalogWizard&) = delete;
  MakeCatalogWizard& operator=(const MakeCatalogWizard&) = delete;

  // Prepares a re-scan of `catalog` on the enabled drive with its label
  // and serial; of several such drives, the one `folderDrive` names (the
  // drive of a folder the user gave; empty: none), else the one holding the
  // catalog's root folder (ChooseCatalogVolume). The drive `folderDrive`
  // names is taken whatever it reads when its identity is unknown: the
  // caller has the user's word that it is the catalog's volume. A chosen
  // drive of unknown identity leaves Setup().drive.m_volumeKnown false: what
  // it reads may be any volume's, and the caller asks the user before Run.
  // The catalog keeps the label and serial it has. False when no present
  // drive holds its volume or several might; GetFailure() is then what the
  // caller shows before it gives up without Run: "カタログの元になったディ
  // スクが見つかりませんでした。", or the refusal naming the look-alike
  // drives. A btrfs subvolume mounted nowhere on its own is no listed
  // drive, and is found only as `folderDrive`. The caller has checked the
  // catalog's root, volume label and serial bits.
  bool SetUpdateMode(CatalogPtr catalog, const std::wstring& folderDrive = std::wstring());
  // Whether the run's root folder can be listed: after SetUpdateMode the
  // re-scanned catalog's, else the one the start dialog chose. When it
  // cannot, `why` gets the folder and the system's reason; the re-scan
  // commands refuse before any dialog.
  bool CanListScanRoot(std::wstring* why) const;
  // The whole run; true when a catalog was added (result kCreated) or
  // updated (kUpdated). A root folder that cannot be listed once the
  // dialogs are done is refused through the Prompter ("カタログを作成でき
  // ません" or "カタログを更新できません", the text in GetFailure()), and
  // nothing is added or changed. So is a root no longer on the drive's
  // volume as it was chosen (MakeCatalog::RootOnVolume: a medium unmounted
  // while a dialog was open leaves an empty folder), with "カタログの元に
  // なったディスクが見つかりませんでした。", checked once the dialogs are
  // done, as the scan starts and before its tree goes into the document.
  bool Run();

  int GetResult() const { return m_result; }
  MakeCatalogSetup& Setup() { return m_setup; }
  // Why the last run failed, when the engine failed, or why SetUpdateMode
  // failed; empty otherwise.
  const std::wstring& GetFailure() const { return m_failure; }

  // Saves the document as the user's save command does (the preset's
  // AutoSave); unset: nothing is saved.
  std::function<bool()> m_saveDocument;
  // Ejects the medium mounted at a mount point (the preset's AutoEject);
  // false when the device could not be reached. Default: EjectMedia.
  std::function<bool(const std::wstring&)> m_ejectMedia;
  // Called with the filled context before the run starts (tests, tools).
  std::function<void(MakeCatalogContext&)> m_onContext;

 private:
  bool SetupMakeCatalogPreset();
  bool Build();
  // The folder the run scans: below the drive's mount point, the root of
  // the catalog re-scanned, else the one the start dialog chose.
  std::wstring RunScanRoot() const;
  // Whether `scanRoot` is still on the volume chosen; if not, refuses as a
  // disk not found.
  bool OnChosenVolume(const std::wstring& scanRoot);
  // Shows GetFailure() as the refusal of this run.
  void Refuse() const;
  // Takes the target's tree as the old root and gives it a new empty one.
  void DetachTree(Catalog& catalog);
  void PutTreeBack(Catalog& catalog);

  MakeCatalogDialogs& m_dialogs;
  MakeCatalogSetup m_setup;
  int m_update = 0;
  int m_result = kNothing;
  CatalogFolderPtr m_oldRoot;
  uint32_t m_oldNextItemId = 1;
  uint32_t m_oldProperties = 0;
  std::wstring m_failure;
};

// The catalog name from the preset's template: "$VOLUME" the drive's
// label, "$DATE" the local date of `now` as "%04d%02d%02d", and the first
// "$SEQ" with the digit after it (the width) or without one; sets or clears
// setup.sequenceUsed.
std::wstring ExpandCatalogName(MakeCatalogSetup& setup, const platform::SYSTEMTIME& now);

// The first sequence number from setup.sequenceNumber up whose name
// (ExpandCatalogName at `now`) no catalog of `doc` carries;
// setup.sequenceNumber itself when the template has no "$SEQ".
int32_t FreeSequenceNumber(const HDXDoc& doc, const MakeCatalogSetup& setup, const platform::SYSTEMTIME& now);

// The category of a new catalog: the preset's id when the document has it,
// else the category at the preset's path ("/" joined names), else 0.
uint32_t CategoryOfNewCatalog(const HDXDoc& doc, const MakeCatalogPreset& preset);

// The disk type a drive type gives a catalog made from a saved preset:
// removable 3, fixed 0, remote 2, optical 1; any other keeps `presetType`.
int DiskTypeOfDrive(uint32_t driveType, int presetType);

// Ejects the medium mounted at `mountPoint` through GIO, which unmounts it
// first. Shows "ディスクメディアをイジェクト出来ませんでした。" through the
// Prompter when no mounted volume is found there (or GIO is missing);
// false then. A failed eject shows nothing and gives false.
bool EjectMedia(const std::wstring& mountPoint);

}  // namespace hdx
