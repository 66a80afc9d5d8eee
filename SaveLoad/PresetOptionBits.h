// The option bits of a stored make-catalog preset: bit i (lowest first)
// holds the switch kPresetOptionBits[i]. Older preset chunks carry the
// first 8, 12 or 14 of them.
#pragma once

#include <cstdint>

#include "Main/MakeCatalogPreset.h"

namespace hdx {

inline constexpr int32_t MakeCatalogPreset::*kPresetOptionBits[21] = {
    &MakeCatalogPreset::EnableBrowseArchive,
    &MakeCatalogPreset::HashCRC32,
    &MakeCatalogPreset::HashMD5,
    &MakeCatalogPreset::HashSHA1,
    &MakeCatalogPreset::HashSHA2_256,
    &MakeCatalogPreset::HashSHA2_512,
    &MakeCatalogPreset::AutoSave,
    &MakeCatalogPreset::AutoEject,
    &MakeCatalogPreset::ThumbImage,
    &MakeCatalogPreset::ThumbVideo,
    &MakeCatalogPreset::OptionVideoCodec,
    &MakeCatalogPreset::OptionMp3Tag,
    &MakeCatalogPreset::OptionOrderIndex,
    &MakeCatalogPreset::ThumbRebuild,
    &MakeCatalogPreset::ArchiveOptionHash,
    &MakeCatalogPreset::ArchiveOptionThumb,
    &MakeCatalogPreset::ArchiveOptionVideoCodec,
    &MakeCatalogPreset::ArchiveOptionMp3Tag,
    &MakeCatalogPreset::OptionDvdInfo,
    &MakeCatalogPreset::OptionExif,
    &MakeCatalogPreset::ArchiveOptionExif,
};

inline uint32_t PresetOptionWord(const MakeCatalogPreset& preset) {
  uint32_t bits = 0;
  for (int i = 0; i < 21; ++i)
    if (preset.*kPresetOptionBits[i]) bits |= uint32_t{1} << i;
  return bits;
}

// Sets the switches of bits 0 to count - 1 from `bits`.
inline void ApplyPresetOptionWord(MakeCatalogPreset& preset, uint32_t bits, int count) {
  for (int i = 0; i < count && i < 21; ++i) preset.*kPresetOptionBits[i] = (bits >> i) & 1;
}

}  // namespace hdx
