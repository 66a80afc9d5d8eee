/*
 * Tests the audio tag reader as it runs inside a full catalog scan. Each test writes fixture files
 * into a temporary folder, runs a scan through ScanRun with the MP3 tag option on, and then looks
 * at the Mp3Tag extension attached to each catalog item. TagScan::Scan fixes the order of steps:
 * the preset and root come first, then the program folder that holds the tag library, then an
 * optional per-test hook, and then the standard tasks, so a hook's changes are in place before the
 * tasks are built. The tests cover decoded values, CP932 text, extension lists, damaged files,
 * carry-over on re-scan, archive members and a missing or broken library.
 */
#include "Catalog/Task/ReadMp3TagModule.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/ScanHarness.h"
#include "platform/codepage.h"
#include "support/archive_writer.h"
#include "support/audio_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ItemAt;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

// Fails the test if the item itself is missing, so a test that expects no tag still needs the file
// to be catalogued. It returns null both for a missing item and for an item without a tag
// extension.
const CatalogExtensionMp3Tag* TagOf(const CatalogFolder& root, const wchar_t* path) {
  const CatalogItem* item = ItemAt(root, path);
  EXPECT_NE(nullptr, item) << "no item";
  return item ? GetMp3TagExtension(item) : nullptr;
}

// Puts an ID3v2 tag in front of 200 MPEG frames. Names and the comment are UTF-16 frames, while
// year, track and genre are Latin-1. TRCK "7/12" checks that only the number before the slash
// becomes TrackNo.
std::string TaggedMp3() {
  return hdxtest::Id3v2Tag({{"TIT2", hdxtest::Id3Utf16(L"夜の歌")},
                            {"TPE1", hdxtest::Id3Utf16(L"Artist A")},
                            {"TALB", hdxtest::Id3Utf16(L"アルバム")},
                            {"TYER", hdxtest::Id3Latin1("2011")},
                            {"TRCK", hdxtest::Id3Latin1("7/12")},
                            {"TCON", hdxtest::Id3Latin1("Jazz")},
                            {"COMM", hdxtest::Id3Comment(L"寸評")}}) +
         hdxtest::Mp3Frames(200);
}

class TagScan : public testing::Test {
 protected:
  // The hook runs after programFolder is set and before AddStandardTasks, so it can replace the
  // library folder or the extension list. Every run must still complete, even when files fail.
  std::unique_ptr<ScanRun> Scan(const std::function<void(ScanRun&)>& setUp = nullptr) {
    auto run = std::make_unique<ScanRun>();
    run->preset.OptionMp3Tag = 1;
    run->ScanFolder(m_dir.path());
    run->Context().programFolder = platform::DecodeOsName(HDX_TUNEWICK_DIR);
    if (setUp) setUp(*run);
    run->AddStandardTasks();
    EXPECT_EQ(Outcome::Completed, run->Run());
    return run;
  }
  hdxtest::TempDir m_dir;
};

TEST_F(TagScan, Mp3AndOggValuesLandInTheRecord) {
  m_dir.Write("song.mp3", TaggedMp3());
  m_dir.Write("tune.OGG", hdxtest::OggVorbisFile(2, 48000, 5,
                                                 {"TITLE=朝", "ARTIST=B", "ALBUM=C", "DATE=1999", "TRACKNUMBER=3",
                                                  "GENRE=Folk", "COMMENT=note"}));
  hdxtest::LogCapture log;
  std::unique_ptr<ScanRun> run = Scan();
  const CatalogFolder& root = *run->Context().catalog->GetRootFolder();

  const CatalogExtensionMp3Tag* mp3 = TagOf(root, L"song.mp3");
  ASSERT_NE(nullptr, mp3);
  EXPECT_EQ(L"夜の歌", mp3->GetTrack());
  EXPECT_EQ(L"Artist A", mp3->GetArtist());
  EXPECT_EQ(L"アルバム", mp3->GetAlbum());
  EXPECT_EQ(L"寸評", mp3->GetComment());
  EXPECT_EQ(L"Jazz", mp3->GetGenre());
  EXPECT_EQ(2011, mp3->Year);
  EXPECT_EQ(7, mp3->TrackNo);
  EXPECT_EQ(128, mp3->BitRate);
  // 200 × 1152 = 230400 samples at 44100 Hz is about 5.22 s, which is stored as 5 whole seconds.
  EXPECT_EQ(44100, mp3->SampleRate);
  EXPECT_EQ(2, mp3->Channels);
  EXPECT_EQ(5, mp3->Length);  // 200 frames of 1152 samples

  const CatalogExtensionMp3Tag* ogg = TagOf(root, L"tune.OGG");
  ASSERT_NE(nullptr, ogg);
  EXPECT_EQ(L"朝", ogg->GetTrack());
  EXPECT_EQ(L"B", ogg->GetArtist());
  EXPECT_EQ(1999, ogg->Year);
  EXPECT_EQ(3, ogg->TrackNo);
  EXPECT_EQ(48000, ogg->SampleRate);
  EXPECT_EQ(2, ogg->Channels);
  EXPECT_EQ(5, ogg->Length);
  EXPECT_TRUE(log.Errors().empty());
}

