/*
 * Checks the task that reads each file's content. BuildModules turns the preset into a chain of
 * modules in a fixed order: digests, then EXIF, then thumbnails. Full scans check the digests of
 * files and nested files, and show that FIFOs, links and folders get none. They also cover the
 * text log lines, per-file progress under the detail option, and cancelling mid-read.
 * ReadFileItem's tests cover the names given to extracted copies and, in update mode, whether an
 * item needs reading again.
 */
#include "Catalog/Task/ReadFileTask.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "Catalog/Task/CalcHashModule.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/ReadFileItem.h"
#include "Catalog/Task/ScanHarness.h"
#include "Main/MakeCatalogPreset.h"
#include "Thumb/ThumbTestSupport.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::DialogEvent;
using hdxtest::ItemAt;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

// Compared with what GetLabel returns for each module.
constexpr const wchar_t* kHashLabel = L"[ ハッシュを算出しています... ]";
constexpr const wchar_t* kThumbLabel = L"[ サムネイルを生成しています... ]";
constexpr const wchar_t* kExifLabel = L"[ EXIF情報を取得しています... ]";

std::vector<std::wstring> Labels(const std::vector<ReadFileModulePtr>& modules) {
  std::vector<std::wstring> labels;
  for (const ReadFileModulePtr& m : modules) labels.push_back(m->GetLabel());
  return labels;
}

