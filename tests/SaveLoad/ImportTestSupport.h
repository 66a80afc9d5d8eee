// Helpers of the import tests: running a worker over bytes made by the
// test, and a text dump of the catalogs it built.
#pragma once

#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "SaveLoad/ImportThread.h"
#include "platform/codepage.h"

namespace hdxtest {

// Runs the worker on the test's thread over `bytes` (no owner: no messages).
inline void RunImport(hdx::ImportThread& worker, std::string bytes) {
  worker.SetSource(hdx::MakeMemoryImportSource(std::move(bytes)));
  worker.Run();
}

inline std::string Cp932(const std::wstring& text) { return platform::WideToCp932(text); }
inline std::string Utf8(const std::wstring& text) { return platform::WideToUtf8Lossy(text); }

// One line per item, indented by depth: the name, "/" for a folder, "#" for
// an archive, then the size of files and archives.
inline void DumpItems(const hdx::CatalogFolder& folder, int depth, std::string* out) {
  for (const hdx::CatalogItemPtr& child : folder.Children()) {
    *out += std::string(static_cast<size_t>(depth) * 2, ' ') + Utf8(child->m_name);
    if (child->m_kind == hdx::ITEM_KIND_FOLDER) *out += "/";
    if (child->m_kind == hdx::ITEM_KIND_ARCHIVE) *out += "#";
    if (child->m_kind != hdx::ITEM_KIND_FOLDER) *out += " " + std::to_string(child->GetSize());
    *out += "\n";
    if (child->IsFolderKind()) DumpItems(static_cast<const hdx::CatalogFolder&>(*child), depth + 1, out);
  }
}

// "[catalog name] category=N" and its items, for every catalog.
inline std::string DumpCatalogs(const std::vector<hdx::CatalogPtr>& catalogs) {
  std::string out;
  for (const hdx::CatalogPtr& c : catalogs) {
    out += "[" + Utf8(c->m_name) + "]";
    if (c->m_categoryId) out += " category=" + std::to_string(c->m_categoryId);
    out += "\n";
    DumpItems(*c->GetRootFolder(), 1, &out);
  }
  return out;
}

inline std::string DumpCatalogs(const hdx::ImportThread& worker) { return DumpCatalogs(worker.m_importedCatalogs); }

// The item at a "/"-joined path of the catalog, or null.
inline hdx::CatalogItem* ItemAt(const hdx::Catalog& catalog, const std::wstring& path) {
  hdx::CatalogItem* found = nullptr;
  struct Finder : hdx::CatalogItemTraverser {
    std::wstring path;
    hdx::CatalogItem** found;
    void Visit(hdx::CatalogItem* item) override {
      if (!*found && item->m_id != 0 && item->GetPath(L'/') == path) *found = item;
    }
  } finder;
  finder.path = path;
  finder.found = &found;
  finder.WalkChildren(catalog.GetRootFolder().get());
  return found;
}

}  // namespace hdxtest
