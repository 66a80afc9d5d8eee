/*
 * Tests the video codec reader inside a catalog scan, which attaches a summary record (VideoCodec)
 * and a per-stream record (VideoCodec2) to matching files. The data comes from a helper program in
 * the program folder. Most tests install a shell script in its place that prints fixed lines, so
 * each line can be matched to a record field. The fixture calls VideoInfoDll::Unload before and
 * after each test, and tests call it between scans, so that no helper loaded by an earlier scan
 * carries into the next. TearDown also restores the query deadline that one test lowers.
 */
#include "Catalog/Task/ReadVideoCodecModule.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/ScanHarness.h"
#include "libfqx/codec/fqx_video_info.h"
#include "platform/codepage.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#ifdef HDX_HAVE_VIDEO_FIXTURE
#include "Framepick/VideoFixture.h"
#endif

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ItemAt;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

struct Records {
  std::shared_ptr<CatalogExtensionVideoCodec> summary;
  std::shared_ptr<CatalogExtensionVideoCodec2> streams;
};

// Returns empty Records, after failing the test, when the item is missing. Each pointer is null
// when its extension is absent or of another type.
Records RecordsOf(const CatalogFolder& root, const wchar_t* path) {
  const CatalogItem* item = ItemAt(root, path);
  EXPECT_NE(nullptr, item) << "no item";
  if (!item) return {};
  return {std::dynamic_pointer_cast<CatalogExtensionVideoCodec>(item->FindExtension(L"VideoCodec")),
          std::dynamic_pointer_cast<CatalogExtensionVideoCodec2>(item->FindExtension(L"VideoCodec2"))};
}

class CodecScan : public testing::Test {
 protected:
  void SetUp() override { fqx::VideoInfoDll::Unload(); }
  void TearDown() override {
    fqx::VideoInfoDll::Unload();
    fqx::VideoInfoDll::SetQueryDeadline(fqx::kVideoInfoDeadlineMs);
  }
  // A program folder whose codec helper is a shell script: it answers for
  // the file named in $1, and hangs on names holding "slow".
  std::wstring FakeHelperFolder() {
    // The result is not checked, so a second call in the same test goes on when bin already
    // exists.
    mkdir(m_programs.File("bin").c_str(), 0755);
    // Names holding "slow" hang for 30 s and names holding "broken" exit with status 3 and no
    // output. Any other file gets the fixed lines, and its summary ends with the file's base name.
    const std::string helper = m_programs.Write("bin/hdx-codecinfo",
                                                "#!/bin/sh\n"
                                                "case \"$1\" in *slow*) sleep 30;; *broken*) exit 3;; esac\n"
                                                "echo format 4\n"
                                                "echo name MPEG-4\n"
                                                "echo video AVC, 64x48\n"
                                                "echo audio AAC, 48000 Hz, 2 ch\n"
                                                "echo audio AAC, 44100 Hz, 1 ch\n"
                                                "echo other Timed text\n"
                                                "echo summary \"MPEG-4 / AVC 64x48 / $(basename \"$1\")\"\n");
    chmod(helper.c_str(), 0755);
    return platform::DecodeOsName(m_programs.File("bin"));
  }
  std::unique_ptr<ScanRun> Scan(const std::wstring& programFolder,
                                const std::function<void(ScanRun&)>& setUp = nullptr) {
    auto run = std::make_unique<ScanRun>();
    run->preset.OptionVideoCodec = 1;
    run->ScanFolder(m_dir.path());
    run->Context().programFolder = programFolder;
    if (setUp) setUp(*run);
    run->AddStandardTasks();
    EXPECT_EQ(Outcome::Completed, run->Run());
    return run;
  }
  hdxtest::TempDir m_dir;
  hdxtest::TempDir m_programs;
};

TEST_F(CodecScan, VideosGetBothRecordsByExtension) {
  // mp4 and MOV are on the default list regardless of case, and mkv is not. d.txt is never
  // queried.
  for (const char* name : {"a.mp4", "b.MOV", "c.mkv", "d.txt"}) m_dir.Write(name, "media");
  std::unique_ptr<ScanRun> run = Scan(FakeHelperFolder());
  const CatalogFolder& root = *run->Context().catalog->GetRootFolder();
  for (const wchar_t* queried : {L"a.mp4", L"b.MOV"}) {
    SCOPED_TRACE(platform::EncodeOsName(queried));
    const Records r = RecordsOf(root, queried);
    ASSERT_TRUE(r.summary && r.streams);
    // The summary ends with the queried name, which shows that each file got its own helper call.
    EXPECT_EQ(std::wstring(L"MPEG-4 / AVC 64x48 / ") + queried, r.summary->GetText());
    EXPECT_EQ(L"MPEG-4", r.streams->m_container);
    EXPECT_EQ(std::vector<std::wstring>{L"AVC, 64x48"}, r.streams->m_video);
    // Both audio lines are kept, in the order the helper printed them.
    EXPECT_EQ((std::vector<std::wstring>{L"AAC, 48000 Hz, 2 ch", L"AAC, 44100 Hz, 1 ch"}), r.streams->m_audio);
    EXPECT_EQ(std::vector<std::wstring>{L"Timed text"}, r.streams->m_extra);
  }
  for (const wchar_t* skipped : {L"c.mkv", L"d.txt"}) {
    const Records r = RecordsOf(root, skipped);
    EXPECT_FALSE(r.summary || r.streams);
  }
  // The preset's own list replaces the default one.
  fqx::VideoInfoDll::Unload();
  std::unique_ptr<ScanRun> own = Scan(FakeHelperFolder(), [](ScanRun& r) { r.preset.OptionVideoCodecExts = L"mkv"; });
  EXPECT_TRUE(RecordsOf(*own->Context().catalog->GetRootFolder(), L"c.mkv").summary);
  EXPECT_FALSE(RecordsOf(*own->Context().catalog->GetRootFolder(), L"a.mp4").summary);
}

