/*
 * Checks and picks category names, and decides whether deleting a category must ask first.
 * CheckCategoryName is the one naming rule: UnusedCategoryName loops over it to find a free name,
 * and CategoryNameMessage turns its outcome into the chooser's text. CategoryDeleteAsks decides
 * whether ConfirmCategoryDelete shows CategoryDeleteQuestion through the prompter.
 * DescribeCategoryTree flattens a subtree into text that editors compare before and after.
 */
#include "Catalog/CategoryEdit.h"

#include "Catalog/HDXDoc.h"
#include "Main/Prompter.h"
#include "libfqx/text/fqx_format.h"

namespace hdx {

CategoryNameCheck CheckCategoryName(const CatalogCategory& parent, const CatalogCategory* self,
                                    const std::wstring& name) {
  if (name.empty()) return CategoryNameCheck::kEmpty;
  if (name.find(L'/') != std::wstring::npos) return CategoryNameCheck::kSlash;
  for (const CatalogCategoryPtr& sibling : parent.m_children) {
    // Skipping `self` by pointer lets a rename keep the category's own name. The match is exact
    // wstring equality.
    if (sibling.get() != self && sibling->m_name == name) return CategoryNameCheck::kExists;
  }
  return CategoryNameCheck::kOk;
}

std::wstring CategoryNameMessage(CategoryNameCheck check) {
  switch (check) {
    case CategoryNameCheck::kOk: return {};
    case CategoryNameCheck::kEmpty: return L"カテゴリ名を入力してください。";
    case CategoryNameCheck::kSlash: return L"カテゴリ名に「/」は使えません。別の名前をつけてください。";
    case CategoryNameCheck::kExists: return L"そのカテゴリはすでに存在しています。別の名前をつけてください。";
  }
  return {};
}

std::wstring UnusedCategoryName(const CatalogCategory& parent, const std::wstring& base) {
  std::wstring name = base;
  // A null `self` counts every child. With children "New" and "New (2)" and base "New": "New"
  // exists, n=2 gives "New (2)", which exists, and n=3 gives "New (3)", which is free. Only
  // kExists goes on looping, so an empty base or one with "/" comes back unchanged.
  for (unsigned n = 2; CheckCategoryName(parent, nullptr, name) == CategoryNameCheck::kExists; ++n)
    name = fqx::FormatString(L"%s (%u)", base.c_str(), n);
  return name;
}

bool CategoryDeleteAsks(const HDXDoc& doc, const CatalogCategory& category) {
  // Any sub-category asks, so catalogs filed below the children need no look here.
  if (!category.m_children.empty()) return true;
  for (const CatalogPtr& catalog : doc.m_catalogs) {
    // The 0 test keeps unfiled catalogs from matching a category of id 0.
    if (catalog->m_categoryId != 0 && catalog->m_categoryId == category.m_id) return true;
  }
  return false;
}

std::wstring CategoryDeleteQuestion(const CatalogCategory& category) {
  return fqx::FormatString(
      L"カテゴリ「%s」を削除してもよろしいですか？（サブカテゴリも削除され、カタログの分類は解除されます）",
      category.m_name.c_str());
}

bool ConfirmCategoryDelete(const HDXDoc& doc, const CatalogCategory& category) {
  // Short-circuit: the prompter is shown only when CategoryDeleteAsks is true; otherwise the
  // delete goes on at once.
  return !CategoryDeleteAsks(doc, category) ||
         GetPrompter().Message(CategoryDeleteQuestion(category), L"Warning", MessageButtons::YesNo,
                               MessageIcon::Warning) == MessageAnswer::Yes;
}

std::wstring DescribeCategoryTree(const CatalogCategory& root) {
  std::wstring text;
  // An explicit stack walks the tree without recursion. Children are pushed in reverse so that
  // they pop in order, giving a preorder walk.
  std::vector<const CatalogCategory*> pending{&root};
  while (!pending.empty()) {
    const CatalogCategory* category = pending.back();
    pending.pop_back();
    // Each entry is id/parent id/name length, then the name. The length keeps names that hold ":"
    // or digits from running into the next entry. Category 5 under 2 named "Music" gives
    // "5/2/5:Music"; a parentless category shows 0 as its parent.
    text += fqx::FormatString(L"%u/%u/%u:", category->m_id, category->m_parent ? category->m_parent->m_id : 0u,
                              static_cast<unsigned>(category->m_name.size()));
    text += category->m_name;
    for (auto it = category->m_children.rbegin(); it != category->m_children.rend(); ++it) pending.push_back(it->get());
  }
  return text;
}

}  // namespace hdx
