/*
 * Runs one import on a worker thread and builds its result apart from the document. Run opens the
 * source and calls the importer's Import, which files each item through AddItem. AddItem picks or
 * makes the catalog and finds the folder through a per-catalog path index held in the worker's
 * arena, with a one-folder cache. It promotes a file into a folder where needed and indexes the
 * new item. Finish records the status and posts the end message; HandOverImport later passes the
 * kept catalogs and their categories to the document.
 */
#include "SaveLoad/ImportThread.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

#include "Catalog/HDXDoc.h"
#include "Main/LibraryLog.h"
#include "SaveLoad/ImportPathSplitter.h"
#include "SaveLoad/ImportTraversers.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/thread/fqx_app_messages.h"

namespace hdx {

using fqx::ProgressMessage;

namespace {

// Index entries carved from the worker's arena: one per item, so a large
// import makes no allocator call per entry.
template <class T>
struct ArenaAllocator {
  using value_type = T;
  explicit ArenaAllocator(ItemArena* arena) : m_arena(arena) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) : m_arena(other.m_arena) {}
  // Storage comes from the arena's blocks with the type's alignment; deallocate gives the bytes
  // back through the static ItemArena::Release.
  T* allocate(size_t n) { return static_cast<T*>(m_arena->Allocate(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, size_t n) { ItemArena::Release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const ArenaAllocator<U>& other) const {
    return m_arena == other.m_arena;
  }
  ItemArena* m_arena;
};

}  // namespace

// The keys are only path hashes, so colliding paths and items that share a path share a key; every
// lookup therefore compares the full path.
struct ImportThread::PathIndex {
  explicit PathIndex(ItemArena* arena)
      : items(0, std::hash<size_t>(), std::equal_to<size_t>(), ArenaAllocator<std::pair<const size_t, CatalogItem*>>(arena)) {}
  // By the hash of the path.
  std::unordered_multimap<size_t, CatalogItem*, std::hash<size_t>, std::equal_to<size_t>,
                          ArenaAllocator<std::pair<const size_t, CatalogItem*>>>
      items;
};

namespace {

size_t PathHash(std::wstring_view path) { return std::hash<std::wstring_view>{}(path); }

std::vector<const CatalogItem*> ChainFromRoot(const CatalogItem* item) {
  std::vector<const CatalogItem*> chain;
  // Collected from the item upward and then reversed, so the topmost item comes first: an item b
  // in folder a gives root, a, b.
  for (const CatalogItem* p = item; p; p = p->m_parent) chain.push_back(p);
  return {chain.rbegin(), chain.rend()};
}

// Whether the depth-first walk in child order meets `a` before `b`.
bool BeforeInWalk(const CatalogItem* a, const CatalogItem* b) {
  std::vector<const CatalogItem*> ca = ChainFromRoot(a), cb = ChainFromRoot(b);
  size_t i = 0;
  while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
  // In a pre-order walk an ancestor, or the item itself, is met first.
  if (i == ca.size()) return true;  // a is above b
  // When b is above a, or the two have no common top item, a counts as not before b.
  if (i == cb.size() || i == 0) return false;
  // Below the nearest common ancestor, the branch that comes first among its children is walked
  // first.
  const auto& children = static_cast<const CatalogFolder*>(ca[i - 1])->Children();
  for (const CatalogItemPtr& child : children) {
    if (child.get() == ca[i]) return true;
    if (child.get() == cb[i]) return false;
  }
  return false;
}

}  // namespace

ImportThread::ImportThread(const ImportOwner& owner, HDXDoc* document, std::wstring path)
    : m_owner(owner), m_document(document), m_path(std::move(path)) {}

ImportThread::~ImportThread() { StopAndWait(); }

uint32_t ImportThread::Run() {
  if (!m_source) m_source = MakeFileImportSource(m_path);
  ImportInput input;
  // Import runs only when the input opened; otherwise the opening fault becomes the result.
  ImportStatus status = input.Open(*m_source) ? Import(input) : input.Status();
  // A fault that ended the reading loop is the input's to tell.
  if (status.ok() && !input.Status().ok()) status = input.Status();
  Finish(status);
  return m_success ? 0 : 1;
}

void ImportThread::Finish(const ImportStatus& status) {
  m_status = status;
  // A cancel with an ok status leaves m_success at 0 but logs nothing, which the dialog treats as
  // a silent cancel.
  m_success = status.ok() && !IsCancelRequested() ? 1 : 0;
  if (!status.ok()) Log(LOG_CHANNEL_ERROR, L"インポートに失敗しました。 " + ImportStatusText(status));
  if (m_owner.bridge && m_owner.target) m_owner.bridge->Post(m_owner.target, ProgressMessage::WM_APP_IMPORT_END);
}

uint32_t ImportThread::OnRunFailed(const fqx::FqxRunFailure& failure) {
  ImportStatus status;
  status.fault = ImportFault::kNoMemory;
  // Anything other than running out of memory counts as a format fault; its narrow text is widened
  // char by char into the detail.
  if (!failure.outOfMemory) {
    status.fault = ImportFault::kFormat;
    std::string what = failure.what ? failure.what : "";
    status.detail = std::wstring(what.begin(), what.end());
  }
  Finish(status);
  return 1;
}

void ImportThread::ReportProgress(const ImportInput& input) {
  int percent = input.Percent();
  // m_lastPercent starts at -1, so the first report always goes out, and a percent equal to the
  // last one sent is skipped.
  if (percent == m_lastPercent) return;
  m_lastPercent = percent;
  if (m_owner.bridge && m_owner.target)
    m_owner.bridge->Send(m_owner.target, ProgressMessage::WM_APP_IMPORT_PERCENT, static_cast<fqx::MsgWParam>(percent));
}

void ImportThread::DropLine(uint64_t line) {
  // The count before the increment is 0 only for the first dropped line, whose number is kept for
  // the outcome text.
  if (m_droppedLines++ == 0) m_firstDroppedLine = line;
  wchar_t text[64];
  swprintf(text, 64, L"%llu 行目を読み込めませんでした。", static_cast<unsigned long long>(line));
  Log(LOG_CHANNEL_ERROR, text);
}

void ImportThread::DropLines(uint64_t first, uint64_t last) {
  for (uint64_t line = first; line <= last; ++line) DropLine(line);
}

void ImportThread::Log(int channel, const std::wstring& line) { LibraryLogLine(channel, line); }

bool ImportThread::IsKept(const Catalog* catalog) const {
  // A catalog that AddItem made for an item whose folder path was not found, and that never got an
  // item, is not kept; one made by FindOrCreateImportCatalog called directly is always kept.
  return !m_madeForItem.count(catalog) || m_filled.count(catalog);
}

CatalogPtr ImportThread::FindOrCreateImportCatalog(const std::wstring& categoryPath, const std::wstring& catalogName) {
  // With the new-catalog flag set, no name is looked up: a new catalog is always made, and the
  // flag is then cleared.
  if (!m_newCatalog) {
    for (const CatalogPtr& c : m_importedCatalogs)
      if (c->m_name == catalogName) return c;
  }
  auto catalog = std::make_shared<Catalog>();
  catalog->m_name = catalogName;
  platform::GetLocalTime(&catalog->m_time);
  // 0 means no category: an empty path, or one that names nothing, files the catalog nowhere.
  catalog->m_categoryId = 0;
  if (!categoryPath.empty())
    if (CatalogCategoryPtr category = FindOrCreateImportCategory(categoryPath)) catalog->m_categoryId = category->m_id;
  m_importedCatalogs.push_back(catalog);
  m_newCatalog = 0;
  return catalog;
}

CatalogCategoryPtr ImportThread::FindOrCreateImportCategory(const std::wstring& categoryPath) {
  ImportPathSplitter splitter(categoryPath);
  CatalogCategoryPtr parent;
  bool searching = true;
  while (splitter.Next()) {
    if (searching) {
      CatalogCategoryPtr found;
      // Each level is matched by comparing a created category's GetPath() with the prefix taken so
      // far, e.g. "a", then "a/b".
      for (const CatalogCategoryPtr& c : m_createdCategories)
        if (c->GetPath() == splitter.Consumed()) {
          found = c;
          break;
        }
      if (found) {
        parent = found;
        continue;
      }
      searching = false;  // this level and all below it are new
    }
    auto category = std::make_shared<CatalogCategory>();
    category->m_name = splitter.Token();
    // Numbers grow with each push, so the category numbered n stays element n - 1 of
    // m_createdCategories.
    category->m_id = m_nextCategoryNumber++;
    if (parent) parent->AddChild(category);
    m_createdCategories.push_back(category);
    parent = category;
  }
  return parent;
}

CatalogItem* ImportThread::FindByPath(const Catalog& catalog, const std::wstring& path) const {
  auto it = m_index.find(&catalog);
  if (it == m_index.end()) return nullptr;
  CatalogItem* first = nullptr;
  // Among the items that share the path, the one the depth-first walk meets first wins, as a walk
  // of the catalog would return.
  auto [begin, end] = it->second->items.equal_range(PathHash(path));
  for (auto i = begin; i != end; ++i) {
    CatalogItem* candidate = i->second;
    if (candidate->GetPath(L'/') != path) continue;
    if (!first || BeforeInWalk(candidate, first)) first = candidate;
  }
  return first;
}

void ImportThread::IndexItem(const Catalog& catalog, CatalogItem* item, const std::wstring& path) {
  // An item indexed under the cached folder's own path clears the cache, so the next lookup of
  // that path goes back through FindByPath.
  if (m_lastCatalog == &catalog && m_lastPath == path) m_lastFolder = nullptr;
  std::unique_ptr<PathIndex>& index = m_index[&catalog];
  if (!index) index = std::make_unique<PathIndex>(&m_arena);
  index->items.emplace(PathHash(path), item);
}

void ImportThread::UnindexItem(const Catalog& catalog, CatalogItem* item, const std::wstring& path) {
  auto it = m_index.find(&catalog);
  if (it == m_index.end()) return;
  auto [begin, end] = it->second->items.equal_range(PathHash(path));
  for (auto i = begin; i != end; ++i)
    if (i->second == item) {
      it->second->items.erase(i);
      return;
    }
}

bool ImportThread::AddItem(const std::wstring& catalogName, const std::wstring& categoryPath,
                           const std::wstring& folderPath, CatalogItemPtr item) {
  if (!item) return false;
  CatalogPtr catalog;
  // The catalog is found in one of three ways: a forced new one, the current one when its name
  // matches, or the first imported one of that name, made when missing.
  if (m_newCatalog) {
    catalog = FindOrCreateImportCatalog(categoryPath, catalogName);
    // Marked as made for an item, so IsKept drops it unless an item is actually filed into it.
    m_madeForItem.insert(catalog.get());
    m_currentCatalog = catalog;
  } else if (m_currentCatalog && m_currentCatalog->m_name == catalogName) {
    catalog = m_currentCatalog;
  } else {
    for (const CatalogPtr& c : m_importedCatalogs)
      if (c->m_name == catalogName) {
        catalog = c;
        break;
      }
    if (!catalog) {
      catalog = FindOrCreateImportCatalog(categoryPath, catalogName);
      m_madeForItem.insert(catalog.get());
    }
    m_currentCatalog = catalog;
  }
  CatalogFolder* root = catalog->GetRootFolder().get();
  if (!root) return false;

  CatalogFolder* folder = root;
  if (!folderPath.empty()) {
    // Consecutive lines under one folder skip the hash lookup when both the catalog and the path
    // match the cache.
    if (m_lastFolder && m_lastCatalog == catalog.get() && m_lastPath == folderPath) {
      folder = m_lastFolder;
    } else {
      CatalogItem* found = FindByPath(*catalog, folderPath);
      if (!found) return false;
      if (found->IsFolderKind()) {
        folder = static_cast<CatalogFolder*>(found);
        m_lastCatalog = catalog.get();
        m_lastPath = folderPath;
        m_lastFolder = folder;
      } else {
        // Not remembered: moved to the end of its parent, the new folder
        // may now come after a namesake that the walk meets first.
        UnindexItem(*catalog, found, folderPath);
        // A file that is given a child is turned into a folder and indexed again under the same
        // path; m_archivePromotion is passed along.
        folder = PromoteFileToFolder(*found->m_parent, *found, m_archivePromotion != 0);
        IndexItem(*catalog, folder, folderPath);
      }
    }
  }
  // Reused from item to item: one allocation per import, not per item.
  std::wstring& path = m_itemPath;
  path.assign(folderPath);
  if (!folderPath.empty()) path += L'/';
  // E.g. folder path "a/b" and item "c" give "a/b/c"; at the root the result is just "c".
  path.append(item->GetNameView());
  CatalogItem* raw = item.get();
  AppendImportedItem(*folder, std::move(item));
  IndexItem(*catalog, raw, path);
  m_filled.insert(catalog.get());
  return true;
}

namespace {

// The created categories that a kept catalog is filed under, with those
// above them; the others are null in their place (catalogs name categories
// by place) and are taken off their parents, so none reaches the document.
std::vector<CatalogCategoryPtr> CategoriesOfKept(const std::vector<CatalogCategoryPtr>& created,
                                                 const std::vector<CatalogPtr>& kept) {
  std::unordered_set<const CatalogCategory*> used;
  for (const CatalogPtr& catalog : kept) {
    const uint32_t number = catalog->m_categoryId;
    // Category 0, and numbers beyond the created categories, name no created category.
    if (number == 0 || number > created.size()) continue;
    // Climbs toward the top and stops at a category that is already marked, since everything above
    // it is marked too.
    for (const CatalogCategory* c = created[number - 1].get(); c && used.insert(c).second; c = c->m_parent) {
    }
  }
  std::vector<CatalogCategoryPtr> out(created.size());
  for (size_t i = 0; i < created.size(); ++i) {
    const CatalogCategoryPtr& category = created[i];
    if (!category) continue;
    if (used.count(category.get())) {
      out[i] = category;
    } else if (CatalogCategory* parent = category->m_parent) {
      auto& siblings = parent->m_children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), category), siblings.end());
      category->m_parent = nullptr;
    }
  }
  return out;
}

}  // namespace

