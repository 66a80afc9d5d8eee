/*
 * Tests the checks behind adding, renaming and deleting categories: validating a name against a
 * parent's children, picking an unused name, and deciding when a deletion needs a question.
 * AddCategory takes a fresh category from the document, names it and attaches it under the given
 * parent.
 */
#include "Catalog/CategoryEdit.h"

#include <gtest/gtest.h>

#include "Catalog/HDXDoc.h"

using namespace hdx;

namespace {

CatalogCategoryPtr AddCategory(HDXDoc& doc, CatalogCategory& parent, const wchar_t* name) {
  CatalogCategoryPtr c = doc.NewCategory();
  c->m_name = name;
  parent.AddChild(c);
  return c;
}

TEST(CategoryEdit, NameChecks) {
  HDXDoc doc;
  CatalogCategory& root = *doc.GetRootCategory();
  const CatalogCategoryPtr music = AddCategory(doc, root, L"Music");
  AddCategory(doc, root, L"Photos");
  struct Case {
    const CatalogCategory* self;
    const wchar_t* name;
    CategoryNameCheck check;
  };
  // self is the category being renamed, or null for a new one. Its own current name passes and a
  // sibling's does not. The match is case-sensitive, so "photos" passes beside "Photos".
  const Case cases[] = {
      {nullptr, L"Video", CategoryNameCheck::kOk},
      {nullptr, L"", CategoryNameCheck::kEmpty},
      {nullptr, L"a/b", CategoryNameCheck::kSlash},
      {nullptr, L"Photos", CategoryNameCheck::kExists},
      {nullptr, L"photos", CategoryNameCheck::kOk},  // case-sensitive
      {music.get(), L"Music", CategoryNameCheck::kOk},  // its own name
      {music.get(), L"Photos", CategoryNameCheck::kExists},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check, CheckCategoryName(root, c.self, c.name)) << c.name;
  EXPECT_TRUE(CategoryNameMessage(CategoryNameCheck::kOk).empty());
  EXPECT_EQ(L"そのカテゴリはすでに存在しています。別の名前をつけてください。",
            CategoryNameMessage(CategoryNameCheck::kExists));
  EXPECT_FALSE(CategoryNameMessage(CategoryNameCheck::kEmpty).empty());
  EXPECT_FALSE(CategoryNameMessage(CategoryNameCheck::kSlash).empty());
}

TEST(CategoryEdit, UnusedNames) {
  HDXDoc doc;
  CatalogCategory& root = *doc.GetRootCategory();
  EXPECT_EQ(L"NewCategory", UnusedCategoryName(root, L"NewCategory"));
  AddCategory(doc, root, L"NewCategory");
  // A taken name gets a numbered suffix, counting up from (2) to the first that is free.
  EXPECT_EQ(L"NewCategory (2)", UnusedCategoryName(root, L"NewCategory"));
  AddCategory(doc, root, L"NewCategory (2)");
  EXPECT_EQ(L"NewCategory (3)", UnusedCategoryName(root, L"NewCategory"));
}

// Deletion asks when something would go with the category, either sub-categories or catalogs filed
// under it; an empty category goes without a question.
TEST(CategoryEdit, DeleteAsksForSubCategoriesAndCatalogs) {
  HDXDoc doc;
  CatalogCategory& root = *doc.GetRootCategory();
  const CatalogCategoryPtr empty = AddCategory(doc, root, L"Empty");
  const CatalogCategoryPtr parent = AddCategory(doc, root, L"Parent");
  AddCategory(doc, *parent, L"Child");
  const CatalogCategoryPtr filed = AddCategory(doc, root, L"Filed");
  CatalogPtr catalog = doc.CreateCatalog();
  catalog->m_categoryId = filed->m_id;
  doc.AddCatalog(catalog);
  EXPECT_FALSE(CategoryDeleteAsks(doc, *empty));
  EXPECT_TRUE(CategoryDeleteAsks(doc, *parent));
  EXPECT_TRUE(CategoryDeleteAsks(doc, *filed));
  // The question names the category inside 「」 brackets.
  EXPECT_NE(std::wstring::npos, CategoryDeleteQuestion(*filed).find(L"「Filed」"));
}

}  // namespace
