// The saving dialog: runs the writer into the temporary file, then the
// compression into the document file, with a bar for the whole job and one
// for the current step. Ends with wxID_OK when the document file was
// written, wxID_CANCEL when either worker failed or the user cancelled
// (LastStatus tells which; the target file is then as it was). A cancel
// that comes once the file has replaced the target is too late: the dialog
// ends with wxID_OK. It closes only once its workers have ended.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CatalogFileStatus.h"
#include "SaveLoad/CatalogProgressDlg.h"

class CCompressThread;
class CWriteCatalogThread;
class HDXDoc;

class CSavingDlg : public hdx::CatalogProgressDlg {
 public:
  enum : int { IDC_PROGRESS_TOTAL = 1075, IDC_PROGRESS_STEP = 1076 };

  // The workers report through `bridge`, which must outlive the dialog.
  CSavingDlg(wxWindow* parent, fqx::MessageBridge& bridge);
  ~CSavingDlg() override;

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override;

  // The whole-job bar while writing: the percent of catalogs done plus the
  // step percent scaled to one catalog, cut toward zero.
  static int WholeJobPosition(int base, double factor, int stepPercent);

  // Set by the document before the dialog runs.
  int m_phase = 1;  // 1 writing, 2 compressing
  HDXDoc* m_document = nullptr;
  std::wstring m_tempPath;
  std::wstring m_targetPath;
  hdx::ThumbChunkSource* m_thumbs = nullptr;

  // The failing worker's outcome after wxID_CANCEL.
  const hdx::CatalogFileStatus& LastStatus() const { return m_status; }
  int GetStepPosition() const;

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void StartWriter();
  void StartCompression();
  // Once the running worker has ended: the next step or the dialog's end.
  void WorkerEnded();
  // Waits for the running worker, keeps its outcome and releases it.
  void FinishWorker();

  hdx::CatalogSaveJob m_job;
  std::unique_ptr<CWriteCatalogThread> m_writer;
  std::unique_ptr<CCompressThread> m_compress;
  hdx::CatalogFileStatus m_status;
  int m_base = 0;
};
