/*
 * Asks an installed chooser callback for a folder and returns it as an item list, or null when no
 * chooser is set, the chooser declines, or the answer does not parse or lies outside the root. The
 * initial folder and the root are first turned into the desktop's canonical text. The chooser
 * starts at the root when the initial path does not parse.
 */
#include "libfqx/shell/fqx_browse_folder.h"

#include <utility>

#include "libfqx/shell/fqx_shell_folder.h"

namespace fqx {
namespace {

FqxFolderChooser& Chooser() {
  static FqxFolderChooser chooser;
  return chooser;
}

// The path as the desktop parses it: its canonical text, or empty when it
// does not parse.
std::wstring ParsedPath(FqxShellDesktop& desktop, const wchar_t* path) {
  if (!path || !*path) return {};
  FqxPidl list;
  ITEMIDLIST* parsed = nullptr;
  if (desktop.ParseDisplayName(path, &parsed) != S_OK) return {};
  list.Attach(parsed);
  std::wstring text;
  if (desktop.GetDisplayName(list.Get(), &text) != S_OK) return {};
  return text;
}

bool IsInside(const std::wstring& path, const std::wstring& root) {
  if (root == L"/" || path == root) return true;
  // A prefix must end at a separator: under root /home/a, /home/a/b is inside and /home/ab is not.
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == L'/';
}

}  // namespace

FqxFolderChooser SetFolderChooser(FqxFolderChooser chooser) { return std::exchange(Chooser(), std::move(chooser)); }

ITEMIDLIST* BrowseForFolder(const wchar_t* initialPath, void*, uint32_t, const wchar_t* rootPath) {
  if (!Chooser()) return nullptr;
  FqxShellDesktop desktop;
  const std::wstring initial = ParsedPath(desktop, initialPath);
  const std::wstring root = ParsedPath(desktop, rootPath);
  std::wstring chosen;
  if (!Chooser()(kBrowseForFolderTitle, initial.empty() ? root : initial, &chosen)) return nullptr;
  const std::wstring folder = ParsedPath(desktop, chosen.c_str());
  if (folder.empty() || (!root.empty() && !IsInside(folder, root))) return nullptr;
  ITEMIDLIST* list = nullptr;
  desktop.ParseDisplayName(folder, &list);
  return list;
}

}  // namespace fqx
