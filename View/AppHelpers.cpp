/*
 * Thin wxWidgets wrappers for clipboard text, the first open document, theme folder icons, masked
 * image-list adds and status-bar text.
 */
#include "View/AppHelpers.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/statusbr.h>

#include <vector>

#include "Catalog/HDXDoc.h"
#include "View/FqxMfcHelpers.h"

bool CopyTextToClipboard(size_t length, const std::wstring& text) {
  if (!wxTheClipboard->Open()) return false;
  wxTheClipboard->Clear();
  // substr caps the text at `length`; a length beyond the text's size copies all of it.
  const bool placed = wxTheClipboard->SetData(new wxTextDataObject(text.substr(0, length)));
  wxTheClipboard->Close();
  // Keeps the text after the program ends where a clipboard manager runs.
  if (placed) wxTheClipboard->Flush();
  return placed;
}

HDXDoc* FindActiveDoc() {
  if (!wxTheApp || !wxTheApp->GetTopWindow()) return nullptr;
  std::vector<HDXDoc*> documents;
  fqx::GetAllDocuments(documents);
  // The first of all open documents is taken as the active one.
  return documents.empty() ? nullptr : documents.front();
}

wxIcon GetFolderSmallIcon() { return wxArtProvider::GetIcon(wxART_FOLDER, wxART_OTHER, wxSize(16, 16)); }

wxIcon GetOpenFolderSmallIcon() { return wxArtProvider::GetIcon(wxART_FOLDER_OPEN, wxART_OTHER, wxSize(16, 16)); }

bool AddMaskedBitmap(wxImageList& list, const wxBitmap& bitmap) {
  if (!bitmap.IsOk()) return false;
  // wxImageList::Add returns -1 on failure, so only a non-negative index counts as success.
  return list.Add(bitmap, wxColour(255, 0, 255)) >= 0;
}

void SetFrameStatusText(wxWindow* window, int pane, const std::wstring& text) {
  auto* frame = wxDynamicCast(wxGetTopLevelParent(window), wxFrame);
  wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
  // Frames with fewer than four panes are left alone, whatever pane was asked for.
  if (bar && bar->GetFieldsCount() >= 4) bar->SetStatusText(text, pane);
}
