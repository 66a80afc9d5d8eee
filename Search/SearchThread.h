// The keyword search's worker: walks the catalogs of the document (all of
// them, or those filed directly under one category), skips those without a
// tag in common with the tag filter (their names are still shown), and
// tests the catalogs or their items with the request's finder through the
// search walk (SearchWalk.h), which sends the hits to the panels and the
// catalog names and hit count to the dialog. Posts WM_APP_WORKER_DONE to the
// dialog last, or WM_APP_WORKER_FAILED after a cancel or a failure.
//
// Owned by the progress dialog on the UI thread: configure, Start, and on
// the final message Wait. Cancel with RequestCancel (any thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Search/SearchRequest.h"
#include "Search/SearchWalk.h"
#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_mfc_thread.h"

class CSearchThread : public fqx::FqxMfcThread {
 public:
  // `bridge` must outlive the worker; `dialog` receives its messages.
  CSearchThread(fqx::MessageBridge& bridge, fqx::MessageTargetId dialog);
  ~CSearchThread() override;

  // Takes the request's document, finder and tag filter; the request's
  // category, or all catalogs when it has none or it is the root.
  void SetRequest(const SearchRequest& request);
  // Throttling clock and threads of the walk (see SearchWalk).
  void SetClock(const platform::TickClock* clock) { m_walk.SetClock(clock); }
  void SetThreadCount(unsigned threads) { m_walk.SetThreadCount(threads); }

  uint32_t Run() override;

  // Read by the dialog while it handles WM_APP_SEARCH_CATALOG_NAME.
  const std::wstring& CatalogName() const { return m_walk.CatalogName(); }
  // Hits delivered; final once Wait returned.
  uint32_t HitCount() const { return m_walk.HitCount(); }
  // Whether the run failed for want of memory; final once Wait returned.
  bool OutOfMemory() const { return m_outOfMemory; }

  HDXDoc* m_document = nullptr;
  hdx::DefaultFinderPtr m_finder;
  uint32_t m_categoryId = 0;
  bool m_allCatalogs = true;
  std::wstring m_tagFilter;

 protected:
  uint32_t OnRunFailed(const fqx::FqxRunFailure& failure) override;

 private:
  fqx::MessageBridge& m_bridge;
  fqx::MessageTargetId m_dialog;
  hdx::SearchWalk m_walk;
  bool m_outOfMemory = false;
};
