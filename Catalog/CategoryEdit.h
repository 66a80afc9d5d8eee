// Rules for naming, making and deleting categories, shared by the navigator
// and the category chooser. UI thread (they read the document).
#pragma once

#include <string>

#include "Catalog/CatalogCategory.h"

class HDXDoc;

namespace hdx {

enum class CategoryNameCheck { kOk, kEmpty, kSlash, kExists };

// Whether `name` may be given to a category under `parent`: not empty, no
// "/" (paths join names with it), and no other child of `parent` (any but
// `self`, which may be null) of exactly that name.
CategoryNameCheck CheckCategoryName(const CatalogCategory& parent, const CatalogCategory* self,
                                    const std::wstring& name);
// The chooser's message for a refused name; empty for kOk.
std::wstring CategoryNameMessage(CategoryNameCheck check);

// `base` when no child of `parent` has that name, else "base (2)", "base (3)"
// ..., the first one free.
std::wstring UnusedCategoryName(const CatalogCategory& parent, const std::wstring& base);

// Deleting asks first when the category holds sub-categories or catalogs
// are filed under it or below it.
bool CategoryDeleteAsks(const HDXDoc& doc, const CatalogCategory& category);
std::wstring CategoryDeleteQuestion(const CatalogCategory& category);
// Asks through the prompter when deleting must ask; true: go on.
bool ConfirmCategoryDelete(const HDXDoc& doc, const CatalogCategory& category);

// A text that changes whenever a category is made, renamed, moved or
// deleted below `root`, to tell whether an editor changed the tree.
std::wstring DescribeCategoryTree(const CatalogCategory& root);

}  // namespace hdx
