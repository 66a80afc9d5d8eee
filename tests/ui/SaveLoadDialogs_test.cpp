#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>

#include "Catalog/Catalog.h"
#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentController.h"
#include "SaveLoad/DocumentFileService.h"
#include "SaveLoad/LoadingDlg.h"
#include "SaveLoad/SavingDlg.h"
#include "SaveLoad/WxDocumentFileDialogs.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "support/log_capture.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/GuiTest.h"

namespace {

// Catalogs with `files` files each, in folders of 100.
void AddCatalogs(HDXDoc& doc, int count, int files = 0) {
  for (int i = 0; i < count; ++i) {
    hdx::CatalogPtr c = doc.CreateCatalog();
    c->m_name = L"カタログ " + std::to_wstring(i);
    c->m_rootPath = L"/media/disc" + std::to_wstring(i);
    std::shared_ptr<hdx::CatalogFolder> folder;
    for (int n = 0; n < files; ++n) {
      if (n % 100 == 0) {
        folder = std::make_shared<hdx::CatalogFolder>();
        folder->SetName(L"DCIM_" + std::to_wstring(n / 100));
        c->m_root->AddChild(folder, c->NewItemId());
      }
      auto item = std::make_shared<hdx::CatalogItem>();
      item->SetName(L"IMG_" + std::to_wstring(n) + L".jpg");
      item->m_size = static_cast<uint64_t>(n) * 7919;
      folder->AddChild(item, c->NewItemId());
    }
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

// Holds a worker in a progress Send and has the dialog's Cancel pressed
// on the UI thread, inside the dialog's loop, before the Send goes on: the
// worker is still running when the user cancels, whatever the machine's
// speed. Armed for the `at`-th progress message sent after `afterEnds`
// workers have ended.
class HoldingBridge : public hdx::WxMessageBridge {
 public:
  void Arm(int afterEnds, int at, std::function<void()> whileHeld) {
    m_afterEnds = afterEnds;
    m_at = at;
    m_ends = 0;
    m_sends = 0;
    m_whileHeld = std::move(whileHeld);
  }
  // No worker runs now: the hook and what it refers to can go.
  void Disarm() {
    m_at = 0;
    m_whileHeld = nullptr;
  }
  int Held() const { return m_held; }

 protected:
  fqx::MsgResult DoSend(fqx::MessageTargetId target, uint32_t msg, fqx::MsgWParam wParam,
                        fqx::MsgLParam lParam) override {
    const bool progress = msg == fqx::MessageId(fqx::ProgressMessage::WM_APP_PROGRESS_TOTAL) ||
                          msg == fqx::MessageId(fqx::ProgressMessage::WM_APP_PROGRESS_STEP);
    if (progress && m_at > 0 && !OnUiThread() && m_ends >= m_afterEnds && ++m_sends == m_at) {
      std::promise<void> done;
      wxTheApp->CallAfter([this, &done] {
        m_whileHeld();
        ++m_held;
        done.set_value();
      });
      done.get_future().wait();
    }
    return hdx::WxMessageBridge::DoSend(target, msg, wParam, lParam);
  }
  void DoPost(fqx::MessageTargetId target, uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override {
    if (msg == fqx::MessageId(fqx::ProgressMessage::WM_APP_WORKER_DONE)) ++m_ends;
    hdx::WxMessageBridge::DoPost(target, msg, wParam, lParam);
  }

 private:
  std::atomic<int> m_afterEnds{0};
  std::atomic<int> m_at{0};
  std::atomic<int> m_ends{0};
  std::atomic<int> m_sends{0};
  std::atomic<int> m_held{0};
  std::function<void()> m_whileHeld;
};

// The shown loading or saving dialog, with its Cancel pressed or its
// window closed as a person would.
void StopTheShownJob(bool byClosing) {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<hdx::CatalogProgressDlg*>(window);
    if (!dialog || !dialog->IsModal()) continue;
    if (byClosing) {
      dialog->Close();
    } else {
      guitest::Click(dialog, wxID_CANCEL);
    }
    EXPECT_TRUE(dialog->CancelRequested());
    EXPECT_FALSE(dialog->FindWindow(wxID_CANCEL)->IsEnabled());
    EXPECT_TRUE(dialog->IsModal());  // it waits for the workers
    return;
  }
  ADD_FAILURE() << "no loading or saving dialog is shown";
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a document holds, item objects included: equal only when untouched.
std::vector<const void*> Contents(const HDXDoc& doc) {
  std::vector<const void*> objects;
  for (const hdx::CatalogPtr& c : doc.m_catalogs) {
    objects.push_back(c.get());
    for (const hdx::CatalogItemPtr& child : c->m_root->Children()) objects.push_back(child.get());
  }
  return objects;
}

// Open and save through the document controller with the real dialogs.
class DocumentFileCancel : public testing::Test {
 protected:
  void SetUp() override {
    VantrelSys& sys = GetSys();
    if (sys.tempFilePath.empty() || sys.thumbTempFolder.empty()) sys.SetupTempFolder();
    m_previousPrompter = hdx::SetPrompter(&m_prompter);
    m_previousDialogs = hdx::SetDocumentFileDialogs(&m_dialogs);
  }
  void TearDown() override {
    m_bridge.Disarm();
    EXPECT_TRUE(m_prompter.AllAnswered());
    hdx::SetDocumentFileDialogs(m_previousDialogs);
    hdx::SetPrompter(m_previousPrompter);
  }
  // Saves `doc` to `name` without a cancel ("保存しました。" answered).
  void SaveWhole(hdx::DocumentController& controller, const std::string& name) {
    m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
    ASSERT_TRUE(controller.SaveDocumentTo(m_dir.WFile(name)));
  }
  size_t Asked() const { return m_prompter.asked().size(); }

  hdxtest::TempDir m_dir;
  HoldingBridge m_bridge;
  WxDocumentFileDialogs m_dialogs{nullptr, m_bridge};
  hdxtest::ScriptedPrompter m_prompter;
  hdx::Prompter* m_previousPrompter = nullptr;
  hdx::DocumentFileDialogs* m_previousDialogs = nullptr;
};

TEST_F(DocumentFileCancel, ACancelledOpenKeepsTheOpenDocument) {
  {
    HDXDoc big;
    AddCatalogs(big, 4, 5000);
    hdx::DocumentController writer(big);
    SaveWhole(writer, "big.hdxc");
  }
  HDXDoc doc;
  AddCatalogs(doc, 2, 300);
  hdx::DocumentController controller(doc);
  SaveWhole(controller, "current.hdxc");
  doc.m_catalogs[1]->m_name = L"changed";
  doc.SetModifiedFlag(true);
  const std::vector<const void*> before = Contents(doc);

  for (const bool byClosing : {false, true}) {
    SCOPED_TRACE(byClosing ? "window closed" : "Cancel pressed");
    hdxtest::LogCapture log;
    m_prompter.AnswerMessage(hdx::MessageAnswer::No);  // keep the changes unsaved
    const size_t asked = Asked() + 1;
    // Held at its first percent: the reader and the inflater run.
    m_bridge.Arm(0, 1, [byClosing] { StopTheShownJob(byClosing); });
    EXPECT_FALSE(controller.OpenDocument(m_dir.WFile("big.hdxc")));
    m_bridge.Disarm();
    EXPECT_EQ(Asked(), asked);  // no error box
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Contains(L"Load> cancelled."));
    EXPECT_TRUE(Contents(doc) == before);
    EXPECT_EQ(doc.m_catalogs[1]->m_name, L"changed");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(controller.GetPathName(), m_dir.WFile("current.hdxc"));
    EXPECT_EQ(controller.GetTitle(), L"current.hdxc");
  }
  EXPECT_EQ(m_bridge.Held(), 2);
}

TEST_F(DocumentFileCancel, ACancelledSaveKeepsTheFileAndTheChanges) {
  HDXDoc doc;
  AddCatalogs(doc, 4, 5000);
  hdx::DocumentController controller(doc);
  SaveWhole(controller, "doc.hdxc");
  const std::string saved = hdxtest::ReadAll(m_dir.File("doc.hdxc"));
  doc.m_catalogs[0]->m_name = L"changed";
  doc.SetModifiedFlag(true);

  const int probe = ::open(m_dir.path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  const bool unnamedFiles = probe >= 0;
  if (unnamedFiles) ::close(probe);
  struct Case {
    const char* name;
    std::string file;
    int phase;  // 1 measuring, 2 writing the file
  };
  for (const Case& c : {Case{"measuring", "doc.hdxc", 1}, Case{"writing", "doc.hdxc", 2},
                        Case{"writing a new file", "new.hdxc", 2}}) {
    SCOPED_TRACE(c.name);
    hdxtest::LogCapture log;
    const size_t asked = Asked();
    size_t entriesWhileHeld = 0;
    m_bridge.Arm(c.phase - 1, 1, [&] {
      entriesWhileHeld = FolderEntries(m_dir.path()).size();
      StopTheShownJob(false);
    });
    EXPECT_FALSE(controller.SaveDocumentTo(m_dir.WFile(c.file)));
    m_bridge.Disarm();
    // The file being written has no name until it is complete, where the
    // file system has unnamed files; else a hidden one stands beside it.
    // The save's lock file stands there while the save lasts.
    EXPECT_EQ(entriesWhileHeld, (c.phase == 2 && !unnamedFiles ? 2u : 1u) + 1);
    EXPECT_EQ(Asked(), asked);  // neither "保存しました。" nor an error box
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(log.Contains(L"Save> cancelled."));
    EXPECT_TRUE(hdxtest::ReadAll(m_dir.File("doc.hdxc")) == saved);
    EXPECT_EQ(FolderEntries(m_dir.path()), std::vector<std::string>{"doc.hdxc"});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(controller.GetPathName(), m_dir.WFile("doc.hdxc"));
  }
  EXPECT_EQ(m_bridge.Held(), 3);
  // Closing still asks about the changes.
  m_prompter.AnswerMessage(hdx::MessageAnswer::Cancel);
  EXPECT_FALSE(controller.SaveModified());
  EXPECT_EQ(m_prompter.asked().back().text, L"doc.hdxc への変更を保存しますか?");
}

}  // namespace
