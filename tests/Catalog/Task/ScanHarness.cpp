/*
 * Implements the headless scan harness. ScanRun owns a make-catalog engine built on its headless
 * bridge and wires it to a recording dialog and a recording main window. Run() starts the worker
 * and pumps the bridge on the test thread until the dialog has handled the done or failed message.
 * The dialog turns each app message into a DialogEvent by reading the engine, and the main window
 * drains the log queue on each flush. Tests fill the context through ScanFolder and UseArchives,
 * add tasks through AddStandardTasks, which is handed the preset, and then call Run. TreeLines and
 * ItemAt read the finished catalog tree by "/" joined paths.
 */
#include "Catalog/Task/ScanHarness.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include "Catalog/Task/MakeCatalogTasks.h"
#include "Main/LogQueue.h"
#include "Thumb/ThumbDB.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"

namespace hdxtest {

using fqx::ProgressMessage;

// Runs on the test thread while the bridge is pumped. The engine pointer is set by the ScanRun
// constructor before any message can arrive. Begin and progress events read the engine's state
// when the message is handled, since both message parameters are ignored.
fqx::MsgResult RecordingDialog::OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) {
  DialogEvent event{};
  switch (static_cast<ProgressMessage>(msg)) {
    case ProgressMessage::WM_APP_MAKE_TASK_BEGIN:
      event.kind = DialogEvent::Begin;
      event.label = engine->GetCurrentLabel();
      break;
    case ProgressMessage::WM_APP_MAKE_TASK_PROGRESS:
      event.kind = DialogEvent::Progress;
      event.progress = hdx::ReadMakingProgress(*engine);
      break;
    case ProgressMessage::WM_APP_WORKER_DONE:
      event.kind = DialogEvent::Done;
      // The dialog waits for the thread in this handler.
      engine->Wait();
      // Run's pump loop waits on ended. It is set only after Wait has returned, so when Run
      // returns the worker thread has finished.
      ended = true;
      break;
    case ProgressMessage::WM_APP_WORKER_FAILED:
      event.kind = DialogEvent::Failed;
      engine->Wait();
      ended = true;
      break;
    default:
      // An unknown message fails the test and is not recorded as an event.
      ADD_FAILURE() << "unexpected message " << msg;
      return 0;
  }
  events.push_back(event);
  // The hook runs after the event is stored, so a hook that cancels the run finds its own report
  // already in events.
  if (event.kind == DialogEvent::Progress && onProgress) onProgress();
  return 0;
}

// Every message to the main window is expected to be the log flush. Each flush moves all queued
// lines into lines, so lines collect in queue order across flushes.
fqx::MsgResult RecordingMainWindow::OnAppMessage(uint32_t msg, fqx::MsgWParam, fqx::MsgLParam) {
  EXPECT_EQ(fqx::MessageId(fqx::FrameMessage::WM_APP_FLUSH_LOG), msg);
  ++flushes;
  hdx::GetLogQueue().Flush([&](const std::wstring& line) { lines.push_back(line); });
  return 0;
}

// The engine is built on bridge. Members are constructed in declaration order and bridge is
// declared before m_engine, so it already exists here.
ScanRun::ScanRun() : m_engine(std::make_unique<CMakeCatalogThread2>(bridge)) {
  // Lines of earlier tests are not ours.
  hdx::GetLogQueue().Flush(nullptr);
  m_engine->SetMainWindow(mainWindow.TargetId());
  m_engine->SetClock(&clock);
  dialog.engine = m_engine.get();
  drive.m_driveType = fqx::DRIVE_REMOVABLE;
  preset.ThumbImage = 0;
  preset.ThumbVideo = 0;
  preset.OptionExif = 0;
  preset.OptionMp3Tag = 0;
  preset.OptionVideoCodec = 0;
  preset.OptionDvdInfo = 0;
}

ScanRun::~ScanRun() {
  // A worker still blocked in a Send is answered before it is waited for.
  bridge.Close();
  // The engine is reset explicitly because m_arcMgr is declared after m_engine and would otherwise
  // be released first. The extraction folder is removed last, once no worker can still write into
  // it.
  m_engine.reset();
  if (!m_extractFolder.empty()) platform::ProcessTempFolder().RemoveTree(m_extractFolder);
}

