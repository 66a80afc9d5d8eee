// The thumbnail module: has the thumbnail store make JPEG thumbnails of the
// pictures and videos the preset selects, and records their offsets in the
// store as the item's "Thumbnail" extension. In update mode an unchanged
// file keeps the record of its previous item (the same record object),
// unless the preset asks for thumbnails to be made again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/Task/ReadFileModule.h"

class CThumbDB;
struct MakeCatalogPreset;

namespace hdx {
class ThumbMaker;
class ThumbRecordBuffer;
}  // namespace hdx

namespace hdx::MakeCatalog {

// The video extensions when the preset names none.
inline constexpr const wchar_t* kDefaultThumbVideoExts = L"avi mpg mpeg wmv flv mp4 mov";

class CreateThumbModule : public IReadFileModule {
 public:
  // `store` (null: the program's one store) must outlive the module.
  // Whether the frame grabber at `framepickPath` is there is decided now,
  // once.
  CreateThumbModule(CThumbDB* store, std::wstring framepickPath);
  ~CreateThumbModule() override;

  const wchar_t* GetLabel() const override { return L"[ サムネイルを生成しています... ]"; }
  void Run(IReadFileItem* file) override;
  std::shared_ptr<IReadFileModule> MakeWorkerCopy() const override;

  // From now on thumbnails are made through `scratchPath` (a file of this
  // module's alone) and kept instead of appended to the store: the item's
  // "Thumbnail" record then lists indexes into TakeHeldRecords(), which
  // whoever applies the results appends to Store() in item order.
  void HoldRecords(std::wstring scratchPath);
  // The JPEG bytes of the thumbnails made for the last file, in order.
  std::vector<std::vector<uint8_t>> TakeHeldRecords();
  CThumbDB* Store() const { return m_store; }

  struct Kinds {
    bool image = false;
    bool video = false;
  };
  // Which thumbnails the file may get, by the preset's switches and
  // extension lists. An empty picture list offers every file to the store
  // as a possible picture; videos need the frame grabber.
  static Kinds Decide(const CatalogItem& item, const MakeCatalogPreset& preset, bool framepickPresent);

  bool FramepickPresent() const { return m_framepickPresent; }

 private:
  CThumbDB* m_store;
  std::wstring m_framepickPath;
  Kinds m_kinds;
  bool m_framepickPresent = false;
  std::unique_ptr<ThumbRecordBuffer> m_held;
  std::unique_ptr<ThumbMaker> m_heldMaker;
};

}  // namespace hdx::MakeCatalog
