// Temporary names in the program's private temporary folder, and the
// clean-up of working folders. Any thread.
//
// The clean-up helpers refuse an empty or relative folder: a folder setting
// left empty must never become the current folder or the root.
#pragma once

#include <string>

// A new empty file named `prefix` and a unique part in the private
// temporary folder; its full path, or empty when none could be made.
std::wstring MakeTempFile(const std::wstring& prefix);
// MakeTempFile with the prefix "HDX".
std::wstring MakeDefaultTempFile();

// Deletes every entry of the folder as a file (a link is removed, never
// followed), then the folder itself; the result is the folder's removal.
// The first entry that cannot be deleted (a sub-folder among them) ends the
// walk with false and leaves the folder. False for a folder that cannot be
// listed.
bool DeleteTempFolder(const std::wstring& folder);

// Deletes the entries of the folder that are not folders, writing
// "  Delete '<path>'" to the library log's trace channel for each one
// deleted; failures are silent.
void DeleteFilesInFolder(const std::wstring& folder);

// True for a folder the helpers work on: not empty and absolute.
bool IsUsableFolder(const std::wstring& folder);
