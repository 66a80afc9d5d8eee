// A small document for the export and print tests, made in memory:
//
//   [1] "Disc,1" in category Media/Music, catalog time 2012/05/06 07:08
//     docs/            attributes none, updated 2011-03-04 05:06 UTC
//       a&b <1>.txt    100, comment with a quote, a backslash and a newline,
//                      CRC32, attributes a and r
//     bundle.zip       archive of 300: inner.txt (7, listed time 2010/01/02 03:04)
//     readme           10, no attributes, no times
//   [2] "Second" without category
//     x                1
#pragma once

#include <memory>
#include <string>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogItem.h"
#include "Catalog/HDXDoc.h"

namespace exporttest {

// Builds a FILETIME from UTC fields through SystemTimeToFileTime; the seconds, milliseconds and
// day of week stay zero from value-initialisation. Exports show these times in the test's local
// zone: docs' 05:06 comes out as 14:06.
inline platform::FILETIME Utc(int y, int mo, int d, int h, int mi) {
  platform::SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(mo);
  st.wDay = static_cast<uint16_t>(d);
  st.wHour = static_cast<uint16_t>(h);
  st.wMinute = static_cast<uint16_t>(mi);
  platform::FILETIME ft = 0;
  platform::SystemTimeToFileTime(st, &ft);
  return ft;
}

// Builds in memory the two-catalog document drawn above. The pointer members point into the trees:
// Folder and File return get() of a shared_ptr whose local copy ends with the call, so each
// pointer lives only as long as its parent keeps the child it was given.
struct ExportDoc {
  ExportDoc() {
    // The category path Media/Music, which the hits case of the HTML test shows in its Category
    // cell.
    auto media = doc.NewCategory();
    media->m_name = L"Media";
    doc.GetRootCategory()->AddChild(media);
    auto music = doc.NewCategory();
    music->m_name = L"Music";
    media->AddChild(music);

    first = NewCatalog(L"Disc,1");
    first->m_categoryId = music->m_id;
    // The third field stays 0 and the day follows it: this time exports as 2012/05/06 07:08, with
    // no zone shift, unlike the update times.
    first->m_time = {2012, 5, 0, 6, 7, 8, 0, 0};
    docs = Folder(first, first->GetRootFolder().get(), L"docs");
    docs->m_attributes = 0x10;
    // The golden HTML row for docs shows <DIR> in its Size cell.
    docs->m_properties &= ~hdx::ITEM_PROP_SIZE;
    docs->m_updateTime = Utc(2011, 3, 4, 5, 6);
    CatalogItem* a = File(first, docs, L"a&b <1>.txt", 100);
    a->m_attributes = 0x21;
    a->SetComment(L"say \"hi\"\\now\nnext");
    a->m_properties |= hdx::ITEM_PROP_COMMENT;
    a->SetCrc32(L"3610a686");
    // 15:30 UTC crosses midnight in the test zone: it exports as 2011/03/05 00:30.
    a->m_updateTime = Utc(2011, 3, 4, 15, 30);
    // The archive kind makes bundle.zip a folder whose child's Dir cell reads bundle.zip, yet its
    // own row keeps the plain odd or even class, not dir_.
    bundle = Folder(first, first->GetRootFolder().get(), L"bundle.zip", hdx::ITEM_KIND_ARCHIVE);
    bundle->m_size = 300;
    // With the flag cleared, the Update Time cell of bundle.zip is empty.
    bundle->m_properties &= ~hdx::ITEM_PROP_UPDATE_TIME;
    bundle->m_attributes = 0;
    inner = File(first, bundle, L"inner.txt", 7);
    inner->m_updateTime = Utc(2010, 1, 2, 3, 4);
    readme = File(first, first->GetRootFolder().get(), L"readme", 10);
    // Assigning the flags replaces the defaults File set, so readme's attribute and time cells
    // stay empty.
    readme->m_properties = hdx::ITEM_PROP_NAME | hdx::ITEM_PROP_SIZE;
    // The id given here is the one that OutputTarget::catalogIds refers to.
    doc.AddCatalogWithId(first, 1);

    second = NewCatalog(L"Second");
    second->m_time = {2013, 1, 0, 1, 0, 0, 0, 0};
    x = File(second, second->GetRootFolder().get(), L"x", 1);
    x->m_properties = hdx::ITEM_PROP_NAME | hdx::ITEM_PROP_SIZE;
    doc.AddCatalogWithId(second, 2);
  }

  using CatalogItem = hdx::CatalogItem;
  using CatalogFolder = hdx::CatalogFolder;

  // Resets the root folder, then points it back at its catalog through a raw pointer owned by the
  // returned shared_ptr.
  static hdx::CatalogPtr NewCatalog(const std::wstring& name) {
    auto catalog = std::make_shared<hdx::Catalog>();
    catalog->ResetRootFolder();
    catalog->m_name = name;
    catalog->GetRootFolder()->m_catalog = catalog.get();
    return catalog;
  }
  // The item id comes from the catalog, so ids are distinct within one catalog, not across the
  // document.
  static CatalogFolder* Folder(const hdx::CatalogPtr& catalog, CatalogFolder* parent, const std::wstring& name,
                               int kind = hdx::ITEM_KIND_FOLDER) {
    auto folder = std::make_shared<CatalogFolder>();
    folder->SetName(name);
    folder->m_kind = kind;
    folder->m_properties = hdx::ITEM_PROP_NAME | hdx::ITEM_PROP_SIZE | hdx::ITEM_PROP_ATTRIBUTES |
                           hdx::ITEM_PROP_UPDATE_TIME;
    parent->AddChild(folder, catalog->NewItemId());
    return folder.get();
  }
  static CatalogItem* File(const hdx::CatalogPtr& catalog, CatalogFolder* parent, const std::wstring& name,
                           uint64_t size) {
    auto item = std::make_shared<CatalogItem>();
    item->SetName(name);
    item->m_size = size;
    item->m_properties = hdx::ITEM_PROP_NAME | hdx::ITEM_PROP_SIZE | hdx::ITEM_PROP_ATTRIBUTES |
                         hdx::ITEM_PROP_UPDATE_TIME;
    parent->AddChild(item, catalog->NewItemId());
    return item.get();
  }

  HDXDoc doc;
  hdx::CatalogPtr first, second;
  CatalogFolder* docs = nullptr;
  CatalogFolder* bundle = nullptr;
  CatalogItem* inner = nullptr;
  CatalogItem* readme = nullptr;
  CatalogItem* x = nullptr;
};

}  // namespace exporttest
