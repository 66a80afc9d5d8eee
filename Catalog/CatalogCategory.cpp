/*
 * Builds and searches the category tree. AddChild links a child under its parent. FindChild and
 * FindById search a subtree through FindBelow, an explicit-stack depth-first walk, and RemoveById
 * unlinks what FindById finds from its parent's list. GetPath climbs the parent links, so it only
 * gives a full path once a category is attached. Imported categories take ids from the shared
 * counter g_nextCategoryId before they are hung under a root.
 */
#include "Catalog/CatalogCategory.h"

#include <algorithm>
#include <functional>

namespace hdx {

// Starts at 1, so a counted id never equals the root's 0.
uint32_t g_nextCategoryId = 1;

namespace {

// Visits every category below `top` depth-first, each before its children,
// until `fn` returns true; returns the category it stopped at.
const CatalogCategoryPtr* FindBelow(const CatalogCategory& top,
                                    const std::function<bool(const CatalogCategoryPtr&)>& fn) {
  // Each frame is a category and the index of its next child; a child is tested before its own
  // frame is pushed, so `top` itself is never tested.
  std::vector<std::pair<const CatalogCategory*, size_t>> stack{{&top, 0}};
  while (!stack.empty()) {
    auto& [node, next] = stack.back();
    if (next == node->m_children.size()) {
      stack.pop_back();
      continue;
    }
    const CatalogCategoryPtr& child = node->m_children[next++];
    if (fn(child)) return &child;
    stack.emplace_back(child.get(), 0);
  }
  return nullptr;
}

}  // namespace

CatalogCategory::~CatalogCategory() {
  // Deep trees are released without recursion.
  std::vector<CatalogCategoryPtr> pending = std::move(m_children);
  while (!pending.empty()) {
    CatalogCategoryPtr c = std::move(pending.back());
    pending.pop_back();
    // Grandchildren are taken only when this is the last owner; a category still shared elsewhere
    // keeps its subtree and here only loses one reference.
    if (c.use_count() == 1) {
      for (auto& g : c->m_children) pending.push_back(std::move(g));
      c->m_children.clear();
    }
  }
}

void CatalogCategory::AddChild(CatalogCategoryPtr child) {
  if (!child) return;
  // The parent link is a plain pointer; the parent's list holds ownership.
  child->m_parent = this;
  m_children.push_back(std::move(child));
}

CatalogCategoryPtr CatalogCategory::FindChild(const std::wstring& text, bool byPath) const {
  if (!byPath) {
    for (const auto& c : m_children)
      if (c->m_name == text) return c;
    return nullptr;
  }
  // Each candidate's full path from below the root is compared, not a path relative to this
  // category.
  const CatalogCategoryPtr* found = FindBelow(*this, [&](const CatalogCategoryPtr& c) { return c->GetPath() == text; });
  return found ? *found : nullptr;
}

CatalogCategoryPtr CatalogCategory::FindById(uint32_t id) const {
  const CatalogCategoryPtr* found = FindBelow(*this, [id](const CatalogCategoryPtr& c) { return c->m_id == id; });
  return found ? *found : nullptr;
}

bool CatalogCategory::RemoveById(uint32_t id) {
  CatalogCategoryPtr found = FindById(id);
  if (!found || !found->m_parent) return false;
  auto& siblings = found->m_parent->m_children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), found));
  found->m_parent = nullptr;
  return true;
}

std::wstring CatalogCategory::GetPath() const {
  std::vector<const CatalogCategory*> chain;
  for (const CatalogCategory* c = this;; c = c->m_parent) {
    chain.push_back(c);
    // A parent with id 0 ends the climb, so the root's name is left out: root(0) > A(5) > B(7)
    // gives the chain B, A and the path "A/B".
    if (!c->m_parent || c->m_parent->m_id == 0) break;
  }
  std::wstring path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) path += L'/';
    path += (*it)->m_name;
  }
  return path;
}

CatalogCategoryPtr MakeCategory(uint32_t id) {
  auto c = std::make_shared<CatalogCategory>();
  c->m_id = id;
  return c;
}

void AttachImportedCategories(const std::vector<CatalogCategoryPtr>& categories, CatalogCategory* root) {
  // Nulls are skipped and use no id: with the counter at 10, the list {X, null, Y} gives X 10 and
  // Y 11.
  for (const auto& c : categories)
    if (c) c->m_id = g_nextCategoryId++;
  if (!root) return;
  // Only categories without a parent go under the root; the others stay under the parents they
  // came with.
  for (const auto& c : categories)
    if (c && !c->m_parent) root->AddChild(c);
}

}  // namespace hdx
