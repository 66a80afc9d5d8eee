// The import dialogs with real windows: the progress dialog over a large
// file (its bar, Cancel, failures), the entry functions of the commands,
// and the custom CSV dialog from file choice to OK.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/ImportChoiceDlg.h"
#include "SaveLoad/ImportCsv.h"
#include "SaveLoad/ImportCsvCustomDlg.h"
#include "SaveLoad/ImportProgressDlg.h"
#include "SaveLoad/WxImportCommands.h"
#include "platform/codepage.h"
#include "support/GuiTest.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"

namespace {

using hdxtest::ScriptedPrompter;

// An own CSV of `rows` files in ten catalogs, in CP932.
std::string LargeCsv(int rows) {
  // The trailing comma gives each line an empty last field, as in the other test files.
  std::wstring text = L"Name,Size,Catalog,CatalogID,\r\n";
  for (int i = 0; i < rows; ++i) {
    // With rows = 100000 this is i / 10000, so each of the catalogs 0 to 9 gets 10000 consecutive
    // rows; CatalogID is that number plus one.
    int catalog = i * 10 / rows;
    text += L"\"ファイル" + std::to_wstring(i) + L"\"," + std::to_wstring(i) + L",\"ディスク" +
            std::to_wstring(catalog) + L"\"," + std::to_wstring(catalog + 1) + L",\r\n";
  }
  // The file on disk is CP932 bytes.
  return platform::WideToCp932(text);
}

// Runs `script` once the first top-level window of type T is shown modally.
template <class T>
void WhenShown(const std::function<void(T&)>& script) {
  // The lambda is queued, so it runs only once the modal loop started by the next call pumps
  // events. It acts on the first modal window of type T and fails the test if none is open.
  wxTheApp->CallAfter([script] {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal()) {
        script(*dialog);
        return;
      }
    ADD_FAILURE() << "no such dialog is shown";
  });
}

class ImportDialogs : public testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(guitest::DestroyAllWindows()); }

  // atStart is also queued, so it runs inside ShowModal while the worker is importing. Position
  // and handed-over count are read after the dialog closes.
  int RunProgress(const std::wstring& path, const std::function<void(CImportProgressDlg&)>& atStart = nullptr) {
    CImportProgressDlg dialog(nullptr, m_bridge, m_doc);
    dialog.m_worker = std::make_shared<hdx::ImportCsvThread>(dialog.Owner(), &m_doc, path, 0);
    if (atStart) dialog.CallAfter([&] { atStart(dialog); });
    int result = dialog.ShowModal();
    m_position = dialog.GetPosition();
    m_handed = dialog.HandedOver();
    return result;
  }

  hdx::WxMessageBridge m_bridge;
  hdxtest::TempDir m_dir;
  HDXDoc m_doc;
  ScriptedPrompter m_prompter;
  // Declared after m_prompter, so it is built after the prompter and torn down before it; while it
  // lives, prompts go to the scripted prompter.
  hdx::ScopedPrompter m_scope{m_prompter};
  int m_position = -1;
  size_t m_handed = 0;
};

TEST_F(ImportDialogs, TheBarRunsToTheEndOfALargeFile) {
  m_dir.Write("big.txt", LargeCsv(100000));
  ASSERT_EQ(wxID_OK, RunProgress(m_dir.WFile("big.txt")));
  // 100 is the end of the bar; the worker hands over one batch per catalog, 10 in all, and the
  // last catalog's root holds its 10000 files.
  EXPECT_EQ(m_position, 100);
  EXPECT_EQ(m_handed, 10u);
  ASSERT_EQ(m_doc.m_catalogs.size(), 10u);
  EXPECT_EQ(m_doc.m_catalogs[3]->m_name, L"ディスク3");
  EXPECT_EQ(m_doc.m_catalogs[9]->GetRootFolder()->Children().size(), 10000u);
  EXPECT_TRUE(m_prompter.asked().empty());
}

TEST_F(ImportDialogs, CancelLeavesTheDocumentAsItWas) {
  m_dir.Write("big.txt", LargeCsv(100000));
  int result = RunProgress(m_dir.WFile("big.txt"), [](CImportProgressDlg& dialog) {
    guitest::Click(&dialog, wxID_CANCEL);
    // Cancel does not close the dialog at once: it stays modal until the worker stops, then ends
    // with wxID_CANCEL and nothing added.
    EXPECT_TRUE(dialog.IsModal());  // it waits for the worker to stop
  });
  EXPECT_EQ(wxID_CANCEL, result);
  EXPECT_TRUE(m_doc.m_catalogs.empty());
  EXPECT_TRUE(m_prompter.asked().empty());  // no message after a cancel
}

