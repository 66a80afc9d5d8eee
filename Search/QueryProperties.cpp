/*
 * Defines every property the query language can read and how it is read. Each list entry pairs a
 * name with a menu label, a compare kind and a reader that fills a QueryReading from a catalog or
 * an item. A reader returns false when the target lacks the value: wrong target kind, unset
 * property bit, missing extension record or missing EXIF key. TestQueryProperty then fails the
 * test; otherwise CompareQueryReading compares the reading by the entry's kind. Computed texts go
 * into the reading's buffer, which is the thread's QueryRunState buffer when a state is given, and
 * the reading's text then refers to it. Lookups search the catalog or item lists in order and skip
 * entries without a reader: the option, the operators and the group headers.
 */
#include "Search/QueryProperties.h"

#include <cstring>
#include <iterator>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogCategory.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItem.h"
#include "Catalog/HDXDoc.h"
#include "Columns/ExifColumnText.h"
#include "Columns/ExifDateTime.h"
#include "Columns/ExifValues.h"
#include "Search/QueryCompare.h"
#include "Search/QueryRunState.h"
#include "libfqx/text/fqx_convert.h"
#include "util/TextAdapters.h"

using hdx::Catalog;
using hdx::CatalogItem;
using K = QueryCompareKind;

namespace {

// ---- catalogs

template <uint32_t Bit>
const Catalog* CatalogWith(const QueryTarget& t) {
  // A Bit of 0 requires no property bit. Otherwise the bit must be set in m_properties, so a field
  // the catalog never recorded makes every test on it false, "!=" included.
  return t.catalog && (Bit == 0 || (t.catalog->m_properties & Bit)) ? t.catalog : nullptr;
}

template <uint32_t Bit, std::wstring Catalog::*Field>
bool CatalogText(const QueryTarget& t, QueryReading& r) {
  const Catalog* c = CatalogWith<Bit>(t);
  if (!c) return false;
  // Fields stored on the catalog go straight into r.text; only computed texts pass through the
  // buffer first.
  r.text = c->*Field;
  return true;
}

bool CatalogCategoryPath(const QueryTarget& t, QueryReading& r) {
  const Catalog* c = CatalogWith<hdx::CATALOG_PROP_CATEGORY>(t);
  // The worker's own document: the window layer is not asked from a worker.
  if (!c || c->m_categoryId == 0 || !t.document) return false;
  hdx::CatalogCategoryPtr category = t.document->FindCategory(c->m_categoryId);
  if (!category) return false;
  *r.buffer = category->GetPath();
  r.text = *r.buffer;
  return true;
}

// Reads the catalog time as a FILETIME. A catalog without the time bit, or a time that fails to
// convert, gives no reading.
bool CatalogTime(const QueryTarget& t, QueryReading& r) {
  const Catalog* c = CatalogWith<hdx::CATALOG_PROP_TIME>(t);
  // The catalog time is kept in local time already.
  return c && platform::SystemTimeToFileTime(c->m_time, &r.time);
}

bool CatalogVolumeSerial(const QueryTarget& t, QueryReading& r) {
  const Catalog* c = CatalogWith<hdx::CATALOG_PROP_VOLUME_SN>(t);
  if (!c) return false;
  *r.buffer = c->GetVolumeSerialText();
  r.text = *r.buffer;
  return true;
}

bool CatalogDiskType(const QueryTarget& t, QueryReading& r) {
  // The disk type needs no property bit, so any catalog target gives a reading.
  if (!t.catalog) return false;
  r.number = static_cast<uint32_t>(t.catalog->m_diskType);
  return true;
}

template <uint64_t Catalog::*Field>
bool CatalogDiskSpace(const QueryTarget& t, QueryReading& r) {
  // All three disk space fields depend on the one free-space bit.
  const Catalog* c = CatalogWith<hdx::CATALOG_PROP_FREE_SPACE>(t);
  if (!c) return false;
  r.number = c->*Field;
  return true;
}

// The records keep fixed-size blocks, so every field lies inside them.
template <class Record, class Info>
bool DvdRecord(const QueryTarget& t, const wchar_t* name, Info* out) {
  if (!t.catalog) return false;
  // The extension is found by name and must also be of the expected record class; a record of
  // another class under that name reads as absent.
  const auto* record = dynamic_cast<const Record*>(t.catalog->FindExtension(name).get());
  if (!record) return false;
  *out = Info::Unpack(record->m_block);
  return true;
}

template <auto Field>
bool DvdPhysical(const QueryTarget& t, QueryReading& r) {
  hdx::DvdPhysicalFormatInfo info;
  if (!DvdRecord<hdx::CatalogExtensionDvdPhysicalFormatInfo>(t, L"DvdPhysicalFormatInformation", &info))
    return false;
  // Field is a pointer to a member of DvdPhysicalFormatInfo, chosen by each list entry.
  r.number = info.*Field;
  return true;
}

template <auto Field>
bool DvdPreRecorded(const QueryTarget& t, QueryReading& r) {
  hdx::DvdPreRecordedInfo info;
  if (!DvdRecord<hdx::CatalogExtensionDvdPreRecordedInfoInLeadIn>(t, L"DvdPreRecordedInformationInLeadIn", &info))
    return false;
  r.number = info.*Field;
  return true;
}

bool DvdManufacturerId(const QueryTarget& t, QueryReading& r) {
  hdx::DvdPreRecordedInfo info;
  if (!DvdRecord<hdx::CatalogExtensionDvdPreRecordedInfoInLeadIn>(t, L"DvdPreRecordedInformationInLeadIn", &info))
    return false;
  // The id is a fixed byte array that may have no terminating zero. The text ends at the first
  // zero byte, or spans the whole array when there is none, and fqx::WidenBytes converts those
  // bytes into the buffer.
  const auto* bytes = reinterpret_cast<const char*>(info.ManufacturerId.data());
  const void* zero = std::memchr(bytes, 0, info.ManufacturerId.size());
  size_t length = zero ? static_cast<const char*>(zero) - bytes : info.ManufacturerId.size();
  fqx::WidenBytes(static_cast<unsigned>(length), *r.buffer, bytes);
  r.text = *r.buffer;
  return true;
}

// ---- items

template <uint32_t Bit>
const CatalogItem* ItemWith(const QueryTarget& t) {
  return t.item && (Bit == 0 || (t.item->m_properties & Bit)) ? t.item : nullptr;
}

// Size and digests belong to files and archives.
template <uint32_t Bit>
const CatalogItem* FileWith(const QueryTarget& t) {
  // Directories and other kinds have no size or digests, so they give no reading even with the bit
  // set; "$.Size < 10" never matches a folder.
  const CatalogItem* item = ItemWith<Bit>(t);
  return item && (item->m_kind == hdx::ITEM_KIND_FILE || item->m_kind == hdx::ITEM_KIND_ARCHIVE) ? item : nullptr;
}

bool ItemName(const QueryTarget& t, QueryReading& r) {
  const CatalogItem* item = ItemWith<hdx::ITEM_PROP_NAME>(t);
  if (!item) return false;
  r.text = item->m_name;
  return true;
}

bool ItemSize(const QueryTarget& t, QueryReading& r) {
  const CatalogItem* item = FileWith<hdx::ITEM_PROP_SIZE>(t);
  if (!item) return false;
  r.number = item->m_size;
  return true;
}

bool ItemAttributes(const QueryTarget& t, QueryReading& r) {
  const CatalogItem* item = ItemWith<hdx::ITEM_PROP_ATTRIBUTES>(t);
  if (!item) return false;
  r.number = item->m_attributes;
  return true;
}

// Item times are stored in UTC, archive members' in the archiver's local
// time; the lists show local time, and so the query compares it.
template <uint32_t Bit, platform::FILETIME CatalogItem::*Field>
bool ItemTime(const QueryTarget& t, QueryReading& r) {
  const CatalogItem* item = ItemWith<Bit>(t);
  if (!item) return false;
  // With a run state the archive check comes from the state; without one, HasArchiveAncestor is
  // asked on every test.
  bool insideArchive = t.state ? t.state->InsideArchive(*item) : item->HasArchiveAncestor();
  if (insideArchive) {
    r.time = item->*Field;
    return true;
  }
  // Only items outside archives are converted, and a failed conversion gives no reading.
  return platform::FileTimeToLocalFileTime(item->*Field, &r.time);
}

bool ItemComment(const QueryTarget& t, QueryReading& r) {
  const CatalogItem* item = ItemWith<hdx::ITEM_PROP_COMMENT>(t);
  if (!item) return false;
  r.text = item->RawComment();
  return true;
}

template <hdx::DigestKind Kind>
bool ItemDigest(const QueryTarget& t, QueryReading& r) {
  // No property bit is needed here; DigestData decides whether this kind of digest was stored for
  // the file.
  const CatalogItem* item = FileWith<0>(t);
  if (!item || !item->DigestData(Kind)) return false;
  *r.buffer = item->GetDigest(Kind);
  r.text = *r.buffer;
  return true;
}

bool ItemCatalogName(const QueryTarget& t, QueryReading& r) {
  // An item without a catalog gives no reading.
  if (!t.item || !t.item->m_catalog) return false;
  r.text = t.item->m_catalog->m_name;
  return true;
}

bool ItemType(const QueryTarget& t, QueryReading& r) {
  if (!t.item) return false;
  r.number = static_cast<uint32_t>(t.item->m_kind);
  return true;
}

bool ItemPath(const QueryTarget& t, QueryReading& r) {
  if (!t.item) return false;
  // With a run state the path comes from the state. Without one it is built with '/' separators
  // into the buffer on every test.
  if (t.state) {
    r.text = t.state->ItemPath(*t.item);
  } else {
    *r.buffer = t.item->GetPath(L'/');
    r.text = *r.buffer;
  }
  return true;
}

template <class Record>
const Record* ItemRecord(const QueryTarget& t, const wchar_t* name) {
  if (!t.item) return nullptr;
  // Null unless the item has an extension of that name that is also of the requested record class.
  return dynamic_cast<const Record*>(t.item->FindExtension(name).get());
}

bool ItemVideoCodec(const QueryTarget& t, QueryReading& r) {
  const auto* codec = ItemRecord<hdx::CatalogExtensionVideoCodec>(t, L"VideoCodec");
  if (!codec) return false;
  r.text = codec->GetText();
  return true;
}

template <int hdx::CatalogExtensionMp3Tag::*Field>
bool Mp3Number(const QueryTarget& t, QueryReading& r) {
  const hdx::CatalogExtensionMp3Tag* tag = hdx::GetMp3TagExtension(t.item);
  if (!tag) return false;
  // The int field is converted to uint32_t, so a negative value reads as a large unsigned number:
  // -1 reads as 4294967295.
  r.number = static_cast<uint32_t>(tag->*Field);
  return true;
}

template <std::wstring (hdx::CatalogExtensionMp3Tag::*Getter)() const>
bool Mp3Text(const QueryTarget& t, QueryReading& r) {
  const hdx::CatalogExtensionMp3Tag* tag = hdx::GetMp3TagExtension(t.item);
  if (!tag) return false;
  *r.buffer = (tag->*Getter)();
  r.text = *r.buffer;
  return true;
}

bool ThumbCount(const QueryTarget& t, QueryReading& r) {
  const auto* thumbs = ItemRecord<hdx::CatalogExtensionThumb>(t, L"Thumbnail");
  if (!thumbs) return false;
  // The count is the number of stored thumbnail offsets; a record with none reads 0 rather than no
  // value.
  r.number = static_cast<uint32_t>(thumbs->m_offsets.size());
  return true;
}

// ---- EXIF: values come from image files and documents, so each reader
// checks the stored type and length before it reads.

const FqxValue* ExifValue(const QueryTarget& t, const char* key) {
  // Catalog targets have no EXIF, so every EXIF property reads as absent for them.
  return t.item ? FindExifValue(t.item, key) : nullptr;
}

bool IsNumber(const FqxValue& v) {
  switch (v.GetType()) {
    case FqxValue::Type::kEmpty:
    case FqxValue::Type::kHeap11:
    case FqxValue::Type::kHeap12:
    case FqxValue::Type::kBytes:
      return false;
    default:
      return true;
  }
}

// A byte string of at least `least` bytes.
bool ExifBytes(const QueryTarget& t, const char* key, unsigned least, const uint8_t** bytes, unsigned* size) {
  const FqxValue* value = ExifValue(t, key);
  // The key must exist and hold a byte string at least `least` bytes long; a `least` of 0 accepts
  // any length, including an empty string.
  return value && GetExifByteString(*value, bytes, size) && *size >= least;
}

// The version is four bytes, each shown as a character.
bool ExifVersion(const QueryTarget& t, QueryReading& r) {
  const uint8_t* bytes;
  unsigned size;
  // Only the length is checked here. The text comes from the column function, so the query
  // compares what the column shows.
  if (!ExifBytes(t, "Version", 4, &bytes, &size)) return false;
  *r.buffer = ColumnTextExif_Version(t.item);
  r.text = *r.buffer;
  return true;
}

template <const char* Key>
bool ExifUtf8(const QueryTarget& t, QueryReading& r) {
  const uint8_t* bytes;
  unsigned size;
  if (!ExifBytes(t, Key, 0, &bytes, &size)) return false;
  *r.buffer = Utf8ToText(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
  r.text = *r.buffer;
  return true;
}

// Any stored DateTime byte string gives a reading, and ParseExifDateTime fills r.time from its
// text.
bool ExifDateTime(const QueryTarget& t, QueryReading& r) {
  const uint8_t* bytes;
  unsigned size;
  if (!ExifBytes(t, "DateTime", 0, &bytes, &size)) return false;
  // Cameras write local time: kept as it is.
  ParseExifDateTime(reinterpret_cast<const char*>(bytes), size, &r.time);
  return true;
}

template <const char* Key>
bool ExifInteger(const QueryTarget& t, QueryReading& r) {
  const FqxValue* value = ExifValue(t, Key);
  if (!value || !IsNumber(*value)) return false;
  // Stored numbers are read as int32 and carried as their uint32 bit pattern; the lists mark these
  // entries K::Signed.
  r.number = static_cast<uint32_t>(value->ToInt32());
  return true;
}

template <const char* Key>
bool ExifRationalValue(const QueryTarget& t, QueryReading& r) {
  const FqxValue* value = ExifValue(t, Key);
  ExifRational rational;
  if (!value || !ReadExifRational(*value, &rational)) return false;
  r.real = rational.ToDouble();
  return true;
}

template <const char* Key>
bool ExifDouble(const QueryTarget& t, QueryReading& r) {
  const FqxValue* value = ExifValue(t, Key);
  if (!value || !IsNumber(*value)) return false;
  r.real = value->ToDouble();
  return true;
}

// A GPS text as its column shows it, once the key it needs is stored.
template <const char* Key, std::wstring (*Column)(const CatalogItem*)>
bool GpsText(const QueryTarget& t, QueryReading& r) {
  const FqxValue* value = ExifValue(t, Key);
  // Only the key's presence is checked. The text comes from the column function for the item, so
  // query and column agree.
  if (!value) return false;
  *r.buffer = Column(t.item);
  r.text = *r.buffer;
  return true;
}

bool GpsVersion(const QueryTarget& t, QueryReading& r) {
  const uint8_t* bytes;
  unsigned size;
  // As with the EXIF version, at least four bytes are required, and the text again comes from the
  // column function.
  if (!ExifBytes(t, "GPS.Version", 4, &bytes, &size)) return false;
  *r.buffer = ColumnTextExif_GPS_Version(t.item);
  r.text = *r.buffer;
  return true;
}

// A rational's integer quotient, 0 for a zero denominator.
bool RationalQuotient(const QueryTarget& t, const char* key, int64_t* out) {
  const FqxValue* value = ExifValue(t, key);
  ExifRational r;
  if (!value || !ReadExifRational(*value, &r)) return false;
  // A zero denominator reads as 0 rather than dividing. Signed rationals reinterpret both parts as
  // int32 and divide truncating toward zero, so 7/2 gives 3 and -7/2 gives -3. Unsigned ones
  // divide as stored.
  if (r.denominator == 0) {
    *out = 0;
  } else if (r.IsSigned()) {
    int64_t n = static_cast<int32_t>(r.numerator), d = static_cast<int32_t>(r.denominator);
    *out = n / d;  // 64 bits: INT32_MIN / -1 does not overflow
  } else {
    *out = r.numerator / r.denominator;
  }
  return true;
}

bool GpsTimeStamp(const QueryTarget& t, QueryReading& r) {
  int64_t h, m, s;
  // All three parts must be present and rational, or there is no reading.
  if (!RationalQuotient(t, "GPS.TimeStamp.h", &h) || !RationalQuotient(t, "GPS.TimeStamp.m", &m) ||
      !RationalQuotient(t, "GPS.TimeStamp.s", &s))
    return false;
  // Hours, minutes and seconds become seconds of the day: 12:34:56 gives 12*3600 + 34*60 + 56 =
  // 45296.
  r.number = static_cast<uint32_t>(h * 3600 + m * 60 + s);
  return true;
}

// Keys as template arguments need linkage.
constexpr char kHeight[] = "Height", kWidth[] = "Width", kImageHeight[] = "ImageHeight",
               kImageWidth[] = "ImageWidth", kOrientation[] = "Orientation", kFlash[] = "Flash",
               kWhitebalance[] = "Whitebalance", kMeteringMode[] = "MeteringMode",
               kExposureProgram[] = "ExposureProgram", kISOEquivalent[] = "ISOEquivalent",
               kCompressionLevel[] = "CompressionLevel", kResolutionUnit[] = "ResolutionUnit";
constexpr char kFocalLength[] = "FocalLength", kExposureTime[] = "ExposureTime", kFNumber[] = "FNumber",
               kDistance[] = "Distance", kExposureBias[] = "ExposureBias", kXResolution[] = "XResolution",
               kYResolution[] = "YResolution", kBrightness[] = "Brightness", kAperture[] = "=ApertureFNumber",
               kShutterSpeed[] = "=ShutterSpeed";
constexpr char kCameraMake[] = "CameraMake", kCameraModel[] = "CameraModel", kSoftware[] = "Software",
               kCopyright[] = "Copyright", kComment[] = "Comment";
constexpr char kGpsLatitude[] = "GPS.Latitude.Component", kGpsLongitude[] = "GPS.Longitude.Component",
               kGpsAltitude[] = "GPS.Altitude", kGpsImageDirection[] = "GPS.ImageDirection",
               kGpsMapDatum[] = "GPS.MapDatum";

// ---- the lists

constexpr QueryPropertyDef kEnd = {L"", L"", K::None, nullptr};

// Every list ends with an entry whose name is empty, where FindIn stops. Entries without a reader
// exist only for the menu and never match a lookup.
const QueryPropertyDef kOptions[] = {{L"CATALOG", L"カタログを対象", K::None, nullptr}, kEnd};

const QueryPropertyDef kOperators[] = {
    {L"=", L"等価", K::None, nullptr},
    {L"!=", L"非等価", K::None, nullptr},
    {L"<=", L"以下", K::None, nullptr},
    {L"<", L"より小さい", K::None, nullptr},
    {L">=", L"以上", K::None, nullptr},
    {L">", L"より大きい", K::None, nullptr},
    {L"EQ", L"文字列等価", K::None, nullptr},
    {L"NEQ", L"文字列非等価", K::None, nullptr},
    {L"IEQ", L"文字列等価（小文字大文字を無視）", K::None, nullptr},
    {L"INEQ", L"文字列非等価（小文字大文字を無視）", K::None, nullptr},
    {L"FIND", L"文字列検索", K::None, nullptr},
    {L"IFIND", L"文字列検索（小文字大文字を無視）", K::None, nullptr},
    {L"LIKE", L"文字列ワイルドカード", K::None, nullptr},
    {L"ILIKE", L"文字列ワイルドカード（小文字大文字を無視）", K::None, nullptr},
    {L"REGEXP", L"文字列正規表現", K::None, nullptr},
    {L"IREGEXP", L"文字列正規表現（小文字大文字を無視）", K::None, nullptr},
    {L"(", L"グループ開始", K::None, nullptr},
    {L")", L"グループ終了", K::None, nullptr},
    {L"OR", L"論理和", K::None, nullptr},
    kEnd,
};

// The group names are the prefixes of their members' names, which MatchCatalogProperty relies on
// to claim every name under a group.
constexpr const wchar_t* kDvdPhysicalGroup = L"$.DvdPhysicalFormatInformation";
constexpr const wchar_t* kDvdPreRecordedGroup = L"$.DvdPreRecordedInformationInLeadIn";

// Catalog properties. The two DVD entries only head their groups and have no reader, so a query
// naming them finds no property.
const QueryPropertyDef kCatalogProperties[] = {
    {L"$.Name", L"名前 : String", K::Text, CatalogText<hdx::CATALOG_PROP_NAME, &Catalog::m_name>},
    {L"$.Category", L"カテゴリ名 : String", K::Text, CatalogCategoryPath},
    {L"$.Time", L"日付 : Date", K::Date, CatalogTime},
    {L"$.Root", L"ルート : String", K::Text, CatalogText<hdx::CATALOG_PROP_ROOT, &Catalog::m_rootPath>},
    {L"$.Comment", L"コメント : String", K::Text, CatalogText<hdx::CATALOG_PROP_COMMENT, &Catalog::m_comment>},
    {L"$.Tag", L"タグ : String", K::Text, CatalogText<hdx::CATALOG_PROP_TAG, &Catalog::m_tag>},
    {L"$.VolumeName", L"ボリューム名 : String", K::Text,
     CatalogText<hdx::CATALOG_PROP_VOLUME_NAME, &Catalog::m_volumeName>},
    {L"$.VolumeSN", L"シリアル番号 : String", K::Text, CatalogVolumeSerial},
    {L"$.DiskType", L"ディスクタイプ : uint32", K::Unsigned, CatalogDiskType},
    {L"$.DiskSpace.Avail", L"利用可能なサイズ : uint64", K::Size, CatalogDiskSpace<&Catalog::m_diskAvail>},
    {L"$.DiskSpace.Total", L"全体の容量 : uint64", K::Size, CatalogDiskSpace<&Catalog::m_diskTotal>},
    {L"$.DiskSpace.TotalFree", L"全体の空き容量 : uint64", K::Size, CatalogDiskSpace<&Catalog::m_diskFree>},
    {kDvdPhysicalGroup, L"DVD PhysicalFormatInformation", K::None, nullptr},
    {kDvdPreRecordedGroup, L"DVD Pre Recorded Information In Lead-In", K::None, nullptr},
    kEnd,
};

using Pfi = hdx::DvdPhysicalFormatInfo;
// Each entry reads one field of the unpacked physical format record as an unsigned number.
const QueryPropertyDef kDvdPhysicalFormat[] = {
    {L"$.DvdPhysicalFormatInformation.BookVersion", L"BookVersion : uint32", K::Unsigned,
     DvdPhysical<&Pfi::BookVersion>},
    {L"$.DvdPhysicalFormatInformation.BookType", L"BookType : uint32", K::Unsigned, DvdPhysical<&Pfi::BookType>},
    {L"$.DvdPhysicalFormatInformation.MaximumRate", L"MaximumRate : uint32", K::Unsigned,
     DvdPhysical<&Pfi::MaximumRate>},
    {L"$.DvdPhysicalFormatInformation.DiskSize", L"DiskSize : uint32", K::Unsigned, DvdPhysical<&Pfi::DiskSize>},
    {L"$.DvdPhysicalFormatInformation.TrackPath", L"TrackPath : uint32", K::Unsigned, DvdPhysical<&Pfi::TrackPath>},
    {L"$.DvdPhysicalFormatInformation.NumberOfLayers", L"NumberOfLayers : uint32", K::Unsigned,
     DvdPhysical<&Pfi::NumberOfLayers>},
    {L"$.DvdPhysicalFormatInformation.TrackDensity", L"TrackDensity : uint32", K::Unsigned,
     DvdPhysical<&Pfi::TrackDensity>},
    {L"$.DvdPhysicalFormatInformation.LinearDensity", L"LinearDensity : uint32", K::Unsigned,
     DvdPhysical<&Pfi::LinearDensity>},
    {L"$.DvdPhysicalFormatInformation.StartingDataSector", L"StartingDataSector : uint32", K::Unsigned,
     DvdPhysical<&Pfi::StartingDataSector>},
    {L"$.DvdPhysicalFormatInformation.EndDataSector", L"EndDataSector : uint32", K::Unsigned,
     DvdPhysical<&Pfi::EndDataSector>},
    {L"$.DvdPhysicalFormatInformation.EndLayerZeroSector", L"EndLayerZeroSector : uint32", K::Unsigned,
     DvdPhysical<&Pfi::EndLayerZeroSector>},
    {L"$.DvdPhysicalFormatInformation.BCA", L"BCA : uint32", K::Unsigned, DvdPhysical<&Pfi::BCA>},
    kEnd,
};

using Pri = hdx::DvdPreRecordedInfo;
// All fields are unsigned numbers except ManufacturerId, which is read as text.
const QueryPropertyDef kDvdPreRecorded[] = {
    {L"$.DvdPreRecordedInformationInLeadIn.DiscApplicationCode", L"DiscApplicationCode : uint32", K::Unsigned,
     DvdPreRecorded<&Pri::DiscApplicationCode>},
    {L"$.DvdPreRecordedInformationInLeadIn.DiscPhysicalCode", L"DiscPhysicalCode : uint32", K::Unsigned,
     DvdPreRecorded<&Pri::DiscPhysicalCode>},
    {L"$.DvdPreRecordedInformationInLeadIn.LastAddressOfDataRecordableArea",
     L"LastAddressOfDataRecordableArea : uint32", K::Unsigned, DvdPreRecorded<&Pri::LastAddressOfDataRecordableArea>},
    {L"$.DvdPreRecordedInformationInLeadIn.ExtensionCode", L"ExtensionCode : uint32", K::Unsigned,
     DvdPreRecorded<&Pri::ExtensionCode>},
    {L"$.DvdPreRecordedInformationInLeadIn.PartVersion", L"PartVersion : uint32", K::Unsigned,
     DvdPreRecorded<&Pri::PartVersion>},
    {L"$.DvdPreRecordedInformationInLeadIn.OpcSuggestedCode", L"OpcSuggestedCode : uint32", K::Unsigned,
     DvdPreRecorded<&Pri::OpcSuggestedCode>},
    {L"$.DvdPreRecordedInformationInLeadIn.WavelengthCode", L"WavelengthCode : uint32", K::Unsigned,
     DvdPreRecorded<&Pri::WavelengthCode>},
    {L"$.DvdPreRecordedInformationInLeadIn.WriteStrategyCode", L"WriteStrategyCode : uint32", K::Unsigned,
     DvdPreRecorded<&Pri::WriteStrategyCode>},
    {L"$.DvdPreRecordedInformationInLeadIn.ManufacturerId", L"ManufacturerId : String", K::Text, DvdManufacturerId},
    kEnd,
};

// $.Mp3Tag, $.Thumb, $.Exif and $.Exif.GPS only head their groups. $.Attribute and $.Type read
// numbers but compare by their own kinds.
const QueryPropertyDef kItemProperties[] = {
    {L"$.Name", L"名前 : String", K::Text, ItemName},
    {L"$.Size", L"サイズ : uint64", K::Size, ItemSize},
    {L"$.Attribute", L"属性 : String", K::Attribute, ItemAttributes},
    {L"$.CreateTime", L"作成時間 : Date", K::Date, ItemTime<hdx::ITEM_PROP_CREATE_TIME, &CatalogItem::m_createTime>},
    {L"$.AccessTime", L"アクセス時間 : Date", K::Date, ItemTime<hdx::ITEM_PROP_ACCESS_TIME, &CatalogItem::m_accessTime>},
    {L"$.UpdateTime", L"更新時間 : Date", K::Date, ItemTime<hdx::ITEM_PROP_UPDATE_TIME, &CatalogItem::m_updateTime>},
    {L"$.Comment", L"コメント : String", K::Text, ItemComment},
    {L"$.Md5", L"MD5 : String", K::Text, ItemDigest<hdx::DigestKind::Md5>},
    {L"$.Crc32", L"CRC32 : String", K::Text, ItemDigest<hdx::DigestKind::Crc32>},
    {L"$.Sha1", L"SHA1 : String", K::Text, ItemDigest<hdx::DigestKind::Sha1>},
    {L"$.Sha256", L"SHA256 : String", K::Text, ItemDigest<hdx::DigestKind::Sha256>},
    {L"$.Sha512", L"SHA512 : String", K::Text, ItemDigest<hdx::DigestKind::Sha512>},
    {L"$.Catalog", L"カタログ名 : String", K::Text, ItemCatalogName},
    {L"$.Type", L"タイプ : String", K::Type, ItemType},
    {L"$.Path", L"パス : String", K::Text, ItemPath},
    {L"$.Mp3Tag", L"MP3 タグ", K::None, nullptr},
    {L"$.Thumb", L"サムネイル", K::None, nullptr},
    {L"$.VideoCodec", L"動画コーデック : String", K::Text, ItemVideoCodec},
    {L"$.Exif", L"Exif", K::None, nullptr},
    {L"$.Exif.GPS", L"Exif(GPS)", K::None, nullptr},
    kEnd,
};

using Mp3 = hdx::CatalogExtensionMp3Tag;
// Numbers come from the tag's int fields, texts from its getters.
const QueryPropertyDef kMp3Tag[] = {
    {L"$.Mp3Tag.Channels", L"チャンネル数 : uint32", K::Unsigned, Mp3Number<&Mp3::Channels>},
    {L"$.Mp3Tag.BitRate", L"ビットレート : uint32", K::Unsigned, Mp3Number<&Mp3::BitRate>},
    {L"$.Mp3Tag.SampleRate", L"サンプリングレート : uint32", K::Unsigned, Mp3Number<&Mp3::SampleRate>},
    {L"$.Mp3Tag.Length", L"長さ : uint32", K::Unsigned, Mp3Number<&Mp3::Length>},
    {L"$.Mp3Tag.Track", L"トラック名 : String", K::Text, Mp3Text<&Mp3::GetTrack>},
    {L"$.Mp3Tag.Artist", L"アーティスト名 : String", K::Text, Mp3Text<&Mp3::GetArtist>},
    {L"$.Mp3Tag.Album", L"アルバム名 : String", K::Text, Mp3Text<&Mp3::GetAlbum>},
    {L"$.Mp3Tag.Year", L"年 : uint32", K::Unsigned, Mp3Number<&Mp3::Year>},
    {L"$.Mp3Tag.Comment", L"コメント : String", K::Text, Mp3Text<&Mp3::GetComment>},
    {L"$.Mp3Tag.Genre", L"ジャンル : String", K::Text, Mp3Text<&Mp3::GetGenre>},
    {L"$.Mp3Tag.TrackNo", L"トラック番号 : uint32", K::Unsigned, Mp3Number<&Mp3::TrackNo>},
    kEnd,
};

const QueryPropertyDef kThumb[] = {
    {L"$.Thumb.Count", L"サムネイル数 : uint32", K::Unsigned, ThumbCount},
    kEnd,
};

// EXIF values are looked up by the key strings declared above, not by the property names.
const QueryPropertyDef kExif[] = {
    {L"$.Exif.Version", L"バージョン : String", K::Text, ExifVersion},
    {L"$.Exif.CameraMake", L"カメラのメーカー : String", K::Text, ExifUtf8<kCameraMake>},
    {L"$.Exif.CameraModel", L"カメラのモデル : String", K::Text, ExifUtf8<kCameraModel>},
    {L"$.Exif.DateTime", L"撮影時間 : Date", K::Date, ExifDateTime},
    {L"$.Exif.Software", L"ソフトウェア : String", K::Text, ExifUtf8<kSoftware>},
    {L"$.Exif.Copyright", L"著作権 : String", K::Text, ExifUtf8<kCopyright>},
    {L"$.Exif.Height", L"高さ(JPEG) : int32", K::Signed, ExifInteger<kHeight>},
    {L"$.Exif.Width", L"幅(JPEG) : int32", K::Signed, ExifInteger<kWidth>},
    {L"$.Exif.ImageHeight", L"高さ : int32", K::Signed, ExifInteger<kImageHeight>},
    {L"$.Exif.ImageWidth", L"幅 : int32", K::Signed, ExifInteger<kImageWidth>},
    {L"$.Exif.Orientation", L"画像の向き : int32", K::Signed, ExifInteger<kOrientation>},
    {L"$.Exif.Flash", L"フラッシュ : int32", K::Signed, ExifInteger<kFlash>},
    {L"$.Exif.FocalLength", L"レンズ焦点距離 : double", K::Real, ExifRationalValue<kFocalLength>},
    {L"$.Exif.ExposureTime", L"露出時間 : double", K::Real, ExifRationalValue<kExposureTime>},
    {L"$.Exif.FNumber", L"Ｆ値 : double", K::Real, ExifRationalValue<kFNumber>},
    {L"$.Exif.Aperture", L"絞り : double", K::Real, ExifDouble<kAperture>},
    {L"$.Exif.ShutterSpeed", L"シャッター速度 : double", K::Real, ExifDouble<kShutterSpeed>},
    {L"$.Exif.Distance", L"距離 : double", K::Real, ExifRationalValue<kDistance>},
    {L"$.Exif.ExposureBias", L"露出バイアス : double", K::Real, ExifRationalValue<kExposureBias>},
    {L"$.Exif.Whitebalance", L"ホワイトバランス : int32", K::Signed, ExifInteger<kWhitebalance>},
    {L"$.Exif.MeteringMode", L"測光モード : int32", K::Signed, ExifInteger<kMeteringMode>},
    {L"$.Exif.ExposureProgram", L"露出 : int32", K::Signed, ExifInteger<kExposureProgram>},
    {L"$.Exif.ISOEquivalent", L"ISO : int32", K::Signed, ExifInteger<kISOEquivalent>},
    {L"$.Exif.CompressionLevel", L"圧縮レベル : int32", K::Signed, ExifInteger<kCompressionLevel>},
    {L"$.Exif.XResolution", L"X解像度 : double", K::Real, ExifRationalValue<kXResolution>},
    {L"$.Exif.YResolution", L"Y解像度 : double", K::Real, ExifRationalValue<kYResolution>},
    {L"$.Exif.ResolutionUnit", L"解像度単位 : int32", K::Signed, ExifInteger<kResolutionUnit>},
    {L"$.Exif.Brightness", L"明るさ : double", K::Real, ExifRationalValue<kBrightness>},
    {L"$.Exif.Comment", L"コメント : String", K::Text, ExifUtf8<kComment>},
    kEnd,
};

// $.Exif.GPS.TimeStamp reads seconds of the day, as GpsTimeStamp computes them.
const QueryPropertyDef kExifGps[] = {
    {L"$.Exif.GPS.Version", L"GPS バージョン : String", K::Text, GpsVersion},
    {L"$.Exif.GPS.Latitude", L"GPS 緯度 : String", K::Text, GpsText<kGpsLatitude, ColumnTextExif_GPS_Latitude>},
    {L"$.Exif.GPS.Longitude", L"GPS 経度 : String", K::Text, GpsText<kGpsLongitude, ColumnTextExif_GPS_Longitude>},
    {L"$.Exif.GPS.Altitude", L"GPS 高度 : double", K::Real, ExifRationalValue<kGpsAltitude>},
    {L"$.Exif.GPS.TimeStamp", L"GPS 時間 : int32", K::Unsigned, GpsTimeStamp},
    {L"$.Exif.GPS.ImageDirection", L"GPS 画像の向き : double", K::Real, ExifRationalValue<kGpsImageDirection>},
    {L"$.Exif.GPS.MapDatum", L"GPS 測地系 : String", K::Text, GpsText<kGpsMapDatum, ColumnTextExif_GPS_MapDatum>},
    kEnd,
};

const QueryPropertyTable kTable = {
    kOptions, kOperators, kCatalogProperties, kDvdPhysicalFormat, kDvdPreRecorded,
    kItemProperties, kMp3Tag, kThumb, kExif, kExifGps,
};

const QueryPropertyDef* FindIn(const QueryPropertyDef* list, std::wstring_view name) {
  // A linear search up to the empty name that ends the list. Entries without a reader never match,
  // so "$.Exif" used as a property is unknown.
  for (; list->name[0]; ++list)
    if (list->read && name == list->name) return list;
  return nullptr;
}

// The name at `index` of a list of `count` entries.
std::wstring NameAt(const QueryPropertyDef* list, int count, int index) {
  // An index out of range gives an empty name instead of reading past the list.
  return index >= 0 && index < count ? list[index].name : L"";
}

// substr stops at the end of the name, so a prefix longer than the name never matches.
bool StartsWith(std::wstring_view name, std::wstring_view prefix) { return name.substr(0, prefix.size()) == prefix; }

}  // namespace

const QueryPropertyTable& GetQueryPropertyTable() { return kTable; }

std::wstring GetQueryCatalogPropertyName(int index) {
  // The count leaves out only the ending entry, so the DVD group headers still take indices.
  return NameAt(kCatalogProperties, static_cast<int>(std::size(kCatalogProperties)) - 1, index);
}

std::wstring GetQueryItemPropertyName(int index) {
  return NameAt(kItemProperties, static_cast<int>(std::size(kItemProperties)) - 1, index);
}

const QueryPropertyDef* FindQueryCatalogProperty(std::wstring_view name) {
  // Lists are searched in order and the first match wins; no name appears in two of these lists.
  for (const QueryPropertyDef* list : {kCatalogProperties, kDvdPhysicalFormat, kDvdPreRecorded})
    if (const QueryPropertyDef* def = FindIn(list, name)) return def;
  return nullptr;
}

const QueryPropertyDef* FindQueryItemProperty(std::wstring_view name) {
  for (const QueryPropertyDef* list : {kItemProperties, kMp3Tag, kThumb, kExif, kExifGps})
    if (const QueryPropertyDef* def = FindIn(list, name)) return def;
  return nullptr;
}

bool TestQueryProperty(const QueryPropertyDef& def, QueryOperator op, const QueryValue& value,
                       const QueryTarget& target) {
  // An entry without a reader never passes.
  if (!def.read) return false;
  std::wstring local;
  QueryReading reading;
  // With a run state, its buffer is reused by every test on that thread. Without one, a local
  // string holds the text for this test only, and it lives until the comparison ends.
  reading.buffer = target.state ? &target.state->Buffer() : &local;
  // A missing value fails the test for every operator, "!=" included.
  if (!def.read(target, reading)) return false;
  return CompareQueryReading(def.kind, reading, op, value, target.state);
}

bool MatchCatalogProperty(const std::wstring& name, QueryOperator op, const QueryValue& value,
                          const QueryTarget& target, bool* result) {
  *result = false;
  const QueryPropertyDef* def = FindQueryCatalogProperty(name);
  if (def) {
    *result = target.catalog && TestQueryProperty(*def, op, value, target);
    return true;
  }
  // A DVD group decides every name under it, without a record as well.
  return StartsWith(name, kDvdPhysicalGroup) || StartsWith(name, kDvdPreRecordedGroup);
}

bool MatchItemProperty(const std::wstring& name, QueryOperator op, const QueryValue& value,
                       const QueryTarget& target, bool* result) {
  *result = false;
  const QueryPropertyDef* def = FindQueryItemProperty(name);
  // Unknown item names, group headers included, return false and leave `result` false.
  if (!def) return false;
  *result = target.item && TestQueryProperty(*def, op, value, target);
  return true;
}
