// A Windows font record kept as plain data, as the settings file describes
// a font. Turning it into a toolkit font is the user interface's job.
#pragma once

#include <cstdint>
#include <string>

struct LogFontW {
  int32_t lfHeight = 0;  // as stored: negative for a character height
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  std::wstring lfFaceName;  // at most kMaxFaceUnits UTF-16 units

  // The record's face field holds 32 units with the terminator.
  static constexpr size_t kMaxFaceUnits = 31;

  bool operator==(const LogFontW&) const = default;
};

// The record a font of the settings file becomes: weight 400, variable
// pitch, every other field 0, the face cut to 31 UTF-16 units (never inside
// a surrogate pair).
LogFontW MakeSettingsFont(int32_t height, const std::wstring& face);
