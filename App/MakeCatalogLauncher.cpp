/*
 * Passes the frame's make and re-scan requests to the catalog command functions. Each call builds
 * a new context from the launcher's dialogs, the document and the save callback. The dialogs
 * object lives as long as the launcher and is shared by every run.
 */
#include "App/MakeCatalogLauncher.h"

#include <wx/window.h>

#include "Catalog/Task/MakeCatalogCommands.h"

namespace hdx {

MakeCatalogLauncher::MakeCatalogLauncher(wxWindow* parent, fqx::MessageBridge& bridge,
                                         fqx::MessageTargetId mainWindow, HDXDoc& doc,
                                         std::function<bool()> saveDocument)
    : m_dialogs(parent, bridge, mainWindow), m_doc(doc), m_saveDocument(std::move(saveDocument)) {}

bool MakeCatalogLauncher::Make(const std::wstring& drivePath) {
  // The context points at members of this launcher, so it is only valid during this call.
  MakeCatalogCommandContext context{&m_dialogs, &m_doc, m_saveDocument};
  return RunMakeCatalogCommand(context, drivePath);
}

bool MakeCatalogLauncher::Rescan(const CatalogPtr& catalog) {
  MakeCatalogCommandContext context{&m_dialogs, &m_doc, m_saveDocument};
  return RunRescanCommand(context, catalog);
}

}  // namespace hdx