// ID3v1 fields and Latin-1 ID3v2 frames here hold CP932 bytes, and both tag versions are expected
// to decode them as CP932 rather than as Latin-1. The v1 tag sits after the frames.
TEST_F(TagScan, LatinTextsDecodeAsCp932) {
  const std::string title = platform::WideToCp932(L"日本の歌");
  const std::string artist = platform::WideToCp932(L"歌手");
  m_dir.Write("v1.mp3", hdxtest::Mp3Frames(100) + hdxtest::Id3v1Tag(title, artist, "Album", "2001", "c", 4, 8));
  m_dir.Write("v2.mp3", hdxtest::Id3v2Tag({{"TIT2", hdxtest::Id3Latin1(title)}}) + hdxtest::Mp3Frames(100));
  std::unique_ptr<ScanRun> run = Scan();
  const CatalogFolder& root = *run->Context().catalog->GetRootFolder();
  const CatalogExtensionMp3Tag* v1 = TagOf(root, L"v1.mp3");
  ASSERT_NE(nullptr, v1);
  EXPECT_EQ(L"日本の歌", v1->GetTrack());
  EXPECT_EQ(L"歌手", v1->GetArtist());
  EXPECT_EQ(2001, v1->Year);
  EXPECT_EQ(4, v1->TrackNo);
  const CatalogExtensionMp3Tag* v2 = TagOf(root, L"v2.mp3");
  ASSERT_NE(nullptr, v2);
  EXPECT_EQ(L"日本の歌", v2->GetTrack());
}

TEST_F(TagScan, ExtensionListsAndDamagedFiles) {
  const std::string mp3 = hdxtest::Mp3Frames(50);
  // All four files hold the same MP3 data, so only the name decides. The match ignores case
  // ("a.MP3"), uses the last extension ("c.mp3.txt" is not taken), and flac and m4a are off the
  // default list.
  for (const char* name : {"a.MP3", "b.flac", "c.mp3.txt", "d.m4a"}) m_dir.Write(name, mp3);
  m_dir.Write("noise.mp3", std::string(3000, '\x5A'));
  m_dir.Write("noise.ogg", "OggS but nothing after");
  // A FIFO with an .mp3 name must not stall the scan. It is one of the three files that get an
  // error line, together with the two noise files.
  ASSERT_EQ(0, mkfifo(m_dir.File("pipe.mp3").c_str(), 0600));
  {
    hdxtest::LogCapture log;
    std::unique_ptr<ScanRun> run = Scan();
    const CatalogFolder& root = *run->Context().catalog->GetRootFolder();
    EXPECT_NE(nullptr, TagOf(root, L"a.MP3"));
    for (const wchar_t* none : {L"b.flac", L"c.mp3.txt", L"d.m4a", L"noise.mp3", L"noise.ogg", L"pipe.mp3"}) {
      SCOPED_TRACE(platform::EncodeOsName(none));
      EXPECT_EQ(nullptr, TagOf(root, none));
    }
    // One line for each file the reader refused, and the next file is read.
    EXPECT_EQ(3u, log.Errors().size());
    for (const std::wstring& line : log.Errors()) EXPECT_EQ(L"ReadMp3Tag: タグ情報を読み取れませんでした。", line);
  }
  // The preset's own list replaces the default one.
  std::unique_ptr<ScanRun> run = Scan([](ScanRun& r) { r.preset.OptionMp3TagExts = L"m4a flac"; });
  const CatalogFolder& root = *run->Context().catalog->GetRootFolder();
  EXPECT_EQ(nullptr, TagOf(root, L"a.MP3"));
}