TEST(ReadFileTask, ModuleChainFollowsThePresetInItsFixedOrder) {
  struct Case {
    const char* name;
    void (*set)(MakeCatalogPreset&);
    std::vector<std::wstring> labels;
  };
  // The order stays digest, EXIF, thumbnail whichever options set them.
  const Case cases[] = {
      {"nothing", [](MakeCatalogPreset&) {}, {}},
      {"one digest", [](MakeCatalogPreset& p) { p.HashSHA1 = 1; }, {kHashLabel}},
      {"picture thumbnails", [](MakeCatalogPreset& p) { p.ThumbImage = 1; }, {kThumbLabel}},
      {"EXIF", [](MakeCatalogPreset& p) { p.OptionExif = 1; }, {kExifLabel}},
      {"EXIF between digests and thumbnails",
       [](MakeCatalogPreset& p) {
         p.OptionExif = p.ThumbImage = p.HashMD5 = 1;
       },
       {kHashLabel, kExifLabel, kThumbLabel}},
      {"video thumbnails and a digest",
       [](MakeCatalogPreset& p) {
         p.ThumbVideo = 1;
         p.HashCRC32 = 1;
       },
       {kHashLabel, kThumbLabel}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCatalogPreset preset;
    // Thumbnail, EXIF and tag options are cleared so each case sets only what it lists.
    preset.ThumbImage = preset.ThumbVideo = 0;
    preset.OptionExif = preset.OptionMp3Tag = preset.OptionVideoCodec = 0;
    c.set(preset);
    MakeCatalogContext context;
    // The preset alone is enough context for BuildModules here.
    context.preset = &preset;
    EXPECT_EQ(c.labels, Labels(ReadFileTask::BuildModules(context)));
  }
}

// A re-scan that reads nothing per file must still reach the tasks after
// this one, so the run completes.
TEST(ReadFileTask, EmptyChainIsNoFailure) {
  hdxtest::TempDir dir;
  dir.Write("a.txt", "a");
  ScanRun run;
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  // The read task is counted among the two tasks even with an empty chain.
  EXPECT_EQ(2u, run.Engine().GetTaskCount());
  EXPECT_EQ(Outcome::Completed, run.Run());
  EXPECT_NE(nullptr, ItemAt(*run.Context().catalog->GetRootFolder(), L"a.txt"));
}

TEST(ReadFileTask, DigestsOfEveryFileFromOneRead) {
  hdxtest::TempDir dir;
  dir.Write("abc.txt", "abc");
  dir.Write("empty", "");
  mkdir(dir.File("sub").c_str(), 0755);
  // The same content as abc.txt, so both expect the same digests.
  dir.Write("sub/abc-again.txt", "abc");
  // The FIFO and the symlink are each expected to get no digest.
  ASSERT_EQ(0, mkfifo(dir.File("pipe").c_str(), 0600));
  ASSERT_EQ(0, symlink("abc.txt", dir.File("link").c_str()));
  // Opened before the scan so its lines are caught.
  hdxtest::TextLogFile textLog;
  ScanRun run;
  run.preset.HashCRC32 = run.preset.HashMD5 = run.preset.HashSHA1 = run.preset.HashSHA2_256 =
      run.preset.HashSHA2_512 = 1;
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  EXPECT_EQ(Outcome::Completed, run.Run());

  const CatalogFolder& root = *run.Context().catalog->GetRootFolder();
  for (const wchar_t* path : {L"abc.txt", L"sub/abc-again.txt"}) {
    SCOPED_TRACE(platform::EncodeOsName(path));
    const CatalogItem* item = ItemAt(root, path);
    ASSERT_NE(nullptr, item);
    // These are the CRC32, MD5, SHA-1 and SHA-256 of "abc".
    EXPECT_EQ(L"c2412435", item->GetCrc32());
    EXPECT_EQ(L"900150983cd24fb0d6963f7d28e17f72", item->GetMd5());
    EXPECT_EQ(L"a9993e364706816aba3e25717850c26c9cd0d89d", item->GetSha1());
    EXPECT_EQ(L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", item->GetSha256());
    // Only the length is checked: 128 hex digits for 64 bytes.
    EXPECT_EQ(128u, item->GetSha512().size());
  }
  // The MD5 of empty input, so an empty file is still digested.
  EXPECT_EQ(L"d41d8cd98f00b204e9800998ecf8427e", ItemAt(root, L"empty")->GetMd5());
  // A FIFO is never opened (it would wait for a writer) and a link is not
  // followed: neither gets a digest.
  for (const wchar_t* path : {L"pipe", L"link"}) {
    SCOPED_TRACE(platform::EncodeOsName(path));
    const CatalogItem* item = ItemAt(root, path);
    ASSERT_NE(nullptr, item);
    // No digest bit is set at all.
    EXPECT_EQ(0u, item->m_properties & (ITEM_PROP_CRC32 | ITEM_PROP_MD5 | ITEM_PROP_SHA1 | ITEM_PROP_SHA256 |
                                        ITEM_PROP_SHA512));
  }
  EXPECT_EQ(0u, ItemAt(root, L"sub")->m_properties & ITEM_PROP_MD5);
  // One line per file read in the text log.
  EXPECT_TRUE(textLog.Contains(L"ReadFile: " + dir.WFile("sub/abc-again.txt")));
  // The FIFO gets a text log line though it is never digested.
  EXPECT_TRUE(textLog.Contains(L"ReadFile: " + dir.WFile("pipe")));
}

TEST(ReadFileTask, OnlyTheChosenDigests) {
  hdxtest::TempDir dir;
  dir.Write("abc.txt", "abc");
  ScanRun run;
  run.preset.HashMD5 = 1;
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  EXPECT_EQ(Outcome::Completed, run.Run());
  const CatalogItem* item = ItemAt(*run.Context().catalog->GetRootFolder(), L"abc.txt");
  EXPECT_EQ(L"900150983cd24fb0d6963f7d28e17f72", item->GetMd5());
  // An exact match, so no digest bit other than MD5 is set.
  EXPECT_EQ(kNewItemProperties | ITEM_PROP_MD5, item->m_properties);
}

TEST(ReadFileTask, DetailOptionShowsEachModuleAndEveryFile) {
  hdxtest::TempDir dir;
  for (const char* name : {"one", "two", "three"}) dir.Write(name, name);
  ScanRun run;
  run.preset.HashSHA1 = 1;
  run.ScanFolder(dir.path());
  run.Context().showDetail = true;
  run.AddStandardTasks();
  EXPECT_EQ(Outcome::Completed, run.Run());
  std::vector<std::wstring> paths;
  bool reading = false;
  for (const DialogEvent& e : run.dialog.events) {
    // Each Begin resets the flag, so only events under the detail label's step count.
    if (e.kind == DialogEvent::Begin) reading = e.label == L"[ ファイルの詳細情報を取得しています... ]";
    // Progress without a step label is not per-file progress.
    if (!reading || e.kind != DialogEvent::Progress || e.progress.stepLabel.empty()) continue;
    EXPECT_EQ(kHashLabel, e.progress.stepLabel);
    paths.push_back(e.progress.path);
  }
  // Sorted because the read order of the files can vary.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ((std::vector<std::wstring>{dir.WFile("one"), dir.WFile("three"), dir.WFile("two")}), paths);
}

TEST(ReadFileTask, CancelWhileReading) {
  hdxtest::TempDir dir;
  for (int i = 0; i < 20; ++i) dir.Write("f" + std::to_string(i), "x");
  ScanRun run;
  run.preset.HashMD5 = 1;
  run.ScanFolder(dir.path());
  run.Context().showDetail = true;
  run.AddStandardTasks();
  int reads = 0;
  run.dialog.onProgress = [&] {
    // Only progress during the second task counts. Cancelling at its second event leaves the files
    // partly read.
    if (run.Engine().GetCurrentIndex() == 1 && ++reads == 2) run.Engine().Cancel();
  };
  EXPECT_EQ(Outcome::Cancelled, run.Run());
  int digested = 0;
  for (const CatalogItemPtr& item : run.Context().catalog->GetRootFolder()->Children())
    if (item->m_properties & ITEM_PROP_MD5) ++digested;
  EXPECT_GE(digested, 1);
  // Some digests but not all 20 show the cancel stopped reading midway.
  EXPECT_LT(digested, 20);
}

TEST(ReadFileItem, CopyNamesOfMembers) {
  struct Case {
    const wchar_t* member;
    const wchar_t* name;  // null: not extracted
  };
  // The copy takes the name after the last / or \. Empty, absolute, drive-prefixed and .. paths,
  // and names ending in /, .. or ., are refused.
  const Case cases[] = {
      {L"a.txt", L"a.txt"},  {L"dir/sub/a[1].jpg", L"a[1].jpg"}, {L"dir\\a.txt", L"a.txt"},
      {L"", nullptr},        {L"/etc/passwd", nullptr},           {L"\\x", nullptr},
      {L"C:\\x", nullptr},   {L"../x", nullptr},                  {L"a/../b", nullptr},
      {L"dir/", nullptr},    {L"dir/..", nullptr},                {L"dir/.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::EncodeOsName(c.member));
    std::wstring name;
    EXPECT_EQ(c.name != nullptr, ExtractedCopyName(c.member, &name));
    if (c.name) {
      EXPECT_EQ(c.name, name);
    }
  }
}

TEST(ReadFileItem, NeedsReadOnlyAsksTheOldTreeInUpdateMode) {
  auto catalog = std::make_shared<Catalog>();
  auto item = std::make_shared<CatalogItem>();
  item->m_name = L"same.txt";
  item->m_size = 10;
  item->m_updateTime = 133000000000000000ull;
  catalog->GetRootFolder()->AddChild(item, catalog->NewItemId());
  auto oldRoot = std::make_shared<CatalogFolder>();
  auto old = std::make_shared<CatalogItem>();
  old->m_name = L"same.txt";
  old->m_size = 10;
  old->m_updateTime = 133000000000000000ull + 100;  // the same minute
  oldRoot->AddChild(old, 1);

  MakeCatalogContext context;
  context.catalog = catalog;
  context.oldRoot = oldRoot;
  {
    // With update at 0 (create mode), the file is read and there is no old item.
    ReadFileItem file(item, nullptr, &context);
    EXPECT_EQ(1, file.NeedsRead());  // create mode
    EXPECT_EQ(nullptr, file.GetOldItem());
  }
  context.update = 1;
  {
    ReadFileItem file(item, nullptr, &context);
    // In update mode, an old entry with the same name, size and time means no read, and that entry
    // is returned.
    EXPECT_EQ(0, file.NeedsRead());
    EXPECT_EQ(old.get(), file.GetOldItem());
  }
  // MD5 values that differ make the item read again, and no old item is returned.
  item->SetMd5(L"900150983cd24fb0d6963f7d28e17f72");
  old->SetMd5(L"d41d8cd98f00b204e9800998ecf8427e");
  {
    ReadFileItem file(item, nullptr, &context);
    EXPECT_EQ(1, file.NeedsRead());
    EXPECT_EQ(nullptr, file.GetOldItem());
  }
}

}  // namespace
}  // namespace hdx::MakeCatalog
