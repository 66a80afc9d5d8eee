// "presets.txt" in the settings folder: the named make-catalog presets.
// Layout: PresetKeys.h.
#pragma once

#include <string>
#include <vector>

#include "Main/MakeCatalogPreset.h"

namespace fqx {
class FqxCstWriter;
}

inline constexpr wchar_t kPresetsFileName[] = L"presets.txt";

// Appends the presets of the file at `path` to `presets`, in file order.
// False, with the list unchanged, when the file cannot be opened. A file
// whose header is not ours gives nothing; a damaged or cut one gives the
// presets completed before the fault. Either way the fault is logged and
// the file kept (KeepDamagedFile), and the result is true. UI thread.
bool LoadPresetsFile(const std::wstring& path, std::vector<MakeCatalogPreset>& presets);

// Writes `presets` in list order through a temporary file in the same
// folder, so a failure leaves the previous file as it was; false then.
// Values and labels are escaped, so every text reads back as it was.
// UI thread.
bool SavePresetsFile(const std::wstring& path, const std::vector<MakeCatalogPreset>& presets);

// The sections SavePresetsFile writes after the header, with texts in
// `encoding` (that of the header).
void WritePresets(fqx::FqxCstWriter& writer, const std::vector<MakeCatalogPreset>& presets, int encoding);

// The encoding SavePresetsFile writes: the ANSI code page (CST encoding 00,
// the file's historical form) while every text survives CP932 unchanged,
// else UTF-8 (03), so that no character turns into "?".
int PresetsFileEncoding(const std::vector<MakeCatalogPreset>& presets);
