/*
 * Runs the three dialogs in turn on one work created here. Each of the first two lives in its own
 * scope, so it is destroyed before the next dialog opens.
 */
#include "Compare/CompareFilesCommand.h"

#include <wx/defs.h>

#include "Compare/CompareFilesBeginDlg.h"
#include "Compare/CompareFilesResultDlg.h"
#include "Compare/CompareFilesRunningDlg.h"

namespace hdx {

int RunCompareFilesCommand(wxWindow* parent, HDXDoc* document, fqx::MessageBridge& bridge,
                           fqx::MessageTargetId mainWindow) {
  if (!document) return wxID_CANCEL;
  auto work = std::make_shared<CompareFileWork>();
  work->m_document = document;
  {
    CCompareFilesBeginDlg begin(parent, work);
    if (begin.ShowModal() != wxID_OK) return wxID_CANCEL;
  }
  {
    CCompareFilesRunningDlg running(parent, bridge, work, mainWindow);
    if (running.ShowModal() != wxID_OK) return wxID_CANCEL;
  }
  CCompareFilesResultDlg result(parent, work);
  // Its return value is ignored, so closing the result dialog in any way still counts as OK.
  result.ShowModal();
  return wxID_OK;
}

}  // namespace hdx
