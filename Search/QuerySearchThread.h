// The query search's worker: evaluates a parsed query on every catalog of
// the document (CATALOG queries) or on every item of every catalog, archives
// entered like folders, through the search walk (SearchWalk.h), which sends
// the hits to the panels and the hit count to the dialog. Posts
// WM_APP_WORKER_DONE to the dialog last, or WM_APP_WORKER_FAILED after a
// cancel or a failure.
//
// Owned by the progress dialog on the UI thread: PrepareQuerySearch (or
// SetQuery), Start, and on the final message Wait. Cancel with
// RequestCancel (any thread).
#pragma once

#include <cstdint>
#include <string>

#include "Search/QueryParser.h"
#include "Search/SearchWalk.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

class HDXDoc;

class CQuerySearchThread : public fqx::FqxMfcThread {
 public:
  // `bridge` must outlive the worker; `dialog` receives its messages.
  CQuerySearchThread(fqx::MessageBridge& bridge, fqx::MessageTargetId dialog);
  ~CQuerySearchThread() override;

  // Parses the text, its line breaks read as blanks. False for a text that
  // does not parse (Status() says where): such a worker refuses to search
  // and, started anyway, posts only WM_APP_WORKER_FAILED.
  bool SetQuery(const std::wstring& text);
  const QueryParseStatus& Status() const { return m_query.m_status; }
  bool SearchesCatalogs() const { return m_query.m_catalog; }

  // Throttling clock and threads of the walk (see SearchWalk).
  void SetClock(const platform::TickClock* clock) { m_walk.SetClock(clock); }
  void SetThreadCount(unsigned threads) { m_walk.SetThreadCount(threads); }

  uint32_t Run() override;

  // Hits delivered; final once Wait returned.
  uint32_t HitCount() const { return m_walk.HitCount(); }
  // Whether the run failed for want of memory; final once Wait returned.
  bool OutOfMemory() const { return m_outOfMemory; }

  // Read by the walk's threads; the modal dialog keeps it unchanged.
  HDXDoc* m_document = nullptr;

 protected:
  uint32_t OnRunFailed(const fqx::FqxRunFailure& failure) override;

 private:
  fqx::MessageBridge& m_bridge;
  fqx::MessageTargetId m_dialog;
  hdx::SearchWalk m_walk;
  bool m_outOfMemory = false;
  ParsedQuery m_query;
  bool m_parsed = false;
};

// What the query progress dialog does before it starts its worker: the text
// becomes VantrelSys::lastQueryText (also when it does not parse, so the
// query dialog offers it again), then the worker parses it. False for a
// text that does not parse: the caller shows kQuerySyntaxErrorText and does
// not start the worker, so nothing reaches the panels.
bool PrepareQuerySearch(const std::wstring& text, CQuerySearchThread& worker);
