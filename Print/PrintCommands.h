// The print settings command of the main window: the print target (unless
// a preview started from these settings is pending), then the margins and
// page numbers, which print, or ask for the preview. UI thread only.
#pragma once

class HDXDoc;
class wxWindow;

namespace hdx {

enum class PrintSettingOutcome { kCancelled, kPrinted, kPreview };

// `previewPending` is the frame's print-preview flag: when set the target
// dialog is skipped; it is set when the settings end with the preview and
// cleared otherwise. "印刷..." sends wxID_PRINT to `frame` itself; on
// kPreview the caller sends wxID_PREVIEW to the file list.
PrintSettingOutcome RunPrintSettingCommand(wxWindow* frame, HDXDoc& doc, int* previewPending);

}  // namespace hdx