TEST_F(ImportDialogs, EscapeCancelsAsTheCloseBoxDoes) {
  m_dir.Write("big.txt", LargeCsv(100000));
  int result = RunProgress(m_dir.WFile("big.txt"), [](CImportProgressDlg& dialog) {
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(&dialog);
    // The char-hook event is handled at once, taking the same path as Cancel.
    dialog.GetEventHandler()->ProcessEvent(escape);
    EXPECT_TRUE(dialog.IsModal());  // it waits for the worker to stop
  });
  EXPECT_EQ(wxID_CANCEL, result);
  EXPECT_TRUE(m_doc.m_catalogs.empty());
  EXPECT_TRUE(m_prompter.asked().empty());
}

TEST_F(ImportDialogs, AFailureIsReportedAndImportsNothing) {
  std::string bytes = LargeCsv(1000);
  bytes.insert(bytes.size() - 10, 1, '\0');
  m_dir.Write("nul.txt", bytes);
  // Answers are queued ahead of time, in order; the one failure message uses this answer.
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  EXPECT_EQ(wxID_CANCEL, RunProgress(m_dir.WFile("nul.txt")));
  EXPECT_TRUE(m_doc.m_catalogs.empty());
  ASSERT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(m_prompter.asked()[0].text.rfind(L"インポートに失敗しました。\n\n1001 行目に NUL 文字があります", 0), 0u)
      << platform::WideToUtf8Lossy(m_prompter.asked()[0].text);
  EXPECT_EQ(m_prompter.asked()[0].icon, hdx::MessageIcon::Error);
}

TEST_F(ImportDialogs, TheCsvCommandAsksTheSeparatorAndReportsTheOutcome) {
  m_dir.Write("tab.txt", platform::WideToCp932(L"Name\tSize\t\r\n\"写真\"\t5\t\r\nshort\r\n"));
  WhenShown<CImportCsvOptionDlg>([](CImportCsvOptionDlg& dialog) {
    guitest::Choose(&dialog, CImportCsvOptionDlg::IDC_CHOICE, 1);
    guitest::Click(&dialog, wxID_OK);
  });
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  EXPECT_TRUE(hdx::ImportCsvFile(nullptr, m_bridge, m_doc, m_dir.WFile("tab.txt")));
  ASSERT_EQ(m_doc.m_catalogs.size(), 1u);
  EXPECT_EQ(m_doc.m_catalogs[0]->GetRootFolder()->Children()[0]->m_name, L"写真");
  ASSERT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(m_prompter.asked()[0].caption, L"INFORMAITON");
  EXPECT_EQ(m_prompter.asked()[0].text, L"インポートしました。\n\n読み込めなかった行が 1 行あります (最初は 3 行目)。");
}

TEST_F(ImportDialogs, AnImportThatFindsNothingDoesNotSayItImported) {
  m_dir.Write("page.html", "<html><body><p>no table</p></body></html>\n");
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  // Returns false when nothing was found, and the document stays empty.
  EXPECT_FALSE(hdx::ImportHtmlFile(nullptr, m_bridge, m_doc, m_dir.WFile("page.html")));
  ASSERT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(m_prompter.asked()[0].text, L"インポートできるデータがありませんでした。");
  EXPECT_TRUE(m_doc.m_catalogs.empty());
}

TEST_F(ImportDialogs, TheProgramChooserPicksTheListingReader) {
  WhenShown<CImportCsvAppDlg>([](CImportCsvAppDlg& dialog) {
    guitest::Choose(&dialog, CImportCsvAppDlg::IDC_CHOICE, 1);
    guitest::Click(&dialog, wxID_OK);
  });
  // Entry 1 of the chooser is returned as kMediaStencil; the listing's volume-label line then
  // gives the catalog its name.
  EXPECT_EQ(hdx::ChooseImportProgram(nullptr), CImportCsvAppDlg::kMediaStencil);
  m_dir.Write("ms.txt", platform::WideToCp932(L" ボリュームラベル : DISC\r\na,1,F,2009/01/02 03:04:05\r\n"));
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  EXPECT_TRUE(
      hdx::ImportOtherProgramFile(nullptr, m_bridge, m_doc, m_dir.WFile("ms.txt"), CImportCsvAppDlg::kMediaStencil));
  ASSERT_EQ(m_doc.m_catalogs.size(), 1u);
  EXPECT_EQ(m_doc.m_catalogs[0]->m_name, L"DISC");
}

