#include "App/MakeCatalogLauncher.h"

#include "Catalog/Task/MakeCatalogCommands.h"
#include "Main/Prompter.h"

namespace hdx {

namespace {
constexpr wchar_t kChooseFolderTitle[] = L"カタログを作成するフォルダを選んでください";
}  // namespace

MakeCatalogLauncher::MakeCatalogLauncher(wxWindow* parent, fqx::MessageBridge& bridge,
                                         fqx::MessageTargetId mainWindow, HDXDoc& doc,
                                         std::function<bool()> saveDocument)
    : m_dialogs(parent, bridge, mainWindow), m_doc(doc), m_saveDocument(std::move(saveDocument)) {}

bool MakeCatalogLauncher::Make(const std::wstring& drivePath) {
  std::wstring drive = drivePath;
  if (drive.empty() && (!GetPrompter().ChooseFolder(kChooseFolderTitle, L"", &drive) || drive.empty())) return false;
  MakeCatalogCommandContext context{&m_dialogs, &m_doc, m_saveDocument};
  return RunMakeCatalogCommand(context, drive);
}

bool MakeCatalogLauncher::Rescan(const CatalogPtr& catalog) {
  MakeCatalogCommandContext context{&m_dialogs, &m_doc, m_saveDocument};
  return RunRescanCommand(context, catalog);
}

}  // namespace hdx
