/*
 * Copies comments from the previous tree onto the new tree by exact "/"-joined path. Run checks
 * the context, counts the old items for the progress percentage, fills m_index from the new tree
 * and sorts it, and only then calls WalkOld. WalkOld recurses through the old tree and looks up
 * each commented item with FindNew.
 */
#include "Catalog/Task/UpdateFixTask.h"

#include <algorithm>

#include "Catalog/Catalog.h"
#include "Catalog/CatalogTraversers.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"

namespace hdx::MakeCatalog {
namespace {

uint32_t CountItems(CatalogItem* root) {
  CatalogTrvItemCounter counter;
  counter.m_recursive = 1;
  root->Accept(counter);
  return static_cast<uint32_t>(counter.m_count);
}

bool PathLess(const std::pair<std::wstring, CatalogItem*>& a, const std::pair<std::wstring, CatalogItem*>& b) {
  return a.first < b.first;
}

}  // namespace

int UpdateFixTask::Run() {
  if (!m_context || !m_context->catalog || !m_context->catalog->GetRootFolder()) return -1;
  m_handled = 0;
  const CatalogFolderPtr oldRoot = m_context->oldRoot;
  // m_total only feeds SetPercent; with no old tree there is nothing to copy and Run returns 0.
  m_total = oldRoot ? CountItems(oldRoot.get()) : 0;
  LibraryLogLine(LOG_CHANNEL_TRACE, fqx::FormatString(L"UpdateFixTask : m_total = %u", m_total));

  CatalogFolder* newRoot = m_context->catalog->GetRootFolder().get();
  m_index.clear();
  // Reserving the new tree's count lets CMakeDB append without regrowing the vector.
  m_index.reserve(CountItems(newRoot));
  CMakeDB db(&m_index);
  newRoot->Accept(db);
  // The sort must finish before any FindNew call, because lower_bound relies on this order.
  std::sort(m_index.begin(), m_index.end(), PathLess);
  m_indexSize = static_cast<uint32_t>(m_index.size());
  LibraryLogLine(LOG_CHANNEL_TRACE, fqx::FormatString(L"UpdateFixTask : DB size = %u", m_indexSize));

  if (IsCancelled()) return -1;
  return oldRoot ? WalkOld(*oldRoot) : 0;
}

CatalogItem* UpdateFixTask::FindNew(const std::wstring& path) const {
  const auto at = std::lower_bound(m_index.begin(), m_index.end(), std::make_pair(path, nullptr), PathLess);
  // lower_bound lands on the first entry not below `path`; only an exact match counts, so "/A"
  // does not find "/a".
  return at != m_index.end() && at->first == path ? at->second : nullptr;
}

int UpdateFixTask::WalkOld(const CatalogFolder& folder) {
  for (const CatalogItemPtr& child : folder.Children()) {
    if (IsCancelled()) return -1;
    if (child->m_properties & ITEM_PROP_COMMENT) {
      if (CatalogItem* found = FindNew(child->GetPath(L'/'))) {
        found->SetComment(child->RawComment());
        found->m_properties |= ITEM_PROP_COMMENT;
      }
    }
    ++m_handled;
    SetPercent(m_handled, m_total);
    // Archive members are walked too: their comments are the user's as well.
    if (child->IsFolderKind()) {
      // A nonzero result from a deeper level, a cancel, ends every level of the recursion at once.
      if (const int result = WalkOld(static_cast<const CatalogFolder&>(*child))) return result;
    }
    ReportProgress();
  }
  return 0;
}

}  // namespace hdx::MakeCatalog
