// The record one make-catalog run shares between its controller, the start
// dialog and the wizard sheet.
#pragma once

#include <cstdint>
#include <string>

#include "Catalog/Catalog.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/shell/fqx_drive_info.h"

class HDXDoc;

struct MakeCatalogSetup {
  // The drive the caller suggests (a mount point), empty when none.
  std::wstring initialDrive;
  // The number for "$SEQ", chosen in the start dialog.
  int32_t sequenceNumber = 0;
  // The drive of the run: its mount point stands where the drive letter was.
  fqx::FqxDriveInfo drive;
  // The settings of this run; RootFolder is the scanned folder below the
  // drive's mount point ("Photos/2011"), empty for the whole volume.
  MakeCatalogPreset preset;
  // The start dialog took a saved preset: the wizard sheet is skipped.
  int32_t usePreset = 0;
  std::wstring presetName;
  // A re-scan was asked for (MakeCatalogWizard::SetUpdateMode).
  int32_t update = 0;
  // The expanded catalog name used "$SEQ".
  int32_t sequenceUsed = 0;
  // Kept by the start dialog.
  int32_t driveInfoValid = 0;
  HDXDoc* document = nullptr;
  // The catalog to re-scan; in create mode the new catalog once made.
  hdx::CatalogPtr target;
};
