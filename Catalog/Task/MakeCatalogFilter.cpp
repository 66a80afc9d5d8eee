/*
 * Compiles the preset's include and exclude lists into wildcard entries, each marked as a name or
 * a path pattern, then answers name and path tests with them. It also acts as a tree traverser
 * that marks the folders whose path fails. Setup fills the lists. Each of the four has-flags
 * decides whether its side takes part at all, so an empty side passes everything or excludes
 * nothing. VisitFolder tests paths in the "/a/b/" form that FilterFolderPath builds.
 */
#include "Catalog/Task/MakeCatalogFilter.h"

#include <algorithm>

#include "Main/LibraryLog.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/text/fqx_wildcard.h"

namespace hdx {

CMakeCatalogFilter::CMakeCatalogFilter() { m_recursive = 1; }

CMakeCatalogFilter::~CMakeCatalogFilter() = default;

bool CMakeCatalogFilter::Setup(const MakeCatalogPreset& preset) {
  // The flags and the failed pattern are cleared before compiling. Every include is compiled
  // before any exclude, so a bad include stops Setup before the excludes are looked at.
  m_hasNameIncludes = m_hasPathIncludes = m_hasNameExcludes = m_hasPathExcludes = 0;
  m_failedPattern.clear();
  for (const std::wstring& pattern : preset.InputFilter)
    if (!AddPattern(pattern, true)) return false;
  for (const std::wstring& pattern : preset.ExcludeFilter)
    if (!AddPattern(pattern, false)) return false;
  return true;
}

bool CMakeCatalogFilter::AddPattern(const std::wstring& pattern, bool include) {
  // A blank pattern counts as success and sets no flag, so empty lines in the preset neither fail
  // Setup nor switch a side on.
  if (pattern.empty()) return true;
  Entry entry;
  std::wstring mask = pattern;
  if (mask.find(L'/') != std::wstring::npos) {
    std::replace(mask.begin(), mask.end(), L'\\', L'/');
    mask = L"*" + mask + L"*";
    entry.isPath = 1;
  }
  (include ? (entry.isPath ? m_hasPathIncludes : m_hasNameIncludes)
           : (entry.isPath ? m_hasPathExcludes : m_hasNameExcludes)) = 1;
  entry.wildcard = std::make_shared<fqx::FqxWildcard>();
  if (!entry.wildcard->Compile(mask.c_str())) {
    LibraryLogLine(LOG_CHANNEL_ERROR, L"boost regex setup failed.");
    // The pattern is kept as the preset holds it, not as the wildcarded mask, so the user sees
    // their own text.
    m_failedPattern = pattern;
    return false;
  }
  (include ? m_includes : m_excludes).push_back(std::move(entry));
  return true;
}

// Only entries of the requested kind are tried, and the first match ends the search.
bool CMakeCatalogFilter::AnyMatches(const std::vector<Entry>& list, int isPath, const std::wstring& text) {
  for (const Entry& entry : list)
    if (entry.isPath == isPath && entry.wildcard->Match(text)) return true;
  return false;
}

bool CMakeCatalogFilter::IncludeName(const std::wstring& name) const {
  return !m_hasNameIncludes || AnyMatches(m_includes, 0, name);
}

bool CMakeCatalogFilter::ExcludeName(const std::wstring& name) const {
  return m_hasNameExcludes && AnyMatches(m_excludes, 0, name);
}

bool CMakeCatalogFilter::IncludePath(const std::wstring& path) const {
  return !m_hasPathIncludes || AnyMatches(m_includes, 1, path);
}

bool CMakeCatalogFilter::ExcludePath(const std::wstring& path) const {
  return m_hasPathExcludes && AnyMatches(m_excludes, 1, path);
}

void CMakeCatalogFilter::VisitFolder(CatalogFolder* folder) {
  const std::wstring path = FilterFolderPath(*folder);
  // The root has no parent and yields an empty path, so it is never tested or marked.
  if (path.empty()) return;
  if (!IncludePath(path) || ExcludePath(path)) {
    folder->m_state |= ITEM_STATE_EXCLUDED;
    LibraryLogLine(LOG_CHANNEL_TRACE, fqx::FormatString(L"exclude %s", path.c_str()));
    return;
  }
  // Example: with the path include "/keep/", the folder "/a/" fails but "/a/keep/" passes, and
  // this loop clears "/a/"'s mark so the container of a kept folder is not removed.
  for (CatalogFolder* p = folder->m_parent; p; p = p->m_parent) p->m_state &= ~ITEM_STATE_EXCLUDED;
}

std::wstring FilterFolderPath(const CatalogItem& folder) {
  if (!folder.m_parent) return std::wstring();
  std::wstring path = folder.GetPath(L'/');
  if (path.empty()) return path;
  // A slash is added only where missing: "Data/Music" becomes "/Data/Music/".
  if (path.back() != L'/') path += L'/';
  if (path.front() != L'/') path.insert(path.begin(), L'/');
  return path;
}

}  // namespace hdx
