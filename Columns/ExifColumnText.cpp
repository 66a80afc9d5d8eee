/*
 * Formats the stored EXIF values of a catalog item as column text. Each getter calls FindExifValue
 * for one key and, when a value is found, turns it into one of a few shapes. Byte strings become
 * text, integers go through ToInt32, rationals get a fixed number of decimals and a unit, and
 * enumerated integers go through a table. The helpers in the unnamed namespace hold these shared
 * shapes, and each getter picks the key, the decimals and the unit.
 */
#include "Columns/ExifColumnText.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "Columns/DecimalText.h"
#include "Columns/ExifValues.h"
#include "libfqx/exif/fqx_exif_reader.h"

using hdx::CatalogItem;

namespace {

std::wstring BytesText(const CatalogItem* item, const char* key) {
  const FqxValue* value = FindExifValue(item, key);
  return value ? ExifBytesText(*value) : L"";
}

std::wstring IntegerText(const CatalogItem* item, const char* key) {
  const FqxValue* value = FindExifValue(item, key);
  return value ? std::to_wstring(value->ToInt32()) : L"";
}

// The rational's value with `decimals` decimals between `prefix` and
// `suffix`.
std::wstring RationalText(const CatalogItem* item, const char* key, int decimals, const wchar_t* prefix,
                          const wchar_t* suffix) {
  const FqxValue* value = FindExifValue(item, key);
  ExifRational r;
  if (!value || !ReadExifRational(*value, &r)) return L"";
  // For example, FocalLength 35/2 with 2 decimals and " mm" gives "17.50 mm", and FNumber 28/10
  // with prefix "F" gives "F2.80".
  return prefix + FormatFixed(r.ToDouble(), decimals) + suffix;
}

// "%f (%d/%d)" for a signed rational, "%f (%u/%u)" otherwise.
std::wstring ResolutionText(const CatalogItem* item, const char* key) {
  const FqxValue* value = FindExifValue(item, key);
  ExifRational r;
  if (!value || !ReadExifRational(*value, &r)) return L"";
  std::wstring text = FormatFixed(r.ToDouble(), 6) + L" (";
  // The parts of a signed rational are cast back to int32_t so that a negative part prints with
  // its sign. An unsigned 72/1 gives "72.000000 (72/1)".
  if (r.IsSigned())
    text += std::to_wstring(static_cast<int32_t>(r.numerator)) + L"/" +
            std::to_wstring(static_cast<int32_t>(r.denominator));
  else
    text += std::to_wstring(r.numerator) + L"/" + std::to_wstring(r.denominator);
  return text + L")";
}

// The text of an enumerated integer; `other` for values outside the list.
template <size_t N>
std::wstring EnumText(const CatalogItem* item, const char* key, const wchar_t* const (&texts)[N], int first,
                      const wchar_t* other) {
  const FqxValue* value = FindExifValue(item, key);
  if (!value) return L"";
  int32_t v = value->ToInt32();
  // Checking v >= first before subtracting keeps the index from going negative. With first 1 and
  // eight texts, 1 gives texts[0], 8 gives texts[7], and 0 or 9 give `other`.
  if (v >= first && v - first < static_cast<int32_t>(N)) return texts[v - first];
  return other;
}

}  // namespace

std::wstring ColumnTextExif_Version(const CatalogItem* item) {
  const FqxValue* value = FindExifValue(item, "Version");
  const uint8_t* bytes;
  unsigned size;
  // Fewer than four bytes give the empty text, and bytes after the fourth are ignored.
  if (!value || !GetExifByteString(*value, &bytes, &size) || size < 4) return L"";
  std::wstring text;
  for (int i = 0; i < 4; ++i) {
    if (i) text += L'.';
    // Each byte becomes one character. The int8_t step sign-extends, so a byte of 0x80 to 0xFF
    // becomes a character from U+FF80 to U+FFFF instead of U+0080 to U+00FF.
    text += static_cast<wchar_t>(static_cast<uint16_t>(static_cast<int8_t>(bytes[i])));
  }
  // A zero byte ends the text, as the formatted C string did.
  return text.substr(0, text.find(L'\0'));
}

std::wstring ColumnTextExif_CameraMake(const CatalogItem* item) { return BytesText(item, "CameraMake"); }
std::wstring ColumnTextExif_CameraModel(const CatalogItem* item) { return BytesText(item, "CameraModel"); }
std::wstring ColumnTextExif_DateTime(const CatalogItem* item) { return BytesText(item, "DateTime"); }
std::wstring ColumnTextExif_Software(const CatalogItem* item) { return BytesText(item, "Software"); }
std::wstring ColumnTextExif_Copyright(const CatalogItem* item) { return BytesText(item, "Copyright"); }
std::wstring ColumnTextExif_Height(const CatalogItem* item) { return IntegerText(item, "Height"); }
std::wstring ColumnTextExif_Width(const CatalogItem* item) { return IntegerText(item, "Width"); }
std::wstring ColumnTextExif_ImageHeight(const CatalogItem* item) { return IntegerText(item, "ImageHeight"); }
std::wstring ColumnTextExif_ImageWidth(const CatalogItem* item) { return IntegerText(item, "ImageWidth"); }

