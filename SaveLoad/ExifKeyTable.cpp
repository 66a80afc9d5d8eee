/*
 * Maps each known metadata key name to the type of its value through one fixed table searched by
 * name: ExifKeyIndex finds a key's position, and ExifKeyValueType turns that position into the
 * type stored beside it.
 */
#include "SaveLoad/ExifKeyTable.h"

// An entry's position is its index, so reordering entries changes what ExifKeyIndex returns; names
// match exactly and case matters, so "GPS.Latitude.d", "GPS.Latitude.m" and "GPS.Latitude.s" are
// three separate keys.
const ExifKeyEntry ExifKeyTable[kExifKeyCount] = {
    {"Version", EXIF_TYPE_TEXT},
    {"CameraMake", EXIF_TYPE_TEXT},
    {"CameraModel", EXIF_TYPE_TEXT},
    {"DateTime", EXIF_TYPE_TEXT},
    {"Software", EXIF_TYPE_TEXT},
    {"Copyright", EXIF_TYPE_TEXT},
    {"Height", EXIF_TYPE_INT32},
    {"Width", EXIF_TYPE_INT32},
    {"ImageHeight", EXIF_TYPE_INT32},
    {"ImageWidth", EXIF_TYPE_INT32},
    {"Orientation", EXIF_TYPE_INT32},
    {"Flash", EXIF_TYPE_INT32},
    {"FocalLength", EXIF_TYPE_URATIONAL},
    {"ExposureTime", EXIF_TYPE_URATIONAL},
    {"FNumber", EXIF_TYPE_URATIONAL},
    {"Aperture", EXIF_TYPE_URATIONAL},
    {"ShutterSpeed", EXIF_TYPE_SRATIONAL},
    {"Distance", EXIF_TYPE_SRATIONAL},
    {"ExposureBias", EXIF_TYPE_SRATIONAL},
    {"Whitebalance", EXIF_TYPE_INT32},
    {"MeteringMode", EXIF_TYPE_INT32},
    {"ExposureProgram", EXIF_TYPE_INT32},
    {"ISOEquivalent", EXIF_TYPE_INT32},
    {"CompressionLevel", EXIF_TYPE_INT32},
    {"XResolution", EXIF_TYPE_URATIONAL},
    {"YResolution", EXIF_TYPE_URATIONAL},
    {"ResolutionUnit", EXIF_TYPE_INT32},
    {"Brightness", EXIF_TYPE_SRATIONAL},
    {"Comment", EXIF_TYPE_TEXT},
    {"GPS.Version", EXIF_TYPE_TEXT},
    {"GPS.Latitude.Component", EXIF_TYPE_INT32},
    {"GPS.LatitudeRef", EXIF_TYPE_TEXT},
    {"GPS.Latitude.d", EXIF_TYPE_URATIONAL},
    {"GPS.Latitude.m", EXIF_TYPE_URATIONAL},
    {"GPS.Latitude.s", EXIF_TYPE_URATIONAL},
    {"GPS.Longitude.Component", EXIF_TYPE_INT32},
    {"GPS.LongitudeRef", EXIF_TYPE_TEXT},
    {"GPS.Longitude.d", EXIF_TYPE_URATIONAL},
    {"GPS.Longitude.m", EXIF_TYPE_URATIONAL},
    {"GPS.Longitude.s", EXIF_TYPE_URATIONAL},
    {"GPS.AltitudeRef", EXIF_TYPE_TEXT},
    {"GPS.Altitude", EXIF_TYPE_URATIONAL},
    {"GPS.TimeStamp.h", EXIF_TYPE_URATIONAL},
    {"GPS.TimeStamp.m", EXIF_TYPE_URATIONAL},
    {"GPS.TimeStamp.s", EXIF_TYPE_URATIONAL},
    {"GPS.ImageDirectionRef", EXIF_TYPE_TEXT},
    {"GPS.ImageDirection", EXIF_TYPE_URATIONAL},
    {"GPS.MapDatum", EXIF_TYPE_TEXT},
};

// Linear search in table order that returns the first exact match, or -1 for a key not in the
// table; "Width" is the eighth entry, after "Version" through "Height", so it gives 7.
int ExifKeyIndex(std::string_view key) {
  for (int i = 0; i < kExifKeyCount; ++i)
    if (key == ExifKeyTable[i].key) return i;
  return -1;
}

// Falls back to EXIF_TYPE_NONE for an unknown key, so callers need no separate index check;
// "FNumber" gives EXIF_TYPE_URATIONAL and "ShutterSpeed" gives EXIF_TYPE_SRATIONAL.
int ExifKeyValueType(std::string_view key) {
  const int index = ExifKeyIndex(key);
  return index < 0 ? EXIF_TYPE_NONE : ExifKeyTable[index].type;
}
