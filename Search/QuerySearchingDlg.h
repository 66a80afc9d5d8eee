// The query search's progress dialog and the runs of a query text: from
// the main frame's query command, and the saved queries of the navigator
// (edited in the query dialog and stored, or run directly). UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Search/SearchProgressDlg.h"

class HDXDoc;
struct QueryItem;

// Template 173; the catalog and name lines stay empty. The text becomes
// VantrelSys::lastQueryText when the dialog opens; a text that does not
// parse starts no worker (SyntaxError), so nothing reaches the panels.
class CQuerySearchingDlg : public CSearchProgressDlg {
 public:
  enum : int { IDD = 173 };
  // `bridge` and `doc` must outlive the dialog.
  CQuerySearchingDlg(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const std::wstring& text);
  bool SyntaxError() const { return m_syntaxError; }

 private:
  bool m_syntaxError = false;
};

// Runs `text` under CQuerySearchingDlg; "構文エラー" for a text that does
// not parse. True when the search ran to its end.
bool RunQuerySearch(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const std::wstring& text);

// The main frame's query command: the query dialog on the last query text,
// then the search with the accepted text.
void RunQuerySearchCommand(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc);

// The navigator's saved queries: opens the query dialog in edit mode on the
// query's text; after OK the text is stored in the saved queries
// (VantrelSys::queryItems) and they are written (VantrelSys::SaveQueries).
// True when the text was stored.
bool EditSavedQuery(wxWindow* parent, QueryItem& query);
// A new saved query named `name` under `parentId`: the query dialog in edit
// mode on the last query text; after OK the query is added and the saved
// queries written. Its id, or 0 when cancelled.
int32_t NewSavedQuery(wxWindow* parent, const std::wstring& name, int32_t parentId);
// Runs a saved query at once.
bool RunSavedQuery(wxWindow* parent, fqx::MessageBridge& bridge, HDXDoc& doc, const QueryItem& query);