TEST_F(ImportDialogs, TheCustomDialogFromFileChoiceToOk) {
  m_dir.Write("first.csv", "x,y\n");
  m_dir.Write("list.csv", platform::WideToCp932(L"フォルダ,名前,サイズ,カタログ\r\n"
                                                L"D:\\,\"音楽\",0,ディスク\r\n"
                                                L"D:\\音楽,\"曲, その1.mp3\",123,ディスク\r\n"
                                                L"D:\\音楽,\"曲2.mp3\",456,ディスク\r\n"));
  CImportCsvCustomDlg dialog(nullptr, m_bridge, m_doc);
  auto* preview = static_cast<wxListCtrl*>(dialog.FindWindow(CImportCsvCustomDlg::IDC_PREVIEW));
  auto role = [&](int id) { return static_cast<wxChoice*>(dialog.FindWindow(id)); };
  EXPECT_EQ(role(CImportCsvCustomDlg::IDC_NAME_COLUMN)->GetStringSelection(), L"該当なし");
  EXPECT_TRUE(static_cast<wxCheckBox*>(dialog.FindWindow(CImportCsvCustomDlg::IDC_SKIP_FIRST))->GetValue());

  // Two file answers for the two Browse clicks, then three message answers in the order the OK
  // clicks ask for them. The file prompts are recorded too, which is why five prompts are
  // expected.
  m_prompter.AnswerFile(m_dir.WFile("first.csv"));
  m_prompter.AnswerFile(m_dir.WFile("list.csv"));
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);  // no name chosen
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);  // one column for two roles
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);  // the outcome
  int result = guitest::RunModal(dialog, [&] {
    guitest::Click(&dialog, CImportCsvCustomDlg::IDC_BROWSE);
    guitest::Click(&dialog, CImportCsvCustomDlg::IDC_BROWSE);
    // The second Browse replaces the first file's preview; the header plus three rows make 4
    // lines.
    EXPECT_EQ(dialog.PreviewLines().size(), 4u);  // only the second file's lines
    EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.FindWindow(CImportCsvCustomDlg::IDC_FILE))->GetValue(),
              wxString(m_dir.WFile("list.csv")));
    // The preview cuts without regard to quotes: "曲, その1.mp3" makes a fifth column.
    EXPECT_EQ(preview->GetItemCount(), 4);
    EXPECT_EQ(preview->GetColumnCount(), 5);
    EXPECT_EQ(preview->GetItemText(2, 1), L"\"曲");
    // "None" plus one entry per preview column: 1 + 5.
    EXPECT_EQ(role(CImportCsvCustomDlg::IDC_NAME_COLUMN)->GetCount(), 6u);
    guitest::Repaint(&dialog);
    guitest::SaveScreenshot(guitest::Grab(&dialog), "import-csv-custom");

    // The first OK with no name column gives message 2. Then folder and name both on column 1 give
    // message 3, and the dialog stays modal. Choice index k stands for column k.
    guitest::Click(&dialog, wxID_OK);
    guitest::Choose(&dialog, CImportCsvCustomDlg::IDC_FOLDER_COLUMN, 1);
    guitest::Choose(&dialog, CImportCsvCustomDlg::IDC_NAME_COLUMN, 1);
    guitest::Click(&dialog, wxID_OK);
    EXPECT_TRUE(dialog.IsModal());
    guitest::Choose(&dialog, CImportCsvCustomDlg::IDC_NAME_COLUMN, 2);
    guitest::Choose(&dialog, CImportCsvCustomDlg::IDC_SIZE_COLUMN, 3);
    guitest::Choose(&dialog, CImportCsvCustomDlg::IDC_CATALOG_COLUMN, 4);
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  ASSERT_EQ(m_prompter.asked().size(), 5u);
  EXPECT_EQ(m_prompter.asked()[2].text, L"名前の該当先を選んでください");
  EXPECT_EQ(m_prompter.asked()[2].caption, L"error");
  EXPECT_EQ(m_prompter.asked()[3].text.rfind(L"1 列目が二つの項目に", 0), 0u);
  EXPECT_EQ(m_prompter.asked()[4].text, L"インポートしました。");
  ASSERT_EQ(m_doc.m_catalogs.size(), 1u);
  // The import honours quotes, unlike the preview, so the name keeps its comma. The skipped header
  // leaves one folder row and two file rows.
  const hdx::Catalog& catalog = *m_doc.m_catalogs[0];
  EXPECT_EQ(catalog.m_name, L"ディスク");
  const auto& music = static_cast<const hdx::CatalogFolder&>(*catalog.GetRootFolder()->Children()[0]);
  EXPECT_EQ(music.m_name, L"音楽");
  ASSERT_EQ(music.Children().size(), 2u);
  EXPECT_EQ(music.Children()[0]->m_name, L"曲, その1.mp3");
  EXPECT_EQ(music.Children()[1]->GetSize(), 456u);
}

}  // namespace
