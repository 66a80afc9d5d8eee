/*
 * Turns one catalog item into the text of any column kind. ColumnText looks the kind up in
 * ColumnTextGetters and calls the getter found there. Each getter reads a field of the item or of
 * one of its named extension records. Records are found by name and checked with dynamic_cast, so
 * a record stored under the name with another type reads as missing. Numbers become text through
 * std::to_wstring and FormatFixed, and the EXIF getters in the table come from ExifColumnText.cpp
 * and ExifGpsColumnText.cpp.
 */
#include "Columns/ColumnText.h"

#include <cwchar>
#include <iterator>
#include <memory>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItem.h"
#include "Columns/DecimalText.h"

using namespace hdx;

namespace {

// Gives null for a null item and for a record under `name` whose type is not Record, because
// dynamic_cast of a pointer to another type gives null.
template <class Record>
const Record* FindRecord(const CatalogItem* item, const wchar_t* name) {
  if (!item) return nullptr;
  return dynamic_cast<const Record*>(item->FindExtension(name).get());
}

const CatalogExtensionVideoCodec2* FindCodec2(const CatalogItem* item) {
  return FindRecord<CatalogExtensionVideoCodec2>(item, L"VideoCodec2");
}

// Only the first entry is shown and the rest are dropped; an empty list gives the empty text
// instead of calling front() on nothing.
std::wstring FirstOf(const std::vector<std::wstring>& list) { return list.empty() ? std::wstring() : list.front(); }

// The text of one "Mp3Tag" field, empty without the record.
template <class Field>
std::wstring Mp3Text(const CatalogItem* item, Field field) {
  // The field is read only when the record exists, so each lambda below can take its tag as valid.
  const CatalogExtensionMp3Tag* tag = GetMp3TagExtension(item);
  return tag ? field(*tag) : std::wstring();
}

}  // namespace

std::wstring ColumnTextName(const CatalogItem* item) { return item ? item->GetName() : L""; }
std::wstring ColumnTextComment(const CatalogItem* item) { return item ? item->GetComment() : L""; }
std::wstring ColumnTextAttr(const CatalogItem* item) { return GetItemAttributeText(item); }

std::wstring ColumnTextMD5(const CatalogItem* item) { return item ? item->GetMd5() : L""; }
std::wstring ColumnTextCRC32(const CatalogItem* item) { return item ? item->GetCrc32() : L""; }
std::wstring ColumnTextSHA1(const CatalogItem* item) { return item ? item->GetSha1() : L""; }
std::wstring ColumnTextSHA2_256(const CatalogItem* item) { return item ? item->GetSha256() : L""; }
std::wstring ColumnTextSHA2_512(const CatalogItem* item) { return item ? item->GetSha512() : L""; }

std::wstring ColumnTextCATALOG(const CatalogItem* item) {
  // Both the item and its m_catalog pointer are checked, so an item whose m_catalog is null gives
  // the empty text.
  return item && item->m_catalog ? item->m_catalog->m_name : L"";
}

std::wstring ColumnTextPATH(const CatalogItem* item) { return item ? item->GetPath(L'/') : L""; }

std::wstring ColumnTextCodec(const CatalogItem* item) {
  // The "VideoCodec" record gives a single text; the four getters below read the separate
  // "VideoCodec2" record, split into a container and stream lists.
  const auto* codec = FindRecord<CatalogExtensionVideoCodec>(item, L"VideoCodec");
  return codec ? codec->GetText() : L"";
}

std::wstring ColumnTextCodec_Container(const CatalogItem* item) {
  const CatalogExtensionVideoCodec2* codec = FindCodec2(item);
  return codec ? codec->m_container : L"";
}

std::wstring ColumnTextCodec_Video(const CatalogItem* item) {
  const CatalogExtensionVideoCodec2* codec = FindCodec2(item);
  return codec ? FirstOf(codec->m_video) : L"";
}

std::wstring ColumnTextCodec_Audio(const CatalogItem* item) {
  const CatalogExtensionVideoCodec2* codec = FindCodec2(item);
  return codec ? FirstOf(codec->m_audio) : L"";
}

std::wstring ColumnTextCodec_Extra(const CatalogItem* item) {
  const CatalogExtensionVideoCodec2* codec = FindCodec2(item);
  return codec ? FirstOf(codec->m_extra) : L"";
}

std::wstring ColumnTextMp3Tag_TrackName(const CatalogItem* item) {
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) { return t.GetTrack(); });
}

std::wstring ColumnTextMp3Tag_Artist(const CatalogItem* item) {
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) { return t.GetArtist(); });
}

std::wstring ColumnTextMp3Tag_Album(const CatalogItem* item) {
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) { return t.GetAlbum(); });
}

std::wstring ColumnTextMp3Tag_Comment(const CatalogItem* item) {
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) { return t.GetComment(); });
}

std::wstring ColumnTextMp3Tag_Genre(const CatalogItem* item) {
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) { return t.GetGenre(); });
}

std::wstring ColumnTextMp3Tag_Channels(const CatalogItem* item) {
  // Unlike Year and Track, a zero here is printed as "0" and is not left empty.
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) { return std::to_wstring(t.Channels); });
}

std::wstring ColumnTextMp3Tag_BitRate(const CatalogItem* item) {
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) { return std::to_wstring(t.BitRate); });
}

std::wstring ColumnTextMp3Tag_SampleRate(const CatalogItem* item) {
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) { return std::to_wstring(t.SampleRate); });
}

