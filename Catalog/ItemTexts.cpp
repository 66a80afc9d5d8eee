/*
 * Formats an item's size, attributes and update time as list texts. Stored UTC times are turned to
 * local time except for items under an archive. A null item or a catalog row gives an empty text.
 */
#include "Catalog/ItemTexts.h"

#include <cwchar>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogItem.h"

using namespace hdx;

std::wstring FormatFileTime(platform::FILETIME time) {
  platform::SYSTEMTIME st{};
  platform::FileTimeToSystemTime(time, &st);
  return FormatSystemTimeMinutes(st);
}

std::wstring FormatItemTime(platform::FILETIME utc, bool insideArchive) {
  platform::FILETIME shown = utc;
  if (!insideArchive) platform::FileTimeToLocalFileTime(utc, &shown);
  return FormatFileTime(shown);
}

std::wstring GetItemSizeText(const CatalogItem* item) {
  if (!item || item->m_kind == ITEM_KIND_CATALOG_ROW) return L"";
  if (item->m_kind == ITEM_KIND_FOLDER) {
    // A folder shows its size only when the setting is on and the folder carries a size; otherwise
    // it reads "<DIR>".
    if (GetShowFolderSizeText() && (item->m_properties & ITEM_PROP_FOLDER_SIZE))
      return L"(" + FormatGroupedNumber(item->GetSize()) + L")";
    return L"<DIR>";
  }
  if (!(item->m_properties & ITEM_PROP_SIZE)) return L"-";
  return FormatGroupedNumber(item->m_size);
}

std::wstring GetItemAttributeText(const CatalogItem* item) {
  if (!item || item->m_kind == ITEM_KIND_CATALOG_ROW) return L"";
  if (!(item->m_properties & ITEM_PROP_ATTRIBUTES)) return L"-";
  std::wstring text;
  // The letters always come in a, h, r, s order, whatever the bit order; e.g. attributes 0x21 give
  // "ar".
  if (item->m_attributes & 0x20) text += L'a';
  if (item->m_attributes & 0x2) text += L'h';
  if (item->m_attributes & 0x1) text += L'r';
  if (item->m_attributes & 0x4) text += L's';
  return text;
}

std::wstring GetItemUpdateTimeText(const CatalogItem* item) {
  if (!item || item->m_kind == ITEM_KIND_CATALOG_ROW) return L"";
  if (!(item->m_properties & ITEM_PROP_UPDATE_TIME)) return L"-";
  return FormatItemTime(item->m_updateTime, item->HasArchiveAncestor());
}
