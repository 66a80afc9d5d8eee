// The make-catalog preset of a catalog: "mkp5" and its older forms.
#include <memory>

#include "Catalog/CatalogExtension.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/CatalogText.h"
#include "SaveLoad/PresetOptionBits.h"
#include "SaveLoad/ReadCatalog.h"
#include "libfqx/io/fqx_little_endian.h"
#include "util/QuotedList.h"

using fqx::GetU16;
using fqx::GetU32;

namespace hdx {
namespace {

namespace L = layout;

// Smallest own data by form, 1 "mkps" to 5 "mkp5".
constexpr uint32_t kMinSize[6] = {0, L::kPreset1MinSize, L::kPreset2MinSize, L::kPreset3MinSize,
                                  L::kPreset4MinSize, L::kPresetMinSize};
// Generic failure line for a chunk shorter than its form's minimum, or one whose slot table runs
// past its end.
constexpr wchar_t kIllegalLine[] = L"Illegal make catalog preset chunk.";

const wchar_t* const kPreset2Lines[4] = {
    L"'filter_input_strings' is invalid.", L"'filter_exclude_strings' is invalid.", L"'thumb_image_exts' is invalid.",
    L"'thumb_video_exts' is invalid."};

}  // namespace

// A slot is 8 bytes, the string's offset and then its length, both relative to an area of areaSize
// bytes. On any failure the cause is logged, the output is cleared and false is returned, so the
// caller alone decides whether the chunk fails.
bool CatalogReader::LoadPresetString(const uint8_t* area, uint64_t areaSize, const uint8_t* slot, uint8_t encoding,
                                     std::wstring* out) {
  switch (ReadSlotString(area, areaSize, fqx::GetU32(slot), fqx::GetU32(slot + 4), encoding, out)) {
    case SlotResult::Ok: return true;
    case SlotResult::BadLength: LogError(L"Illegal make catalog preset chunk. (Invalid filter input string length)"); break;
    case SlotResult::BadValue: LogError(L"Illegal make catalog preset chunk. (Invalid filter input string value)"); break;
    case SlotResult::BadEncoding:
      LogError(L"Load.ReadStringFromData: illegal character code. [" + std::to_wstring(encoding) + L"]");
      break;
  }
  out->clear();
  return false;
}

// form runs from 1 ("mkps") to 5 ("mkp5") and indexes kMinSize. The option word at 0 and the
// filter type at 4 are read only after the size check has passed.
bool CatalogReader::LoadCatalogPresetChunk(int form) {
  const uint64_t size = m_own.size();
  if (size < kMinSize[form]) return Fail(CatalogFileCode::BadChunk, kIllegalLine);
  const uint8_t* o = m_own.data();
  MakeCatalogPreset preset;
  const uint32_t bits = fqx::GetU32(o);
  preset.FilterType = static_cast<int32_t>(fqx::GetU32(o + 4));
  // Up to six strings in the order of "mkp5"; older forms fill the first two or four.
  std::wstring strings[L::preset::kStrings];
  int stringCount = 0;

  // This layout has just two slots, at 8 and 16, and its string area starts at the form's minimum
  // size; the strings are always read as ANSI, whatever the file's encoding.
  if (form == 1 || (form == 2 && m_minor == 2)) {
    // "mkps", and "mkp2" of version 01.02: two ANSI strings.
    ApplyPresetOptionWord(preset, bits, 8);
    const uint32_t areaAt = form == 1 ? L::kPreset1MinSize : L::kPreset2MinSize;
    stringCount = 2;
    for (int i = 0; i < 2; ++i) {
      // For "mkps" a bad string is only logged and stays empty, so loading goes on; the "mkp2" of
      // 01.02 fails the chunk instead.
      if (LoadPresetString(o + areaAt, size - areaAt, o + 8 + 8 * i, L::kEncodingAnsi, &strings[i])) continue;
      if (form == 2) return Fail(CatalogFileCode::BadChunk, std::wstring(L"Load.MakeCatalogPreset2: ") + kPreset2Lines[i]);
    }
  } else if (form == 2 || form == 3) {
    // Forms 2 and 3 differ in the option word's third argument and in the four thumb sizes that
    // only form 3 stores at 40 to 47.
    ApplyPresetOptionWord(preset, bits, form == 2 ? 12 : 14);
    if (form == 3) {
      preset.ThumbWidth = fqx::GetU16(o + 40);
      preset.ThumbHeight = fqx::GetU16(o + 42);
      preset.ThumbCount = fqx::GetU16(o + 44);
      preset.ThumbInterval = fqx::GetU16(o + 46);
    }
    const uint32_t areaAt = kMinSize[form];
    stringCount = 4;
    for (int i = 0; i < 4; ++i)
      if (!LoadPresetString(o + areaAt, size - areaAt, o + 8 + 8 * i, m_encoding, &strings[i]))
        return Fail(CatalogFileCode::BadChunk,
                    L"Load.MakeCatalogPreset" + std::to_wstring(form) + L": " + kPreset2Lines[i]);
  } else {
    namespace P = L::preset;
    ApplyPresetOptionWord(preset, bits, P::kOptionBits);
    preset.ThumbWidth = fqx::GetU16(o + P::kThumbWidth);
    preset.ThumbHeight = fqx::GetU16(o + P::kThumbHeight);
    preset.ThumbCount = fqx::GetU16(o + P::kThumbCount);
    preset.ThumbInterval = fqx::GetU16(o + P::kThumbInterval);
    // In "mkp4" the slot count sits at 16; "mkp5" moves it to kSlotCount to make room for the two
    // minimum sizes.
    uint32_t countAt = 16;  // "mkp4" has no minimum sizes
    if (form == 5) {
      preset.ThumbMinWidth = fqx::GetU16(o + P::kThumbMinWidth);
      preset.ThumbMinHeight = fqx::GetU16(o + P::kThumbMinHeight);
      countAt = P::kSlotCount;
    }
    const uint32_t slotsAt = countAt + 4;
    const uint64_t slots = fqx::GetU32(o + countAt);
    // The slots must lie in the chunk; the string area follows them.
    if ((size - slotsAt) / 8 < slots) return Fail(CatalogFileCode::BadChunk, kIllegalLine);
    const uint64_t areaAt = slotsAt + 8 * slots;
    stringCount = P::kStrings;
    // Slots past the known strings are ignored, and strings that have no slot stay empty, yet they
    // still overwrite the preset's fields below.
    for (uint32_t i = 0; i < P::kStrings && i < slots; ++i)
      if (!LoadPresetString(o + areaAt, size - areaAt, o + slotsAt + 8 * i, m_encoding, &strings[i]))
        return Fail(CatalogFileCode::BadChunk, L"Load.MakeCatalogPreset" + std::to_wstring(form) + L": str[" +
                                                   std::to_wstring(i) + L"] is invalid.");
  }

  // Clearing first leaves only the values split from this chunk in both lists.
  preset.InputFilter.clear();
  preset.ExcludeFilter.clear();
  SplitQuotedList(strings[0], preset.InputFilter);
  SplitQuotedList(strings[1], preset.ExcludeFilter);
  // The two-string layouts leave the thumb extensions and option extensions of the default preset
  // untouched.
  if (stringCount > 2) {
    preset.ThumbImageExts = strings[2];
    preset.ThumbVideoExts = strings[3];
  }
  if (stringCount > 4) {
    preset.OptionVideoCodecExts = strings[4];
    preset.OptionMp3TagExts = strings[5];
  }
  // The catalog takes shared ownership of the new extension; the local preset is copied into it.
  m_catalog->AddExtension(std::make_shared<CatalogExtensionMakeCatalogPreset>(preset));
  return true;
}

}  // namespace hdx
