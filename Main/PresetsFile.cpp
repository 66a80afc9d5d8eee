/*
 * Writes and reads the presets file. One encoding is chosen over all presets before writing, each
 * preset becomes a section driven by the shared key table, and the output goes through an atomic
 * save. Loading hands the list to the preset reader and keeps a damaged file aside instead of
 * failing.
 */
#include "Main/PresetsFile.h"

#include "Main/DamagedFileCopy.h"
#include "Main/PresetKeys.h"
#include "Main/VantrelPresetReader.h"
#include "libfqx/cst/fqx_cst_save.h"
#include "platform/codepage.h"

namespace {

bool SurvivesCp932(const std::wstring& text) { return platform::IsCp932Representable(text); }

// Checks the same texts WritePreset narrows: the name, every written text key, and both pattern
// lists. Filter-type names and numbers are plain ASCII and need no check.
bool AllTextsSurviveCp932(const MakeCatalogPreset& preset) {
  if (!SurvivesCp932(preset.Name)) return false;
  for (const PresetKey& key : PresetKeys()) {
    if (!key.written) continue;
    if (key.kind == PresetValueKind::kText && !SurvivesCp932(preset.*key.text)) return false;
  }
  for (const std::wstring& pattern : preset.InputFilter)
    if (!SurvivesCp932(pattern)) return false;
  for (const std::wstring& pattern : preset.ExcludeFilter)
    if (!SurvivesCp932(pattern)) return false;
  return true;
}

// ANSI narrows to CP932; any other encoding value is written as UTF-8.
std::string Narrow(const std::wstring& text, int encoding) {
  return encoding == fqx::CST_ENCODING_ANSI ? platform::WideToCp932(text)
                                            : platform::WideToUtf8Lossy(text);
}

void WritePreset(fqx::FqxCstWriter& writer, const MakeCatalogPreset& preset, int encoding) {
  writer.BeginSection("Preset", Narrow(preset.Name, encoding).c_str());
  for (const PresetKey& key : PresetKeys()) {
    // Read-only keys such as "EnableMD5" are skipped, so each field is written under one name
    // only.
    if (!key.written) continue;
    switch (key.kind) {
      case PresetValueKind::kText:
        writer.SetQuotedValue(key.key, Narrow(preset.*key.text, encoding));
        break;
      case PresetValueKind::kSwitch:
        writer.SetQuotedValue(key.key, preset.*key.number ? "True" : "False");
        break;
      case PresetValueKind::kNumber:
        writer.SetQuotedValue(key.key, std::to_string(preset.*key.number));
        break;
      case PresetValueKind::kFilterType:
        writer.SetQuotedValue(key.key, Narrow(FilterTypeName(preset.*key.number), encoding));
        break;
      case PresetValueKind::kInputFilter:
        // A pattern list repeats its key once per pattern, so two input patterns give two
        // InputFilter values and an empty list writes none.
        for (const std::wstring& pattern : preset.InputFilter)
          writer.SetQuotedValue(key.key, Narrow(pattern, encoding));
        break;
      case PresetValueKind::kExcludeFilter:
        for (const std::wstring& pattern : preset.ExcludeFilter)
          writer.SetQuotedValue(key.key, Narrow(pattern, encoding));
        break;
    }
  }
  writer.EndSection();
}

}  // namespace

int PresetsFileEncoding(const std::vector<MakeCatalogPreset>& presets) {
  for (const MakeCatalogPreset& preset : presets)
    if (!AllTextsSurviveCp932(preset)) return fqx::CST_ENCODING_UTF8;
  return fqx::CST_ENCODING_ANSI;
}

void WritePresets(fqx::FqxCstWriter& writer, const std::vector<MakeCatalogPreset>& presets, int encoding) {
  for (const MakeCatalogPreset& preset : presets) WritePreset(writer, preset, encoding);
}

bool LoadPresetsFile(const std::wstring& path, std::vector<MakeCatalogPreset>& presets) {
  fqx::FqxPtr<VantrelPresetReader> reader = fqx::FqxAdopt(CreateVantrelPresetReader(FQX_HERE, presets));
  if (!reader) return false;
  // Any load failure other than an open failure still returns true: the reader has already
  // appended the presets it completed, and the file is copied aside.
  if (reader->LoadFile(path)) return true;
  const fqx::CstLoadStatus& status = reader->GetLoadStatus();
  if (status.code == fqx::CstLoadCode::kOpenFailed) return false;
  KeepDamagedFile(path, status);
  return true;
}

bool SavePresetsFile(const std::wstring& path, const std::vector<MakeCatalogPreset>& presets) {
  const int encoding = PresetsFileEncoding(presets);
  return fqx::SaveCstFileAtomically(path, encoding, [&](fqx::FqxCstWriter& writer) {
    WritePresets(writer, presets, encoding);
    return true;
  });
}