std::wstring ColumnTextMp3Tag_Length(const CatalogItem* item) {
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) {
    // Length is in seconds. For example, 125 gives "2:05", and 3725 gives "1:02:05" (3725/3600 =
    // 1, 3725/60%60 = 2, 3725%60 = 5).
    int s = t.Length;
    // 48 wide characters hold three formatted int values and their two colons.
    wchar_t text[48];
    if (s < 3600)
      swprintf(text, std::size(text), L"%d:%02d", s / 60, s % 60);
    else
      swprintf(text, std::size(text), L"%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return std::wstring(text);
  });
}

std::wstring ColumnTextMp3Tag_Year(const CatalogItem* item) {
  return Mp3Text(
      item, [](const CatalogExtensionMp3Tag& t) { return t.Year > 1600 ? std::to_wstring(t.Year) : std::wstring(); });
}

std::wstring ColumnTextMp3Tag_Track(const CatalogItem* item) {
  return Mp3Text(item, [](const CatalogExtensionMp3Tag& t) {
    return t.TrackNo > 0 ? std::to_wstring(t.TrackNo) : std::wstring();
  });
}

std::wstring ColumnTextElapsedTime(const CatalogItem* item) {
  // GetElapsedDays is printed with two decimals, so 1.5 days gives "1.50"; FormatFixed keeps the
  // point whatever the locale is.
  return item ? FormatFixed(item->GetElapsedDays(), 2) : L"";
}

std::wstring ColumnTextCreateTime(const CatalogItem* item) {
  if (!item) return L"";
  // The property bit tells whether m_createTime holds a value at all; "-" keeps an unset time
  // apart from the empty text given for a null item.
  if (!(item->m_properties & ITEM_PROP_CREATE_TIME)) return L"-";
  return FormatItemTime(item->m_createTime, item->HasArchiveAncestor());
}

// Entries match ColumnKind by position alone, so adding, removing or reordering a kind needs the
// same change here at the same place. A null entry marks a kind with no item text, whose text
// comes from CatalogColumnTextGetters instead. With fewer initializers than COLUMN_KIND_COUNT, the
// remaining entries would be null.
const ColumnTextGetter ColumnTextGetters[COLUMN_KIND_COUNT] = {
    ColumnTextName,
    nullptr,  // Time .. VolumeSN: catalog columns
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    ColumnTextComment,
    nullptr,  // Tag
    ColumnTextSize,
    ColumnTextAttr,
    ColumnTextUpdateTime,
    ColumnTextMD5,
    ColumnTextCRC32,
    ColumnTextSHA1,
    ColumnTextSHA2_256,
    ColumnTextSHA2_512,
    ColumnTextCATALOG,
    ColumnTextPATH,
    ColumnTextCodec,
    ColumnTextCodec_Container,
    ColumnTextCodec_Video,
    ColumnTextCodec_Audio,
    ColumnTextCodec_Extra,
    ColumnTextMp3Tag_TrackName,
    ColumnTextMp3Tag_Artist,
    ColumnTextMp3Tag_Album,
    ColumnTextMp3Tag_Channels,
    ColumnTextMp3Tag_BitRate,
    ColumnTextMp3Tag_SampleRate,
    ColumnTextMp3Tag_Length,
    ColumnTextMp3Tag_Year,
    ColumnTextMp3Tag_Comment,
    ColumnTextMp3Tag_Genre,
    ColumnTextMp3Tag_Track,
    ColumnTextElapsedTime,
    ColumnTextCreateTime,
    ColumnTextExif_Version,
    ColumnTextExif_CameraMake,
    ColumnTextExif_CameraModel,
    ColumnTextExif_DateTime,
    ColumnTextExif_Software,
    ColumnTextExif_Copyright,
    ColumnTextExif_Height,
    ColumnTextExif_Width,
    ColumnTextExif_ImageHeight,
    ColumnTextExif_ImageWidth,
    ColumnTextExif_Orientation,
    ColumnTextExif_Flash,
    ColumnTextExif_FocalLength,
    ColumnTextExif_ExposureTime,
    ColumnTextExif_FNumber,
    ColumnTextExif_Aperture,
    ColumnTextExif_ShutterSpeed,
    ColumnTextExif_Distance,
    ColumnTextExif_ExposureBias,
    ColumnTextExif_WhiteBalance,
    ColumnTextExif_MeteringMode,
    ColumnTextExif_ExposureProgram,
    ColumnTextExif_ISOEquivalent,
    ColumnTextExif_CompressionLevel,
    ColumnTextExif_XResolution,
    ColumnTextExif_YResolution,
    ColumnTextExif_ResolutionUnit,
    ColumnTextExif_Brightness,
    ColumnTextExif_Comment,
    ColumnTextExif_GPS_Version,
    ColumnTextExif_GPS_Latitude,
    ColumnTextExif_GPS_Longitude,
    ColumnTextExif_GPS_Altitude,
    ColumnTextExif_GPS_TimeStamp,
    ColumnTextExif_GPS_ImageDirection,
    ColumnTextExif_GPS_MapDatum,
};

std::wstring ColumnText(const CatalogItem* item, ColumnKind kind) {
  // IsColumnKind is checked before the array is indexed, so an out-of-range kind never reads past
  // the table.
  if (!IsColumnKind(kind) || !ColumnTextGetters[kind]) return L"";
  return ColumnTextGetters[kind](item);
}
