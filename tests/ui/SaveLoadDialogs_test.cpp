#include <gtest/gtest.h>

#include "Catalog/Catalog.h"
#include "Catalog/HDXDoc.h"
#include "SaveLoad/LoadingDlg.h"
#include "SaveLoad/SavingDlg.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"

namespace {

void AddCatalogs(HDXDoc& doc, int count) {
  for (int i = 0; i < count; ++i) {
    hdx::CatalogPtr c = doc.CreateCatalog();
    c->m_name = L"カタログ " + std::to_wstring(i);
    c->m_rootPath = L"/media/disc" + std::to_wstring(i);
    doc.AddCatalog(c);
  }
}

class SaveLoadDialogs : public testing::Test {
 protected:
  int Save(HDXDoc& doc, const std::string& temp, const std::string& target, int* total = nullptr) {
    CSavingDlg dialog(nullptr, m_bridge);
    dialog.m_phase = 1;
    dialog.m_document = &doc;
    dialog.m_tempPath = m_dir.WFile(temp);
    dialog.m_targetPath = m_dir.WFile(target);
    const int result = dialog.ShowModal();
    if (total) *total = dialog.GetTotalPosition();
    return result;
  }
  int Load(HDXDoc& doc, const std::string& path, hdx::CatalogFileStatus* status = nullptr) {
    CLoadingDlg dialog(nullptr, m_bridge);
    dialog.m_document = &doc;
    dialog.m_path = m_dir.WFile(path);
    EXPECT_FALSE(dialog.FindWindow(CLoadingDlg::IDC_PROGRESS_STEP)->IsShown());
    const int result = dialog.ShowModal();
    if (status) *status = dialog.LastStatus();
    return result;
  }

  hdx::WxMessageBridge m_bridge;
  hdxtest::TempDir m_dir;
};

TEST_F(SaveLoadDialogs, SaveThenOpenTheWrittenForm) {
  HDXDoc doc;
  AddCatalogs(doc, 3);
  hdxtest::LogCapture log;
  int total = 0;
  ASSERT_EQ(wxID_OK, Save(doc, "HDX.tmp", "doc.hdxc", &total));
  EXPECT_EQ(100, total);  // the compression reached the end of its input
  EXPECT_FALSE(hdxtest::ReadAll(m_dir.File("doc.hdxc")).empty());
  const std::vector<std::wstring> expected{
      L"hdx.SavingDlg> Write catalog thread running...", L"hdx.SavingDlg> Write catalog thread waiting...",
      L"hdx.SavingDlg> Compress catalog thread running...", L"hdx.SavingDlg> Compress catalog thread waiting...",
      L"hdx.SavingDlg> Complete."};
  std::vector<std::wstring> dialogLines;
  for (const std::wstring& line : log.Lines()) {
    if (line.find(L"hdx.SavingDlg>") != std::wstring::npos) dialogLines.push_back(line);
  }
  EXPECT_EQ(expected, dialogLines);

  // The temporary file holds the uncompressed form the loading dialog reads.
  HDXDoc opened;
  ASSERT_EQ(wxID_OK, Load(opened, "HDX.tmp"));
  ASSERT_EQ(3u, opened.m_catalogs.size());
  EXPECT_EQ(L"カタログ 2", opened.m_catalogs[2]->m_name);
  EXPECT_EQ(L"/media/disc1", opened.m_catalogs[1]->m_rootPath);
}

TEST_F(SaveLoadDialogs, AFailedWriteStartsNoCompressionAndKeepsTheTarget) {
  HDXDoc doc;
  AddCatalogs(doc, 1);
  m_dir.Write("doc.hdxc", "previous");
  EXPECT_EQ(wxID_CANCEL, Save(doc, "missing/HDX.tmp", "doc.hdxc"));
  EXPECT_EQ("previous", hdxtest::ReadAll(m_dir.File("doc.hdxc")));
}

TEST_F(SaveLoadDialogs, AFileThatIsNoDocumentFailsToOpen) {
  m_dir.Write("bad.tmp", std::string(64, 'x'));
  HDXDoc doc;
  hdx::CatalogFileStatus status;
  EXPECT_EQ(wxID_CANCEL, Load(doc, "bad.tmp", &status));
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(doc.m_catalogs.empty());
}

TEST(SavingDlg, WholeJobBarWhileWriting) {
  // Four catalogs: 50 after the second, then a quarter of each step.
  EXPECT_EQ(50, CSavingDlg::WholeJobPosition(50, 0.25, 0));
  EXPECT_EQ(60, CSavingDlg::WholeJobPosition(50, 0.25, 40));
  EXPECT_EQ(74, CSavingDlg::WholeJobPosition(50, 0.25, 99));  // cut toward zero
  EXPECT_EQ(100, CSavingDlg::WholeJobPosition(0, 1.0, 100));
}

}  // namespace
