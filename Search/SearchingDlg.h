// The keyword search's progress dialog and the run of one search request:
// RunSearch shows CSearchingDlg over `parent`, whose worker (CSearchThread)
// walks the request's catalogs and sends the hits to the result panels, and
// records the search when it ran to its end. UI thread only.
#pragma once

#include "Search/SearchProgressDlg.h"
#include "Search/SearchRequest.h"

class CSearchThread;

class CSearchingDlg : public CSearchProgressDlg {
 public:
  enum : int { IDD = 173 };
  // `bridge` must outlive the dialog; the request's document, finder and
  // category must outlive the run.
  CSearchingDlg(wxWindow* parent, fqx::MessageBridge& bridge, const SearchRequest& request);

 private:
  CSearchThread* m_thread = nullptr;  // owned by the base while it runs
};

// True when the search ran to its end: the last search, the panels'
// settings and the history are then updated (RecordFinishedSearch). After a
// cancel nothing of that changes; the hits sent so far stay in the panels.
bool RunSearch(wxWindow* parent, fqx::MessageBridge& bridge, const SearchRequest& request);
