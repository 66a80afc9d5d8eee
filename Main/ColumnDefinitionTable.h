// The column kinds every item and catalog list builds its columns from. The
// key of a kind is the ASCII name the settings file, the named column sets
// and the search targets store it under, so keys never change.
#pragma once

#include <string_view>

#include "Main/ColumnSetting.h"

using hdx::COLUMN_KIND_COUNT;

// Index into ColumnDefinitionTable, 0 to 73; -1 marks an empty slot.
using ColumnKind = int;

enum : ColumnKind {
  COL_NAME = 0,
  COL_TIME = 1,
  COL_CAPACITY = 2,
  COL_FREESPACE = 3,
  COL_CATEGORY = 4,
  COL_ROOT = 5,
  COL_VOLUMENAME = 6,
  COL_VOLUMESN = 7,
  COL_COMMENT = 8,
  COL_TAG = 9,
  COL_SIZE = 10,
  COL_ATTR = 11,
  COL_UPDATETIME = 12,
  COL_MD5 = 13,
  COL_CRC32 = 14,
  COL_SHA1 = 15,
  COL_SHA2_256 = 16,
  COL_SHA2_512 = 17,
  COL_CATALOG = 18,
  COL_PATH = 19,
  COL_CODEC = 20,
  COL_CODEC_CONTAINER = 21,
  COL_CODEC_VIDEO = 22,
  COL_CODEC_AUDIO = 23,
  COL_CODEC_EXTRA = 24,
  COL_MP3TAG_TRACKNAME = 25,
  COL_MP3TAG_ARTIST = 26,
  COL_MP3TAG_ALBUM = 27,
  COL_MP3TAG_CHANNELS = 28,
  COL_MP3TAG_BITRATE = 29,
  COL_MP3TAG_SAMPLERATE = 30,
  COL_MP3TAG_LENGTH = 31,
  COL_MP3TAG_YEAR = 32,
  COL_MP3TAG_COMMENT = 33,
  COL_MP3TAG_GENRE = 34,
  COL_MP3TAG_TRACK = 35,
  COL_ELAPSEDTIME = 36,
  COL_CREATETIME = 37,
  COL_EXIF_VERSION = 38,
  COL_EXIF_CAMERAMAKE = 39,
  COL_EXIF_CAMERAMODEL = 40,
  COL_EXIF_DATETIME = 41,
  COL_EXIF_SOFTWARE = 42,
  COL_EXIF_COPYRIGHT = 43,
  COL_EXIF_HEIGHT = 44,
  COL_EXIF_WIDTH = 45,
  COL_EXIF_IMAGEHEIGHT = 46,
  COL_EXIF_IMAGEWIDTH = 47,
  COL_EXIF_ORIENTATION = 48,
  COL_EXIF_FLASH = 49,
  COL_EXIF_FOCALLENGTH = 50,
  COL_EXIF_EXPOSURETIME = 51,
  COL_EXIF_FNUMBER = 52,
  COL_EXIF_APERTURE = 53,
  COL_EXIF_SHUTTERSPEED = 54,
  COL_EXIF_DISTANCE = 55,
  COL_EXIF_EXPOSUREBIAS = 56,
  COL_EXIF_WHITEBALANCE = 57,
  COL_EXIF_METERINGMODE = 58,
  COL_EXIF_EXPOSUREPROGRAM = 59,
  COL_EXIF_ISOEQUIVALENT = 60,
  COL_EXIF_COMPRESSIONLEVEL = 61,
  COL_EXIF_XRESOLUTION = 62,
  COL_EXIF_YRESOLUTION = 63,
  COL_EXIF_RESOLUTIONUNIT = 64,
  COL_EXIF_BRIGHTNESS = 65,
  COL_EXIF_COMMENT = 66,
  COL_EXIF_GPS_VERSION = 67,
  COL_EXIF_GPS_LATITUDE = 68,
  COL_EXIF_GPS_LONGITUDE = 69,
  COL_EXIF_GPS_ALTITUDE = 70,
  COL_EXIF_GPS_TIMESTAMP = 71,
  COL_EXIF_GPS_IMAGEDIRECTION = 72,
  COL_EXIF_GPS_MAPDATUM = 73,
};

// The submenu of the column menus that lists a kind; menus show the groups
// in this order.
using ColumnGroup = int;

enum : ColumnGroup {
  COLUMN_GROUP_STANDARD = 0,
  COLUMN_GROUP_HASH = 1,
  COLUMN_GROUP_SOUND = 2,
  COLUMN_GROUP_EXIF = 3,
  COLUMN_GROUP_EXIF_GPS = 4,
};
constexpr int COLUMN_GROUP_COUNT = 5;

struct ColumnDefinition {
  ColumnKind m_kind;  // equal to the row's index
  ColumnGroup m_group;
  const wchar_t* m_key;    // ASCII, compared exactly
  const wchar_t* m_label;  // menus and search-target lists
  bool m_enabled;          // offered by the search dialogs and menu
  bool m_forCatalogs;
  bool m_forItems;
};

extern const ColumnDefinition ColumnDefinitionTable[COLUMN_KIND_COUNT];
extern const wchar_t* const ColumnGroupLabels[COLUMN_GROUP_COUNT];

inline bool IsColumnKind(int kind) { return kind >= 0 && kind < COLUMN_KIND_COUNT; }

// The kind whose key is exactly `key` (case counts), or -1.
ColumnKind FindColumnKindByKey(std::wstring_view key);
