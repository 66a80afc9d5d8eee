// The EXIF module: reads the EXIF values and the JPEG frame values of
// ".jpg" and ".jpeg" files (any case) into the item's "Exif" record. A JPEG
// without an EXIF block still gets its frame values; a file the reader
// refuses (not a JPEG, cut before its image data) gets no record. In update
// mode an unchanged file keeps the record of its previous item.
#pragma once

#include "Catalog/Task/ReadFileModule.h"

namespace hdx::MakeCatalog {

// The module's fixed extension list.
inline constexpr const wchar_t* kExifExts = L"jpg jpeg";

class ReadExifModule : public IReadFileModule {
 public:
  const wchar_t* GetLabel() const override { return L"[ EXIF情報を取得しています... ]"; }
  void Run(IReadFileItem* file) override;
};

}  // namespace hdx::MakeCatalog
