// The one document: the category tree and the catalogs of the open catalog
// document file, the next ids, the password digest and the tag list.
//
// Every change that other windows follow is announced in this order: a view
// update hint to every view, then a message to the registered panels, then
// (new or opened documents only) the DocumentEvent signal. UI thread only;
// while a loading or saving dialog runs, its worker alone touches the model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogCategory.h"
#include "Catalog/CatalogListRows.h"
#include "Catalog/DocumentHints.h"

namespace hdx {

// A view of the document (the catalog tree, the file list, ...): told of
// changes through update hints, in the order the views were added.
class DocumentView {
 public:
  virtual ~DocumentView() = default;
  virtual void OnUpdate(DocumentView* sender, int hint, const void* payload) = 0;
};

// Sets each item's tree level: the walk's root 0, its children 1, ...
class CatalogTrvItemLevelBuilder : public CatalogItemTraverser {
 public:
  CatalogTrvItemLevelBuilder() {
    m_recursive = 1;
    m_descent = Descent::RecursiveAware;
  }
  void Visit(CatalogItem* item) override { item->m_level = m_depth; }
  int m_depth = 0;

 protected:
  void EnterChildren(CatalogFolder*) override { ++m_depth; }
  void LeaveChildren(CatalogFolder*) override { --m_depth; }
};

struct ThumbArea;

}  // namespace hdx

class HDXDoc : public hdx::CatalogLookup {
 public:
  HDXDoc();
  ~HDXDoc() override;
  HDXDoc(const HDXDoc&) = delete;
  HDXDoc& operator=(const HDXDoc&) = delete;

  // Views receive update hints in the order they were added.
  void AddView(hdx::DocumentView* view);
  void RemoveView(hdx::DocumentView* view);
  void UpdateAllViews(hdx::DocumentView* sender, int hint, const void* payload = nullptr);

  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true) { m_modified = modified; }

  // Announces the clear, then empties the document (ids back to their
  // start); the password digest and the tag list stay.
  void DeleteContents();

  hdx::CatalogCategoryPtr GetRootCategory() const { return m_rootCategory; }
  // Id 0 is the root.
  hdx::CatalogCategoryPtr FindCategory(uint32_t id) const;
  hdx::CatalogCategoryPtr FindCategoryByPath(const std::wstring& path) const;
  // A new unattached category with the next category id.
  hdx::CatalogCategoryPtr NewCategory();
  // Files the category's catalogs (and those below it) under no category
  // and removes it with its subtree; 0 when the id names none.
  int DeleteCategory(uint32_t id);

  hdx::CatalogPtr CreateCatalog() const;
  int AddCatalog(hdx::CatalogPtr catalog);
  int UpdateCatalog(hdx::CatalogPtr catalog);
  // For the file reader: keeps the stored id, announces nothing.
  int AddCatalogWithId(hdx::CatalogPtr catalog, uint32_t id);
  int RemoveCatalog(uint32_t id);
  // Category fields of the catalogs hold 0 or a 1-based index into
  // `categories` on entry.
  int AddImportedCatalogs(const std::vector<hdx::CatalogPtr>& catalogs,
                          const std::vector<hdx::CatalogCategoryPtr>& categories);
  hdx::CatalogPtr FindCatalogByIdPtr(uint32_t id) const;
  hdx::CatalogPtr FindCatalogForVolume(const hdx::Catalog* catalog) const;
  void TraverseAllCatalogs(hdx::CatalogItemTraverser& walk);
  void RebuildTagList();
  void NotifyCatalogUpdated(uint32_t id);

  // After the file is read: next catalog id and next category id from the
  // highest ids present, and the tag list.
  void FixIdsAfterLoad();

  int SetPassword(const std::wstring& text);
  bool CheckPassword(const std::wstring& text) const;

  // The framework's New, Open, Save, Save As and Close, on the UI thread.
  // New and Close work on the model; the others go to the file handler the
  // file layer installed (DocumentFile.h). An open reads into a fresh
  // document and takes its content over only when the whole file was read.
  bool OnNewDocument();
  bool OnOpenDocument(const std::wstring& path);
  bool OnSaveDocument(const std::wstring& path);
  void OnCloseDocument();
  // Reads the header and the leading "pass" and "thmb" chunks of the file
  // at `path` (asking for the password into `doc`) and inflates the body
  // into `tempPath`; the offset of the compressed body. Where the store
  // lies goes to `thumbs`. Throws std::runtime_error with the failure's
  // text, hdx::password_error for a cancelled or wrong password.
  static uint64_t ReadCatalogHeader(const std::wstring& path, HDXDoc* doc, const std::wstring& tempPath,
                                    hdx::ThumbArea* thumbs);
  static bool DecompressCatalogContent(const std::wstring& tempPath, const std::wstring& catalogPath,
                                       uint64_t offset);
  // Item levels and folder sizes of every catalog read into this (not yet
  // shown) document. Touches nothing shared, so the reading worker runs it.
  void PrepareOpenedCatalogs();
  // An opened file's content, read into `loaded` and prepared by
  // PrepareOpenedCatalogs, in place of the current content; then announced
  // as an open, this document being the current one.
  void TakeOpenedContents(HDXDoc& loaded);

  // CatalogLookup
  hdx::Catalog* FindCatalogById(uint32_t id) const override;
  std::wstring CategoryName(uint32_t categoryId) const override;

  hdx::CatalogCategoryPtr m_rootCategory;
  std::vector<hdx::CatalogPtr> m_catalogs;
  uint32_t m_nextCatalogId = 1;
  uint32_t m_lastChangedCatalogId = 0;
  // Set by whoever changes the category tree without a hint; the navigator
  // rebuilds its category branch and clears it.
  bool m_categoriesChanged = false;
  int m_thumbRebuildNeeded = 0;
  std::wstring m_passwordDigest;
  std::vector<std::wstring> m_tagList;

 private:
  void BuildLevels(hdx::Catalog& catalog);
  void ComputeFolderSizesIfShown(hdx::Catalog& catalog);

  std::vector<hdx::DocumentView*> m_views;
  bool m_modified = false;
};

// The open document; set by a successful new or open, cleared on close.
extern HDXDoc* g_pCurrentDoc;
