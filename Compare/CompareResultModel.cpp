/*
 * Turns a finished work into what the result dialog shows: the summary, the filter test, the flat
 * file list, cell texts and sorting, sibling order, clipboard text and match rows. File lists are
 * gathered depth first with an explicit stack of (folder, next child) pairs, the order the worker
 * compares in. Only SortCompareFiles changes anything, and only the vector it is given.
 */
#include "Compare/CompareResultModel.h"

#include <algorithm>

#include "Catalog/HDXDoc.h"
#include "util/TextCompare.h"

namespace hdx {

std::wstring CompareSummaryText(const CompareFileWork& work) {
  // Kept at zero if the found count ever exceeds the file count; 10 files with 7 found give 3
  // missing.
  const uint64_t missing = work.m_fileCount >= work.m_foundCount ? work.m_fileCount - work.m_foundCount : 0;
  std::wstring text = L"ファイル数: " + std::to_wstring(work.m_fileCount) + L"    見つかった数: " +
                     std::to_wstring(work.m_foundCount) + L"    見つからなかった数: " + std::to_wstring(missing);
  // Without it, what could not be read would pass for all clear.
  if (work.m_unreadCount) text += L"    読み取れなかった数: " + std::to_wstring(work.m_unreadCount);
  return text;
}

bool CompareFilterTakes(const CompareFileNode& node, int filter) {
  if (node.IsFolder()) return false;
  // Any filter value other than COMPARE_FILTER_FOUND acts as not-found.
  return filter == COMPARE_FILTER_FOUND ? node.m_status != COMPARE_STATUS_NOT_FOUND
                                        : node.m_status == COMPARE_STATUS_NOT_FOUND;
}

std::vector<CompareFileNodePtr> CompareFileList(const CompareFileWork& work) {
  std::vector<CompareFileNodePtr> files;
  // The file count is only a size hint for the vector.
  files.reserve(static_cast<size_t>(work.m_fileCount));
  std::vector<std::pair<const CompareFileNode*, size_t>> stack{{work.m_root.get(), 0}};
  while (!stack.empty()) {
    auto& [folder, next] = stack.back();
    if (next == folder->m_children.size()) {
      stack.pop_back();
      continue;
    }
    const CompareFileNodePtr& child = folder->m_children[next++];
    if (child->IsFolder())
      stack.push_back({child.get(), 0});
    else
      files.push_back(child);
  }
  return files;
}

std::wstring CompareListText(const CompareFileNode& node, int column) {
  switch (column) {
    case COMPARE_COLUMN_NAME:
      return node.DisplayName();
    case COMPARE_COLUMN_PATH: {
      // "/a/b.txt" gives "/a", "/b.txt" gives "/" and a path with no slash gives an empty text.
      const size_t slash = node.m_path.rfind(L'/');
      if (slash == std::wstring::npos) return std::wstring();
      // The root's own slash stays, so its files show "/".
      return node.m_path.substr(0, slash == 0 ? 1 : slash);
    }
    default:
      return CompareStatusLabel(node.m_status);
  }
}

void SortCompareFiles(std::vector<CompareFileNodePtr>& files, int column, bool ascending) {
  // Each key is made once per file and paired with it, rather than rebuilt for every comparison;
  // the files are moved out and back.
  auto key = [column](const CompareFileNode& node) -> std::wstring {
    switch (column) {
      case COMPARE_COLUMN_NAME:
        return node.m_findData.name;
      case COMPARE_COLUMN_PATH:
        return node.m_path;
      default:
        return CompareStatusLabel(node.m_status);
    }
  };
  std::vector<std::pair<std::wstring, CompareFileNodePtr>> keyed;
  keyed.reserve(files.size());
  for (CompareFileNodePtr& file : files) keyed.emplace_back(key(*file), std::move(file));
  // The sort is not stable; for descending order equal keys compare neither way.
  std::sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
    const int order = CompareAsciiNoCase(a.first, b.first);
    return ascending ? order < 0 : order > 0;
  });
  files.clear();
  for (auto& [text, file] : keyed) files.push_back(std::move(file));
}

bool CompareTreeBefore(const CompareFileNode& a, const CompareFileNode& b) {
  // Folders come before files whatever their names.
  if (a.IsFolder() != b.IsFolder()) return a.IsFolder();
  return CompareAsciiNoCase(a.DisplayName(), b.DisplayName()) < 0;
}

std::wstring CompareClipboardText(const CompareFileWork& work, int filter) {
  std::wstring text;
  for (const CompareFileNodePtr& file : CompareFileList(work)) {
    if (!CompareFilterTakes(*file, filter)) continue;
    text += file->m_path;
    text += L"\r\n";
  }
  // Drops the final CR LF, so two paths give "a\r\nb" and no match gives an empty text.
  if (!text.empty()) text.resize(text.size() - 2);
  return text;
}

std::vector<CompareMatchRow> CompareMatchRows(const HDXDoc* document, const CompareFileNode& node) {
  std::vector<CompareMatchRow> rows;
  if (!document || node.IsFolder()) return rows;
  // One row for each stored result, in order; a result whose catalog, root or item cannot be found
  // gives no row.
  for (const CompareFileResult& result : node.m_matches) {
    Catalog* catalog = document->FindCatalogById(result.catalogId);
    if (!catalog || !catalog->GetRootFolder()) continue;
    CatalogItem* item = FindItemById(catalog->GetRootFolder().get(), result.itemId);
    if (!item) continue;
    rows.push_back({catalog, item, std::wstring(CompareLevelLabel(result.level)) + L" が一致"});
  }
  return rows;
}

}  // namespace hdx
