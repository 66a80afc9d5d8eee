// The folder browser. The base library has no windows: the program installs
// a folder chooser (the GUI's chooser interface, whose ChooseFolder has this
// very shape) and tests install a scripted one. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "libfqx/shell/fqx_pidl.h"

namespace fqx {

// Asks for a folder with `title`, opening at `start` (empty: the chooser's
// own choice). True with the chosen POSIX path in `*path`.
using FqxFolderChooser =
    std::function<bool(const std::wstring& title, const std::wstring& start, std::wstring* path)>;

// Installs the chooser (empty: none, every browse is cancelled); returns the
// previous one.
FqxFolderChooser SetFolderChooser(FqxFolderChooser chooser);

// The dialog's title.
inline constexpr const wchar_t* kBrowseForFolderTitle = L"フォルダを選択してください";

// The chosen folder's list from the desktop (free it with FreeItemIdList),
// or null when the user cancels. The browser opens at `initialPath`, or at
// `rootPath` when the initial path is null or cannot be parsed. The chooser
// cannot keep the user inside `rootPath`, so a folder chosen outside it
// counts as cancelled. `owner` and `flags` belong to the chooser's window
// and mean nothing here.
ITEMIDLIST* BrowseForFolder(const wchar_t* initialPath, void* owner, uint32_t flags, const wchar_t* rootPath);

}  // namespace fqx
