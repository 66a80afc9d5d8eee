// A small document for the file list and pane tests, made in memory:
//
//   Disc1 (label "DISC1", serial 0x12345678, root path "Photos/2011")
//     docs/            a.txt (100), b.txt (50), sub/deep.bin (1000)
//     photo.jpg (2048, MD5 and CRC32)
//     bundle.zip       archive: inner.txt (7)
//     readme (10)
#pragma once

#include <memory>
#include <string>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogItem.h"
#include "Catalog/HDXDoc.h"

namespace viewtest {

// Builds the catalog tree described above once, on construction, and keeps raw pointers to the
// nodes the tests reach for. Folder and File hand the new item to AddChild as a shared_ptr and
// return only its raw pointer, so each pointer stays usable only while something else still holds
// that item.
struct FileListDoc {
  FileListDoc() {
    catalog = std::make_shared<hdx::Catalog>();
    catalog->ResetRootFolder();
    catalog->m_name = L"Disc1";
    catalog->SetVolumeName(L"DISC1");
    catalog->m_volumeSerial = 0x12345678;
    catalog->SetRootPath(L"Photos\\2011");
    // Points the root folder back at the catalog through a raw pointer, so catalog must stay alive
    // as long as the root is used.
    catalog->GetRootFolder()->m_catalog = catalog.get();
    root = catalog->GetRootFolder().get();
    docs = Folder(root, L"docs");
    File(docs, L"a.txt", 100);
    File(docs, L"b.txt", 50);
    sub = Folder(docs, L"sub");
    File(sub, L"deep.bin", 1000);
    photo = File(root, L"photo.jpg", 2048);
    // Only photo.jpg gets hash fields; the strings are stored as given.
    photo->SetMd5(L"5d41402abc4b2a76b9719d911017c592");
    photo->SetCrc32(L"3610a686");
    // bundle.zip is built as a folder so it can hold inner.txt, but its kind marks it as an
    // archive rather than a plain folder.
    bundle = Folder(root, L"bundle.zip", hdx::ITEM_KIND_ARCHIVE);
    File(bundle, L"inner.txt", 7);
    readme = File(root, L"readme", 10);
    // The catalog joins the document only after its whole tree is built.
    doc.AddCatalog(catalog);
  }

  // The new folder takes its id from the catalog's NewItemId, the same counter File draws from.
  hdx::CatalogFolder* Folder(hdx::CatalogFolder* parent, const std::wstring& name,
                             int kind = hdx::ITEM_KIND_FOLDER) {
    auto folder = std::make_shared<hdx::CatalogFolder>();
    folder->SetName(name);
    folder->m_kind = kind;
    parent->AddChild(folder, catalog->NewItemId());
    return folder.get();
  }
  // Leaves m_kind at whatever CatalogItem sets by default; only name and size are given.
  hdx::CatalogItem* File(hdx::CatalogFolder* parent, const std::wstring& name, uint64_t size) {
    auto item = std::make_shared<hdx::CatalogItem>();
    item->SetName(name);
    item->m_size = size;
    parent->AddChild(item, catalog->NewItemId());
    return item.get();
  }

  HDXDoc doc;
  hdx::CatalogPtr catalog;
  hdx::CatalogFolder* root = nullptr;
  hdx::CatalogFolder* docs = nullptr;
  hdx::CatalogFolder* sub = nullptr;
  hdx::CatalogFolder* bundle = nullptr;
  hdx::CatalogItem* photo = nullptr;
  hdx::CatalogItem* readme = nullptr;
};

}  // namespace viewtest
