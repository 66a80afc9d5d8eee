// The three workers on their own threads, with files, reporting through
// the headless bridge as they would to the saving and loading dialogs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "CatalogBytes.h"
#include "CatalogFixtures.h"
#include "Main/FolderSizeText.h"
#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/CompressCatalog.h"
#include "SaveLoad/LeadingChunks.h"
#include "SaveLoad/ReadCatalog.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;
using namespace hdxtest;
using fqx::ProgressMessage;

// The dialog's side: every message, and whether the worker has ended.
class DialogStandIn : public fqx::MessageTarget {
 public:
  // Runs the write, compress and load workers on their own threads against files in a temporary
  // folder, with DialogStandIn receiving their messages through a HeadlessBridge that the test
  // pumps. The fixture shares one save job between Write and Compress, so Compress works from what
  // Write left: the temporary file, or the document itself when tempPath is empty. The tests check
  // progress values, file bytes, the error log and the document after success, failure and cancel.
  // A cancel is made by setting the job's cancel flag from the message hook while the worker waits
  // for that message to return.
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) override {
    messages.emplace_back(msg, static_cast<int>(wParam));
    // A progress message is sent: the worker waits here until it returns.
    if (onMessage) onMessage(msg);
    if (msg == fqx::MessageId(ProgressMessage::WM_APP_WORKER_DONE)) ended = 1;
    if (msg == fqx::MessageId(ProgressMessage::WM_APP_WORKER_FAILED)) ended = -1;
    return 0;
  }
  // Runs the worker to its final message; 1 done, -1 failed.
  int RunToEnd(fqx::HeadlessBridge& bridge, fqx::FqxMfcThread& worker) {
    ended = 0;
    EXPECT_TRUE(worker.Start());
    // Pumping delivers the worker's messages on this thread and stops at its done or failed
    // message.
    EXPECT_TRUE(bridge.PumpUntil([&] { return ended != 0; }));
    worker.Wait();  // the dialog waits only after the final message
    return ended;
  }
  std::vector<int> Values(ProgressMessage m) const {
    // The wParam values of one message kind, in arrival order.
    std::vector<int> out;
    for (const auto& [msg, value] : messages)
      if (msg == fqx::MessageId(m)) out.push_back(value);
    return out;
  }

  std::vector<std::pair<uint32_t, int>> messages;
  int ended = 0;
  // Optional hook called on each message while the worker waits; tests use it to set a cancel
  // flag.
  std::function<void(uint32_t msg)> onMessage;
};

class CatalogWorkers : public testing::Test {
 protected:
  // Every save in a test goes through m_save, so Compress after Write picks up the same paths,
  // thumbs and cancel flag.
  void Prepare(HDXDoc* doc, ThumbChunkSource* thumbs, const std::string& target = "doc.hdxc") {
    m_save.document = doc;
    m_save.tempPath = m_dir.WFile("HDX.tmp");
    m_save.targetPath = m_dir.WFile(target);
    m_save.bridge = &m_bridge;
    m_save.target = m_dialog.TargetId();
    m_save.thumbs = thumbs;
  }
  int Write() {
    CWriteCatalogThread writer(m_save);
    const int result = m_dialog.RunToEnd(m_bridge, writer);
    m_writeStatus = writer.Status();
    return result;
  }
  int Compress() {
    CCompressThread compress(m_save);
    const int result = m_dialog.RunToEnd(m_bridge, compress);
    m_compressStatus = compress.Status();
    return result;
  }
  // Builds a fresh load job on each call; sink may be null.
  int Load(HDXDoc* doc, const std::wstring& path, ThumbChunkSink* sink = nullptr) {
    CatalogLoadJob job;
    job.document = doc;
    job.path = path;
    job.bridge = &m_bridge;
    job.target = m_dialog.TargetId();
    job.thumbs = sink;
    CLoadCatalogThread loader(job);
    return m_dialog.RunToEnd(m_bridge, loader);
  }

  TempDir m_dir;
  fqx::HeadlessBridge m_bridge;
  DialogStandIn m_dialog;
  CatalogSaveJob m_save;
  CatalogFileStatus m_writeStatus, m_compressStatus;
};

