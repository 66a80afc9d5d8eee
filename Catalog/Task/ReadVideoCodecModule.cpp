/*
 * Loads the video-info binding when the module is constructed. For each file whose extension
 * matches, Run asks the binding for the file's container and streams. A successful query adds two
 * records in turn: a one-line summary, then the stream lists. A failed query adds neither.
 */
#include "Catalog/Task/ReadVideoCodecModule.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Main/LibraryLog.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/codec/fqx_video_info.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx::MakeCatalog {

ReadVideoCodecModule::ReadVideoCodecModule(const std::wstring& programFolder) {
  if (fqx::VideoInfoDll::Load(programFolder))
    LibraryLogLine(LOG_CHANNEL_TRACE, fqx::kVideoInfoLoadedLog);
  else
    LibraryLogLine(LOG_CHANNEL_ERROR, fqx::kVideoInfoLoadFailedLog);
}

ReadVideoCodecModule::~ReadVideoCodecModule() {
  // Only a binding that a successful Load left loaded is unloaded.
  if (fqx::VideoInfoDll::IsLoaded()) fqx::VideoInfoDll::Unload();
  LibraryLogLine(LOG_CHANNEL_INFO, fqx::kVideoCodecModuleDestructedLog);
}

void ReadVideoCodecModule::Run(IReadFileItem* file) {
  CatalogItem& item = *file->GetItem();
  if (item.m_kind == ITEM_KIND_FOLDER) return;
  const MakeCatalogContext* context = file->GetContext();
  if (!context || !context->preset) return;
  const MakeCatalogPreset& preset = *context->preset;
  const std::wstring& exts =
      preset.OptionVideoCodecExts.empty() ? kDefaultVideoCodecExts : preset.OptionVideoCodecExts;
  if (!ExtensionInList(ModuleExtension(item), exts)) return;
  // Both records are carried over as a pair, the same way Run adds them.
  if (CarryOverRecords(file, {L"VideoCodec", L"VideoCodec2"}, L"ReadVideoCodecModule")) return;

  std::wstring path;
  if (!ChooseReadPath(file, preset.ArchiveOptionVideoCodec, &path)) return;
  file->Progress();
  fqx::VideoCodecInfo info;
  // Any result other than kVideoInfoOk leaves the file without either record.
  if (fqx::VideoInfoDll::GetFileInfo(path, &info) != fqx::kVideoInfoOk) return;
  auto summary = std::make_shared<CatalogExtensionVideoCodec>();
  summary->SetText(info.m_summary.c_str());
  item.AddExtension(std::move(summary));
  auto streams = std::make_shared<CatalogExtensionVideoCodec2>();
  streams->m_container = info.m_name;
  // The counts come from outside: never more than the lists hold.
  auto copy = [](const auto& texts, int32_t count, std::vector<std::wstring>* out) {
    // With a count of -1 nothing is copied. With a count of 5 and three texts, all three are
    // copied. With a count of 2 and three texts, only the first two are copied.
    const size_t n = count < 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), texts.size());
    out->assign(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(n));
  };
  copy(info.m_video, info.m_videoCount, &streams->m_video);
  copy(info.m_audio, info.m_audioCount, &streams->m_audio);
  copy(info.m_other, info.m_otherCount, &streams->m_extra);
  item.AddExtension(std::move(streams));
}

}  // namespace hdx::MakeCatalog