void ScanRun::UseArchives() {
  preset.EnableBrowseArchive = 1;
  m_arcMgr = fqx::FqxAdopt(fqx::CreateFqxArcMgr(FQX_HERE));
  m_arcMgr->RegisterDefaultArchivers();
  Context().arcMgr = m_arcMgr.get();
  m_extractFolder = platform::ProcessTempFolder().MakeTempFolder(L"HDXTHUMB");
  ASSERT_FALSE(m_extractFolder.empty());
  // The context gets the folder with a trailing "/", while m_extractFolder keeps the bare path for
  // RemoveTree.
  Context().extractFolder = m_extractFolder + L"/";
}

void ScanRun::ScanFolder(const std::string& root) {
  MakeCatalogContext& context = Context();
  // Each call replaces the context's catalog with a fresh one.
  context.catalog = std::make_shared<hdx::Catalog>();
  context.rootPath = platform::DecodeOsName(root);
  // A single "/" is added when it is missing: "/tmp/x" becomes "/tmp/x/", "/tmp/x/" stays as it
  // is, and an empty path becomes "/".
  if (context.rootPath.empty() || context.rootPath.back() != L'/') context.rootPath += L'/';
  context.preset = &preset;
  context.drive = &drive;
}

void ScanRun::AddStandardTasks() { hdx::MakeCatalog::AddMakeCatalogTasks(*m_engine, preset, Context().update); }

void WriteHolidayFolder(const TempDir& dir) {
  dir.Write("readme.txt", "hello");
  dir.Write("notes.md", std::string(3000, 'n'));
  mkdir(dir.File("photos").c_str(), 0755);
  dir.Write("photos/a.txt", "a");
}

hdx::CatalogPtr ScanCatalog(ScanRun& run, const std::string& root, const std::wstring& name) {
  run.ScanFolder(root);
  run.Context().thumbStore = &GetThumbDB();
  run.AddStandardTasks();
  const auto outcome = run.Run();
  // The catalog is named only when the run completes; any other outcome returns null after the
  // failed expectation.
  EXPECT_EQ(CMakeCatalogThread2::Outcome::Completed, outcome);
  if (outcome != CMakeCatalogThread2::Outcome::Completed) return nullptr;
  run.Context().catalog->m_name = name;
  return run.Context().catalog;
}

CMakeCatalogThread2::Outcome ScanRun::Run() {
  // When Start fails, the function returns Failed without pumping at all.
  if (!m_engine->Start(dialog.TargetId())) {
    ADD_FAILURE() << "the worker did not start";
    return CMakeCatalogThread2::Outcome::Failed;
  }
  // A pump that gives up is recorded as a failure, but the engine's outcome is still returned.
  EXPECT_TRUE(bridge.PumpUntil([&] { return dialog.ended; })) << "the run did not end";
  // The flush posted after the final message.
  bridge.Pump();
  return m_engine->GetOutcome();
}

// Depth-first preorder walk, so a folder's line comes right before its children's lines, e.g.
// "photos|1" then "photos/a.txt|0". It descends into every item for which IsFolderKind holds,
// including archives.
std::vector<std::string> TreeLines(const hdx::CatalogFolder& root) {
  std::vector<std::string> lines;
  std::function<void(const hdx::CatalogFolder&, const std::wstring&)> walk = [&](const hdx::CatalogFolder& folder,
                                                                                 const std::wstring& prefix) {
    for (const hdx::CatalogItemPtr& child : folder.Children()) {
      const std::wstring path = prefix + child->m_name;
      lines.push_back(platform::EncodeOsName(path) + "|" + std::to_string(child->m_kind));
      if (child->IsFolderKind()) walk(static_cast<const hdx::CatalogFolder&>(*child), path + L"/");
    }
  };
  walk(root, L"");
  return lines;
}

// Walks one "/" separated segment at a time, matching children by exact name and taking the first
// match. For "photos/a.txt" it finds "photos", requires it to be a folder kind, then looks for
// "a.txt" inside it.
hdx::CatalogItem* ItemAt(const hdx::CatalogFolder& root, const std::wstring& path) {
  const hdx::CatalogFolder* folder = &root;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find(L'/', start);
    const std::wstring part = path.substr(start, slash == std::wstring::npos ? std::wstring::npos : slash - start);
    hdx::CatalogItem* found = nullptr;
    for (const hdx::CatalogItemPtr& child : folder->Children())
      if (child->m_name == part) {
        found = child.get();
        break;
      }
    // On the last segment, whatever was found is returned, folder or not; a missing segment at any
    // depth gives null.
    if (!found || slash == std::wstring::npos) return found;
    // A non-folder item in the middle of the path gives null instead of being descended into.
    if (!found->IsFolderKind()) return nullptr;
    folder = static_cast<const hdx::CatalogFolder*>(found);
    start = slash + 1;
  }
}

}  // namespace hdxtest