TEST_F(CatalogWorkers, SaveWritesCompressesAndOpensAgain) {
  GoldenDocument g = MakeGoldenDocument();
  Prepare(g.doc.get(), &g.thumbs);
  LogCapture log;
  ASSERT_EQ(Write(), 1);
  EXPECT_EQ(ReadAll(m_dir.File("HDX.tmp")), GoldenBytes());
  // For the golden document: one total of 100, then steps at 25, 50 and 75.
  EXPECT_EQ(m_dialog.Values(ProgressMessage::WM_APP_PROGRESS_TOTAL), std::vector<int>{100});
  EXPECT_EQ(m_dialog.Values(ProgressMessage::WM_APP_PROGRESS_STEP), (std::vector<int>{25, 50, 75}));
  EXPECT_DOUBLE_EQ(m_save.stepFactor.load(), 1.0);

  m_dialog.messages.clear();
  ASSERT_EQ(Compress(), 1);
  EXPECT_EQ(m_dialog.Values(ProgressMessage::WM_APP_PROGRESS_TOTAL).back(), 100);
  const std::string file = ReadAll(m_dir.File("doc.hdxc"));
  std::string expanded;
  std::wstring error;
  ASSERT_TRUE(ExpandCatalogFile(file, 1 << 20, &expanded, &error));
  EXPECT_EQ(expanded, GoldenBytes());
  EXPECT_TRUE(log.Errors().empty());

  // The document's open inflates the file and runs the reader over it.
  const std::string inflated = m_dir.Write("HDX_OPEN.tmp", expanded);
  HDXDoc opened;
  FakeThumbs sink;
  m_dialog.messages.clear();
  ASSERT_EQ(Load(&opened, m_dir.WFile("HDX_OPEN.tmp"), &sink), 1);
  EXPECT_EQ(m_dialog.Values(ProgressMessage::WM_APP_PROGRESS_TOTAL).back(), 100);
  // The sink is told the length of the golden thumb store, 7 bytes.
  EXPECT_EQ(sink.toldLength, 7u);
  // The reader does not fill the password digest, so it is copied before comparing bytes.
  opened.m_passwordDigest = g.doc->m_passwordDigest;
  EXPECT_EQ(WriteToBytes(opened, &g.thumbs), GoldenBytes());
  EXPECT_TRUE(log.Contains(L"FileSize : 00000000:"));
}

TEST_F(CatalogWorkers, ASaveReplacesThePreviousFileWhole) {
  GoldenDocument g = MakeGoldenDocument();
  Prepare(g.doc.get(), &g.thumbs);
  // The old file is 100000 bytes of 'o'; afterwards the file must scan as leading chunks marked
  // compressed.
  m_dir.Write("doc.hdxc", std::string(100000, 'o'));
  ASSERT_EQ(Write(), 1);
  ASSERT_EQ(Compress(), 1);
  LeadingChunks parts;
  ASSERT_TRUE(ScanLeadingChunks(ReadAll(m_dir.File("doc.hdxc")), &parts));
  EXPECT_TRUE(parts.compressed);
}

TEST_F(CatalogWorkers, AFailedCompressionLeavesThePreviousFileUntouched) {
  HDXDoc doc;
  Prepare(&doc, nullptr);
  const std::string previous = "the previous document";
  m_dir.Write("doc.hdxc", previous);
  struct Case {
    const char* name;
    std::string temp;  // empty: no temporary file at all
    const wchar_t* line;
  };
  const std::string badLeading = FileHeader() + Bytes().Raw("thmb").U32(1000).U32(16).U32(1000).str();
  const Case cases[] = {{"no input", "", L"Compress> Could not open input file."},
                        {"leading chunk past the end", badLeading, L"Compress> Illegal leading chunk."},
                        {"header cut short", "hdxc0104", L"Compress> Read input file failed."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(m_dir.File("HDX.tmp").c_str());
    if (!c.temp.empty()) m_dir.Write("HDX.tmp", c.temp);
    LogCapture log;
    EXPECT_EQ(Compress(), -1);
    EXPECT_EQ(m_compressStatus.line, c.line);
    EXPECT_EQ(log.Errors().front(), c.line);
    // Whatever went wrong, the target still holds the previous bytes.
    EXPECT_EQ(ReadAll(m_dir.File("doc.hdxc")), previous);
  }
  // Nothing is left behind in the folder but the two files.
  int entries = 0;
  // Only doc.hdxc and the last case's HDX.tmp remain, so a failed compression leaves no partial
  // output behind.
  for (const auto& e : std::filesystem::directory_iterator(m_dir.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 2);
}

TEST_F(CatalogWorkers, ATargetThatCannotBeCreatedFailsTheCompression) {
  HDXDoc doc;
  Prepare(&doc, nullptr, "missing-folder/doc.hdxc");
  ASSERT_EQ(Write(), 1);
  LogCapture log;
  EXPECT_EQ(Compress(), -1);
  // The target folder does not exist, so Compress cannot create the output even though Write
  // succeeded.
  EXPECT_EQ(m_compressStatus.line, L"Compress> Could not open output file.");
}

TEST_F(CatalogWorkers, AWriteFileThatCannotBeOpenedFailsTheSave) {
  HDXDoc doc;
  Prepare(&doc, nullptr);
  m_save.tempPath = m_dir.WFile("missing-folder/HDX.tmp");
  LogCapture log;
  EXPECT_EQ(Write(), -1);
  // The error names the full temporary path that could not be opened.
  EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"Could not open write file(" + m_save.tempPath + L")"});
}

