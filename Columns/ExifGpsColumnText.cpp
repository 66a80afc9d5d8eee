/*
 * Formats the GPS part of an item's EXIF data, which the reader stores as separate keys for each
 * part. Coordinates, altitude, time and direction read each rational part with TruncatedRational
 * and print the truncated integers separated by blanks. Reference keys are appended with
 * AppendExifReference. The version and the map datum are read as byte strings.
 */
#include <string>

#include "Columns/DecimalText.h"
#include "Columns/ExifColumnText.h"
#include "Columns/ExifValues.h"

using hdx::CatalogItem;

namespace {

// A stored rational truncated toward zero; false when it is missing or not
// a rational.
bool TruncatedRational(const FqxDict& dict, const std::string& key, int32_t* out) {
  ExifRational r;
  const FqxValue* value = dict.Find(key);
  if (!value || !ReadExifRational(*value, &r)) return false;
  *out = TruncateToInt32(r.ToDouble());
  return true;
}

// `prefix` is "GPS.Latitude" or "GPS.Longitude"; the reader stores the
// coordinate in parts under it.
std::wstring PositionText(const CatalogItem* item, const std::string& prefix) {
  const FqxDict* dict = FindExifDict(item);
  // Without the ".Component" key the coordinate counts as absent, even when its parts are stored.
  if (!dict || !dict->Has(prefix + ".Component")) return L"";
  int32_t d, m, s;
  std::wstring text;
  // Degrees and minutes must both be readable before any numbers are shown; 35.68, 41.0 and 22.9
  // give "35 41 22". The reference is still appended when the numbers are missing.
  if (TruncatedRational(*dict, prefix + ".d", &d) && TruncatedRational(*dict, prefix + ".m", &m)) {
    text = std::to_wstring(d) + L" " + std::to_wstring(m);
    if (TruncatedRational(*dict, prefix + ".s", &s)) text += L" " + std::to_wstring(s);
  }
  if (const FqxValue* reference = dict->Find(prefix + "Ref")) AppendExifReference(text, *reference);
  return text;
}

bool BelowSeaLevel(const FqxDict& dict) {
  const FqxValue* ref = dict.Find("GPS.AltitudeRef");
  const uint8_t* bytes;
  unsigned size;
  // Only a first byte of exactly 1 counts as below sea level.
  return ref && GetExifByteString(*ref, &bytes, &size) && size > 0 && bytes[0] == 1;
}

}  // namespace

std::wstring ColumnTextExif_GPS_Version(const CatalogItem* item) {
  const FqxValue* value = FindExifValue(item, "GPS.Version");
  const uint8_t* bytes;
  unsigned size;
  if (!value || !GetExifByteString(*value, &bytes, &size) || size < 4) return L"";
  return std::to_wstring(bytes[0]) + L"." + std::to_wstring(bytes[1]) + L"." + std::to_wstring(bytes[2]) + L"." +
         std::to_wstring(bytes[3]);
}

std::wstring ColumnTextExif_GPS_Latitude(const CatalogItem* item) { return PositionText(item, "GPS.Latitude"); }
std::wstring ColumnTextExif_GPS_Longitude(const CatalogItem* item) { return PositionText(item, "GPS.Longitude"); }

std::wstring ColumnTextExif_GPS_Altitude(const CatalogItem* item) {
  const FqxDict* dict = FindExifDict(item);
  int32_t altitude;
  if (!dict || !TruncatedRational(*dict, "GPS.Altitude", &altitude)) return L"";
  // The minus is added only to a positive value, so 0 stays "0" and a value that is already
  // negative gets no second sign.
  std::wstring text = std::to_wstring(altitude);
  // The reference is a number, 1 for below sea level, not a letter: shown
  // as the sign instead of as a control character.
  if (altitude > 0 && BelowSeaLevel(*dict)) text.insert(0, L"-");
  return text;
}

std::wstring ColumnTextExif_GPS_TimeStamp(const CatalogItem* item) {
  const FqxDict* dict = FindExifDict(item);
  int32_t h, m, s;
  // All three parts must be readable, or the whole text is empty; 14, 30 and 15.5 give "14 30 15".
  if (!dict || !TruncatedRational(*dict, "GPS.TimeStamp.h", &h) || !TruncatedRational(*dict, "GPS.TimeStamp.m", &m) ||
      !TruncatedRational(*dict, "GPS.TimeStamp.s", &s))
    return L"";
  return std::to_wstring(h) + L" " + std::to_wstring(m) + L" " + std::to_wstring(s);
}

std::wstring ColumnTextExif_GPS_ImageDirection(const CatalogItem* item) {
  const FqxDict* dict = FindExifDict(item);
  int32_t direction;
  if (!dict || !TruncatedRational(*dict, "GPS.ImageDirection", &direction)) return L"";
  std::wstring text = std::to_wstring(direction);
  if (const FqxValue* reference = dict->Find("GPS.ImageDirectionRef")) AppendExifReference(text, *reference);
  return text;
}

std::wstring ColumnTextExif_GPS_MapDatum(const CatalogItem* item) {
  const FqxValue* value = FindExifValue(item, "GPS.MapDatum");
  return value ? ExifBytesText(*value) : L"";
}
