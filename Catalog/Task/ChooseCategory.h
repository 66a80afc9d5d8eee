// The category chooser, as the make-catalog pages and the preset editor
// reach it: the window layer installs the chooser dialog here, tests
// install a scripted one. UI thread only.
#pragma once

#include <cstdint>
#include <functional>

class HDXDoc;

namespace hdx {

// Opens the chooser over `doc` with `*categoryId` preselected and editing
// allowed (categories may be made, renamed or deleted in it). True on OK
// with the chosen id (0: none) in `*categoryId`; false leaves it alone.
using CategoryChooser = std::function<bool(HDXDoc& doc, uint32_t* categoryId)>;

// Installs `chooser` (empty: none, every choice is cancelled); returns the
// previous one.
CategoryChooser SetCategoryChooser(CategoryChooser chooser);
bool ChooseCategory(HDXDoc& doc, uint32_t* categoryId);

}  // namespace hdx