// A store that throws when it is asked for its length.
class ThrowingThumbs : public ThumbChunkSource {
 public:
  explicit ThrowingThumbs(std::function<void()> thrower) : m_thrower(std::move(thrower)) {}
  // The writer's request for the store length throws, so the exception comes from inside the work.
  uint64_t ThumbStoreLength() override {
    m_thrower();
    return 0;
  }
  bool WriteThumbStore(fqx::FqxXOutputStream*) override { return false; }

 private:
  std::function<void()> m_thrower;
};

TEST_F(CatalogWorkers, AnExceptionOutOfTheWorkFailsTheSaveAndTellsTheDialog) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    CatalogFileCode code;
    const wchar_t* line;
  };
  const Case cases[] = {
      {"standard exception", [] { throw std::runtime_error("store gone"); }, CatalogFileCode::WriteFailed,
       L"WriteCatalog> store gone"},
      {"anything else", [] { throw 7; }, CatalogFileCode::WriteFailed, L"WriteCatalog> unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GoldenDocument g = MakeGoldenDocument();
    ThrowingThumbs thumbs(c.thrower);
    Prepare(g.doc.get(), &thumbs);
    LogCapture log;
    EXPECT_EQ(Write(), -1);
    EXPECT_EQ(c.code, m_writeStatus.code);
    EXPECT_EQ(c.line, m_writeStatus.line);
    // Exactly one error, the same line as the status.
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{c.line});
  }
}

TEST_F(CatalogWorkers, ABrokenFileFailsTheOpenAndLeavesTheDocumentEmpty) {
  std::string damaged = GoldenBytes();
  // Dropping the last 20 bytes gives these three errors, in this order.
  damaged.resize(damaged.size() - 20);
  m_dir.Write("broken", damaged);
  HDXDoc doc;
  LogCapture log;
  EXPECT_EQ(Load(&doc, m_dir.WFile("broken")), -1);
  EXPECT_EQ(log.Errors(), (std::vector<std::wstring>{L"Catalog data is cut short.", L"Catalog data error.",
                                                     L"Catalog data is broken."}));
  // Nothing read before the failure is kept: no catalogs and no categories.
  EXPECT_TRUE(doc.m_catalogs.empty());
  EXPECT_TRUE(doc.m_rootCategory->m_children.empty());

  m_dir.Write("not-a-document", "hello, world, this is text");
  log.Clear();
  EXPECT_EQ(Load(&doc, m_dir.WFile("not-a-document")), -1);
  EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"Illegal catalog data format."});

  log.Clear();
  EXPECT_EQ(Load(&doc, m_dir.WFile("absent")), -1);
  // A missing file fails the open without logging an error.
  EXPECT_TRUE(log.Errors().empty());
}

// The walk over every item (levels, folder sizes) is the reading worker's,
// not the window's: the read document comes back with both in place.
TEST_F(CatalogWorkers, TheOpenBuildsLevelsAndFolderSizesOnTheWorker) {
  HDXDoc doc;
  CatalogPtr catalog = doc.CreateCatalog();
  auto dir = std::make_shared<CatalogFolder>();
  dir->SetName(L"dir");
  catalog->m_root->AddChild(dir, catalog->NewItemId());
  // Two files of 5 and 7 bytes, each marked as having a size.
  for (const uint64_t size : {5u, 7u}) {
    auto file = std::make_shared<CatalogItem>();
    file->SetName(L"f" + std::to_wstring(size));
    file->m_size = size;
    file->m_properties |= ITEM_PROP_SIZE;
    dir->AddChild(file, catalog->NewItemId());
  }
  doc.AddCatalog(catalog);
  m_dir.Write("doc", WriteToBytes(doc));

  // The global setting is restored before any ASSERT, which would return early and leave it
  // switched on for later tests.
  const bool shown = GetShowFolderSizeText();
  SetShowFolderSizeText(true);
  HDXDoc read;
  const int result = Load(&read, m_dir.WFile("doc"));
  SetShowFolderSizeText(shown);
  ASSERT_EQ(result, 1);
  ASSERT_EQ(read.m_catalogs.size(), 1u);
  const CatalogItemPtr readDir = read.m_catalogs[0]->m_root->Children().at(0);
  const auto* folder = dynamic_cast<const CatalogFolder*>(readDir.get());
  ASSERT_NE(folder, nullptr);
  // A folder under the root is level 1 and its files level 2; its size is 5 + 7 = 12.
  EXPECT_EQ(folder->m_level, 1);
  EXPECT_EQ(folder->m_size, 12u);
  for (const CatalogItemPtr& file : folder->Children()) EXPECT_EQ(file->m_level, 2);
}

