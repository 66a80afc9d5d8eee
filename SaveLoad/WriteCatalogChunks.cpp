// The leaf chunks of "cata": "prop", "mkp5", "dpfi", "dpri" and "flag".
#include <cstring>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/PresetOptionBits.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/io/fqx_little_endian.h"
#include "util/QuotedList.h"

using fqx::PutU16;
using fqx::PutU32;

namespace hdx {

namespace L = layout;

// Stores only the property bits that kCatalogPropertyMask keeps, as one u32; any other bit in the
// model is left out of the file. A leaf has no update line because its header is written once.
void CatalogWriter::WritePropertyChunk(const Catalog& catalog) {
  if (Failed()) return;
  m_own.assign(4, 0);
  fqx::PutU32(Own(), catalog.m_properties & L::kCatalogPropertyMask);
  WriteLeaf(L::kTagProperty, {L"WriteCatalog.Catalog.Property> Write chunk header failed.",
                              L"WriteCatalog.Catalog.Property> Write chunk data failed.", nullptr});
}

void CatalogWriter::WritePresetChunk(const Catalog& catalog) {
  if (Failed()) return;
  // No chunk is written unless the catalog has a MakeCatalogPreset extension of exactly this type.
  auto* extension = dynamic_cast<CatalogExtensionMakeCatalogPreset*>(catalog.FindExtension(L"MakeCatalogPreset").get());
  if (!extension) return;
  const MakeCatalogPreset& p = extension->m_preset;
  // The order of this array is the order of the slots in the file; the two filter lists are each
  // joined into one text with JoinQuotedList.
  const std::wstring strings[L::preset::kStrings] = {
      JoinQuotedList(p.InputFilter), JoinQuotedList(p.ExcludeFilter), p.ThumbImageExts,
      p.ThumbVideoExts,              p.OptionVideoCodecExts,          p.OptionMp3TagExts};
  uint32_t slots[L::preset::kStrings][2];
  ResetStrings();
  // Every text is gathered before StartOwn, because StartOwn puts the gathered strings behind the
  // zeroed head; the first AddString that fails ends the chunk with nothing written.
  for (uint32_t i = 0; i < L::preset::kStrings; ++i)
    if (!AddString(strings[i], &slots[i][0], &slots[i][1])) return;
  if (!StartOwn(L::preset::kHeadSize, true)) return;
  namespace P = L::preset;
  uint8_t* o = Own();
  fqx::PutU32(o + P::kBits, PresetOptionWord(p));
  fqx::PutU32(o + P::kFilterType, static_cast<uint32_t>(p.FilterType));
  // The thumbnail sizes, count and interval are kept to their low 16 bits.
  fqx::PutU16(o + P::kThumbWidth, static_cast<uint16_t>(p.ThumbWidth));
  fqx::PutU16(o + P::kThumbHeight, static_cast<uint16_t>(p.ThumbHeight));
  fqx::PutU16(o + P::kThumbCount, static_cast<uint16_t>(p.ThumbCount));
  fqx::PutU16(o + P::kThumbInterval, static_cast<uint16_t>(p.ThumbInterval));
  fqx::PutU16(o + P::kThumbMinWidth, static_cast<uint16_t>(p.ThumbMinWidth));
  fqx::PutU16(o + P::kThumbMinHeight, static_cast<uint16_t>(p.ThumbMinHeight));
  // The slot table holds kStrings pairs of u32, offset then length, 8 bytes each, starting at
  // kSlots.
  fqx::PutU32(o + P::kSlotCount, P::kStrings);
  for (uint32_t i = 0; i < P::kStrings; ++i) {
    fqx::PutU32(o + P::kSlots + 8 * i, slots[i][0]);
    fqx::PutU32(o + P::kSlots + 8 * i + 4, slots[i][1]);
  }
  WriteLeaf(L::kTagPreset, {L"WriteCatalog.Catalog.Preset> Write chunk header failed.",
                            L"WriteCatalog.Catalog.Preset> Write chunk data failed.", nullptr});
}

void CatalogWriter::WriteDvdChunks(const Catalog& catalog) {
  if (Failed()) return;
  if (auto* physical = dynamic_cast<CatalogExtensionDvdPhysicalFormatInfo*>(
          catalog.FindExtension(L"DvdPhysicalFormatInformation").get())) {
    // The physical-format block is written whole, at the size the model holds.
    m_own.assign(physical->m_block.begin(), physical->m_block.end());
    WriteLeaf(L::kTagDvdPhysical,
              {L"WriteCatalog.Catalog.DvdPhysicalFormatInformation> Write chunk header failed.",
               L"WriteCatalog.Catalog.DvdPhysicalFormatInformation> Write chunk data failed.", nullptr});
  }
  if (auto* preRecorded = dynamic_cast<CatalogExtensionDvdPreRecordedInfoInLeadIn*>(
          catalog.FindExtension(L"DvdPreRecordedInformationInLeadIn").get())) {
    // kDvdPreRecordedStored zero bytes with the first kDvdPreRecordedSize taken from the model, so
    // the rest is zero padding; the model's block must hold at least kDvdPreRecordedSize bytes.
    m_own.assign(L::kDvdPreRecordedStored, 0);
    std::memcpy(Own(), preRecorded->m_block.data(), L::kDvdPreRecordedSize);
    WriteLeaf(L::kTagDvdPreRecorded,
              {L"WriteCatalog.Catalog.DvdPreRecordedInformationInLeadIn> Write chunk header failed.",
               L"WriteCatalog.Catalog.DvdPreRecordedInformationInLeadIn> Write chunk data failed.", nullptr});
  }
}

void CatalogWriter::WriteFlagChunk() {
  if (Failed()) return;
  // kFlagSize bytes, all zero except the first u32, which holds kFlagOrdered.
  m_own.assign(L::kFlagSize, 0);
  fqx::PutU32(Own(), L::kFlagOrdered);
  WriteLeaf(L::kTagFlag, {L"WriteCatalog.Catalog.File.Flag> Write chunk header failed.",
                          L"WriteCatalog.Catalog.File.Flag> Write chunk data failed.", nullptr});
}

}  // namespace hdx
