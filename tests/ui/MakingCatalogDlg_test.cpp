/*
 * Drives CMakingCatalogDlg modally over a CMakeCatalogThread2 engine and checks what the dialog
 * shows and returns. Each test builds an engine on the fixture's message bridge, queues tasks on
 * it, hands the engine to the dialog and calls ShowModal. The tasks are either the real catalog
 * tasks added from a preset or LambdaTask bodies written inline. ShowModal returns only once the
 * engine's run has ended, even when the user closes early. The fixture installs a ScriptedPrompter
 * for the whole test, so every message the dialog raises is recorded and answered from answers
 * queued beforehand.
 */
#include "Catalog/Task/MakingCatalogDlg.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <functional>

#include "Catalog/Task/MakeCatalogTasks.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Main/MakeCatalogPreset.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/GuiTest.h"

namespace {

using hdx::MakeCatalog::MakeCatalogTask;
using hdxtest::ScriptedPrompter;

// A task whose work is the lambda it is given, so a test can write a task's Run inline. The lambda
// receives the task itself, so it can report progress, check for cancellation or fail; Fail is
// made public here for that.
class LambdaTask : public MakeCatalogTask {
 public:
  // Keeps the label pointer as it is, so the text must outlive the task; the tests pass string
  // literals.
  LambdaTask(const wchar_t* label, std::function<int(LambdaTask&)> body) : m_label(label), m_body(std::move(body)) {}
  int Run() override { return m_body(*this); }
  const wchar_t* GetLabel() const override { return m_label; }
  using MakeCatalogTask::Fail;

 private:
  const wchar_t* m_label;
  std::function<int(LambdaTask&)> m_body;
};

// Runs until cancelled, reporting all the time; each report returns once
// the dialog has taken it, so the dialog sets the pace.
std::unique_ptr<MakeCatalogTask> EndlessTask() {
  // Loops until the dialog's cancel reaches the task; the -1 it then returns becomes the result of
  // that task.
  return std::make_unique<LambdaTask>(L"[ endless ]", [](LambdaTask& t) {
    while (!t.IsCancelled()) t.ReportProgress(true);
    return -1;
  });
}

// Assumes that the control with this id exists and is a static text.
wxString LabelOf(wxWindow* dialog, int id) { return static_cast<wxStaticText*>(dialog->FindWindow(id))->GetLabel(); }

class MakingCatalogDlgTest : public testing::Test {
 protected:
  std::shared_ptr<CMakeCatalogThread2> NewEngine() { return std::make_shared<CMakeCatalogThread2>(m_bridge); }

