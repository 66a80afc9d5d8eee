// The text of every column kind for an item or a catalog. Texts are made on
// demand from the model, never cached, and the getters change nothing; they
// read the model without a lock (see CatalogItem for who may call when).
#pragma once

#include <string>

#include "Catalog/ItemTexts.h"
#include "Columns/ExifColumnText.h"
#include "Main/ColumnDefinitionTable.h"

namespace hdx {
class Catalog;
class CatalogItem;
}  // namespace hdx

// Every getter gives the empty text for a null item or catalog.
using ColumnTextGetter = std::wstring (*)(const hdx::CatalogItem* item);
using CatalogColumnTextGetter = std::wstring (*)(const hdx::Catalog* catalog);

// Indexed by kind; null for kinds 1 to 7 and 9.
extern const ColumnTextGetter ColumnTextGetters[COLUMN_KIND_COUNT];
// Indexed by kind; null from kind 10 on.
extern const CatalogColumnTextGetter CatalogColumnTextGetters[COLUMN_KIND_COUNT];

// Empty for a kind outside 0 to 73 or without a getter.
std::wstring ColumnText(const hdx::CatalogItem* item, ColumnKind kind);
std::wstring CatalogColumnText(const hdx::Catalog* catalog, ColumnKind kind);

std::wstring ColumnTextName(const hdx::CatalogItem* item);
std::wstring ColumnTextComment(const hdx::CatalogItem* item);
std::wstring ColumnTextAttr(const hdx::CatalogItem* item);
// The stored digests in lower-case hexadecimal.
std::wstring ColumnTextMD5(const hdx::CatalogItem* item);
std::wstring ColumnTextCRC32(const hdx::CatalogItem* item);
std::wstring ColumnTextSHA1(const hdx::CatalogItem* item);
std::wstring ColumnTextSHA2_256(const hdx::CatalogItem* item);
std::wstring ColumnTextSHA2_512(const hdx::CatalogItem* item);
// The name of the item's catalog.
std::wstring ColumnTextCATALOG(const hdx::CatalogItem* item);
// The path inside the catalog joined by "/", the item's own name last.
std::wstring ColumnTextPATH(const hdx::CatalogItem* item);
std::wstring ColumnTextCodec(const hdx::CatalogItem* item);
std::wstring ColumnTextCodec_Container(const hdx::CatalogItem* item);
// The first stream of each list.
std::wstring ColumnTextCodec_Video(const hdx::CatalogItem* item);
std::wstring ColumnTextCodec_Audio(const hdx::CatalogItem* item);
std::wstring ColumnTextCodec_Extra(const hdx::CatalogItem* item);
std::wstring ColumnTextMp3Tag_TrackName(const hdx::CatalogItem* item);
std::wstring ColumnTextMp3Tag_Artist(const hdx::CatalogItem* item);
std::wstring ColumnTextMp3Tag_Album(const hdx::CatalogItem* item);
std::wstring ColumnTextMp3Tag_Channels(const hdx::CatalogItem* item);
std::wstring ColumnTextMp3Tag_BitRate(const hdx::CatalogItem* item);
std::wstring ColumnTextMp3Tag_SampleRate(const hdx::CatalogItem* item);
// "m:ss" below an hour, else "h:mm:ss".
std::wstring ColumnTextMp3Tag_Length(const hdx::CatalogItem* item);
// Empty for years up to 1600.
std::wstring ColumnTextMp3Tag_Year(const hdx::CatalogItem* item);
std::wstring ColumnTextMp3Tag_Comment(const hdx::CatalogItem* item);
std::wstring ColumnTextMp3Tag_Genre(const hdx::CatalogItem* item);
// Empty for track number 0.
std::wstring ColumnTextMp3Tag_Track(const hdx::CatalogItem* item);
// Days between creation and update, "%.2f".
std::wstring ColumnTextElapsedTime(const hdx::CatalogItem* item);
// "-" without a creation time; local time unless inside an archive.
std::wstring ColumnTextCreateTime(const hdx::CatalogItem* item);
