// The catalogued test folder compared with the folder on disk after one of
// its files changed; the catalog exported as CSV and HTML, the CSV imported
// into a new document that then holds the same items; the catalog's print
// preview with its pages.
#include <wx/dnd.h>
#include <wx/print.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "Compare/CompareFilesBeginDlg.h"
#include "Compare/CompareFilesResultDlg.h"
#include "Search/QuerySearchDlg.h"
#include "SaveLoad/ImportChoiceDlg.h"
#include "View/CatalogPane.h"
#include "View/CustomListCtrl.h"
#include "Export/ExportInfoDlg.h"
#include "Print/PrintConfigDlg.h"
#include "e2e/support/CatalogScenario.h"
#include "e2e/support/TestFolder.h"
#include "platform/codepage.h"

namespace {

namespace folder = e2e::folder;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class CompareAndOutput : public e2e::CatalogScenario {
 protected:
  // Every item of the document's catalogs, by its path inside its catalog,
  // found with a query through the query dialog.
  std::set<std::wstring> AllItemPaths(const std::string& shot) {
    guitest::ModalSteps steps;
    steps.Then<CQuerySearchDlg>([&](CQuerySearchDlg& dialog) {
      dialog.Editor()->SetValue(L"$.Name LIKE \"*\"");
      guitest::Click(&dialog, wxID_OK);
    });
    Command(hdx::ID_EDIT_QUERY_SEARCH);
    Shot(shot);
    return HitPaths();
  }

