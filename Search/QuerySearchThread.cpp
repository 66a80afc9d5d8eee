/*
 * Runs a parsed query over the document's catalogs on a worker thread. SetQuery must come before
 * Run; PrepareQuerySearch calls it and also records the text as the last query. Run walks the
 * catalogs with a tester built from the query and posts done or failed to the dialog. OnRunFailed
 * also posts failed and records whether memory ran out.
 */
#include "Search/QuerySearchThread.h"

#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Search/QueryTester.h"
#include "libfqx/thread/fqx_app_messages.h"

using fqx::ProgressMessage;

CQuerySearchThread::CQuerySearchThread(fqx::MessageBridge& bridge, fqx::MessageTargetId dialog)
    : m_bridge(bridge), m_dialog(dialog), m_walk(&bridge, dialog) {}

// Stops the thread and waits for it before the members it uses are destroyed.
CQuerySearchThread::~CQuerySearchThread() { StopAndWait(); }

bool CQuerySearchThread::SetQuery(const std::wstring& text) {
  m_parsed = QuerySearch(m_query, QueryTextForParsing(text));
  return m_parsed;
}

uint32_t CQuerySearchThread::Run() {
  // A query that did not parse would be an empty one, which every target
  // satisfies: refused instead, before the panels hear of a search.
  if (!m_parsed) {
    m_bridge.Post(m_dialog, ProgressMessage::WM_APP_WORKER_FAILED);
    return 0;
  }
  // The parsed query's catalog flag chooses catalogs or items as the walk's targets.
  m_walk.SetTarget(m_query.m_catalog ? hdx::SearchTarget::kCatalogs : hdx::SearchTarget::kItems);
  m_walk.SetCancelCheck([this] { return IsCancelRequested(); });
  // Without a document, no catalog is added.
  if (m_document)
    for (const hdx::CatalogPtr& catalog : m_document->m_catalogs) m_walk.AddCatalog(catalog.get());
  const hdx::SearchOutcome outcome = m_walk.Run(hdx::QueryTesterFactory(m_query, m_document));
  // Only kNoMemory sets the flag, and any outcome other than kCompleted is reported as failed.
  m_outOfMemory = outcome == hdx::SearchOutcome::kNoMemory;
  m_bridge.Post(m_dialog, outcome == hdx::SearchOutcome::kCompleted ? ProgressMessage::WM_APP_WORKER_DONE
                                                                    : ProgressMessage::WM_APP_WORKER_FAILED);
  return 0;
}

uint32_t CQuerySearchThread::OnRunFailed(const fqx::FqxRunFailure& failure) {
  m_outOfMemory = failure.outOfMemory;
  m_bridge.Post(m_dialog, ProgressMessage::WM_APP_WORKER_FAILED);
  return kRunFailed;
}

bool PrepareQuerySearch(const std::wstring& text, CQuerySearchThread& worker) {
  // The text is recorded even when it does not parse.
  GetSys().lastQueryText = text;
  return worker.SetQuery(text);
}
