/*
 * Keeps the document model: a category tree rooted at id 0, the catalog list, the id counters, the
 * tag list and the password digest. Changes set the modified flag, then tell views through
 * UpdateAllViews and panels through BroadcastToPanels, in that order. Category ids come from the
 * global g_nextCategoryId and catalog ids from m_nextCatalogId. Both skip 0 and ids already in
 * use, and FixIdsAfterLoad sets them from the highest ids once a file has been read. Two local
 * traversers walk category subtrees: one finds the highest id, and one unfiles catalogs before a
 * category is removed.
 */
#include "Catalog/HDXDoc.h"

#include <algorithm>

#include "Catalog/CatalogRelease.h"
#include "Main/FolderSizeText.h"
#include "Main/LibraryLog.h"
#include "Main/PanelRegistry.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/utf16.h"
#include "util/DigestUtil.h"

using namespace hdx;
using fqx::FrameMessage;

// Null while no document is open. The destructor clears it if it still points at the dying
// document.
HDXDoc* g_pCurrentDoc = nullptr;

namespace {

// Keeps the highest category id of a tree.
class CategoryTrvIdCounter : public CatalogCategoryTraverser {
 public:
  // With m_recursive set, Visit walks the whole subtree; cleared, it looks only at the category it
  // was given.
  CategoryTrvIdCounter() { m_recursive = 1; }
  void Visit(CatalogCategory* category) override {
    std::vector<CatalogCategory*> stack{category};
    // The base's m_stop lets a caller end the walk early.
    while (!stack.empty() && !m_stop) {
      CatalogCategory* c = stack.back();
      stack.pop_back();
      // A tree with ids 0, 3 and 7 leaves 7, and FixIdsAfterLoad then sets the next category id to
      // 8.
      m_highest = std::max(m_highest, c->m_id);
      if (!m_recursive) break;
      for (auto it = c->m_children.rbegin(); it != c->m_children.rend(); ++it) stack.push_back(it->get());
    }
  }
  uint32_t m_highest = 0;
};

// Files every catalog of a category (and, recursively, of the categories
// below it) under no category.
class CategoryTrvNoCategoryMarker : public CatalogCategoryTraverser {
 public:
  explicit CategoryTrvNoCategoryMarker(HDXDoc& doc) : m_doc(doc) { m_recursive = 1; }
  void Visit(CatalogCategory* category) override {
    std::vector<CatalogCategory*> stack{category};
    while (!stack.empty()) {
      CatalogCategory* c = stack.back();
      stack.pop_back();
      for (const CatalogPtr& catalog : m_doc.m_catalogs)
        if (catalog->m_categoryId == c->m_id) catalog->m_categoryId = 0;
      if (!m_recursive) break;
      for (const auto& child : c->m_children) stack.push_back(child.get());
    }
  }
  HDXDoc& m_doc;
};

}  // namespace

// The root gets id 0, which FindCategory answers without a search.
HDXDoc::HDXDoc() : m_rootCategory(MakeCategory(0)) {}

HDXDoc::~HDXDoc() {
  if (g_pCurrentDoc == this) g_pCurrentDoc = nullptr;
}

