// The EXIF sort order. Its values come from image and document files, so a
// value may be stored in any form; each form gets a fixed rank so that the
// order stays a strict weak ordering whatever the data.
#include "Catalog/CatalogItem.h"
#include "Columns/ColumnSort.h"
#include "Columns/ColumnSortKeys.h"
#include "Columns/ColumnText.h"
#include "Columns/ExifDateTime.h"
#include "Columns/ExifValues.h"
#include "util/TextCompare.h"

using hdx::CatalogItem;

namespace {

// Links a column kind to the stored key whose presence and value decide the order, and to the way
// that value is compared.
struct ExifSortKey {
  ColumnKind kind;
  const char* key;
  ExifSortType type;
};

// Searched in order by GetExifSortKey; a kind not listed here has no EXIF sort. The GPS rows use
// EXIF_SORT_TEXT, so their key only decides presence, and the order comes from their column text.
const ExifSortKey kExifSortKeys[] = {
    {COL_EXIF_VERSION, "Version", EXIF_SORT_TEXT},
    {COL_EXIF_CAMERAMAKE, "CameraMake", EXIF_SORT_TEXT},
    {COL_EXIF_CAMERAMODEL, "CameraModel", EXIF_SORT_TEXT},
    {COL_EXIF_DATETIME, "DateTime", EXIF_SORT_DATE},
    {COL_EXIF_SOFTWARE, "Software", EXIF_SORT_TEXT},
    {COL_EXIF_COPYRIGHT, "Copyright", EXIF_SORT_TEXT},
    {COL_EXIF_HEIGHT, "Height", EXIF_SORT_INTEGER},
    {COL_EXIF_WIDTH, "Width", EXIF_SORT_INTEGER},
    {COL_EXIF_IMAGEHEIGHT, "ImageHeight", EXIF_SORT_INTEGER},
    {COL_EXIF_IMAGEWIDTH, "ImageWidth", EXIF_SORT_INTEGER},
    {COL_EXIF_ORIENTATION, "Orientation", EXIF_SORT_INTEGER},
    {COL_EXIF_FLASH, "Flash", EXIF_SORT_INTEGER},
    {COL_EXIF_FOCALLENGTH, "FocalLength", EXIF_SORT_REAL},
    {COL_EXIF_EXPOSURETIME, "ExposureTime", EXIF_SORT_REAL},
    {COL_EXIF_FNUMBER, "FNumber", EXIF_SORT_REAL},
    {COL_EXIF_APERTURE, "Aperture", EXIF_SORT_REAL},
    {COL_EXIF_SHUTTERSPEED, "ShutterSpeed", EXIF_SORT_REAL},
    {COL_EXIF_DISTANCE, "Distance", EXIF_SORT_REAL},
    {COL_EXIF_EXPOSUREBIAS, "ExposureBias", EXIF_SORT_REAL},
    {COL_EXIF_WHITEBALANCE, "Whitebalance", EXIF_SORT_INTEGER},
    {COL_EXIF_METERINGMODE, "MeteringMode", EXIF_SORT_INTEGER},
    {COL_EXIF_EXPOSUREPROGRAM, "ExposureProgram", EXIF_SORT_INTEGER},
    {COL_EXIF_ISOEQUIVALENT, "ISOEquivalent", EXIF_SORT_INTEGER},
    {COL_EXIF_COMPRESSIONLEVEL, "CompressionLevel", EXIF_SORT_INTEGER},
    {COL_EXIF_XRESOLUTION, "XResolution", EXIF_SORT_REAL},
    {COL_EXIF_YRESOLUTION, "YResolution", EXIF_SORT_REAL},
    {COL_EXIF_RESOLUTIONUNIT, "ResolutionUnit", EXIF_SORT_INTEGER},
    {COL_EXIF_BRIGHTNESS, "Brightness", EXIF_SORT_REAL},
    {COL_EXIF_COMMENT, "Comment", EXIF_SORT_TEXT},
    {COL_EXIF_GPS_VERSION, "GPS.Version", EXIF_SORT_TEXT},
    // Stored in parts: the part every stored coordinate or time has.
    {COL_EXIF_GPS_LATITUDE, "GPS.Latitude.Component", EXIF_SORT_TEXT},
    {COL_EXIF_GPS_LONGITUDE, "GPS.Longitude.Component", EXIF_SORT_TEXT},
    {COL_EXIF_GPS_ALTITUDE, "GPS.Altitude", EXIF_SORT_TEXT},
    {COL_EXIF_GPS_TIMESTAMP, "GPS.TimeStamp.h", EXIF_SORT_TEXT},
    {COL_EXIF_GPS_IMAGEDIRECTION, "GPS.ImageDirection", EXIF_SORT_TEXT},
    {COL_EXIF_GPS_MAPDATUM, "GPS.MapDatum", EXIF_SORT_TEXT},
};

// Swapping the arguments for a descending order keeps equal keys equivalent in both directions,
// which a <= test would not.
template <class Key>
bool Directed(const Key& left, const Key& right, bool ascending) {
  return ascending ? left < right : right < left;
}

// The time starts at 0, and ParseExifDateTime writes 0 for text that makes no valid time, so all
// such dates sort as equal to each other.
platform::FILETIME DateOf(const uint8_t* bytes, unsigned size) {
  platform::FILETIME time = 0;
  ParseExifDateTime(reinterpret_cast<const char*>(bytes), size, &time);
  return time;
}

}  // namespace

