// The order in which a file manager shows a folder: folders first, then
// names compared without regard to case, runs of digits by their value
// ("a2" before "a10"). A scan can record it as each child's order index.
// Reentrant.
#pragma once

#include <string>
#include <string_view>

namespace hdx {

class CatalogFolder;

// Below 0 when `a` goes first, 0 only for equal texts. Names that differ in
// case alone, or in leading zeros alone, are ordered but stay together.
int CompareShellNames(std::wstring_view a, std::wstring_view b);
// Whether entry `a` goes before entry `b`: folders first, then names.
bool ShellOrderBefore(bool aIsFolder, std::wstring_view a, bool bIsFolder, std::wstring_view b);

// Gives the folder's direct children their order index (0 upwards) and sets
// ITEM_STATE_ORDERED on the folder. Nothing happens when `path` (the
// folder's POSIX path) cannot be opened, when the folder has no children,
// or when a child no longer exists on disk.
void GetItemOrderOnWindows(const std::wstring& path, CatalogFolder* folder);

}  // namespace hdx
