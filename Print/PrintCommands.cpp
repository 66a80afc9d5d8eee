/*
 * Runs the print settings command: the target dialog (skipped while a preview is pending), then
 * the margins dialog. The margins dialog's result sets or clears the pending flag and picks the
 * outcome, with anything other than OK or preview counting as cancelled.
 */
#include "Print/PrintCommands.h"

#include <wx/defs.h>

#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Export/ExportInfoDlg.h"
#include "Print/PrintConfigDlg.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx {

PrintSettingOutcome RunPrintSettingCommand(wxWindow* frame, HDXDoc& doc, int* previewPending) {
  LibraryLogLine(LOG_CHANNEL_INFO, L"OnFilePrintSetting");
  VantrelSys& sys = GetSys();
  if (!*previewPending) {
    CExportInfoDlg target(frame, doc, true, sys.printFields);
    if (target.ShowModal() != wxID_OK) return PrintSettingOutcome::kCancelled;
    // The chosen fields are stored only on OK, before the margins dialog checks the page's room
    // against them.
    sys.printFields = target.m_fields;
  }
  CPrintConfigDlg config(frame, sys.options, doc);
  const int result = config.ShowModal();
  *previewPending = result == CPrintConfigDlg::kPreviewResult ? 1 : 0;
  if (result == CPrintConfigDlg::kPreviewResult) return PrintSettingOutcome::kPreview;
  return result == wxID_OK ? PrintSettingOutcome::kPrinted : PrintSettingOutcome::kCancelled;
}

}  // namespace hdx
