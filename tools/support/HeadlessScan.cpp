#include "support/HeadlessScan.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Catalog/Task/DriveOfFolder.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Catalog/Task/MakeCatalogWizard.h"
#include "Main/LogQueue.h"
#include "support/HeadlessMakeCatalog.h"

namespace hdxtool {
namespace {

// Whether `choice` ("#N" or a name, empty for any) chooses `catalog`.
bool Chooses(const std::wstring& choice, const hdx::Catalog& catalog) {
  if (choice.empty()) return true;
  if (choice.size() > 1 && choice[0] == L'#' &&
      choice.find_first_not_of(L"0123456789", 1) == std::wstring::npos)
    return choice.substr(1) == std::to_wstring(catalog.m_id);
  return catalog.m_name == choice;
}

}  // namespace

ScanResult ScanFolderInto(HDXDoc& doc, const std::string& folder, const std::optional<MakeCatalogPreset>& preset,
                          bool update, const std::wstring& catalogName, const ScanSettings& settings) {
  ScanResult result;
  HeadlessMakeCatalogDialogs dialogs;
  if (!update || preset) dialogs.preset = preset;
  char resolved[PATH_MAX];
  struct stat st;
  if (!realpath(folder.c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
    result.end = ScanEnd::kNoFolder;
    return result;
  }
  std::wstring notADrive, mountsUnread;
  if (!hdx::DriveOfFolder(resolved, &dialogs.drive, &dialogs.rootFolder, &notADrive, &mountsUnread)) {
    result.end = notADrive.empty() ? ScanEnd::kNoDrive : ScanEnd::kNotADrive;
    result.why = notADrive.empty() ? mountsUnread : notADrive;
    return result;
  }

  hdx::MakeCatalogWizard wizard(dialogs, &doc, dialogs.drive.m_root);
  wizard.m_onContext = [&](MakeCatalogContext& context) {
    if (settings.arcMgr) context.arcMgr = settings.arcMgr;
    if (!settings.extractFolder.empty()) context.extractFolder = settings.extractFolder;
    context.workers = settings.workers;
    context.documentPath = settings.document;
  };
  dialogs.finished = [&](CMakeCatalogThread2& engine) {
    result.items = engine.Context().fileCount.load() + engine.Context().folderCount.load();
    result.unread = engine.Context().unread;
  };
  if (update) {
    // The catalogs the catalog tree could re-scan here: the folder's volume
    // and root, and the one chosen when one is. Look-alike volumes give
    // several, and only the user can tell which. A label and serial this
    // user cannot learn may be any volume's (every FUSE volume reads "" and
    // 0, root the real ones): then every catalog of the root folder may be
    // the volume's, and the user always chooses.
    const bool known = dialogs.drive.m_volumeKnown;
    std::vector<hdx::CatalogPtr> matching;
    for (const hdx::CatalogPtr& c : doc.m_catalogs)
      if ((!known || (c->m_volumeName == dialogs.drive.m_volumeLabel &&
                      c->m_volumeSerial == dialogs.drive.m_volumeSerialNumber)) &&
          c->m_rootPath == dialogs.rootFolder && Chooses(catalogName, *c))
        matching.push_back(c);
    if (matching.empty()) {
      result.end = ScanEnd::kNoCatalog;
      return result;
    }
    if (!known && catalogName.empty()) {
      result.end = ScanEnd::kUnknownVolume;
      result.catalogs = matching;
      return result;
    }
    if (matching.size() > 1) {
      result.end = ScanEnd::kSeveralCatalogs;
      result.catalogs = matching;
      return result;
    }
    const hdx::CatalogPtr target = matching[0];
    if ((target->m_properties & hdx::kRescanProperties) != hdx::kRescanProperties) {
      result.why = L"カタログの更新に必要な情報が不足しています。";
      return result;
    }
    // The folder given decides among drives that look alike.
    if (!wizard.SetUpdateMode(target, dialogs.drive.m_root)) {
      result.why = wizard.GetFailure();
      return result;
    }
  }
  const bool done = wizard.Run();
  hdx::GetLogQueue().Flush(settings.log);
  if (!done) {
    result.why = wizard.GetFailure();
    if (result.why.empty()) result.why = update ? L"カタログの更新を中止しました。" : L"カタログの作成を中止しました。";
    return result;
  }
  result.end = wizard.GetResult() == hdx::MakeCatalogWizard::kUpdated ? ScanEnd::kUpdated : ScanEnd::kCreated;
  result.catalog = wizard.Setup().target;
  return result;
}

ScanResult ScanFolder(const std::string& folder, const MakeCatalogPreset& preset, const ScanSettings& settings) {
  HDXDoc doc;
  return ScanFolderInto(doc, folder, preset, false, std::wstring(), settings);
}

}  // namespace hdxtool
