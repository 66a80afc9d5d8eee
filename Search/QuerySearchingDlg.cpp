/*
 * Holds the query search's progress dialog and the entry points that run a query text or edit
 * saved ones. The dialog hands its base a factory that builds a CQuerySearchThread, gives it the
 * document and prepares it with the text; when the text fails to parse, the factory drops the
 * worker and marks the dialog. RunQuerySearch reads that mark after the modal loop ends, shows the
 * error and reports failure. The other functions open the query dialog first, then either run the
 * accepted text or store it in the saved queries.
 */
#include "Search/QuerySearchingDlg.h"

#include <wx/dialog.h>

#include "Catalog/HDXDoc.h"
#include "DB/HDXQueryItems.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "Search/QuerySearchDlg.h"
#include "Search/QuerySearchThread.h"
#include "Search/QueryStatus.h"

CQuerySearchingDlg::CQuerySearchingDlg(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc,
                                       const std::wstring& text)
    : CSearchProgressDlg(parent, bridge, Look::kCounters,
                         [this, &doc, text](fqx::MessageBridge& b, fqx::MessageTargetId dialog) {
                           // The lambda keeps its own copy of the text, so the caller's string
                           // need not live on after construction.
                           auto thread = std::make_unique<CQuerySearchThread>(b, dialog);
                           thread->m_document = &doc;
                           m_syntaxError = !PrepareQuerySearch(text, *thread);
                           // A worker whose text did not parse is destroyed here, and the factory
                           // returns an empty pointer.
                           if (m_syntaxError) thread.reset();
                           return std::unique_ptr<fqx::FqxMfcThread>(std::move(thread));
                         }) {}

bool RunQuerySearch(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const std::wstring& text) {
  CQuerySearchingDlg dialog(parent, bridge, doc, text);
  const int result = dialog.ShowModal();
  // The error is shown only after the modal loop has ended, so it never appears on top of the
  // progress dialog.
  if (dialog.SyntaxError())
    hdx::GetPrompter().Message(kQuerySyntaxErrorText, L"", hdx::MessageButtons::Ok, hdx::MessageIcon::Error);
  return result == wxID_OK && !dialog.SyntaxError();
}

void RunQuerySearchCommand(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc) {
  CQuerySearchDlg dialog(parent, GetSys().lastQueryText, false);
  if (dialog.ShowModal() != wxID_OK) return;
  // The run's result is not used here; the command ends whether or not the search finished.
  RunQuerySearch(parent, bridge, doc, dialog.QueryText());
}

bool EditSavedQuery(wxWindow* parent, QueryItem& query) {
  CQuerySearchDlg dialog(parent, query.content, true);
  if (dialog.ShowModal() != wxID_OK) return false;
  query.content = dialog.QueryText();
  // The query is updated in memory first and then written out, so the saved file reflects the new
  // text.
  GetSys().queryItems.UpdateQuery(query);
  GetSys().SaveQueries();
  return true;
}

int32_t NewSavedQuery(wxWindow* parent, const std::wstring& name, int32_t parentId) {
  // The dialog starts from the last query text rather than a blank one.
  CQuerySearchDlg dialog(parent, GetSys().lastQueryText, true);
  if (dialog.ShowModal() != wxID_OK) return 0;
  const int32_t id = GetSys().queryItems.AddQuery(name, dialog.QueryText(), parentId);
  GetSys().SaveQueries();
  return id;
}

bool RunSavedQuery(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const QueryItem& query) {
  return RunQuerySearch(parent, bridge, doc, query.content);
}
