/*
 * Builds the search progress dialog with a factory that gives a new CSearchThread the request and
 * keeps a borrowed pointer to it in m_thread, which the catalog-name source reads. RunSearch shows
 * the dialog modally.
 */
#include "Search/SearchingDlg.h"

#include <wx/dialog.h>

#include "Search/SearchThread.h"

CSearchingDlg::CSearchingDlg(wxWindow* parent, fqx::MessageBridge& bridge, const SearchRequest& request)
    : CSearchProgressDlg(parent, bridge, Look::kCounters,
                         [this, request](fqx::MessageBridge& b, fqx::MessageTargetId dialog) {
                           auto thread = std::make_unique<CSearchThread>(b, dialog);
                           thread->SetRequest(request);
                           m_thread = thread.get();
                           return std::unique_ptr<fqx::FqxMfcThread>(std::move(thread));
                         }) {
  // Read while the worker waits for the Send, so the name is the one it set.
  SetCatalogNameSource([this] { return m_thread ? m_thread->CatalogName() : std::wstring(); });
}

bool RunSearch(wxWindow* parent, fqx::MessageBridge& bridge, const SearchRequest& request) {
  CSearchingDlg dialog(parent, bridge, request);
  // Any result other than wxID_OK, such as a cancel, returns false before RecordFinishedSearch
  // runs.
  if (dialog.ShowModal() != wxID_OK) return false;
  RecordFinishedSearch(request);
  return true;
}