// The save without a temporary file: the writer measures, then writes again
// straight into the compression; the open inflates while it reads.
TEST_F(CatalogWorkers, WithoutATemporaryFileTheSameFileIsSavedAndOpened) {
  const std::unique_ptr<HDXDoc> doc = ManyItemsDocument(20000);
  FakeThumbs thumbs(std::string("\x05\0\0\0abcde", 9));
  Prepare(doc.get(), &thumbs, "through-temp.hdxc");
  ASSERT_EQ(Write(), 1);
  ASSERT_EQ(Compress(), 1);
  ::unlink(m_dir.File("HDX.tmp").c_str());

  Prepare(doc.get(), &thumbs, "direct.hdxc");
  // Empty tempPath: Write only measures and creates no temporary file, and Compress writes the
  // document again straight into the compression.
  m_save.tempPath.clear();
  m_dialog.messages.clear();
  ASSERT_EQ(Write(), 1);
  EXPECT_EQ(m_dialog.Values(ProgressMessage::WM_APP_PROGRESS_TOTAL), std::vector<int>{100});
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("HDX.tmp")));
  m_dialog.messages.clear();
  ASSERT_EQ(Compress(), 1);
  const std::vector<int> totals = m_dialog.Values(ProgressMessage::WM_APP_PROGRESS_TOTAL);
  // Totals may come many times while compressing, but they never go back and they end at 100.
  EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
  EXPECT_EQ(totals.back(), 100);
  const std::string file = ReadAll(m_dir.File("direct.hdxc"));
  // Both ways of saving give the same file bytes.
  EXPECT_TRUE(file == ReadAll(m_dir.File("through-temp.hdxc")));

  LeadingChunks parts;
  ASSERT_TRUE(ScanLeadingChunks(file, &parts));
  CatalogLoadJob job;
  HDXDoc opened;
  FakeThumbs sink;
  job.document = &opened;
  job.path = m_dir.WFile("direct.hdxc");
  // Reading starts at the body offset that the scan found in the compressed file.
  job.bodyOffset = parts.bodyOffset;
  job.bridge = &m_bridge;
  job.target = m_dialog.TargetId();
  job.thumbs = &sink;
  m_dialog.messages.clear();
  CLoadCatalogThread loader(job);
  ASSERT_EQ(m_dialog.RunToEnd(m_bridge, loader), 1);
  EXPECT_EQ(m_dialog.Values(ProgressMessage::WM_APP_PROGRESS_TOTAL).back(), 100);
  // The sink learns where the thumb store sits and that it is 9 bytes long.
  EXPECT_EQ(sink.toldOffset, parts.thumbOffset);
  EXPECT_EQ(sink.toldLength, 9u);
  EXPECT_TRUE(WriteToBytes(opened, &thumbs) == WriteToBytes(*doc, &thumbs));
}

TEST_F(CatalogWorkers, ADocumentChangedAfterItWasMeasuredIsNotSaved) {
  LogCapture log;
  const std::unique_ptr<HDXDoc> doc = ManyItemsDocument(500);
  Prepare(doc.get(), nullptr);
  m_save.tempPath.clear();
  ASSERT_EQ(Write(), 1);
  // Changed between Write's measuring and Compress's second write; the two writes then differ, so
  // Compress fails with WriteFailed and creates no target.
  doc->m_catalogs[0]->m_name = L"renamed after measuring";
  EXPECT_EQ(Compress(), -1);
  EXPECT_EQ(m_compressStatus.code, CatalogFileCode::WriteFailed);
  EXPECT_FALSE(std::filesystem::exists(m_dir.File("doc.hdxc")));
}

