// The main window's export and print commands: enabled with a document,
// the save prompt's extension and overwrite question, and the print
// settings with the preview flag and the preview's return to the settings.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/print.h>

#include "../Export/ExportFixture.h"
#include "App/FrameCommandIds.h"
#include "App/MainFrame.h"
#include "Main/HDXSys.h"
#include "SaveLoad/DocumentController.h"
#include "SaveLoad/ImportChoiceDlg.h"
#include "Export/ExportInfoDlg.h"
#include "Print/PrintConfigDlg.h"
#include "support/scoped_time_zone.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/support/GuiTest.h"

namespace {

using namespace hdx;

// Hands the script to guitest::WhenModal for dialogs of type T. Each test arms it before
// RunCommand, because the dialog opens inside the command's handler, and that dialog's modal loop
// holds RunCommand until the script closes it.
template <class T>
void WhenShown(std::function<void(T&)> script) {
  guitest::WhenModal<T>(std::move(script));
}

// Runs the frame's update-UI handlers for the id. When no handler calls Enable, GetSetEnabled
// stays false and the command counts as enabled; otherwise the handler's choice decides.
bool IsEnabled(CMainFrame* frame, int id) {
  wxUpdateUIEvent event(id);
  event.SetEventObject(frame);
  frame->ProcessWindowEvent(event);
  return !event.GetSetEnabled() || event.GetEnabled();
}

// Processes the command synchronously, as a menu pick would, so the dialogs and questions it
// raises are over by the time this returns.
void RunCommand(CMainFrame* frame, int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(frame);
  frame->ProcessWindowEvent(command);
}

class MainFrameOutput : public testing::Test {
 protected:
  void SetUp() override {
    Reset();
    m_frame = new CMainFrame(m_doc.doc);
    m_frame->SetDocumentController(&m_documents);
    guitest::ShowAndPaint(m_frame);
  }
  void TearDown() override {
    EXPECT_TRUE(m_prompter.AllAnswered());
    EXPECT_TRUE(guitest::DestroyAllWindows());
    Reset();
  }
  // These choices live in the shared GetSys() settings, so SetUp and TearDown both reset them and
  // no test sees what another one picked.
  static void Reset() {
    GetSys().outputCatalogIds.clear();
    GetSys().outputSearchResults = 0;
    GetSys().exportFields.fill(1);
  }

  hdxtest::ScopedTimeZone m_zone;
  hdxtest::TempDir m_dir;
  exporttest::ExportDoc m_doc;
  DocumentController m_documents{m_doc.doc};
  hdxtest::ScriptedPrompter m_prompter;
  // Declared after m_prompter, so it is destroyed first and never outlives the prompter it holds.
  ScopedPrompter m_scope{m_prompter};
  CMainFrame* m_frame = nullptr;
};

TEST_F(MainFrameOutput, TheCommandsAreOnWithADocument) {
  for (int id : {ID_FILE_EXPORT_CSV, ID_FILE_EXPORT_HTML, ID_FILE_PRINT_SETTING, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW})
    EXPECT_TRUE(IsEnabled(m_frame, id)) << id;
}

TEST_F(MainFrameOutput, TheCsvExportAddsItsExtensionAndAsksBeforeReplacing) {
  const std::string path = m_dir.Write("out.csv", "old");
  WhenShown<CExportInfoDlg>([](CExportInfoDlg& d) { guitest::Click(&d, wxID_OK); });
  // The name is given without an extension, yet the question checked below names out.csv: ".csv"
  // is added before the existence check.
  m_prompter.AnswerFile(m_dir.WFile("out"));
  m_prompter.AnswerMessage(MessageAnswer::No);
  RunCommand(m_frame, ID_FILE_EXPORT_CSV);
  EXPECT_EQ(hdxtest::ReadAll(path), "old");
  ASSERT_EQ(m_prompter.asked().size(), 2u);
  EXPECT_EQ(m_prompter.asked()[0].caption, L"エクスポート");
  EXPECT_EQ(m_prompter.asked()[1].text, L"out.csv は既に存在します。\n上書きしますか?");

  // The option dialog's script is armed from inside the first script, so it waits for the dialog
  // that follows the info dialog.
  WhenShown<CExportInfoDlg>([](CExportInfoDlg& d) {
    guitest::Click(&d, wxID_OK);
    WhenShown<CImportCsvOptionDlg>([](CImportCsvOptionDlg& s) { guitest::Click(&s, wxID_OK); });
  });
  m_prompter.AnswerFile(m_dir.WFile("out"));
  m_prompter.AnswerMessage(MessageAnswer::Yes);
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  RunCommand(m_frame, ID_FILE_EXPORT_CSV);
  // rfind from position 0 can only match at the start, so this checks that the replaced file
  // begins with the header row.
  EXPECT_EQ(hdxtest::ReadAll(path).rfind("Dir,Name,", 0), 0u);
  EXPECT_EQ(m_prompter.asked().back().text, L"エクスポートしました。");
}

TEST_F(MainFrameOutput, ThePreviewSetsTheFlagAndItsClosingReopensTheSettings) {
  WhenShown<CExportInfoDlg>([](CExportInfoDlg& d) {
    guitest::Click(&d, wxID_OK);
    WhenShown<CPrintConfigDlg>([](CPrintConfigDlg& c) { guitest::Click(&c, CPrintConfigDlg::IDC_PREVIEW); });
  });
  RunCommand(m_frame, ID_FILE_PRINT_SETTING);
  EXPECT_TRUE(m_frame->IsPrintPreviewPending());
  guitest::Pump(10);
  wxPreviewFrame* preview = nullptr;
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* p = dynamic_cast<wxPreviewFrame*>(window)) preview = p;
  ASSERT_NE(preview, nullptr);

  // Closing the preview brings the settings straight back (no target dialog).
  int settingsShown = 0;
  preview->Close();
  // CallAfter defers arming the script until the pumped loop runs after Close, so it catches the
  // settings dialog that the preview's closing reopens.
  wxTheApp->CallAfter([&] {
    WhenShown<CPrintConfigDlg>([&](CPrintConfigDlg& c) {
      ++settingsShown;
      guitest::Click(&c, wxID_CANCEL);
    });
  });
  guitest::Pump(30);
  EXPECT_EQ(settingsShown, 1);
  EXPECT_FALSE(m_frame->IsPrintPreviewPending());
}

}  // namespace
