// The make-catalog dialogs answered without a display, as hdx-scan answers
// them: the start dialog takes the drive and folder given, the wizard sheet
// the given preset (or, for a re-scan, the catalog's own with the given
// modules) and the first sequence number that gives a name no other
// catalog of the document has, the duplicate dialog "新規に追加", and the
// engine runs on the calling thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Catalog/Task/MakeCatalogDialogs.h"
#include "Catalog/Task/MakeCatalogSetup.h"

namespace hdxtool {

class HeadlessMakeCatalogDialogs : public hdx::MakeCatalogDialogs {
 public:
  bool RunStartDialog(MakeCatalogSetup& setup) override;
  bool RunWizardSheet(const std::wstring& caption, MakeCatalogSetup& setup) override;
  hdx::DuplicateChoice RunDuplicateDialog(HDXDoc& doc, hdx::CatalogPtr* catalog) override;
  hdx::MakingOutcome RunMaking(bool update, const std::function<void(CMakeCatalogThread2&)>& prepare,
                               std::wstring* why) override;

  fqx::FqxDriveInfo drive;
  std::wstring rootFolder;  // below the drive's mount point
  // The modules of the run; for a re-scan unset keeps the catalog's own.
  std::optional<MakeCatalogPreset> preset;
  // Sees the engine after its thread ended (may be empty).
  std::function<void(CMakeCatalogThread2&)> finished;

 private:
  // The modules of `preset`, the folder and (for a re-scan) the catalog's
  // comment, tags and category kept.
  void TakePreset(MakeCatalogSetup& setup) const;
};

// The default preset with exactly the listed modules on: a comma-separated
// list of digests, exif, tags, codec, thumbs, archives and dvd. False for
// an unknown name.
bool PresetWithModules(const std::string& list, MakeCatalogPreset* preset);

}  // namespace hdxtool