  hdx::WxMessageBridge m_bridge;
  ScriptedPrompter m_prompter;
  // Declared after m_prompter, so it is built after it and torn down before it; while it lives,
  // the dialog's messages go to the scripted prompter.
  hdx::ScopedPrompter m_installed{m_prompter};
};

TEST_F(MakingCatalogDlgTest, ScansAFolderAndEndsWithOk) {
  hdxtest::TempDir dir;
  dir.Write("a.txt", "abc");
  dir.Write("b.txt", "abc");
  MakeCatalogPreset preset;
  // Thumbnails are off and MD5 is on, so the run only scans and hashes the two files.
  preset.ThumbImage = preset.ThumbVideo = 0;
  preset.HashMD5 = 1;
  auto engine = NewEngine();
  MakeCatalogContext& context = engine->Context();
  context.catalog = std::make_shared<hdx::Catalog>();
  context.rootPath = dir.WFile("");
  context.preset = &preset;
  hdx::MakeCatalog::AddMakeCatalogTasks(*engine, preset, 0);
  // The catalog is taken here because the engine, and its context with it, is moved into the
  // dialog on the next line.
  hdx::CatalogPtr catalog = context.catalog;

  CMakingCatalogDlg dialog(nullptr, std::move(engine), false);
  EXPECT_EQ(L"カタログを作成しています", dialog.GetTitle());
  EXPECT_EQ(L"0", LabelOf(&dialog, CMakingCatalogDlg::IDC_FOLDER_COUNT));
  EXPECT_EQ(wxID_OK, dialog.ShowModal());
  ASSERT_EQ(2u, catalog->GetRootFolder()->Children().size());
  // This digest is filled only because the preset set HashMD5.
  EXPECT_EQ(L"900150983cd24fb0d6963f7d28e17f72", catalog->GetRootFolder()->Children()[0]->GetMd5());
  EXPECT_TRUE(m_prompter.asked().empty());
}

TEST_F(MakingCatalogDlgTest, EveryWayOfClosingCancelsTheRun) {
  struct Case {
    const char* name;
    std::function<void(CMakingCatalogDlg&)> close;
  };
  const Case cases[] = {
      {"button", [](CMakingCatalogDlg& d) { guitest::Click(&d, wxID_CANCEL); }},
      {"close box", [](CMakingCatalogDlg& d) { d.Close(); }},
      {"escape",
       [](CMakingCatalogDlg& d) {
         wxKeyEvent key(wxEVT_CHAR_HOOK);
         key.m_keyCode = WXK_ESCAPE;
         key.SetEventObject(&d);
         d.GetEventHandler()->ProcessEvent(key);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = NewEngine();
    engine->AddTask(EndlessTask());
    // With true as the third argument, the dialog gets the title checked below; the first test
    // passes false and gets the other title.
    CMakingCatalogDlg dialog(nullptr, std::move(engine), true);
    bool stillOpen = false;
    bool buttonDisabled = false;
    // Runs once the modal loop is going. The pump lets the endless task report before the close is
    // tried, and the state is read right after the close request, before the engine has stopped.
    dialog.CallAfter([&] {
      guitest::Pump(2);
      c.close(dialog);
      // The dialog stays until the engine has ended.
      stillOpen = dialog.IsModal();
      buttonDisabled = !dialog.FindWindow(wxID_CANCEL)->IsEnabled();
    });
    EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
    EXPECT_EQ(L"カタログを更新しています", dialog.GetTitle());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(buttonDisabled);
  }
  EXPECT_TRUE(m_prompter.asked().empty());
}

TEST_F(MakingCatalogDlgTest, FailedRunIsShownAsAFailure) {
  auto engine = NewEngine();
  engine->AddTask(std::make_unique<LambdaTask>(L"[ t ]", [](LambdaTask& t) { return t.Fail(L"フィルタが壊れています"); }));
  CMakingCatalogDlg dialog(nullptr, std::move(engine), false);
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  // The Ok answer is queued before ShowModal because the failure message is raised during the
  // modal run, which then returns kMakingFailed.
  EXPECT_EQ(CMakingCatalogDlg::kMakingFailed, dialog.ShowModal());
  ASSERT_EQ(1u, m_prompter.asked().size());
  EXPECT_EQ(L"カタログの作成に失敗しました。\nフィルタが壊れています", m_prompter.asked()[0].text);
  EXPECT_EQ(L"Error", m_prompter.asked()[0].caption);
  EXPECT_EQ(hdx::MessageIcon::Error, m_prompter.asked()[0].icon);
}

TEST_F(MakingCatalogDlgTest, ShowsTheTaskAndItsProgress) {
  auto engine = NewEngine();
  engine->AddTask(std::make_unique<LambdaTask>(L"[ first ]", [](LambdaTask&) { return 0; }));
  engine->AddTask(std::make_unique<LambdaTask>(L"[ second ]", [](LambdaTask& t) {
    t.GetContext()->fileCount = 7;
    t.ReportProgress(true);
    return 0;
  }));
  CMakingCatalogDlg dialog(nullptr, std::move(engine), false);
  EXPECT_EQ(wxID_OK, dialog.ShowModal());
  // What the last report showed stays.
  EXPECT_EQ(L"7", LabelOf(&dialog, CMakingCatalogDlg::IDC_FILE_COUNT));
  EXPECT_EQ(L"[ second ]", LabelOf(&dialog, CMakingCatalogDlg::IDC_TASK_LABEL));
  EXPECT_EQ(L"0%", LabelOf(&dialog, CMakingCatalogDlg::IDC_TASK_PERCENT));
  // Two tasks are queued and the report comes from the second, so the total reads 50% while the
  // second task's own share still reads 0%.
  EXPECT_EQ(L"50%", LabelOf(&dialog, CMakingCatalogDlg::IDC_TOTAL_PERCENT));
}

}  // namespace
