// The texts of the EXIF columns, read from the item's "Exif" record. Each is
// empty for a null item, an item without the record and a record without
// the column's key, and for a stored value of a type the column cannot read
// (nothing beyond a stored value is ever read).
#pragma once

#include <string>

namespace hdx {
class CatalogItem;
}

std::wstring ColumnTextExif_Version(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_CameraMake(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_CameraModel(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_DateTime(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_Software(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_Copyright(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_Height(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_Width(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_ImageHeight(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_ImageWidth(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_Orientation(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_Flash(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_FocalLength(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_ExposureTime(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_FNumber(const hdx::CatalogItem* item);
// From the derived "=ApertureFNumber".
std::wstring ColumnTextExif_Aperture(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_ShutterSpeed(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_Distance(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_ExposureBias(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_WhiteBalance(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_MeteringMode(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_ExposureProgram(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_ISOEquivalent(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_CompressionLevel(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_XResolution(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_YResolution(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_ResolutionUnit(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_Brightness(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_Comment(const hdx::CatalogItem* item);

// GPS texts (ExifGpsColumnText.cpp).
std::wstring ColumnTextExif_GPS_Version(const hdx::CatalogItem* item);
// "deg min sec" (or "deg min") truncated, then a blank and the reference
// letter when one is stored.
std::wstring ColumnTextExif_GPS_Latitude(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_GPS_Longitude(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_GPS_Altitude(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_GPS_TimeStamp(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_GPS_ImageDirection(const hdx::CatalogItem* item);
std::wstring ColumnTextExif_GPS_MapDatum(const hdx::CatalogItem* item);