// The second scan runs in update mode against the first tree. The test expects the very same
// shared extension object, not an equal one read again.
TEST_F(TagScan, UnchangedFileKeepsItsRecord) {
  m_dir.Write("song.mp3", TaggedMp3());
  std::unique_ptr<ScanRun> first = Scan();
  const CatalogExtensionPtr before =
      ItemAt(*first->Context().catalog->GetRootFolder(), L"song.mp3")->FindExtension(L"Mp3Tag");
  ASSERT_NE(nullptr, before);
  std::unique_ptr<ScanRun> again = Scan([&](ScanRun& r) {
    r.Context().update = 1;
    r.Context().oldRoot = first->Context().catalog->GetRootFolder();
  });
  EXPECT_EQ(before, ItemAt(*again->Context().catalog->GetRootFolder(), L"song.mp3")->FindExtension(L"Mp3Tag"));
}

TEST_F(TagScan, ArchiveMembersFollowTheirOwnArchiveOption) {
  m_dir.Write("pack.zip", hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("in/s.mp3", TaggedMp3())}));
  // With the option at 0 the member gets no tag, though the same file on disk would get one.
  for (int option : {1, 0}) {
    SCOPED_TRACE(option);
    std::unique_ptr<ScanRun> run = Scan([&](ScanRun& r) {
      r.UseArchives();
      r.preset.ArchiveOptionMp3Tag = option;
    });
    const CatalogExtensionMp3Tag* tag = TagOf(*run->Context().catalog->GetRootFolder(), L"pack.zip/in/s.mp3");
    EXPECT_EQ(option == 1, tag != nullptr);
  }
}

// A missing or broken library: one line, the module is off, the run goes on.
TEST(ReadMp3TagModule, MissingOrBrokenLibrary) {
  hdxtest::TempDir garbage;
  garbage.Write("libtunewick.so", "not a library");
  hdxtest::TempDir empty;
  const std::string fakes = HDX_TUNEWICK_FAKES_DIR;
  struct Case {
    const char* name;
    std::string folder;
    const wchar_t* line;
  };
  const Case cases[] = {
      {"no library", empty.path(), L"Tunewick.dll が見つかりません"},
      {"not loadable", garbage.path(), L"Tunewick.dll をロード出来ません"},
      {"no exports", fakes + "/tunewick-NoExports", L"Tunewick.dll が壊れています"},
      {"factory makes nothing", fakes + "/tunewick-NullFactory", L"Tunewick.dll が壊れています２"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hdxtest::LogCapture log;
    {
      // The module lives in an inner scope, so its destructor runs before the log is checked; even
      // a failed load must log the destructor line.
      ReadMp3TagModule module(platform::DecodeOsName(c.folder));
      EXPECT_FALSE(module.IsReady());
    }
    // Each failure gives exactly one error line, and the line differs per cause.
    EXPECT_EQ(std::vector<std::wstring>{c.line}, log.Errors());
    EXPECT_TRUE(log.Contains(L"ReadMp3TagModule: destructed."));
  }
  // This is the control case: the real library folder loads with no errors.
  hdxtest::LogCapture log;
  ReadMp3TagModule module(platform::DecodeOsName(HDX_TUNEWICK_DIR));
  EXPECT_TRUE(module.IsReady());
  EXPECT_TRUE(log.Errors().empty());
}

// The hook points programFolder at an empty folder. The run still completes, the file gets no tag,
// and only the one missing-library line is logged, with no error per file.
TEST_F(TagScan, RunGoesOnWithoutTheLibrary) {
  m_dir.Write("song.mp3", TaggedMp3());
  hdxtest::TempDir empty;
  hdxtest::LogCapture log;
  std::unique_ptr<ScanRun> run = Scan([&](ScanRun& r) { r.Context().programFolder = platform::DecodeOsName(empty.path()); });
  EXPECT_EQ(nullptr, TagOf(*run->Context().catalog->GetRootFolder(), L"song.mp3"));
  EXPECT_EQ(std::vector<std::wstring>{L"Tunewick.dll が見つかりません"}, log.Errors());
}

}  // namespace
}  // namespace hdx::MakeCatalog
