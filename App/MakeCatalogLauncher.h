// What the main frame's make and re-scan commands run: the make-catalog
// controller on the program's document with the windowed dialogs, from the
// start dialog on. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "Catalog/Catalog.h"
#include "View/WxMakeCatalogDialogs.h"

class HDXDoc;
class wxWindow;

namespace hdx {

class MakeCatalogLauncher {
 public:
  // `parent` owns the dialogs, `bridge` carries the engine's messages,
  // `mainWindow` takes the queued log lines; all outlive the launcher.
  // `saveDocument` saves the document when the preset asks it to.
  MakeCatalogLauncher(wxWindow* parent, fqx::MessageBridge& bridge, fqx::MessageTargetId mainWindow, HDXDoc& doc,
                      std::function<bool()> saveDocument);

  // Makes a catalog, the start dialog suggesting `drivePath` (a mount
  // point; empty: none). False when nothing was added or updated.
  bool Make(const std::wstring& drivePath);
  // Re-scans `catalog` from the volume it was made of.
  bool Rescan(const CatalogPtr& catalog);

 private:
  WxMakeCatalogDialogs m_dialogs;
  HDXDoc& m_doc;
  std::function<bool()> m_saveDocument;
};

}  // namespace hdx
