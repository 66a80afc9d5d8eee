/*
 * Holds the one table of preset keys that both reader and writer walk, built by small constructors
 * that fill the member pointer matching each kind. It also offers exact-match lookups by key name
 * and by filter-type name. The table order is the write order, and entries marked not written come
 * last, so they can only be reached through FindPresetKey.
 */
#include "Main/PresetKeys.h"

#include <cstring>
#include <iterator>

namespace {

using P = MakeCatalogPreset;
using K = PresetValueKind;

// A text entry fills only the wstring member pointer and leaves the int pointer null, so callers
// must pick the pointer by kind.
constexpr PresetKey Text(const char* key, std::wstring P::*field, bool written = true) {
  return {key, K::kText, field, nullptr, written};
}
constexpr PresetKey Switch(const char* key, int32_t P::*field, bool written = true) {
  return {key, K::kSwitch, nullptr, field, written};
}
// Numbers are always written; only texts and switches can be read-only entries.
constexpr PresetKey Number(const char* key, int32_t P::*field) {
  return {key, K::kNumber, nullptr, field, true};
}

// FilterType keeps an int member but is written as a name. The two pattern-list entries carry no
// member pointer, because their vector fields are handled by kind. "EnableMD5" points at the same
// field as "HashMD5", so reading either one sets HashMD5.
const PresetKey kKeys[] = {
    Text("CatalogName", &P::CatalogName),
    Text("Category", &P::Category),
    Text("Comment", &P::Comment),
    Text("Tag", &P::Tag),
    {"FilterType", K::kFilterType, nullptr, &P::FilterType, true},
    {"InputFilter", K::kInputFilter, nullptr, nullptr, true},
    {"ExcludeFilter", K::kExcludeFilter, nullptr, nullptr, true},
    Switch("EnableBrowseArchive", &P::EnableBrowseArchive),
    Switch("ArchiveOptionHash", &P::ArchiveOptionHash),
    Switch("ArchiveOptionThumb", &P::ArchiveOptionThumb),
    Switch("ArchiveOptionVideoCodec", &P::ArchiveOptionVideoCodec),
    Switch("ArchiveOptionMp3Tag", &P::ArchiveOptionMp3Tag),
    Switch("ArchiveOptionExif", &P::ArchiveOptionExif),
    Switch("ArchiveOptionIgnoreEncrypt", &P::ArchiveOptionIgnoreEncrypt),
    Switch("HashMD5", &P::HashMD5),
    Switch("HashCRC32", &P::HashCRC32),
    Switch("HashSHA1", &P::HashSHA1),
    Switch("HashSHA2_256", &P::HashSHA2_256),
    Switch("HashSHA2_512", &P::HashSHA2_512),
    Switch("ThumbImage", &P::ThumbImage),
    Switch("ThumbVideo", &P::ThumbVideo),
    Text("ThumbImageExts", &P::ThumbImageExts),
    Text("ThumbVideoExts", &P::ThumbVideoExts),
    Number("ThumbWidth", &P::ThumbWidth),
    Number("ThumbHeight", &P::ThumbHeight),
    Number("ThumbCount", &P::ThumbCount),
    Number("ThumbInterval", &P::ThumbInterval),
    Number("ThumbMinWidth", &P::ThumbMinWidth),
    Number("ThumbMinHeight", &P::ThumbMinHeight),
    Switch("ThumbRebuild", &P::ThumbRebuild),
    Switch("OptionVideoCodec", &P::OptionVideoCodec),
    Text("OptionVideoCodecExts", &P::OptionVideoCodecExts),
    Switch("OptionMp3Tag", &P::OptionMp3Tag),
    Text("OptionMp3TagExts", &P::OptionMp3TagExts),
    Switch("OptionOrderIndex", &P::OptionOrderIndex),
    Switch("OptionExif", &P::OptionExif),
    Switch("OptionDvdInfo", &P::OptionDvdInfo),
    Switch("AutoSave", &P::AutoSave),
    Switch("AutoEject", &P::AutoEject),
    Text("FilterExt", &P::FilterExt, false),
    Switch("FilterExtIgnore", &P::FilterExtIgnore, false),
    Switch("EnableMD5", &P::HashMD5, false),
};

// The index is the filter-type value, so 2 names "Extension".
const wchar_t* const kFilterTypeNames[] = {L"All", L"FolderOnly", L"Extension", L"None"};

// Compares a wide key with an ASCII table key by widening each byte. For example, L"Tag" matches
// "Tag", but L"tag" fails in the loop and L"Tags" fails on length before it.
bool SameKey(std::wstring_view wide, const char* key) {
  const size_t n = std::strlen(key);
  if (wide.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (wide[i] != static_cast<wchar_t>(key[i])) return false;
  return true;
}

}  // namespace

std::span<const PresetKey> PresetKeys() { return kKeys; }

const PresetKey* FindPresetKey(std::wstring_view key) {
  for (const PresetKey& k : kKeys)
    if (SameKey(key, k.key)) return &k;
  return nullptr;
}

const wchar_t* FilterTypeName(int32_t filterType) {
  // The check also rejects negative values, so -1 and 4 both give an empty name instead of reading
  // outside the array.
  if (filterType < 0 || filterType >= static_cast<int32_t>(std::size(kFilterTypeNames))) return L"";
  return kFilterTypeNames[filterType];
}

bool ParseFilterType(std::wstring_view name, int32_t* filterType) {
  for (size_t i = 0; i < std::size(kFilterTypeNames); ++i) {
    if (name == kFilterTypeNames[i]) {
      *filterType = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}
