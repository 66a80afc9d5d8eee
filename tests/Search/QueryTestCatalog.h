// A small catalog for the query tests, and a helper that parses a query and
// tests it on one target with and without a run state.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItem.h"
#include "Columns/ColumnTestItems.h"
#include "Search/QueryParser.h"
#include "Search/QueryRunState.h"

namespace querytest {

// Catalog "Photos 2010":
//   photos/            folder
//     abc.JPG          file, 1024 bytes, hidden and archive, a comment, a CRC32
//     big.iso          file, 3,500,000,000 bytes
//   music.zip          archive
//     song.mp3         member
struct TestCatalog {
  TestCatalog() {
    catalog = std::make_shared<hdx::Catalog>();
    catalog->m_name = L"Photos 2010";
    catalog->m_id = 1;
    hdx::CatalogFolder& root = *catalog->GetRootFolder();
    photos = coltest::MakeFolder(L"photos");
    photos->m_attributes = 0x10;
    root.AddChild(photos, 1);
    file = coltest::MakeFile(L"abc.JPG");
    file->m_size = 1024;
    file->m_attributes = 0x22;
    file->SetComment(L"Hello World");
    file->m_properties |= hdx::ITEM_PROP_COMMENT;
    file->SetCrc32(L"0a1b2c3d");
    photos->AddChild(file, 2);
    big = coltest::MakeFile(L"big.iso");
    big->m_size = 3500000000ULL;
    photos->AddChild(big, 3);
    zip = coltest::MakeFolder(L"music.zip", hdx::ITEM_KIND_ARCHIVE);
    zip->m_size = 10;
    root.AddChild(zip, 4);
    member = coltest::MakeFile(L"song.mp3");
    zip->AddChild(member, 5);
  }

  std::shared_ptr<hdx::Catalog> catalog;
  hdx::CatalogFolderPtr photos;
  hdx::CatalogItemPtr file;
  hdx::CatalogItemPtr big;
  hdx::CatalogFolderPtr zip;
  hdx::CatalogItemPtr member;
};

inline QueryTarget ItemTarget(const hdx::CatalogItem& item, const HDXDoc* doc = nullptr) {
  QueryTarget t;
  t.item = &item;
  t.document = doc;
  return t;
}

inline QueryTarget CatalogTarget(const hdx::Catalog& catalog, const HDXDoc* doc = nullptr) {
  QueryTarget t;
  t.catalog = &catalog;
  t.document = doc;
  return t;
}

// Parses `query`, which must parse, and tests it on `target`: once computing
// everything afresh and once through a run state, which must agree.
inline bool Holds(const std::wstring& query, QueryTarget target) {
  ParsedQuery parsed;
  EXPECT_TRUE(QuerySearch(parsed, query)) << QueryCodeName(parsed.m_status.code);
  target.state = nullptr;
  bool fresh = parsed.Evaluate(target);
  QueryRunState state;
  target.state = &state;
  bool kept = parsed.Evaluate(target);
  // Twice through the same state: what it keeps must not change a result.
  bool again = parsed.Evaluate(target);
  EXPECT_EQ(fresh, kept) << "the run state changed the result";
  EXPECT_EQ(kept, again) << "a second test through the state changed the result";
  return kept;
}

}  // namespace querytest