// `key` points at a string literal in the table, so it stays valid for the whole run; neither
// output is touched when false is returned.
bool GetExifSortKey(ColumnKind kind, const char** key, ExifSortType* type) {
  for (const ExifSortKey& k : kExifSortKeys) {
    if (k.kind != kind) continue;
    *key = k.key;
    *type = k.type;
    return true;
  }
  return false;
}

bool SortByExif::operator()(const CatalogItem* left, const CatalogItem* right) const {
  bool leftFolder = left->m_kind == hdx::ITEM_KIND_FOLDER;
  // Folders come before other items in both directions, because this test ignores `ascending`.
  if (leftFolder != (right->m_kind == hdx::ITEM_KIND_FOLDER)) return leftFolder;

  // Presence ranks the same way in both directions.
  const FqxDict* l = FindExifDict(left);
  const FqxDict* r = FindExifDict(right);
  // An item lacking EXIF data, or lacking the key, is never less than the other item. So two such
  // items are equivalent, items without the key come before items without EXIF data, and both come
  // after every item that has the value.
  if (!l) return false;
  if (!r) return true;
  const FqxValue* lp = l->Find(key);
  if (!lp) return false;
  const FqxValue* rp = r->Find(key);
  if (!rp) return true;

  const FqxValue &lv = *lp, &rv = *rp;
  switch (type) {
    case EXIF_SORT_DATE: {
      const uint8_t *lb, *rb;
      unsigned ls, rs;
      bool lok = GetExifByteString(lv, &lb, &ls), rok = GetExifByteString(rv, &rb, &rs);
      // When only one value is a byte string, it goes first in both directions. When neither is,
      // the break falls through to the text comparison.
      if (lok != rok) return lok;
      if (lok) return Directed(DateOf(lb, ls), DateOf(rb, rs), ascending);
      break;
    }
    case EXIF_SORT_INTEGER:
      return Directed(lv.ToInt32(), rv.ToInt32(), ascending);
    case EXIF_SORT_REAL: {
      ExifRational lr, rr;
      bool lok = ReadExifRational(lv, &lr), rok = ReadExifRational(rv, &rr);
      if (lok != rok) return lok;
      if (lok) return Directed(lr.ToDouble(), rr.ToDouble(), ascending);
      break;
    }
    default:
      break;
  }
  // Text columns, and values stored in another form, compare their column texts with
  // CompareAsciiNoCase. The two strict tests keep equal texts equivalent in both directions.
  int compared = CompareAsciiNoCase(ColumnText(left, kind), ColumnText(right, kind));
  return ascending ? compared < 0 : compared > 0;
}

void MakeExifSortKey(const SortByExif& order, const CatalogItem* item, ItemSortKey* key, SortTexts* texts) {
  // Folders first; within each, numbers read in the reader's form, then
  // values ordered by their text (those of text columns, and others stored
  // in another form), then items whose EXIF data lacks the value, then items
  // without EXIF data.
  enum : uint32_t { kNumber, kText, kNoValue, kNoExif, kRanks };
  const uint32_t folderRank = item->m_kind == hdx::ITEM_KIND_FOLDER ? 0 : 1;
  uint32_t rank = kNumber;
  const FqxDict* dict = FindExifDict(item);
  const FqxValue* value = dict ? dict->Find(order.key) : nullptr;
  if (!dict) {
    rank = kNoExif;
  } else if (!value) {
    rank = kNoValue;
  } else if (order.type == EXIF_SORT_DATE) {
    const uint8_t* bytes;
    unsigned size;
    // A date stored in another form drops to kText, after all parsed dates, which matches
    // operator() putting byte strings first.
    if (GetExifByteString(*value, &bytes, &size))
      SetSortNumber(key, uint64_t{DateOf(bytes, size)});
    else
      rank = kText;
  } else if (order.type == EXIF_SORT_INTEGER) {
    SetSortNumber(key, value->ToInt32());
  } else if (order.type == EXIF_SORT_REAL) {
    ExifRational rational;
    if (ReadExifRational(*value, &rational))
      SetSortNumber(key, rational.ToDouble());
    else
      rank = kText;
  } else {
    rank = kText;
  }
  // Only kText keys get a text; number ranks carry a number only, and kNoValue and kNoExif keys
  // carry neither.
  if (rank == kText) SetSortText(key, texts->Keep(ColumnText(item, order.kind)));
  // For example, a folder with a number gets group 0, and a file without EXIF data gets 1 * 4 + 3
  // = 7, so every folder group comes before every file group.
  key->group = static_cast<uint16_t>(folderRank * kRanks + rank);
}
