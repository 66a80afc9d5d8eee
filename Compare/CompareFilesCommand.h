// The main window's file comparison command: on the open document, the
// begin dialog, on OK the progress dialog, on OK the result dialog, all on
// one shared work. Nothing happens without a document. UI thread only.
#pragma once

#include "libfqx/thread/fqx_message_bridge.h"
#include "libfqx/thread/fqx_message_target.h"

class HDXDoc;
class wxWindow;

namespace hdx {

// `parent` owns the dialogs; `bridge` carries the worker's messages;
// `mainWindow` (0 for none) receives WM_APP_FLUSH_LOG when folders or files
// could not be read. Returns the work's last dialog result: wxID_OK when
// the result dialog was shown and closed, wxID_CANCEL when a dialog was
// cancelled or there was no document.
int RunCompareFilesCommand(wxWindow* parent, HDXDoc* document, fqx::MessageBridge& bridge,
                           fqx::MessageTargetId mainWindow = 0);

}  // namespace hdx
