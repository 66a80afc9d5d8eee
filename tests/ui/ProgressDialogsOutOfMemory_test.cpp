// The progress dialogs when memory is gone for their worker: its messages,
// the final one included, find no memory, and the dialog still closes once
// the worker's thread has ended, telling memory where the job tells it.
#include <wx/dnd.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Catalog/Task/MakeCatalogTask.h"
#include "Catalog/Task/MakeCatalogThread2.h"
#include "Catalog/Task/MakingCatalogDlg.h"
#include "Compare/CompareFilesBeginDlg.h"
#include "Compare/CompareFilesCommand.h"
#include "Compare/CompareFilesResultDlg.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentController.h"
#include "SaveLoad/DocumentFileService.h"
#include "SaveLoad/ImportCsv.h"
#include "SaveLoad/ImportProgressDlg.h"
#include "SaveLoad/WxDocumentFileDialogs.h"
#include "Search/NarrowSearchDlg.h"
#include "Search/NarrowSearchThread.h"
#include "platform/codepage.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/GuiTest.h"
#include "util/NoMemoryText.h"

namespace {

// Once armed, every message a worker gives throws std::bad_alloc, as the
// allocation of its queued call would when memory is gone.
class NoMemoryBridge : public hdx::WxMessageBridge {
 public:
  // Called on the UI thread before a job starts and after it ends; the flag is atomic because
  // worker threads read it in Allocate while the job runs.
  void Arm(bool on) { m_armed = on; }

 protected:
  void DoPost(fqx::MessageTargetId target, uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override {
    // Allocate throws before the base call, so an armed message is never queued or delivered, as
    // when its allocation fails.
    Allocate();
    hdx::WxMessageBridge::DoPost(target, msg, wParam, lParam);
  }
  fqx::MsgResult DoSend(fqx::MessageTargetId target, uint32_t msg, fqx::MsgWParam wParam,
                        fqx::MsgLParam lParam) override {
    Allocate();
    return hdx::WxMessageBridge::DoSend(target, msg, wParam, lParam);
  }
  // A batch fails as a whole, like a single message, rather than part of it getting through.
  void DoSendAll(const std::vector<fqx::BridgedMessage>& messages) override {
    Allocate();
    hdx::WxMessageBridge::DoSendAll(messages);
  }

 private:
  void Allocate() const {
    // Calls made on the UI thread still pass, so the dialog's own messages go through and only the
    // worker's messages fail.
    if (m_armed && !OnUiThread()) throw std::bad_alloc();
  }
  std::atomic<bool> m_armed{false};
};

class ProgressDialogsOutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    VantrelSys& sys = GetSys();
    // Temp folders are set up only when unset, so several fixtures in one run keep the first
    // setup.
    if (sys.tempFilePath.empty() || sys.thumbTempFolder.empty()) sys.SetupTempFolder();
    // The previous dialogs are kept so TearDown can put them back.
    m_previousDialogs = hdx::SetDocumentFileDialogs(&m_dialogs);
  }
  void TearDown() override {
    // Disarmed first so nothing given during teardown throws; DestroyAllWindows must then report
    // that every window is gone.
    m_bridge.Arm(false);
    hdx::SetDocumentFileDialogs(m_previousDialogs);
    EXPECT_TRUE(guitest::DestroyAllWindows());
  }


  hdxtest::TempDir m_dir;
  NoMemoryBridge m_bridge;
  // Declared after m_bridge, which is therefore built first; the controller's open and save give
  // their worker messages through this no-memory bridge.
  WxDocumentFileDialogs m_dialogs{nullptr, m_bridge};
  hdxtest::ScriptedPrompter m_prompter;
  // Installs the scripted prompter for the fixture's lifetime; it follows m_prompter so that
  // prompter exists first.
  hdx::ScopedPrompter m_installed{m_prompter};
  hdx::DocumentFileDialogs* m_previousDialogs = nullptr;
};

void AddCatalog(HDXDoc& doc) {
  hdx::CatalogPtr catalog = doc.CreateCatalog();
  catalog->m_name = L"ディスク";
  doc.AddCatalog(catalog);
}

// A make-catalog task that does nothing.
class IdleTask : public hdx::MakeCatalog::MakeCatalogTask {
 public:
  // Returns at once with no work, so what fails is the worker's messaging, not its task.
  int Run() override { return 0; }
  const wchar_t* GetLabel() const override { return L"[ idle ]"; }
};

