/*
 * Turns drive responses for disc structures into the fixed blocks that the extension records
 * store, and turns the blocks back into fields; it also finds an item's Mp3Tag record.
 * FromResponse reads a response whose multi-byte fields are big-endian. Pack lays the same fields
 * into a block with fqx::PutU32, and Unpack reads them back with fqx::GetU32. Pack and Unpack must
 * therefore agree on every offset, while FromResponse follows the response layout.
 */
#include "Catalog/CatalogExtension.h"

#include "Catalog/CatalogItem.h"
#include "libfqx/io/fqx_big_endian.h"
#include "libfqx/io/fqx_little_endian.h"

namespace hdx {

bool DvdPhysicalFormatInfo::FromResponse(const uint8_t* r, size_t size, DvdPhysicalFormatInfo* out) {
  // 21 bytes is the least that holds r[20], the last byte read; bytes 0 to 3 are not read.
  if (!r || size < 21) return false;
  DvdPhysicalFormatInfo v;
  // Flag bytes split into nibbles or narrower fields: r[4] = 0x25 gives BookVersion 5 and BookType
  // 2.
  v.BookVersion = r[4] & 0xF;
  v.BookType = r[4] >> 4;
  v.MaximumRate = r[5] & 0xF;
  v.DiskSize = (r[5] >> 4) & 0x7;
  v.LayerType = r[6] & 0xF;
  v.TrackPath = (r[6] >> 4) & 0x1;
  v.NumberOfLayers = (r[6] >> 5) & 0x3;
  v.TrackDensity = r[7] & 0xF;
  v.LinearDensity = r[7] >> 4;
  v.StartingDataSector = fqx::GetU24Be(r + 9);
  v.EndDataSector = fqx::GetU24Be(r + 13);
  v.EndLayerZeroSector = fqx::GetU24Be(r + 17);
  v.BCA = r[20] >> 7;
  *out = v;
  return true;
}

std::array<uint8_t, 32> DvdPhysicalFormatInfo::Pack() const {
  // Four flag bytes come first, then the three sectors at 4, 8 and 12, four bytes each, and the
  // BCA bit at the top of byte 16; the remaining bytes stay zero. The masks keep an out-of-range
  // field from spilling into its neighbour.
  std::array<uint8_t, 32> b{};
  b[0] = static_cast<uint8_t>((BookVersion & 0xF) | (BookType & 0xF) << 4);
  b[1] = static_cast<uint8_t>((MaximumRate & 0xF) | (DiskSize & 0x7) << 4);
  b[2] = static_cast<uint8_t>((LayerType & 0xF) | (TrackPath & 0x1) << 4 | (NumberOfLayers & 0x3) << 5);
  b[3] = static_cast<uint8_t>((TrackDensity & 0xF) | (LinearDensity & 0xF) << 4);
  fqx::PutU32(&b[4], StartingDataSector);
  fqx::PutU32(&b[8], EndDataSector);
  fqx::PutU32(&b[12], EndLayerZeroSector);
  b[16] = static_cast<uint8_t>((BCA & 0x1) << 7);
  return b;
}

DvdPhysicalFormatInfo DvdPhysicalFormatInfo::Unpack(const std::array<uint8_t, 32>& b) {
  DvdPhysicalFormatInfo v;
  v.BookVersion = b[0] & 0xF;
  v.BookType = b[0] >> 4;
  v.MaximumRate = b[1] & 0xF;
  v.DiskSize = (b[1] >> 4) & 0x7;
  v.LayerType = b[2] & 0xF;
  v.TrackPath = (b[2] >> 4) & 0x1;
  v.NumberOfLayers = (b[2] >> 5) & 0x3;
  v.TrackDensity = b[3] & 0xF;
  v.LinearDensity = b[3] >> 4;
  v.StartingDataSector = fqx::GetU32(&b[4]);
  v.EndDataSector = fqx::GetU32(&b[8]);
  v.EndLayerZeroSector = fqx::GetU32(&b[12]);
  v.BCA = b[16] >> 7;
  return v;
}

bool DvdPreRecordedInfo::FromResponse(const uint8_t* r, size_t size, DvdPreRecordedInfo* out) {
  // 43 bytes covers r[42], the last manufacturer byte read.
  if (!r || size < 43) return false;
  DvdPreRecordedInfo v;
  v.DiscApplicationCode = r[5];
  v.DiscPhysicalCode = r[6];
  v.LastAddressOfDataRecordableArea = fqx::GetU24Be(r + 7);
  v.ExtensionCode = r[10] & 0xF;
  v.PartVersion = r[10] >> 4;
  v.OpcSuggestedCode = r[13];
  v.WavelengthCode = r[14];
  v.WriteStrategyCode = fqx::GetU32Be(r + 15);
  // The id is gathered from three 6-byte runs at 21, 29 and 37; the two bytes after each run are
  // skipped.
  for (int i = 0; i < 6; ++i) {
    v.ManufacturerId[i] = r[21 + i];
    v.ManufacturerId[6 + i] = r[29 + i];
    v.ManufacturerId[12 + i] = r[37 + i];
  }
  *out = v;
  return true;
}

std::array<uint8_t, 33> DvdPreRecordedInfo::Pack() const {
  // The codes sit at 0 and 1, the last address at 2, the nibble byte at 6, two codes at 7 and 8,
  // the write strategy at 9 and the 18 id bytes at 13 to 30; bytes 31 and 32 stay zero.
  std::array<uint8_t, 33> b{};
  b[0] = DiscApplicationCode;
  b[1] = DiscPhysicalCode;
  fqx::PutU32(&b[2], LastAddressOfDataRecordableArea);
  b[6] = static_cast<uint8_t>((ExtensionCode & 0xF) | (PartVersion & 0xF) << 4);
  b[7] = OpcSuggestedCode;
  b[8] = WavelengthCode;
  fqx::PutU32(&b[9], WriteStrategyCode);
  for (int i = 0; i < 18; ++i) b[13 + i] = ManufacturerId[i];
  return b;
}

DvdPreRecordedInfo DvdPreRecordedInfo::Unpack(const std::array<uint8_t, 33>& b) {
  DvdPreRecordedInfo v;
  v.DiscApplicationCode = b[0];
  v.DiscPhysicalCode = b[1];
  v.LastAddressOfDataRecordableArea = fqx::GetU32(&b[2]);
  v.ExtensionCode = b[6] & 0xF;
  v.PartVersion = b[6] >> 4;
  v.OpcSuggestedCode = b[7];
  v.WavelengthCode = b[8];
  v.WriteStrategyCode = fqx::GetU32(&b[9]);
  for (int i = 0; i < 18; ++i) v.ManufacturerId[i] = b[13 + i];
  return v;
}

CatalogExtensionMp3Tag* GetMp3TagExtension(const CatalogItem* item) {
  if (!item) return nullptr;
  // A record named Mp3Tag but of another type yields null. The shared pointer from FindExtension
  // is dropped here, so the result lives only while the item keeps the record.
  return dynamic_cast<CatalogExtensionMp3Tag*>(item->FindExtension(L"Mp3Tag").get());
}

}  // namespace hdx