size_t HandOverImport(ImportThread& worker, HDXDoc& doc) {
  std::vector<CatalogPtr> kept;
  for (const CatalogPtr& catalog : worker.m_importedCatalogs) {
    if (!worker.IsKept(catalog.get())) continue;
    // Each kept catalog's items go through the file-time walk before the hand-over.
    CatalogTrvItemResolveFileTime resolve;
    resolve.WalkChildren(catalog->GetRootFolder().get());
    kept.push_back(catalog);
  }
  if (kept.empty()) return 0;
  doc.AddImportedCatalogs(kept, CategoriesOfKept(worker.m_createdCategories, kept));
  return kept.size();
}

}  // namespace hdx

namespace hdx {

std::wstring ImportOutcomeText(size_t handedOver, const ImportThread& worker) {
  std::wstring text = handedOver ? L"インポートしました。" : L"インポートできるデータがありませんでした。";
  if (worker.DroppedLines()) {
    wchar_t line[160];
    swprintf(line, 160, L"\n\n読み込めなかった行が %llu 行あります (最初は %llu 行目)。",
             static_cast<unsigned long long>(worker.DroppedLines()),
             static_cast<unsigned long long>(worker.FirstDroppedLine()));
    text += line;
  }
  return text;
}

}  // namespace hdx
