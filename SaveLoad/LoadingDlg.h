// The loading dialog: runs the reader over the inflated document file into
// the document, with a bar for the whole job. Ends with wxID_OK when the
// document was filled, wxID_CANCEL when reading failed or was cancelled
// (LastStatus tells which; the document is then as it was). It closes only
// once the reader has ended.
#pragma once

#include <memory>
#include <string>

#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CatalogFileStatus.h"
#include "SaveLoad/CatalogProgressDlg.h"

class CLoadCatalogThread;
class HDXDoc;

class CLoadingDlg : public hdx::CatalogProgressDlg {
 public:
  enum : int { IDC_PROGRESS_TOTAL = 1077, IDC_PROGRESS_STEP = 1078 };

  // The reader reports through `bridge`, which must outlive the dialog.
  CLoadingDlg(wxWindow* parent, fqx::MessageBridge& bridge);
  ~CLoadingDlg() override;

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // Set by the document before the dialog runs.
  HDXDoc* m_document = nullptr;
  std::wstring m_path;        // the inflated file, or the document file as saved
  uint64_t m_bodyOffset = 0;  // non-zero: where the document file's zlib stream starts
  hdx::ThumbChunkSink* m_thumbs = nullptr;

  const hdx::CatalogFileStatus& LastStatus() const { return m_status; }

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  // Once the reader has ended: keeps its outcome, releases it and ends.
  void Finish();

  hdx::CatalogLoadJob m_job;
  std::unique_ptr<CLoadCatalogThread> m_reader;
  hdx::CatalogFileStatus m_status;
};
