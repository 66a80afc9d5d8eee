/*
 * Answers the make-catalog dialogs with fields the caller has set beforehand: the drive, the
 * folder, an optional preset and a finish hook. PresetWithModules builds such a preset from a
 * comma-separated list of module names.
 */
#include "support/HeadlessMakeCatalog.h"

#include <sstream>

#include "Catalog/Task/HeadlessMaking.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Catalog/Task/MakeCatalogWizard.h"
#include "Main/HDXSys.h"

namespace hdxtool {

bool HeadlessMakeCatalogDialogs::RunStartDialog(MakeCatalogSetup& setup) {
  // The system's sequence number is written into the setup on every start.
  setup.sequenceNumber = GetSys().sequenceNumber;
  // A re-scan leaves the drive and root folder as the setup already has them.
  if (!setup.update) {
    setup.drive = drive;
    setup.preset.RootFolder = rootFolder;
  }
  return true;
}

bool HeadlessMakeCatalogDialogs::RunWizardSheet(const std::wstring&, MakeCatalogSetup& setup) {
  if (preset) TakePreset(setup);
  // No one picks the number here, and each run starts at the same one: the
  // first that gives a name no other catalog of the document has. A
  // re-scan keeps the catalog's name.
  if (setup.update) return true;
  platform::SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  // The number is recomputed from the current local time on each run rather than carried over.
  setup.sequenceNumber = hdx::FreeSequenceNumber(*setup.document, setup, now);
  return true;
}

void HeadlessMakeCatalogDialogs::TakePreset(MakeCatalogSetup& setup) const {
  // Saved before the preset is overwritten: the root is always kept, and on a re-scan the comment,
  // tag and category are kept too.
  const std::wstring root = setup.preset.RootFolder;
  const std::wstring comment = setup.preset.Comment;
  const std::wstring tag = setup.preset.Tag;
  const int32_t category = setup.preset.CategoryId;
  setup.preset = *preset;
  setup.preset.RootFolder = root;
  if (setup.update) {
    setup.preset.Comment = comment;
    setup.preset.Tag = tag;
    setup.preset.CategoryId = category;
  }
}

hdx::DuplicateChoice HeadlessMakeCatalogDialogs::RunDuplicateDialog(HDXDoc&, hdx::CatalogPtr*) {
  // Always answers that the new catalog is added beside the existing one.
  return hdx::DuplicateChoice::kAddNew;
}

hdx::MakingOutcome HeadlessMakeCatalogDialogs::RunMaking(bool,
                                                         const std::function<void(CMakeCatalogThread2&)>& prepare,
                                                         std::wstring* why) {
  return hdx::RunMakingHeadless(prepare, why, finished);
}

bool PresetWithModules(const std::string& list, MakeCatalogPreset* preset) {
  // Starts from the metadata-only preset. Empty entries are skipped, so "exif,,thumbs," turns on
  // exif and thumbs. An unknown name returns false and leaves *preset unchanged.
  MakeCatalogPreset p = hdx::MakeCatalog::MetadataOnlyPreset();
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    if (name == "digests")
      p.HashCRC32 = p.HashMD5 = p.HashSHA1 = p.HashSHA2_256 = p.HashSHA2_512 = 1;
    else if (name == "exif")
      p.OptionExif = 1;
    else if (name == "tags")
      p.OptionMp3Tag = 1;
    else if (name == "codec")
      p.OptionVideoCodec = 1;
    else if (name == "thumbs")
      p.ThumbImage = p.ThumbVideo = 1;
    else if (name == "archives")
      p.EnableBrowseArchive = 1;
    else if (name == "dvd")
      p.OptionDvdInfo = 1;
    else if (!name.empty())
      return false;
  }
  *preset = p;
  // Reached only after every name has been recognised; "digests" alone turns on all five hash
  // options.
  return true;
}

}  // namespace hdxtool
