/*
 * Reads and writes the default catalog preset through one table, kKeys, which binds each key in
 * section DefaultPreset to a MakeCatalogPreset member by member pointer. Loading and saving both
 * walk the table in its order and dispatch on the field kind: integers with a read default per
 * key, plain texts, and lists stored as quoted text. Only FILTER_TYPE is range-checked on load.
 */
#include "Main/DefaultPresetIni.h"

#include <cstdint>
#include <string>
#include <vector>

#include "Main/IniFile.h"
#include "Main/MakeCatalogPreset.h"
#include "util/QuotedList.h"

namespace {

constexpr wchar_t kDefaultPreset[] = L"DefaultPreset";

enum class Field { kInt, kText, kList };

// Exactly one of number, text and list is set, matching kind, and the other two are null.
// readDefault is used only for integer keys.
struct PresetKey {
  const wchar_t* key;
  Field kind;
  int32_t MakeCatalogPreset::*number;
  std::wstring MakeCatalogPreset::*text;
  std::vector<std::wstring> MakeCatalogPreset::*list;
  int32_t readDefault;
};

// Each builder sets the kind together with its one matching member pointer and leaves the other
// two null.
constexpr PresetKey Int(const wchar_t* key, int32_t MakeCatalogPreset::*field, int32_t readDefault) {
  return {key, Field::kInt, field, nullptr, nullptr, readDefault};
}
constexpr PresetKey Text(const wchar_t* key, std::wstring MakeCatalogPreset::*field) {
  return {key, Field::kText, nullptr, field, nullptr, 0};
}
constexpr PresetKey List(const wchar_t* key, std::vector<std::wstring> MakeCatalogPreset::*field) {
  return {key, Field::kList, nullptr, nullptr, field, 0};
}

// In the order the keys are written. FILTER_TYPE is read separately.
const PresetKey kKeys[] = {
    Int(L"ENABLE_DISK_EJECT", &MakeCatalogPreset::AutoEject, 0),
    Int(L"ENABLE_AUTOSAVE", &MakeCatalogPreset::AutoSave, 0),
    Int(L"ENABLE_BROWSE_ARCHIVE", &MakeCatalogPreset::EnableBrowseArchive, 0),
    Int(L"ENABLE_MD5", &MakeCatalogPreset::HashMD5, 0),
    Int(L"HASH_CRC32", &MakeCatalogPreset::HashCRC32, 0),
    Int(L"HASH_SHA1", &MakeCatalogPreset::HashSHA1, 0),
    Int(L"HASH_SHA2_256", &MakeCatalogPreset::HashSHA2_256, 0),
    Int(L"HASH_SHA2_512", &MakeCatalogPreset::HashSHA2_512, 0),
    Int(L"FILTER_TYPE", &MakeCatalogPreset::FilterType, 0),
    Int(L"ENABLE_THUMB_IMAGE", &MakeCatalogPreset::ThumbImage, 1),
    Int(L"ENABLE_THUMB_VIDEO", &MakeCatalogPreset::ThumbVideo, 1),
    Text(L"THUMB_IMAGE_EXTS", &MakeCatalogPreset::ThumbImageExts),
    Text(L"THUMB_VIDEO_EXTS", &MakeCatalogPreset::ThumbVideoExts),
    Int(L"THUMB_WIDTH", &MakeCatalogPreset::ThumbWidth, 150),
    Int(L"THUMB_HEIGHT", &MakeCatalogPreset::ThumbHeight, 150),
    Int(L"THUMB_COUNT", &MakeCatalogPreset::ThumbCount, 3),
    Int(L"THUMB_INTERVAL", &MakeCatalogPreset::ThumbInterval, 0),
    Int(L"THUMB_MIN_WIDTH", &MakeCatalogPreset::ThumbMinWidth, 0),
    Int(L"THUMB_MIN_HEIGHT", &MakeCatalogPreset::ThumbMinHeight, 0),
    Int(L"THUMB_REBUILD", &MakeCatalogPreset::ThumbRebuild, 1),
    List(L"INPUT_FILTER", &MakeCatalogPreset::InputFilter),
    List(L"EXCLUDE_FILTER", &MakeCatalogPreset::ExcludeFilter),
    Int(L"OPTION_VIDEO_CODEC", &MakeCatalogPreset::OptionVideoCodec, 1),
    Int(L"OPTION_MP3TAG", &MakeCatalogPreset::OptionMp3Tag, 1),
    Int(L"OPTION_ORDER_INDEX", &MakeCatalogPreset::OptionOrderIndex, 0),
    Int(L"OPTION_EXIF", &MakeCatalogPreset::OptionExif, 1),
    Int(L"OPTION_DVDINFO", &MakeCatalogPreset::OptionDvdInfo, 0),
    Int(L"ARCHIVE_OPTION_HASH", &MakeCatalogPreset::ArchiveOptionHash, 1),
    Int(L"ARCHIVE_OPTION_THUMB", &MakeCatalogPreset::ArchiveOptionThumb, 1),
    Int(L"ARCHIVE_OPTION_VIDEO_CODEC", &MakeCatalogPreset::ArchiveOptionVideoCodec, 1),
    Int(L"ARCHIVE_OPTION_MP3TAG", &MakeCatalogPreset::ArchiveOptionMp3Tag, 1),
    Int(L"ARCHIVE_OPTION_EXIF", &MakeCatalogPreset::ArchiveOptionExif, 1),
    Text(L"OPTION_VIDEO_CODEC_EXTS", &MakeCatalogPreset::OptionVideoCodecExts),
    Text(L"OPTION_MP3TAG_EXTS", &MakeCatalogPreset::OptionMp3TagExts),
};

// Matches by member pointer rather than by key text, so the check follows the field itself.
bool IsFilterTypeKey(const PresetKey& k) { return k.number == &MakeCatalogPreset::FilterType; }

}  // namespace

