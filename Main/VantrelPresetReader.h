// Reads the make-catalog presets of "presets.txt" (layout: PresetKeys.h).
#pragma once

#include <string>
#include <vector>

#include "Main/MakeCatalogPreset.h"
#include "libfqx/cst/fqx_cst_reader.h"

// Takes files in the ANSI code page (encoding 00, as they have always been
// written) and in UTF-8 (03, for presets CP932 cannot hold). Appends one
// preset per "Preset" section at its closing brace to `presets`, which must
// outlive the reader; other sections are skipped. One file per object, one
// thread at a time.
class VantrelPresetReader : public fqx::FqxCstReader {
 public:
  explicit VantrelPresetReader(std::vector<MakeCatalogPreset>& presets) : m_presets(presets) {}

  bool CheckHeader(const fqx::CstHeader& header) override;
  bool BeginSection(const std::wstring& name, const std::wstring& label) override;
  void EndSection(const std::wstring& name) override;
  void SetValue(const std::wstring& key, const std::vector<std::wstring>& values) override;

 private:
  std::vector<MakeCatalogPreset>& m_presets;
  MakeCatalogPreset m_preset;
  bool m_inPreset = false;
};

VantrelPresetReader* CreateVantrelPresetReader(int line, const char* file,
                                               std::vector<MakeCatalogPreset>& presets);
