/*
 * Keeps the one installed category chooser in a function-local static and forwards ChooseCategory
 * to it.
 */
#include "Catalog/Task/ChooseCategory.h"

#include <utility>

namespace hdx {
namespace {

CategoryChooser& Installed() {
  static CategoryChooser chooser;
  return chooser;
}

}  // namespace

CategoryChooser SetCategoryChooser(CategoryChooser chooser) { return std::exchange(Installed(), std::move(chooser)); }

bool ChooseCategory(HDXDoc& doc, uint32_t* categoryId) {
  const CategoryChooser& chooser = Installed();
  // An empty chooser counts as a cancel.
  return chooser && chooser(doc, categoryId);
}

}  // namespace hdx
