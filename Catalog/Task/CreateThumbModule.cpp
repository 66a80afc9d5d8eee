/*
 * Decides per file which thumbnail kinds the preset allows, reuses the previous item's record when
 * it may, and otherwise has either the store or, after HoldRecords, a private ThumbMaker produce
 * thumbnails whose offsets become the item's thumbnail extension. Worker copies share the store
 * and grabber path but start without held records.
 */
#include "Catalog/Task/CreateThumbModule.h"

#include <unistd.h>

#include <utility>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Main/LibraryLog.h"
#include "Main/MakeCatalogPreset.h"
#include "Thumb/ThumbDB.h"
#include "libfqx/log/fqx_logging.h"
#include "platform/codepage.h"

namespace hdx::MakeCatalog {

CreateThumbModule::CreateThumbModule(CThumbDB* store, std::wstring framepickPath)
    : m_store(store ? store : &GetThumbDB()), m_framepickPath(std::move(framepickPath)) {
  // An empty path, or one not executable here, means no video thumbnails for this module's whole
  // life.
  m_framepickPresent = !m_framepickPath.empty() && access(platform::EncodeOsName(m_framepickPath).c_str(), X_OK) == 0;
}

// The copy re-checks the grabber in its own constructor and does not take over held mode.
std::shared_ptr<IReadFileModule> CreateThumbModule::MakeWorkerCopy() const {
  return std::make_shared<CreateThumbModule>(m_store, m_framepickPath);
}

void CreateThumbModule::HoldRecords(std::wstring scratchPath) {
  m_held = std::make_unique<ThumbRecordBuffer>();
  m_heldMaker = std::make_unique<ThumbMaker>(*m_held, std::move(scratchPath));
}

// Empty when HoldRecords was never called.
std::vector<std::vector<uint8_t>> CreateThumbModule::TakeHeldRecords() {
  return m_held ? m_held->TakeRecords() : std::vector<std::vector<uint8_t>>();
}

CreateThumbModule::~CreateThumbModule() { LibraryLogLine(LOG_CHANNEL_INFO, L"CreateThumbModule: destructed."); }

CreateThumbModule::Kinds CreateThumbModule::Decide(const CatalogItem& item, const MakeCatalogPreset& preset,
                                                   bool framepickPresent) {
  const std::wstring extension = ModuleExtension(item);
  Kinds kinds;
  kinds.image = preset.ThumbImage != 0;
  // A non-empty picture list narrows the switch to the listed extensions.
  if (kinds.image && !preset.ThumbImageExts.empty()) kinds.image = ExtensionInList(extension, preset.ThumbImageExts);
  kinds.video = preset.ThumbVideo != 0 && framepickPresent;
  // For example, with videos switched on, an empty list and the grabber present, only the default
  // extensions such as mp4 qualify.
  if (kinds.video)
    kinds.video =
        ExtensionInList(extension, preset.ThumbVideoExts.empty() ? kDefaultThumbVideoExts : preset.ThumbVideoExts);
  return kinds;
}

void CreateThumbModule::Run(IReadFileItem* file) {
  CatalogItem& item = *file->GetItem();
  if (item.m_kind == ITEM_KIND_FOLDER) return;
  const MakeCatalogContext* context = file->GetContext();
  if (!context || !context->preset) return;
  const MakeCatalogPreset& preset = *context->preset;
  // Kept in a member between files; each Run overwrites it first.
  m_kinds = Decide(item, preset, m_framepickPresent);
  if (!m_kinds.image && !m_kinds.video) return;

  // The same record serves both items: the store keeps one copy.
  if (!preset.ThumbRebuild && CarryOverRecords(file, {L"Thumbnail"}, L"CreateThumbModule")) return;

  std::wstring path;
  // No read path for the preset's archive option: no thumbnail.
  if (!ChooseReadPath(file, preset.ArchiveOptionThumb, &path)) return;
  file->Progress();
  // Only a regular file is handed to the decoders, and only one they may
  // read, for they would not say why they could not.
  if (!CheckReadableFile(file, path)) return;
  ThumbMakeOptions options;
  options.m_maxWidth = preset.ThumbWidth;
  options.m_maxHeight = preset.ThumbHeight;
  options.m_frameCount = preset.ThumbCount;
  options.m_interval = preset.ThumbInterval;
  options.m_minWidth = preset.ThumbMinWidth;
  options.m_minHeight = preset.ThumbMinHeight;
  options.m_framepickPath = m_framepickPath;
  std::vector<uint32_t> offsets;
  // Held mode wins over the store, so the offsets then index the held records.
  const bool made = m_heldMaker ? m_heldMaker->CreateThumb(path, offsets, m_kinds.image, m_kinds.video, options)
                                : m_store->CreateThumb(path, offsets, m_kinds.image, m_kinds.video, options);
  // A failed make, or one yielding no thumbnails, adds no extension.
  if (!made || offsets.empty()) return;
  auto thumbs = std::make_shared<CatalogExtensionThumb>();
  for (uint32_t offset : offsets) thumbs->AddThumb(offset);
  item.AddExtension(std::move(thumbs));
}

}  // namespace hdx::MakeCatalog
