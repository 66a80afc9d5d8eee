// The keys of a "Preset" section of "presets.txt" and the fields of
// MakeCatalogPreset they hold; reader and writer share this table.
//
//   Preset "name" {
//   	CatalogName = "$VOLUME_$DATE_$SEQ4";
//   	FilterType = "Extension";
//   	InputFilter = "*.jpg";
//   	ThumbImage = "True";
//   	ThumbWidth = "150";
//   	...
//   }
//
// The section label is the preset's name. Every value is quoted and escaped;
// a key given more than once sets its field again, but for the two pattern
// lists, which take one pattern per line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "Main/MakeCatalogPreset.h"

enum class PresetValueKind {
  kText,           // as it stands
  kSwitch,         // "True" or "False"; only the exact "True" reads as on
  kNumber,         // decimal
  kFilterType,     // "All", "FolderOnly", "Extension", "None"
  kInputFilter,    // one pattern per line
  kExcludeFilter,  // one pattern per line
};

struct PresetKey {
  const char* key;
  PresetValueKind kind;
  std::wstring MakeCatalogPreset::*text;  // kText
  int32_t MakeCatalogPreset::*number;     // kSwitch, kNumber, kFilterType
  bool written;                           // false: read, never written
};

// Written keys in the order of writing, then the keys that are only read
// ("FilterExt" and "FilterExtIgnore", turned into patterns at the section's
// end, and "EnableMD5", an older name of "HashMD5").
std::span<const PresetKey> PresetKeys();

// The entry of a key, compared exactly; null for any other key.
const PresetKey* FindPresetKey(std::wstring_view key);

// "All", "FolderOnly", "Extension", "None" for 0 to 3; empty for another value.
const wchar_t* FilterTypeName(int32_t filterType);
// The filter type of one of those names, compared exactly; false for another text.
bool ParseFilterType(std::wstring_view name, int32_t* filterType);