MakeCatalogPreset LoadDefaultPreset(const IniFile& ini) {
  MakeCatalogPreset preset;
  for (const PresetKey& k : kKeys) {
    switch (k.kind) {
      case Field::kInt:
        if (IsFilterTypeKey(k)) {
          // Written by every save; a value outside its four choices keeps the default.
          const int32_t type = ini.GetInt(kDefaultPreset, k.key, preset.FilterType);
          if (type >= 0 && type <= 3) preset.FilterType = type;
        } else {
          // A missing key gives the row's readDefault, which may differ from the constructor's
          // value; for example, THUMB_WIDTH reads as 150 when absent.
          preset.*k.number = ini.GetInt(kDefaultPreset, k.key, k.readDefault);
        }
        break;
      case Field::kText:
        // A missing text key reads as empty and replaces the constructor's value.
        preset.*k.text = ini.GetString(kDefaultPreset, k.key, L"");
        break;
      case Field::kList:
        // The list is filled by SplitQuotedList from the joined text that SaveDefaultPreset
        // writes.
        SplitQuotedList(ini.GetString(kDefaultPreset, k.key, L""), preset.*k.list);
        break;
    }
  }
  // No key holds these two fields, and clearing them means a loaded default preset has no name or
  // root folder.
  preset.Name.clear();
  preset.RootFolder.clear();
  return preset;
}

// Every table row is written, FILTER_TYPE included, with no range check; the values go out
// unchanged.
void SaveDefaultPreset(IniFile& ini, const MakeCatalogPreset& preset) {
  for (const PresetKey& k : kKeys) {
    switch (k.kind) {
      case Field::kInt:
        ini.WriteInt(kDefaultPreset, k.key, preset.*k.number);
        break;
      case Field::kText:
        ini.WriteString(kDefaultPreset, k.key, preset.*k.text);
        break;
      case Field::kList:
        ini.WriteString(kDefaultPreset, k.key, JoinQuotedList(preset.*k.list));
        break;
    }
  }
}
