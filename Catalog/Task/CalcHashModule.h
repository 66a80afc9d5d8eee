// The digest module: stores in each file's item the digests the preset asks
// for (CRC-32, MD5, SHA-1, SHA2-256, SHA2-512), all from one read of the
// file. A file that cannot be read to its end gets none of them: their
// presence bits are cleared, never set from part of the file, and the file
// is reported as not read. On a re-scan such a file whose size and time
// are as catalogued keeps the previous tree's digests instead.
#pragma once

#include "Catalog/Task/ReadFileModule.h"

namespace hdx::MakeCatalog {

class CalcHashModule : public IReadFileModule {
 public:
  ~CalcHashModule() override;
  const wchar_t* GetLabel() const override { return L"[ ハッシュを算出しています... ]"; }
  void Run(IReadFileItem* file) override;
};

}  // namespace hdx::MakeCatalog
