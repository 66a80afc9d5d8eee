/*
 * The keyword search's worker thread. SetRequest copies the document, finder, tag filter and
 * category before Start. Run queues the filtered catalogs into the walk, runs it with a keyword
 * tester built from the finder, and posts one final message to the dialog. OnRunFailed posts the
 * failure message when the run itself fails.
 */
#include "Search/SearchThread.h"

#include "Catalog/HDXDoc.h"
#include "Search/KeywordTester.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "util/WordList.h"

using fqx::ProgressMessage;

CSearchThread::CSearchThread(fqx::MessageBridge& bridge, fqx::MessageTargetId dialog)
    : m_bridge(bridge), m_dialog(dialog), m_walk(&bridge, dialog) {}

// Stopping and waiting here makes the thread end before the walk and the finder are destroyed.
CSearchThread::~CSearchThread() { StopAndWait(); }

void CSearchThread::SetRequest(const SearchRequest& request) {
  m_document = request.m_document;
  m_finder = request.m_finder;
  m_tagFilter = request.m_tag;
  // A missing category gives id 0, and id 0 means all catalogs.
  m_categoryId = request.m_category ? request.m_category->m_id : 0;
  m_allCatalogs = m_categoryId == 0;
}

uint32_t CSearchThread::Run() {
  // A missing finder searches items.
  const bool catalogs = m_finder && m_finder->m_options.m_switches[SearchOptions::kTargetCatalogs] != 0;
  m_walk.SetTarget(catalogs ? hdx::SearchTarget::kCatalogs : hdx::SearchTarget::kItems);
  // The walk polls this thread's cancel flag.
  m_walk.SetCancelCheck([this] { return IsCancelRequested(); });
  if (m_document) {
    for (const hdx::CatalogPtr& catalog : m_document->m_catalogs) {
      if (!catalog || (!m_allCatalogs && catalog->m_categoryId != m_categoryId)) continue;
      // A catalog without a common tag is still added, with `tagged` false, so the walk can show
      // its name.
      const bool tagged = m_tagFilter.empty() || HasCommonTag(m_tagFilter, catalog->m_tag);
      m_walk.AddCatalog(catalog.get(), true, tagged);
    }
  }
  const hdx::SearchOutcome outcome = m_walk.Run(hdx::KeywordTesterFactory(m_finder));
  m_outOfMemory = outcome == hdx::SearchOutcome::kNoMemory;
  // Any outcome but kCompleted, a cancel included, posts WM_APP_WORKER_FAILED.
  m_bridge.Post(m_dialog, outcome == hdx::SearchOutcome::kCompleted ? ProgressMessage::WM_APP_WORKER_DONE
                                                                    : ProgressMessage::WM_APP_WORKER_FAILED);
  return 0;
}

uint32_t CSearchThread::OnRunFailed(const fqx::FqxRunFailure& failure) {
  m_outOfMemory = failure.outOfMemory;
  m_bridge.Post(m_dialog, ProgressMessage::WM_APP_WORKER_FAILED);
  return kRunFailed;
}
