/*
 * Reads a JPEG's EXIF and frame values into a new "Exif" record for the item, through the shared
 * module helpers in a fixed order: extension filter, update-mode carry-over, choice of path
 * (scan-time file or extracted member), then a regular-file open. The record is attached only
 * after the reader accepts the file and adds its derived values.
 */
#include "Catalog/Task/ReadExifModule.h"

#include <memory>
#include <new>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Main/LibraryLog.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/exif/fqx_exif_reader.h"
#include "libfqx/log/fqx_logging.h"
#include "platform/posix_file.h"

namespace hdx::MakeCatalog {

void ReadExifModule::Run(IReadFileItem* file) {
  CatalogItem& item = *file->GetItem();
  if (item.m_kind == ITEM_KIND_FOLDER) return;
  const MakeCatalogContext* context = file->GetContext();
  if (!context || !context->preset) return;
  if (!ExtensionInList(ModuleExtension(item), kExifExts)) return;
  // Checked before a path is chosen, because ChooseReadPath extracts archive members and an
  // unchanged member would otherwise be extracted for nothing.
  if (CarryOverRecords(file, {L"Exif"}, L"ReadExifModule")) return;

  std::wstring path;
  if (!ChooseReadPath(file, context->preset->ArchiveOptionExif, &path)) return;
  file->Progress();
  platform::PosixFile jpeg;
  if (!OpenFileToRead(file, path, &jpeg)) return;
  try {
    auto exif = std::make_shared<CatalogExtensionExif>();
    ExifReader reader(&exif->m_dict);
    // What the reader found before refusing the file is not kept.
    if (!reader.ReadJpegSections(jpeg)) return;
    reader.AddDerivedValues();
    item.AddExtension(std::move(exif));
  } catch (const std::bad_alloc&) {
    LibraryLogLine(LOG_CHANNEL_ERROR, L"メモリが足りません");
  }
}

}  // namespace hdx::MakeCatalog