std::wstring ColumnTextExif_Orientation(const CatalogItem* item) {
  static const wchar_t* const kTexts[] = {
      L"top left-side", L"top right-side", L"bottom right-side", L"bottom left-side",
      L"left-side top", L"right-side top", L"right-side bottom", L"left-side bottom",
  };
  // Orientation values start at 1; values outside 1 to 8 give the empty text.
  return EnumText(item, "Orientation", kTexts, 1, L"");
}

std::wstring ColumnTextExif_Flash(const CatalogItem* item) {
  const FqxValue* value = FindExifValue(item, "Flash");
  if (!value) return L"";
  int32_t v = value->ToInt32();
  if (v == 0) return L"未使用";
  if (v == 1) return L"使用";
  return L"不明(" + std::to_wstring(v) + L")";
}

std::wstring ColumnTextExif_FocalLength(const CatalogItem* item) {
  return RationalText(item, "FocalLength", 2, L"", L" mm");
}

std::wstring ColumnTextExif_ExposureTime(const CatalogItem* item) {
  return RationalText(item, "ExposureTime", 2, L"", L" sec");
}

std::wstring ColumnTextExif_FNumber(const CatalogItem* item) { return RationalText(item, "FNumber", 2, L"F", L""); }

std::wstring ColumnTextExif_Aperture(const CatalogItem* item) {
  const FqxValue* value = FindExifValue(item, "=ApertureFNumber");
  return value ? L"F" + FormatFixed(value->ToDouble(), 1) : L"";
}

std::wstring ColumnTextExif_ShutterSpeed(const CatalogItem* item) {
  const FqxValue* value = FindExifValue(item, "ShutterSpeed");
  ExifRational r;
  if (!value || !ReadExifRational(*value, &r)) return L"";
  // Values below 1 are shown as their reciprocal in seconds, so 0.5 gives "2.00 sec". Zero and
  // negative values give the empty text, so there is never a division by zero.
  double speed = ExifRationalPow2(r);
  // Exposures of a second or longer have no "1/n" form: their length is
  // shown instead of "1/1 sec".
  if (speed < 1.0) return speed > 0.0 ? FormatFixed(1.0 / speed, 2) + L" sec" : L"";
  // The value is rounded up, so 7.2 gives "1/8 sec" and 1.0 gives "1/1 sec".
  double denominator = std::ceil(speed);
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // A value of INT32_MAX or more, or NaN (which fails the comparison), becomes INT32_MAX instead
  // of being cast out of range.
  int32_t n = denominator < kMax ? static_cast<int32_t>(denominator) : std::numeric_limits<int32_t>::max();
  return L"1/" + std::to_wstring(n) + L" sec";
}

std::wstring ColumnTextExif_Distance(const CatalogItem* item) { return RationalText(item, "Distance", 2, L"", L" m"); }

std::wstring ColumnTextExif_ExposureBias(const CatalogItem* item) {
  return RationalText(item, "ExposureBias", 2, L"", L"");
}

// The key is spelled "Whitebalance", as in kExifSortKeys in ExifSort.cpp; both places must name
// the same stored key.
std::wstring ColumnTextExif_WhiteBalance(const CatalogItem* item) { return IntegerText(item, "Whitebalance"); }

std::wstring ColumnTextExif_MeteringMode(const CatalogItem* item) {
  static const wchar_t* const kTexts[] = {
      L"平均", L"中央重点", L"スポット", L"マルチスポット", L"分割測光", L"部分測光",
  };
  // Values 1 to 6 pick a text; 0, negative values and 7 and above give the "other" text passed
  // last.
  return EnumText(item, "MeteringMode", kTexts, 1, L"その他");
}

std::wstring ColumnTextExif_ExposureProgram(const CatalogItem* item) {
  static const wchar_t* const kTexts[] = {
      L"未定義",
      L"マニュアル",
      L"ノーマルプログラム",
      L"露出優先",
      L"シャッター優先",
      L"creative プログラム",
      L"action プログラム",
      L"ポートレイトモード",
      L"ランドスケープモード",
  };
  // This table starts at 0, unlike the others. Values 0 to 8 pick a text, and any other value
  // gives the empty text.
  return EnumText(item, "ExposureProgram", kTexts, 0, L"");
}

std::wstring ColumnTextExif_ISOEquivalent(const CatalogItem* item) { return IntegerText(item, "ISOEquivalent"); }

std::wstring ColumnTextExif_CompressionLevel(const CatalogItem* item) { return IntegerText(item, "CompressionLevel"); }

std::wstring ColumnTextExif_XResolution(const CatalogItem* item) { return ResolutionText(item, "XResolution"); }
std::wstring ColumnTextExif_YResolution(const CatalogItem* item) { return ResolutionText(item, "YResolution"); }

std::wstring ColumnTextExif_ResolutionUnit(const CatalogItem* item) {
  const FqxValue* value = FindExifValue(item, "ResolutionUnit");
  if (!value) return L"";
  int32_t v = value->ToInt32();
  // Only 2 and 3 have names; any other value, such as 1, gives "unknown(1)".
  if (v == 2) return L"inch";
  if (v == 3) return L"cm";
  return L"unknown(" + std::to_wstring(v) + L")";
}

std::wstring ColumnTextExif_Brightness(const CatalogItem* item) {
  return RationalText(item, "Brightness", 6, L"", L"");
}

std::wstring ColumnTextExif_Comment(const CatalogItem* item) { return BytesText(item, "Comment"); }
