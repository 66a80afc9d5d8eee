/*
 * Tracks one current folder as a native path, starting at "/" through OpenDesktop, and converts
 * between item ID lists relative to it and full paths. BindToFolder moves only into an existing
 * directory. Display names join the folder with the list's names, and ParseDisplayName turns a
 * wide path back into a relative list. Each call records its result in m_lastResult, and any call
 * made before OpenDesktop records E_POINTER.
 */
#include "libfqx/shell/fqx_shell_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/codepage.h"

namespace fqx {
namespace {

std::string Join(const std::string& folder, const std::vector<std::string>& names) {
  std::string path = folder;
  for (const std::string& name : names) {
    // A slash is added only when one is missing, so "/" joined with {"a","b"} gives "/a/b".
    if (path.empty() || path.back() != '/') path.push_back('/');
    path += name;
  }
  return path;
}

// The components of `path` ("." dropped, ".." taking one back); false when
// ".." would climb above the start.
bool Components(const std::string& path, std::vector<std::string>* out) {
  size_t start = 0;
  // Using "<=" also visits a trailing empty part. Empty and "." parts are skipped, so "/a//b/"
  // yields {a, b}.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      // "a/../.." fails here on its second "..".
      if (out->empty()) return false;
      out->pop_back();
    } else if (!part.empty() && part != ".") {
      out->push_back(part);
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

HRESULT FqxShellFolder::OpenDesktop() {
  m_folder.emplace(1, '/');  // not = "/": GCC 12 warns falsely (-Wrestrict) on that form
  return S_OK;
}

HRESULT FqxShellFolder::BindToFolder(const ITEMIDLIST* list) {
  if (!m_folder) return m_lastResult = E_POINTER;
  const std::string path = Join(*m_folder, ItemIdListNames(list));
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return m_lastResult = E_FAIL;
  m_folder = path;
  return m_lastResult = S_OK;
}

HRESULT FqxShellFolder::GetDisplayName(const ITEMIDLIST* list, std::wstring* name) {
  if (!m_folder) {
    m_lastResult = E_POINTER;
    return E_FAIL;
  }
  *name = platform::DecodeOsName(Join(*m_folder, ItemIdListNames(list)));
  return m_lastResult = S_OK;
}

HRESULT FqxShellFolder::ParseDisplayName(const std::wstring& path, ITEMIDLIST** list) {
  *list = nullptr;
  if (!m_folder) return m_lastResult = E_POINTER;
  const std::string native = platform::EncodeOsName(path);
  if (native.empty()) return m_lastResult = E_INVALIDARG;
  std::vector<std::string> folder, item;
  // The stored folder has no ".." left to climb, so this result is not checked.
  Components(*m_folder, &folder);
  if (native[0] == '/') {
    if (!Components(native, &item)) return m_lastResult = E_INVALIDARG;
  } else {
    // A relative path is resolved on top of the current folder's components.
    item = folder;
    if (!Components(native, &item)) return m_lastResult = E_INVALIDARG;
  }
  // The resolved path must stay inside the current folder, so "/etc" is rejected when the folder
  // is "/home".
  if (item.size() < folder.size() || !std::equal(folder.begin(), folder.end(), item.begin()))
    return m_lastResult = E_INVALIDARG;
  struct stat st;
  // lstat is used so that a dangling symlink still counts as existing.
  if (lstat(Join("/", item).c_str(), &st) != 0) return m_lastResult = kResultFileNotFound;
  // Dropping the folder's prefix makes the list relative, and the folder itself yields an empty
  // list.
  item.erase(item.begin(), item.begin() + static_cast<std::ptrdiff_t>(folder.size()));
  *list = ItemIdListFromNames(item);
  return m_lastResult = *list ? S_OK : E_OUTOFMEMORY;
}

}  // namespace fqx
