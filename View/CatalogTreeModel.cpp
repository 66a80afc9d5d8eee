/*
 * Helpers behind the catalog tree and navigator panes, kept free of any window. They decode the
 * value each tree item carries and filter the document's catalogs for a navigator choice. They
 * also list and order a folder's sub-folders, find which unfilled folders a drill must fill,
 * debounce selection announcements through an injected clock, and place saved queries under their
 * parents.
 */
#include "View/CatalogTreeModel.h"

#include <algorithm>
#include <cwctype>

#include "Catalog/HDXDoc.h"
#include "platform/win_time.h"

namespace hdx {

// The list runs item first, so for values [folder 7, folder 3, catalog 5] the catalog is 5 and the
// folder is 7; a lone top-level catalog value gives folder 0.
void TreeItemIds(const std::vector<uint32_t>& selfToTop, uint32_t* catalogId, uint32_t* folderId) {
  uint32_t catalog = 0;
  for (uint32_t value : selfToTop) {
    if (TreeValueKindOf(value) == TREE_VALUE_CATALOG) {
      catalog = TreeValueId(value);
      break;
    }
  }
  if (catalogId) *catalogId = catalog;
  if (folderId) *folderId = selfToTop.size() > 1 ? TreeValueId(selfToTop.front()) : 0;
}

bool CatalogHasTag(const Catalog& catalog, const std::wstring& tag) {
  if (!(catalog.m_properties & CATALOG_PROP_TAG)) return false;
  const std::wstring& text = catalog.m_tag;
  size_t pos = 0;
  // Words are split on blanks and tabs only, so for the text "Foo  bar" the tag "BAR" matches the
  // second word.
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == L' ' || text[pos] == L'\t')) ++pos;
    size_t end = pos;
    while (end < text.size() && text[end] != L' ' && text[end] != L'\t') ++end;
    // The end > pos test skips empty words, so an empty tag never matches.
    if (end > pos && end - pos == tag.size()) {
      bool same = true;
      for (size_t i = 0; i < tag.size() && same; ++i) same = std::towlower(text[pos + i]) == std::towlower(tag[i]);
      if (same) return true;
    }
    pos = end;
  }
  return false;
}

std::vector<Catalog*> CatalogsToShow(const HDXDoc& doc, const CatalogFilter& filter) {
  std::vector<Catalog*> out;
  CatalogCategoryPtr category;
  // The category is looked up once; an unknown id returns an empty list without scanning, and a
  // catalog matches only by direct equality of its category id.
  if (filter.kind == CatalogFilter::kCategory) {
    category = doc.FindCategory(filter.categoryId);
    if (!category) return out;
  }
  for (const CatalogPtr& catalog : doc.m_catalogs) {
    switch (filter.kind) {
      case CatalogFilter::kAll: out.push_back(catalog.get()); break;
      case CatalogFilter::kCategory:
        if (catalog->m_categoryId == category->m_id) out.push_back(catalog.get());
        break;
      case CatalogFilter::kTag:
        if (CatalogHasTag(*catalog, filter.tag)) out.push_back(catalog.get());
        break;
    }
  }
  return out;
}

bool HasTreeChild(const CatalogFolder* folder) {
  if (!folder) return false;
  // Only the kind is checked, so a folder holding nothing but files gets no placeholder.
  for (const CatalogItemPtr& child : folder->Children()) {
    if (child->IsFolderKind()) return true;
  }
  return false;
}

bool TreeLabelLess(const std::wstring& a, const std::wstring& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const wint_t x = std::towlower(a[i]), y = std::towlower(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Equal folded text of equal length falls back to raw units: "ABC" sorts before "abc" because
  // 'A' is less than 'a'.
  return a < b;
}

std::vector<CatalogItem*> TreeChildren(const CatalogFolder* folder) {
  std::vector<CatalogItem*> out;
  if (!folder) return out;
  for (const CatalogItemPtr& child : folder->Children()) {
    if (child->IsFolderKind()) out.push_back(child.get());
  }
  // Stable sorting keeps document order among equal order indices or equal labels.
  if (folder->m_state & ITEM_STATE_ORDERED) {
    std::stable_sort(out.begin(), out.end(), [](const CatalogItem* a, const CatalogItem* b) {
      return static_cast<uint32_t>(a->m_orderIndex) < static_cast<uint32_t>(b->m_orderIndex);
    });
  } else {
    std::stable_sort(out.begin(), out.end(),
                     [](const CatalogItem* a, const CatalogItem* b) { return TreeLabelLess(a->m_name, b->m_name); });
  }
  return out;
}

std::vector<CatalogFolder*> DrillChain(CatalogItem* item) {
  std::vector<CatalogFolder*> chain;
  // Example: for an item whose parents are C, B, A (root) with A already filled, the walk collects
  // C and B and the reverse gives [B, C], so filling runs from the top down.
  for (CatalogFolder* folder = item ? item->m_parent : nullptr; folder; folder = folder->m_parent) {
    if (folder->m_state & ITEM_STATE_CHILDREN_FILLED) break;
    chain.push_back(folder);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

void ClearTreeFilled(CatalogFolder* root) {
  if (!root) return;
  // The constructor sets the walk to recurse, so the bit clears on the root and every descendant.
  CatalogTrvItemClearFlags walk(ITEM_STATE_CHILDREN_FILLED);
  walk.Walk(root);
}

void SelectionDebounce::Changed(uint32_t catalogId, uint32_t folderId) {
  m_pending = Selection{catalogId, folderId};
  // Each change replaces the pending one and pushes the due time out again, so a burst of changes
  // is announced once, for the last.
  m_due = m_clock.NowMs() + kDelayMs;
}

uint64_t SelectionDebounce::Remaining() const {
  const uint64_t now = m_clock.NowMs();
  // The now < m_due test keeps the unsigned subtraction from wrapping once the due time has
  // passed.
  return m_pending && now < m_due ? m_due - now : 0;
}

std::optional<SelectionDebounce::Selection> SelectionDebounce::TakeDue() {
  if (!m_pending || m_clock.NowMs() < m_due) return std::nullopt;
  std::optional<Selection> out = m_pending;
  // Clearing it here means each pending selection is returned at most once.
  m_pending.reset();
  return out;
}

std::vector<int> PlaceQueries(const std::vector<QueryItem>& queries) {
  std::vector<int> parents;
  parents.reserve(queries.size());
  for (size_t i = 0; i < queries.size(); ++i) {
    int parent = -1;
    // Only earlier entries are searched: ids [5, 6, 7] with parent ids [0, 5, 9] place as [-1, 0,
    // -1], the third having no parent shown before it.
    if (queries[i].parentId != 0) {
      for (size_t j = 0; j < i; ++j) {
        if (queries[j].id == queries[i].parentId) {
          parent = static_cast<int>(j);
          break;
        }
      }
    }
    parents.push_back(parent);
  }
  return parents;
}

}  // namespace hdx
