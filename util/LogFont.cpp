/*
 * Builds the font record for a settings font, and trims the face name to the whole characters that
 * fit the record's face field.
 */
#include "util/LogFont.h"

#include "platform/utf16.h"

LogFontW MakeSettingsFont(int32_t height, const std::wstring& face) {
  LogFontW font;
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfPitchAndFamily = 0x20;
  size_t units = 0, cut = 0;
  for (; cut < face.size(); ++cut) {
    units += platform::Utf16Length(std::wstring_view(&face[cut], 1));
    if (units > LogFontW::kMaxFaceUnits) break;
  }
  font.lfFaceName = face.substr(0, cut);
  return font;
}