TEST_F(CodecScan, FailedAndTimedOutQueriesLeaveNoRecordAndTheRunGoesOn) {
  // Far below the hanging helper's 30 s, and far above what starting the
  // shell of the good query can take on a loaded machine.
  fqx::VideoInfoDll::SetQueryDeadline(3000);
  // The number prefixes put the hanging and the failing file ahead of the good one by name. The
  // good file must still get its record.
  m_dir.Write("1-slow.mp4", "media");
  m_dir.Write("2-broken.avi", "media");
  m_dir.Write("3-fine.mpg", "media");
  std::unique_ptr<ScanRun> run = Scan(FakeHelperFolder());
  const CatalogFolder& root = *run->Context().catalog->GetRootFolder();
  EXPECT_FALSE(RecordsOf(root, L"1-slow.mp4").summary);
  EXPECT_FALSE(RecordsOf(root, L"2-broken.avi").summary);
  EXPECT_TRUE(RecordsOf(root, L"3-fine.mpg").summary);
}

// The programs root has no bin/hdx-codecinfo, so two videos must produce only one load-failure
// line.
TEST_F(CodecScan, MissingHelperIsToldOnce) {
  m_dir.Write("a.mp4", "media");
  m_dir.Write("b.mp4", "media");
  hdxtest::LogCapture log;
  std::unique_ptr<ScanRun> run = Scan(platform::DecodeOsName(m_programs.path()));
  EXPECT_FALSE(RecordsOf(*run->Context().catalog->GetRootFolder(), L"a.mp4").summary);
  EXPECT_EQ(std::vector<std::wstring>{fqx::kVideoInfoLoadFailedLog}, log.Errors());
}

TEST_F(CodecScan, UnchangedVideoKeepsBothRecords) {
  m_dir.Write("a.mp4", "media");
  std::unique_ptr<ScanRun> first = Scan(FakeHelperFolder());
  const Records before = RecordsOf(*first->Context().catalog->GetRootFolder(), L"a.mp4");
  ASSERT_TRUE(before.summary && before.streams);
  // No helper now: only carrying the records over can give them.
  fqx::VideoInfoDll::Unload();
  hdxtest::LogCapture log;
  // The update scan runs against the first tree with a folder lacking the helper.
  std::unique_ptr<ScanRun> again = Scan(platform::DecodeOsName(m_programs.path()), [&](ScanRun& r) {
    r.Context().update = 1;
    r.Context().oldRoot = first->Context().catalog->GetRootFolder();
  });
  const Records after = RecordsOf(*again->Context().catalog->GetRootFolder(), L"a.mp4");
  // The records are the same shared objects, not new ones with equal values.
  EXPECT_EQ(before.summary, after.summary);
  EXPECT_EQ(before.streams, after.streams);
  EXPECT_TRUE(log.Contains(L"ReadVideoCodecModule: Not updated. Copied extension."));
}

#ifdef HDX_HAVE_VIDEO_FIXTURE
// Runs only when the video fixture is built. It uses the real helper on a generated AVI, whose
// upper-case extension must still match.
TEST_F(CodecScan, TheRealHelperDescribesAVideo) {
  fptest::VideoSpec spec;
  ASSERT_EQ("", fptest::WriteColourVideo(m_dir.File("clip.AVI"), spec));
  std::unique_ptr<ScanRun> run = Scan(platform::DecodeOsName(HDX_CODECINFO_DIR));
  const Records r = RecordsOf(*run->Context().catalog->GetRootFolder(), L"clip.AVI");
  ASSERT_TRUE(r.summary && r.streams);
  EXPECT_EQ(L"AVI", r.streams->m_container);
  ASSERT_EQ(1u, r.streams->m_video.size());
  EXPECT_NE(std::wstring::npos, r.streams->m_video[0].find(L"64x48")) << platform::EncodeOsName(r.streams->m_video[0]);
}
#endif

}  // namespace
}  // namespace hdx::MakeCatalog