void HDXDoc::AddView(DocumentView* view) {
  // Null and duplicate views are ignored, so each view gets a hint once.
  if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void HDXDoc::RemoveView(DocumentView* view) { std::erase(m_views, view); }

void HDXDoc::UpdateAllViews(DocumentView* sender, int hint, const void* payload) {
  // Copying the list lets a view add or remove views inside OnUpdate without breaking the loop.
  const std::vector<DocumentView*> views = m_views;
  // The sender is skipped because it made the change itself.
  for (DocumentView* view : views)
    if (view != sender) view->OnUpdate(sender, hint, payload);
}

void HDXDoc::DeleteContents() {
  UpdateAllViews(nullptr, UPDATE_HINT_CLEAR);
  BroadcastToPanels(FrameMessage::WM_APP_DOCUMENT_RESET, 0, 0);
  // A fresh root replaces the whole old tree.
  m_rootCategory = MakeCategory(0);
  // The views have let go above; a large document is freed off this thread.
  ReleaseCatalogs(std::move(m_catalogs));
  // Leaves the list empty whatever state the moved-from vector is in.
  m_catalogs.clear();
  m_nextCatalogId = 1;
  m_lastChangedCatalogId = 0;
  g_nextCategoryId = 1;
}

CatalogCategoryPtr HDXDoc::FindCategory(uint32_t id) const {
  if (id == 0) return m_rootCategory;
  return m_rootCategory->FindById(id);
}

CatalogCategoryPtr HDXDoc::FindCategoryByPath(const std::wstring& path) const {
  return m_rootCategory->FindChild(path, true);
}

CatalogCategoryPtr HDXDoc::NewCategory() {
  while (g_nextCategoryId == 0 || m_rootCategory->FindById(g_nextCategoryId)) ++g_nextCategoryId;
  CatalogCategoryPtr category = MakeCategory(g_nextCategoryId++);
  SetModifiedFlag();
  return category;
}

int HDXDoc::DeleteCategory(uint32_t id) {
  CatalogCategoryPtr category = FindCategory(id);
  if (!category) return 0;
  // Id 0 is the root: it is neither unfiled nor removed, yet the call still reports 1 and sets the
  // modified flag.
  if (id != 0) {
    CategoryTrvNoCategoryMarker marker(*this);
    // Catalogs are unfiled first, while the subtree can still be reached from the root.
    marker.Visit(category.get());
    m_rootCategory->RemoveById(id);
  }
  SetModifiedFlag();
  return 1;
}

CatalogPtr HDXDoc::CreateCatalog() const { return std::make_shared<Catalog>(); }

void HDXDoc::BuildLevels(Catalog& catalog) {
  if (!catalog.m_root) return;
  CatalogTrvItemLevelBuilder levels;
  catalog.m_root->Accept(levels);
}

void HDXDoc::ComputeFolderSizesIfShown(Catalog& catalog) {
  // Options::ShowFolderSize, as the item texts follow it.
  if (!GetShowFolderSizeText() || !catalog.m_root) return;
  CatalogTrvCalcFolderSize sizes;
  catalog.m_root->Accept(sizes);
}

int HDXDoc::AddCatalog(CatalogPtr catalog) {
  if (!catalog) return 0;
  // Ids from a file can reach the top of the range: never hand out 0 or an
  // id in use.
  while (m_nextCatalogId == 0 || FindCatalogById(m_nextCatalogId)) ++m_nextCatalogId;
  // With ids 1, 2 and 3 present and the counter at 2, the loop skips 2 and 3. The catalog gets 4
  // and the counter becomes 5.
  catalog->m_id = m_nextCatalogId++;
  m_catalogs.push_back(catalog);
  m_lastChangedCatalogId = catalog->m_id;
  BuildLevels(*catalog);
  RebuildTagList();
  SetModifiedFlag();
  CatalogRecord record{catalog->m_id, catalog->m_categoryId};
  UpdateAllViews(nullptr, UPDATE_HINT_CREATE_CATALOG, &record);
  // Panels receive the record's address in the wparam, the same record the views got.
  BroadcastToPanels(FrameMessage::WM_APP_CATALOG_ADDED, reinterpret_cast<fqx::MsgWParam>(&record), 0);
  return 1;
}

int HDXDoc::UpdateCatalog(CatalogPtr catalog) {
  if (!catalog) return 0;
  BuildLevels(*catalog);
  ComputeFolderSizesIfShown(*catalog);
  RebuildTagList();
  NotifyCatalogUpdated(catalog->m_id);
  return 1;
}

void HDXDoc::NotifyCatalogUpdated(uint32_t id) {
  m_lastChangedCatalogId = id;
  SetModifiedFlag();
  UpdateAllViews(nullptr, UPDATE_HINT_UPDATE_CATALOG);
  BroadcastToPanels(FrameMessage::WM_APP_CATALOG_UPDATED, id, 0);
}

int HDXDoc::AddCatalogWithId(CatalogPtr catalog, uint32_t id) {
  if (!catalog) return 0;
  // Neither m_nextCatalogId nor the item levels change here; FixIdsAfterLoad and
  // PrepareOpenedCatalogs set them once the whole file is in.
  catalog->m_id = id;
  m_catalogs.push_back(catalog);
  m_lastChangedCatalogId = id;
  ComputeFolderSizesIfShown(*catalog);
  // The tag list is rebuilt once the whole file is in (FixIdsAfterLoad):
  // once per catalog would cost quadratic time on large documents.
  return 1;
}

int HDXDoc::RemoveCatalog(uint32_t id) {
  auto it = std::find_if(m_catalogs.begin(), m_catalogs.end(), [id](const CatalogPtr& c) { return c->m_id == id; });
  if (it == m_catalogs.end()) {
    LibraryLogLine(LOG_CHANNEL_ERROR, L" カタログが見つかりませんでした。");
    return 0;
  }
  // Held until every receiver has dropped its pointers into it.
  CatalogPtr removed = *it;
  m_catalogs.erase(it);
  RebuildTagList();
  m_thumbRebuildNeeded = 1;
  SetModifiedFlag();
  CatalogRecord record{removed->m_id, removed->m_categoryId};
  UpdateAllViews(nullptr, UPDATE_HINT_DELETE_CATALOG, &record);
  BroadcastToPanels(FrameMessage::WM_APP_CATALOG_REMOVED, reinterpret_cast<fqx::MsgWParam>(&record), 0);
  return 1;
}

int HDXDoc::AddImportedCatalogs(const std::vector<CatalogPtr>& catalogs,
                                const std::vector<CatalogCategoryPtr>& categories) {
  AttachImportedCategories(categories, m_rootCategory.get());
  for (const CatalogPtr& catalog : catalogs) {
    if (!catalog) continue;
    // With three categories, index 2 files the catalog under categories[1]'s id, which
    // AttachImportedCategories has just placed in the tree. Index 0, an index past the list or a
    // null entry gives 0.
    uint32_t index = catalog->m_categoryId;
    // An index past the list would name no category: file it under none.
    catalog->m_categoryId = (index > 0 && index <= categories.size() && categories[index - 1])
                                ? categories[index - 1]->m_id
                                : 0;
    // AddCatalog replaces the imported id with a fresh one and announces each catalog on its own.
    AddCatalog(catalog);
  }
  return 1;
}

Catalog* HDXDoc::FindCatalogById(uint32_t id) const { return FindCatalogByIdPtr(id).get(); }

CatalogPtr HDXDoc::FindCatalogByIdPtr(uint32_t id) const {
  for (const CatalogPtr& c : m_catalogs)
    if (c->m_id == id) return c;
  return nullptr;
}

std::wstring HDXDoc::CategoryName(uint32_t categoryId) const {
  CatalogCategoryPtr category = FindCategory(categoryId);
  return category ? category->m_name : std::wstring();
}

CatalogPtr HDXDoc::FindCatalogForVolume(const Catalog* catalog) const {
  if (!catalog) return nullptr;
  // The same volume means equal volume name, root path and serial. The first match is returned,
  // which is the argument itself when it is in the list and comes first.
  for (const CatalogPtr& c : m_catalogs)
    if (c->m_volumeName == catalog->m_volumeName && c->m_rootPath == catalog->m_rootPath &&
        c->m_volumeSerial == catalog->m_volumeSerial)
      return c;
  return nullptr;
}

void HDXDoc::TraverseAllCatalogs(CatalogItemTraverser& walk) {
  for (const CatalogPtr& c : m_catalogs)
    if (c->m_root) c->m_root->Accept(walk);
}

void HDXDoc::RebuildTagList() {
  m_tagList.clear();
  for (const CatalogPtr& c : m_catalogs) {
    const std::wstring& tags = c->m_tag;
    size_t pos = 0;
    // Tags are split on single spaces, and empty pieces are skipped, so "a  b" gives "a" and "b".
    while (pos < tags.size()) {
      size_t end = tags.find(L' ', pos);
      if (end == std::wstring::npos) end = tags.size();
      if (end > pos) m_tagList.push_back(tags.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  // Sorting by UTF-16 units brings equal tags from different catalogs side by side, so unique can
  // drop the repeats.
  std::sort(m_tagList.begin(), m_tagList.end(),
            [](const std::wstring& a, const std::wstring& b) { return platform::CompareUtf16Units(a, b) < 0; });
  m_tagList.erase(std::unique(m_tagList.begin(), m_tagList.end()), m_tagList.end());
}

void HDXDoc::FixIdsAfterLoad() {
  uint32_t highest = 0;
  for (const CatalogPtr& c : m_catalogs) highest = std::max(highest, c->m_id);
  m_nextCatalogId = highest + 1;  // 0 after the top id: AddCatalog skips it
  CategoryTrvIdCounter counter;
  counter.Visit(m_rootCategory.get());
  g_nextCategoryId = counter.m_highest + 1;
  // As with catalog ids, a highest id at the top of the range wraps the counter to 0, and 1 is
  // used instead.
  if (g_nextCategoryId == 0) g_nextCategoryId = 1;
  RebuildTagList();
}

int HDXDoc::SetPassword(const std::wstring& text) {
  std::wstring digest = CalcTextMd5(text);
  // A digest of any length but 32 is refused, and the stored digest is left as it was.
  if (digest.size() != 32) return 0;
  m_passwordDigest = digest;
  SetModifiedFlag();
  return 1;
}

bool HDXDoc::CheckPassword(const std::wstring& text) const {
  std::wstring digest = CalcTextMd5(text);
  // A text whose digest is not 32 characters never matches.
  return digest.size() == 32 && digest == m_passwordDigest;
}