TEST_F(CatalogWorkers, ABrokenStreamFailsTheOpenThatInflatesWhileReading) {
  LogCapture log;
  const std::unique_ptr<HDXDoc> doc = ManyItemsDocument(5000);
  Prepare(doc.get(), nullptr);
  m_save.tempPath.clear();
  ASSERT_EQ(Write(), 1);
  ASSERT_EQ(Compress(), 1);
  std::string file = ReadAll(m_dir.File("doc.hdxc"));
  // Two bytes in the middle of the compressed file are flipped.
  file[file.size() / 2] ^= 0x55;
  file[file.size() / 2 + 1] ^= 0x55;
  m_dir.Write("broken.hdxc", file);
  // `file` was changed above, so the untouched file is read again and cut to half its length.
  m_dir.Write("cut.hdxc", ReadAll(m_dir.File("doc.hdxc")).substr(0, file.size() / 2));
  for (const char* name : {"broken.hdxc", "cut.hdxc", "missing.hdxc"}) {
    SCOPED_TRACE(name);
    CatalogLoadJob job;
    HDXDoc opened;
    job.document = &opened;
    job.path = m_dir.WFile(name);
    job.bodyOffset = 16;
    job.bridge = &m_bridge;
    job.target = m_dialog.TargetId();
    CLoadCatalogThread loader(job);
    EXPECT_EQ(m_dialog.RunToEnd(m_bridge, loader), -1);
    // Each failing open leaves the document with no catalogs.
    EXPECT_TRUE(opened.m_catalogs.empty());
  }
}

// Cancels come from the dialog while a worker waits in a progress Send:
// before the worker starts, at its first message, half way and at its last.
std::vector<int> CancelPoints(int sends) { return {0, 1, std::max(1, sends / 2), sends}; }

// Sorted names of every entry in the folder, files and subfolders alike.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The reader stops between chunks, the inflater behind it stops with it,
// and whatever the reader had added goes again: the document holds what it
// held before. A cancel is no fault: nothing goes to the error channel.
TEST_F(CatalogWorkers, ACancelledOpenLeavesTheDocumentAsItWas) {
  const std::unique_ptr<HDXDoc> doc = ManyItemsDocument(20000);
  Prepare(doc.get(), nullptr);
  ASSERT_EQ(Write(), 1);  // the uncompressed form, as an inflated copy
  ASSERT_EQ(Compress(), 1);
  LeadingChunks parts;
  ASSERT_TRUE(ScanLeadingChunks(ReadAll(m_dir.File("doc.hdxc")), &parts));
  const uint32_t progress = fqx::MessageId(ProgressMessage::WM_APP_PROGRESS_TOTAL);

  struct Form {
    const char* file;
    uint64_t bodyOffset;
  };
  // The uncompressed temporary file read from offset 0, and the compressed file read from its body
  // offset.
  for (const Form& form : {Form{"HDX.tmp", 0}, Form{"doc.hdxc", parts.bodyOffset}}) {
    // Cancels at the first percent message at or above `percent` (-1: before
    // the worker starts); the inflater's pace decides how many come.
    auto run = [&](HDXDoc& into, int percent, CatalogFileStatus* status) {
      CatalogLoadJob job;
      job.document = &into;
      job.path = m_dir.WFile(form.file);
      job.bodyOffset = form.bodyOffset;
      job.bridge = &m_bridge;
      job.target = m_dialog.TargetId();
      // A negative percent cancels before the worker starts.
      job.cancel = percent < 0;
      m_dialog.onMessage = [&](uint32_t msg) {
        // messages.back() is the message just received, since OnAppMessage records a message
        // before calling the hook.
        if (msg == progress && m_dialog.messages.back().second >= percent) job.cancel = true;
      };
      m_dialog.messages.clear();
      CLoadCatalogThread loader(job);
      const int result = m_dialog.RunToEnd(m_bridge, loader);
      // The hook holds the local job by reference, so it is cleared before run returns and job
      // goes away.
      m_dialog.onMessage = nullptr;
      *status = loader.Status();
      return result;
    };
    for (int percent : {-1, 0, 50, 100}) {
      SCOPED_TRACE(std::string(form.file) + " cancelled at " + std::to_string(percent) + "%");
      // The target document already holds 60 items in a catalog named "kept"; after the cancel it
      // must write the same bytes as before.
      const std::unique_ptr<HDXDoc> opened = ManyItemsDocument(60);
      opened->m_catalogs[0]->m_name = L"kept";
      const std::string before = WriteToBytes(*opened);
      LogCapture log;
      CatalogFileStatus status;
      EXPECT_EQ(run(*opened, percent, &status), -1);
      // A cancel is reported as Cancelled, never as a read failure, and logs nothing.
      EXPECT_EQ(status.code, CatalogFileCode::Cancelled);
      EXPECT_TRUE(WriteToBytes(*opened) == before);
      EXPECT_TRUE(log.Errors().empty());
    }
  }
}