  // Exports the document through the export command; `csv` or HTML.
  void Export(bool csv, const std::wstring& path, const std::string& shot) {
    Prompter().AnswerFile(path);
    Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
    guitest::ModalSteps steps;
    steps.Then<CExportInfoDlg>([&](CExportInfoDlg& dialog) {
      Shot(dialog, shot + "-fields");
      guitest::Click(&dialog, wxID_OK);
    });
    if (csv) {
      steps.Then<CImportCsvOptionDlg>([](CImportCsvOptionDlg& dialog) { guitest::Click(&dialog, wxID_OK); });
    } else {
      steps.Then<CExportHtmlOptionDlg>([](CExportHtmlOptionDlg& dialog) { guitest::Click(&dialog, wxID_OK); });
    }
    Command(csv ? hdx::ID_FILE_EXPORT_CSV : hdx::ID_FILE_EXPORT_HTML);
    ASSERT_FALSE(Prompter().asked().empty());
    EXPECT_EQ(L"エクスポートしました。", Prompter().asked().back().text);
  }
};

TEST_F(CompareAndOutput, OneChangedFileShowsAsChanged) {
  StartWithCatalog();
  ASSERT_FALSE(HasFailure());
  // Same name and size, other content.
  const std::string readme = Tree() + "/" + platform::EncodeOsName(folder::kDocuments) + "/" +
                             platform::EncodeOsName(folder::kReadme);
  std::string text = ReadFile(readme);
  ASSERT_FALSE(text.empty());
  text[0] = text[0] == 'X' ? 'Y' : 'X';
  std::ofstream(readme, std::ios::binary | std::ios::trunc) << text;

  std::map<std::wstring, int> status;
  std::wstring summary;
  {
    guitest::ModalSteps steps;
    steps.Then<CCompareFilesBeginDlg>([&](CCompareFilesBeginDlg& dialog) {
      // The folder dropped onto the list, as from a file manager.
      wxArrayString dropped;
      dropped.Add(WideTree());
      dialog.DropTarget()->OnDropFiles(0, 0, dropped);
      Shot(dialog, "compare-begin");
      guitest::Click(&dialog, wxID_OK);
    });
    steps.Then<CCompareFilesResultDlg>([&](CCompareFilesResultDlg& dialog) {
      Shot(dialog, "compare-result-tree");
      dialog.ShowList();
      for (long row = 0; row < dialog.FileList()->GetItemCount(); ++row) {
        const hdx::CompareFileNode* node = dialog.FileAt(row);
        if (node) status[node->DisplayName()] = node->m_status;
      }
      Shot(dialog, "compare-result-list");
      guitest::Click(&dialog, wxID_OK);
    });
    Command(hdx::ID_EDIT_COMPARE_FILES);
  }
  ASSERT_FALSE(status.empty()) << "the result listed no files";
  // The changed file matched by name only; an unchanged one by its content.
  EXPECT_EQ(hdx::COMPARE_STATUS_NAME, status[folder::kReadme]);
  EXPECT_EQ(hdx::COMPARE_STATUS_CONTENT, status[folder::kLetter]);
  EXPECT_EQ(hdx::COMPARE_STATUS_CONTENT, status[folder::kPhotoPlain]);
  QuitDiscardingChanges();
}

TEST_F(CompareAndOutput, ExportImportAndPrintPreview) {
  StartWithCatalog();
  ASSERT_FALSE(HasFailure());
  const std::set<std::wstring> items = AllItemPaths("all-items");
  ASSERT_FALSE(items.empty());

  // The catalog's print preview, started from the print settings, shows
  // its pages; closing it brings the settings back.
  {
    guitest::ModalSteps steps;
    steps.Then<CExportInfoDlg>([](CExportInfoDlg& dialog) { guitest::Click(&dialog, wxID_OK); });
    steps.Then<CPrintConfigDlg>([&](CPrintConfigDlg& dialog) {
      Shot(dialog, "print-settings");
      guitest::Click(&dialog, CPrintConfigDlg::IDC_PREVIEW);
    });
    Command(hdx::ID_FILE_PRINT_SETTING);
  }
  wxPreviewFrame* preview = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* p = dynamic_cast<wxPreviewFrame*>(window); p && p->IsShown()) preview = p;
    return preview != nullptr;
  })) << "no print preview";
  // The pages, as the preview's own control bar holds them.
  wxPrintPreviewBase* pages = nullptr;
  for (wxWindow* child : preview->GetChildren())
    if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child)) pages = bar->GetPrintPreview();
  ASSERT_NE(nullptr, pages);
  EXPECT_TRUE(pages->IsOk());
  EXPECT_GE(pages->GetMaxPage(), 1);
  EXPECT_EQ(1, pages->GetCurrentPage());
  Shot(*preview, "print-preview");
  {
    guitest::ModalSteps steps;
    steps.Then<CPrintConfigDlg>([](CPrintConfigDlg& dialog) { guitest::Click(&dialog, wxID_CANCEL); });
    preview->Close();
    ASSERT_TRUE(PumpUntil([&] { return steps.Done() == 1; })) << "the print settings did not come back";
  }

  // Exported both ways.
  const std::string csv = Root("catalog.csv");
  const std::string html = Root("catalog.html");
  Export(true, platform::DecodeOsName(csv), "export-csv");
  Export(false, platform::DecodeOsName(html), "export-html");
  const std::string csvText = ReadFile(csv);
  const std::string htmlText = ReadFile(html);
  EXPECT_NE(std::string::npos, csvText.find(platform::EncodeOsName(folder::kLetter)));
  EXPECT_NE(std::string::npos, htmlText.find("<html"));
  EXPECT_NE(std::string::npos, htmlText.find(platform::EncodeOsName(folder::kLetter)));

  // A new document (the catalog not kept), the CSV imported into it.
  Prompter().AnswerMessage(hdx::MessageAnswer::No);
  Command(hdx::ID_FILE_NEW);
  CCatalogPane& catalogs = *Frame().CatalogTree();
  ASSERT_FALSE(e2e::TreeChild(catalogs, catalogs.GetRootItem(), kCatalogName).IsOk()) << "the new document is not empty";
  Prompter().AnswerFile(platform::DecodeOsName(csv));
  Prompter().AnswerMessage(hdx::MessageAnswer::Ok);
  {
    guitest::ModalSteps steps;
    steps.Then<CImportCsvOptionDlg>([&](CImportCsvOptionDlg& dialog) {
      Shot(dialog, "import-csv");
      guitest::Click(&dialog, wxID_OK);
    });
    Command(hdx::ID_FILE_IMPORT_CSV);
  }
  ASSERT_TRUE(e2e::TreeChild(catalogs, catalogs.GetRootItem(), kCatalogName).IsOk()) << "no catalog imported";
  Shot("imported");
  EXPECT_EQ(items, AllItemPaths("imported-items")) << e2e::Listed(items);
  QuitDiscardingChanges();
}

}  // namespace
