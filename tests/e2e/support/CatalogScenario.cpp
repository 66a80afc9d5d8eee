#include "e2e/support/CatalogScenario.h"

#include <wx/bookctrl.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "Catalog/CatalogItem.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/MakeCatalogPageStart.h"
#include "Catalog/Task/MakeCatalogSheet.h"
#include "Catalog/Task/MakeCatalogSheetPages.h"
#include "View/CatalogPane.h"
#include "View/SearchResultSource.h"
#include "e2e/support/TestFolder.h"
#include "libfqx/shell/fqx_volume_system.h"
#include "platform/codepage.h"

namespace e2e {
namespace {

// The drive the folder is on: the longest mount point above it; -1 when
// none is listed.
int DriveHolding(const std::wstring& folder, const std::vector<std::wstring>& roots) {
  int best = -1;
  size_t length = 0;
  for (size_t i = 0; i < roots.size(); ++i) {
    std::wstring root = roots[i];
    if (root.empty() || root.back() != L'/') root += L'/';
    if (folder.rfind(root, 0) == 0 && root.size() >= length) {
      best = static_cast<int>(i);
      length = root.size();
    }
  }
  return best;
}


}  // namespace

std::string Listed(const std::set<std::wstring>& paths) {
  std::wstring out;
  for (const std::wstring& p : paths) out += L"[" + p + L"] ";
  return platform::EncodeOsName(out);
}

void CatalogScenario::SetUp() {
  E2ETest::SetUp();
  m_tree = Root("tree");
  MakeTestFolder(m_tree);
}

std::wstring CatalogScenario::WideTree() const { return platform::DecodeOsName(m_tree); }

void CatalogScenario::StartWithCatalog() {
  StartFresh();
  ASSERT_TRUE(Running());
  Prompter().AnswerFolder(WideTree());
  // Asked once the catalog is made: whether to make another.
  Prompter().AnswerMessage(hdx::MessageAnswer::No);
  {
    guitest::ModalSteps steps;
    steps.Then<CMakeCatalogPageStart>([&](CMakeCatalogPageStart& start) {
      std::vector<std::wstring> roots;
      for (const auto& drive : start.Model().State().drives) roots.push_back(drive.root);
      const int drive = DriveHolding(WideTree(), roots);
      if (drive < 0) {
        ADD_FAILURE() << "no drive holds the test folder; listed: " << Listed({roots.begin(), roots.end()});
        guitest::Click(&start, wxID_CANCEL);
        return;
      }
      guitest::Choose(&start, CMakeCatalogPageStart::IDC_DRIVE_LIST, drive);
      guitest::SetCheck(&start, CMakeCatalogPageStart::IDC_ROOT_CHECK, true);
      guitest::Click(&start, CMakeCatalogPageStart::IDC_ROOT_BROWSE);
      guitest::Click(&start, wxID_OK);
      if (start.IsModal()) {
        ADD_FAILURE() << "the drive could not be read";
        start.EndModal(wxID_CANCEL);
      }
    });
    steps.Then<hdx::CMakeCatalogSheet>([&](hdx::CMakeCatalogSheet& sheet) {
      wxBookCtrlBase* book = sheet.GetBookCtrl();
      guitest::TextCtrl(sheet.Page(hdx::kPageFirst), hdx::IDC_CATALOG_NAME)->SetValue(kCatalogName);
      book->SetSelection(hdx::kPageTarget);
      guitest::SetCheck(sheet.Page(hdx::kPageTarget), hdx::IDC_BROWSE_ARCHIVE, true);
      guitest::SetCheck(sheet.Page(hdx::kPageTarget), hdx::IDC_ARCHIVE_HASH, true);
      book->SetSelection(hdx::kPageOption);
      guitest::SetCheck(sheet.Page(hdx::kPageOption), hdx::IDC_HASH_MD5, true);
      guitest::Click(&sheet, wxID_OK);
    });
    Command(hdx::ID_EDIT_MAKE_CATALOG);
  }
  CCatalogPane& catalogs = *Frame().CatalogTree();
  ASSERT_TRUE(e2e::TreeChild(catalogs, catalogs.GetRootItem(), kCatalogName).IsOk())
      << "the new catalog is not in the catalog tree";
}

void CatalogScenario::QuitDiscardingChanges() {
  if (g_pCurrentDoc && g_pCurrentDoc->IsModified()) Prompter().AnswerMessage(hdx::MessageAnswer::No);
  Quit();
}

std::set<std::wstring> CatalogScenario::HitPaths() const {
  std::set<std::wstring> paths;
  for (const hdx::CatalogItem* item : Frame().SearchResults().CurrentItemHits()) paths.insert(item->GetPath(L'/'));
  return paths;
}

std::set<std::wstring> CatalogScenario::FilePaths(const std::function<bool(const std::wstring&)>& wanted) const {
  namespace fs = std::filesystem;
  std::set<std::wstring> paths;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_tree)) {
    if (entry.is_directory()) continue;
    const std::wstring name = platform::DecodeOsName(entry.path().filename().string());
    if (wanted(name)) paths.insert(platform::DecodeOsName(fs::relative(entry.path(), m_tree).string()));
  }
  // The archive's members, as the catalog holds them below the archive.
  const std::wstring zip = std::wstring(folder::kArchives) + L"/" + folder::kZip + L"/";
  const std::wstring members[][2] = {{folder::kZipFolderMember, std::wstring(folder::kZipFolder) + L"/" +
                                                                    folder::kZipFolderMember},
                                     {folder::kZipMember, folder::kZipMember}};
  for (const auto& member : members)
    if (wanted(member[0])) paths.insert(zip + member[1]);
  return paths;
}

}  // namespace e2e