// The measuring writer, or the writer and the compression behind it, stop
// at once; the previous file stays byte for byte, a new one is not made,
// and the temporary file of the atomic save is gone.
TEST_F(CatalogWorkers, ACancelledSaveLeavesTheTargetAsItWas) {
  const std::unique_ptr<HDXDoc> doc = ManyItemsDocument(20000);
  const uint32_t step = fqx::MessageId(ProgressMessage::WM_APP_PROGRESS_STEP);
  const uint32_t total = fqx::MessageId(ProgressMessage::WM_APP_PROGRESS_TOTAL);
  auto prepare = [&](const std::string& target) {
    Prepare(doc.get(), nullptr, target);
    m_save.tempPath.clear();  // as the program saves: no uncompressed copy
    m_save.cancel = false;
  };
  // Cancels `m_save` at the `at`-th message of kind `kind` (0: at once).
  auto cancelAt = [&](uint32_t kind, int at) {
    // at == 0 sets the flag before the worker starts.
    m_save.cancel = at == 0;
    // The hook lambda is not mutable, so the count lives behind a shared pointer that every copy
    // of the hook shares.
    auto seen = std::make_shared<int>(0);
    m_dialog.onMessage = [this, kind, at, seen](uint32_t msg) {
      if (msg == kind && ++*seen == at) m_save.cancel = true;
    };
  };
  prepare("whole.hdxc");
  ASSERT_EQ(Write(), 1);
  // A full measuring write and a full compression are counted first, and the cancel points are
  // spread over those counts.
  const int measureSends = static_cast<int>(m_dialog.Values(ProgressMessage::WM_APP_PROGRESS_STEP).size());
  m_dialog.messages.clear();
  ASSERT_EQ(Compress(), 1);
  const int compressSends = static_cast<int>(m_dialog.Values(ProgressMessage::WM_APP_PROGRESS_TOTAL).size());
  // More than two messages in each phase, so the first, middle and last cancel points are
  // distinct.
  ASSERT_GT(measureSends, 2);
  ASSERT_GT(compressSends, 2);
  ::unlink(m_dir.File("whole.hdxc").c_str());

  for (const bool existed : {true, false}) {
    // Phase 1 cancels the writer's measuring at a step message; phase 2 lets Write finish and
    // cancels Compress at a total message.
    for (const int phase : {1, 2}) {
      // For 10 messages the points are 0, 1, 5 and 10; for 1 they are 0, 1, 1 and 1, and a
      // repeated point simply runs again.
      for (int at : CancelPoints(phase == 1 ? measureSends : compressSends)) {
        SCOPED_TRACE(std::string(existed ? "existing" : "new") + " target, phase " + std::to_string(phase) +
                     ", cancelled at message " + std::to_string(at));
        if (existed) m_dir.Write("doc.hdxc", "the previous document");
        prepare("doc.hdxc");
        LogCapture log;
        if (phase == 1) {
          cancelAt(step, at);
          EXPECT_EQ(Write(), -1);
          EXPECT_EQ(m_writeStatus.code, CatalogFileCode::Cancelled);
        } else {
          ASSERT_EQ(Write(), 1);
          cancelAt(total, at);
          EXPECT_EQ(Compress(), -1);
          EXPECT_EQ(m_compressStatus.code, CatalogFileCode::Cancelled);
        }
        // Cleared so the next phase-2 Write runs without a cancel hook.
        m_dialog.onMessage = nullptr;
        EXPECT_TRUE(log.Errors().empty());
        if (existed) {
          EXPECT_EQ(ReadAll(m_dir.File("doc.hdxc")), "the previous document");
          // Only the previous file is left: the atomic save's temporary file is gone.
          EXPECT_EQ(FolderEntries(m_dir.path()), std::vector<std::string>{"doc.hdxc"});
        } else {
          // A new target is never created, so the folder stays empty.
          EXPECT_TRUE(FolderEntries(m_dir.path()).empty());
        }
        ::unlink(m_dir.File("doc.hdxc").c_str());
      }
    }
  }
}

}  // namespace
