// The category chooser dialog behind the make-catalog pages, the preset
// editor (with editing) and the search dialog's scope (without).
#pragma once

namespace hdx {

void InstallCategoryChoosers();
void RemoveCategoryChoosers();

}  // namespace hdx