TEST_F(ProgressDialogsOutOfMemory, TheDialogClosesOnceTheWorkerHasEnded) {
  // Saved while memory lasts.
  const std::wstring saved = m_dir.WFile("saved.hdxc");
  {
    // The loading case reads this file, written here while the bridge is still disarmed.
    HDXDoc doc;
    AddCatalog(doc);
    hdx::DocumentController controller(doc);
    m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);  // "保存しました。"
    ASSERT_TRUE(controller.SaveDocumentTo(saved));
  }
  struct Case {
    const char* name;
    // Runs the job with memory gone from the worker's start; what the
    // dialog ended with (for the document's jobs, whether they succeeded).
    std::function<int()> run;
    // Compared with what run returns; for the controller's jobs 0 means the job failed.
    int result;
    // Whether the job tells memory ran out; the search ends as after a
    // failure, silently.
    bool toldMemory;
  };
  const Case cases[] = {
      {"loading",
       [&] {
         HDXDoc doc;
         hdx::DocumentController controller(doc);
         // The single Ok answers the one box telling that memory ran out; AllAnswered later checks
         // it was used.
         m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
         // Armed after the setup and just before the job starts, so the worker fails from its
         // first message.
         m_bridge.Arm(true);
         return static_cast<int>(controller.OpenDocument(saved));
       },
       0, true},
      {"saving",
       [&] {
         HDXDoc doc;
         AddCatalog(doc);
         hdx::DocumentController controller(doc);
         m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
         m_bridge.Arm(true);
         return static_cast<int>(controller.SaveDocumentTo(m_dir.WFile("new.hdxc")));
       },
       0, true},
      {"making a catalog",
       [&] {
         auto engine = std::make_shared<CMakeCatalogThread2>(m_bridge);
         engine->AddTask(std::make_unique<IdleTask>());
         // The dialog takes the engine, which shares m_bridge, so the engine's messages meet the
         // armed bridge.
         CMakingCatalogDlg dialog(nullptr, std::move(engine), false);
         m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
         m_bridge.Arm(true);
         return dialog.ShowModal();
       },
       CMakingCatalogDlg::kMakingFailed, true},
      {"importing",
       [&] {
         // One CSV row for a catalog named as in AddCatalog, written in CP932.
         m_dir.Write("list.txt", platform::WideToCp932(L"Name,Size,Catalog,CatalogID,\r\n\"a.txt\",1,\"ディスク\",1,\r\n"));
         HDXDoc doc;
         CImportProgressDlg dialog(nullptr, m_bridge, doc);
         // The worker's messages target dialog.Owner(), so they reach this dialog through
         // m_bridge.
         dialog.m_worker = std::make_shared<hdx::ImportCsvThread>(dialog.Owner(), &doc, m_dir.WFile("list.txt"), 0);
         m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
         m_bridge.Arm(true);
         return dialog.ShowModal();
       },
       wxID_CANCEL, true},
      {"comparing",
       [&] {
         // EXPECT rather than ASSERT, since the lambda must still return an int.
         EXPECT_EQ(0, mkdir(m_dir.File("top").c_str(), 0755));
         m_dir.Write("top/a.txt", "aaa");
         HDXDoc doc;
         AddCatalog(doc);
         // The command as the user runs it: a folder dropped on the begin
         // dialog and OK; no result may follow.
         bool resultShown = false;
         // Polls every 20 ms on the UI thread while a modal loop runs, acts on the first modal
         // dialog it finds, then returns.
         wxTimer timer;
         timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
           for (wxWindow* window : wxTopLevelWindows) {
             auto* dialog = dynamic_cast<wxDialog*>(window);
             if (!dialog || !dialog->IsModal()) continue;
             if (auto* begin = dynamic_cast<CCompareFilesBeginDlg*>(dialog)) {
               wxArrayString names;
               names.Add(m_dir.WFile("top"));
               // The folder is dropped before arming so the drop itself works; arming before OK
               // makes the compare worker started by OK meet no memory from its start.
               begin->DropTarget()->OnDropFiles(0, 0, names);
               m_bridge.Arm(true);
               begin->EndModal(wxID_OK);
             } else if (dynamic_cast<CCompareFilesResultDlg*>(dialog)) {
               resultShown = true;
               dialog->EndModal(wxID_OK);
             }
             return;
           }
         });
         timer.Start(20);
         m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
         const int result = hdx::RunCompareFilesCommand(nullptr, &doc, m_bridge);
         // Stopped before the timer and what its handler captures go out of scope.
         timer.Stop();
         EXPECT_FALSE(resultShown) << "a result of part of the run was shown";
         return result;
       },
       wxID_CANCEL, true},
      {"searching",
       [&] {
         // The factory builds the search worker on the bridge and target the dialog passes.
         CNarrowSearchingDlg dialog(nullptr, m_bridge, [](fqx::MessageBridge& bridge, fqx::MessageTargetId target) {
           return std::make_unique<CNarrowSearchThread>(bridge, target);
         });
         // No answer is queued: the search shows no box when memory runs out.
         m_bridge.Arm(true);
         return dialog.ShowModal();
       },
       wxID_CANCEL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count before the case, so each case is checked only for the messages it added.
    const size_t asked = m_prompter.asked().size();
    EXPECT_EQ(c.result, c.run());
    // Disarmed whatever the result, so the next case's setup messages pass.
    m_bridge.Arm(false);
    EXPECT_TRUE(m_prompter.AllAnswered());
    if (c.toldMemory) {
      // ASSERT stops the loop, since with no new message back() would read an earlier case's text.
      ASSERT_EQ(m_prompter.asked().size(), asked + 1);
      const std::wstring& text = m_prompter.asked().back().text;
      // The text is converted only to print it if the check fails.
      EXPECT_NE(text.find(hdx::kNoMemoryText), std::wstring::npos) << platform::WideToUtf8Lossy(text);
    } else {
      EXPECT_EQ(m_prompter.asked().size(), asked);
    }
  }
}

}  // namespace
