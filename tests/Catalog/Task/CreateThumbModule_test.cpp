/*
 * These tests cover which files the thumbnail module picks and what a full scan stores for them.
 * Decide is checked directly against a table of paths, extension lists and switches. The ThumbScan
 * fixture runs complete scans into a CThumbDB store, with a frame-grabber path taken from a build
 * definition. It reads each stored thumbnail back by offset, decodes it and deletes the file.
 * Other tests cover paths beyond the system path limit, reuse of thumbnail records on an update
 * scan, and video frames with the grabber present and missing.
 */
#include "Catalog/Task/CreateThumbModule.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/ScanHarness.h"
#include "Main/MakeCatalogPreset.h"
#include "Thumb/ImageFixtures.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbTestSupport.h"
#include "platform/codepage.h"
#include "support/archive_writer.h"
#include "support/audio_fixtures.h"
#include "support/deep_folder.h"
#include "support/temp_dir.h"
#ifdef HDX_HAVE_VIDEO_FIXTURE
#include "Framepick/VideoFixture.h"
#endif

namespace hdx::MakeCatalog {
namespace {

using hdxtest::DialogEvent;
using hdxtest::ItemAt;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

// The archive and file writers take std::string, while the picture fixtures yield byte vectors.
std::string AsString(const hdxtest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(CreateThumbModule, WhichThumbnailsAFileMayGet) {
  // One archive folder serves every member case. Member items are added as its children, so Decide
  // sees them inside "/disc/pack.zip".
  auto archive = std::make_shared<CatalogFolder>();
  archive->m_kind = ITEM_KIND_ARCHIVE;
  archive->SetLocalPath(L"/disc/pack.zip");
  struct Case {
    const char* name;
    const wchar_t* path;  // a scan-time path, or a member name when `member`
    bool member;
    int image, video;
    const wchar_t* imageExts;
    const wchar_t* videoExts;
    bool framepick;
    bool wantImage, wantVideo;
  };
  // An empty picture list offers every file, and extensions match regardless of case ("a.JPG" fits
  // "jpg"). A name with no dot, even "jpg", matches neither list, and only the last path part's
  // dot counts. Video needs `framepick` true. For example, "no frame grabber" has pictures on with
  // list "jpg", but the path ends ".mp4" and framepick is false, so neither kind is chosen.
  const Case cases[] = {
      {"empty picture list offers every file", L"/disc/notes.txt", false, 1, 0, L"", L"", true, true, false},
      {"listed picture", L"/disc/a.JPG", false, 1, 0, L"jpg jpeg", L"", true, true, false},
      {"unlisted picture", L"/disc/a.png", false, 1, 0, L"jpg jpeg", L"", true, false, false},
      {"no extension with both lists set", L"/disc/jpg", false, 1, 1, L"jpg", L"mp4", true, false, false},
      {"a dot in a folder is no extension", L"/disc/v.mp4/clip", false, 0, 1, L"", L"", true, false, false},
      {"default video list ignores case", L"/disc/clip.MP4", false, 0, 1, L"", L"", true, false, true},
      {"video outside the default list", L"/disc/clip.mkv", false, 0, 1, L"", L"", true, false, false},
      {"own video list", L"/disc/clip.mkv", false, 0, 1, L"", L"mkv", true, false, true},
      {"no frame grabber, no video", L"/disc/clip.mp4", false, 1, 1, L"jpg", L"", false, false, false},
      {"switches off", L"/disc/a.jpg", false, 0, 0, L"", L"", true, false, false},
      {"member by its name", L"movie.avi", true, 0, 1, L"", L"", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = std::make_shared<CatalogItem>();
    if (c.member) {
      item->m_name = c.path;
      archive->AddChild(item, 1);
    } else {
      item->SetLocalPath(c.path);
    }
    MakeCatalogPreset preset;
    preset.ThumbImage = c.image;
    preset.ThumbVideo = c.video;
    preset.ThumbImageExts = c.imageExts;
    preset.ThumbVideoExts = c.videoExts;
    // The third argument says whether a frame grabber is available; the cases show that video is
    // never chosen when it is false.
    const CreateThumbModule::Kinds kinds = CreateThumbModule::Decide(*item, preset, c.framepick);
    EXPECT_EQ(c.wantImage, kinds.image);
    EXPECT_EQ(c.wantVideo, kinds.video);
  }
}

// Yields the offsets in the item's "Thumbnail" extension. The result is empty when the item has no
// such extension or it is not a CatalogExtensionThumb.
std::vector<uint32_t> Offsets(const CatalogItem* item) {
  auto thumbs = std::dynamic_pointer_cast<CatalogExtensionThumb>(item->FindExtension(L"Thumbnail"));
  return thumbs ? thumbs->m_offsets : std::vector<uint32_t>();
}

class ThumbScan : public testing::Test {
 protected:
  void SetUp() override {
    hdxtest::EnsureSystemTempFolder();
    // The fake grabber is the default. Tests that need the real one or a missing one overwrite
    // m_framepickPath before calling Scan.
    m_framepickPath = platform::DecodeOsName(HDX_FAKE_FRAMEPICK_PATH);
  }
  // A scan of the folder with thumbnails of pictures (".jpg") on.
  std::unique_ptr<ScanRun> Scan(const std::function<void(ScanRun&)>& setUp = nullptr) {
    auto run = std::make_unique<ScanRun>();
    run->UseArchives();
    run->preset.ThumbImage = 1;
    run->preset.ThumbImageExts = L"jpg";
    run->preset.ThumbMinWidth = 50;
    run->preset.ThumbMinHeight = 50;
    run->ScanFolder(m_dir.path());
    run->Context().thumbStore = &m_store;
    run->Context().framepickPath = m_framepickPath;
    if (setUp) setUp(*run);
    run->AddStandardTasks();
    // Every scan must complete. The run is returned so the test can inspect its catalog, dialog
    // events and window lines.
    EXPECT_EQ(Outcome::Completed, run->Run());
    return run;
  }
  // Finds the stored file for `offset`, decodes it and unlinks it so temp copies do not pile up.
  // Failures are EXPECTs, so a failed lookup still returns a default-built info.
  hdxtest::PictureInfo Picture(uint32_t offset) {
    std::wstring path;
    hdxtest::PictureInfo info;
    EXPECT_TRUE(m_store.GetThumbFile(offset, &path));
    EXPECT_TRUE(hdxtest::DecodePicture(hdxtest::FileBytes(path), &info));
    unlink(platform::EncodeOsName(path).c_str());
    return info;
  }

  hdxtest::TempDir m_dir;
  CThumbDB m_store;
  std::wstring m_framepickPath;
};

// Files deeper than one system call takes are read as the listing reads
// their folders: digests, tags, pictures, a video through the frame
// grabber's process, an archive and its members.
TEST_F(ThumbScan, FilesBeyondThePathLimitAreRead) {
  hdxtest::DeepFolder deep(m_dir.path(), 24);  // about 4,800 bytes
  ASSERT_TRUE(deep.Made());
  ASSERT_TRUE(deep.Write("photo.jpg", AsString(hdxtest::JpegFile(300, 150, 3, 90))));
  ASSERT_TRUE(deep.Write("notes.txt", "notes"));
  // The title frame holds UTF-16 text, which must come back unchanged through the tag extension.
  ASSERT_TRUE(deep.Write("song.mp3", hdxtest::Id3v2Tag({{"TIT2", hdxtest::Id3Utf16(L"歌")}}) + hdxtest::Mp3Frames(60)));
  ASSERT_TRUE(deep.Write("clip.avi", "frames=2\n"));
  ASSERT_TRUE(deep.Write("pack.zip", hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("in/m.txt", "member")})));
  std::unique_ptr<ScanRun> run = Scan([](ScanRun& r) {
    r.preset.HashMD5 = 1;
    r.preset.OptionMp3Tag = 1;
    r.preset.ThumbVideo = 1;
    r.preset.ThumbVideoExts = L"avi";
    r.preset.ThumbCount = 2;
    // The program folder comes from a build definition rather than the running binary's location.
    r.Context().programFolder = platform::DecodeOsName(HDX_TUNEWICK_DIR);
  });
  const CatalogFolder& root = *run->Context().catalog->GetRootFolder();
  const std::wstring bottom = deep.CatalogPath();
  // Each item's presence is asserted first because later lines dereference ItemAt's result
  // directly.
  for (const char* line : {"notes.txt", "photo.jpg", "song.mp3", "clip.avi", "pack.zip", "pack.zip/in/m.txt"})
    ASSERT_NE(nullptr, ItemAt(root, bottom + platform::DecodeOsName(line))) << line;
  EXPECT_EQ(L"4358b5009c67d0e31d7fbf1663fcd3bf", ItemAt(root, bottom + L"notes.txt")->GetMd5());
  EXPECT_EQ(L"aa08769cdcb26674c6706093503ff0a3", ItemAt(root, bottom + L"pack.zip/in/m.txt")->GetMd5());
  EXPECT_EQ(1u, Offsets(ItemAt(root, bottom + L"photo.jpg")).size());
  // With ThumbCount at 2, the video gets two offsets while the picture gets one.
  EXPECT_EQ(2u, Offsets(ItemAt(root, bottom + L"clip.avi")).size());
  const CatalogExtensionMp3Tag* song = GetMp3TagExtension(ItemAt(root, bottom + L"song.mp3"));
  ASSERT_NE(nullptr, song);
  EXPECT_EQ(L"歌", song->GetTrack());
  // No line written to the main window may mention an error during this deep scan.
  for (const std::wstring& line : run->mainWindow.lines)
    EXPECT_EQ(std::wstring::npos, line.find(L"error")) << platform::EncodeOsName(line);
}

TEST_F(ThumbScan, PicturesGetThumbnailsInTheStore) {
  m_dir.Write("photo.jpg", AsString(hdxtest::JpegFile(300, 150, 3, 90)));
  m_dir.Write("tiny.jpg", AsString(hdxtest::JpegFile(20, 20, 3, 90)));
  m_dir.Write("notes.txt", "not a picture");
  m_dir.Write("pack.zip", hdxtest::WriteArchive("zip", nullptr,
                                                {hdxtest::MemberFile("in/shot.jpg",
                                                                     AsString(hdxtest::JpegFile(80, 160, 3, 90)))}));
  std::unique_ptr<ScanRun> run = Scan([](ScanRun& r) {
    r.preset.HashMD5 = 1;
    r.Context().showDetail = true;
  });
  const CatalogFolder& root = *run->Context().catalog->GetRootFolder();
  const std::vector<uint32_t> photo = Offsets(ItemAt(root, L"photo.jpg"));
  ASSERT_EQ(1u, photo.size());
  const hdxtest::PictureInfo info = Picture(photo[0]);
  // 300x150 becomes 150x75, keeping the 2:1 ratio. The member's 80x160 is expected to come out 75
  // wide, which fits the same 150-pixel bound on its longer side.
  EXPECT_EQ(150, info.width);
  EXPECT_EQ(75, info.height);
  const std::vector<uint32_t> member = Offsets(ItemAt(root, L"pack.zip/in/shot.jpg"));
  ASSERT_EQ(1u, member.size());
  EXPECT_EQ(75, Picture(member[0]).width);
  // 20x20 is below the 50 by 50 minimum set in Scan.
  EXPECT_TRUE(Offsets(ItemAt(root, L"tiny.jpg")).empty());  // below the smallest size
  EXPECT_TRUE(Offsets(ItemAt(root, L"notes.txt")).empty());

  // With the detail option each file shows its modules, digests first.
  std::vector<std::wstring> photoSteps;
  // Only photo.jpg's progress events with a step label are kept, in arrival order. The showDetail
  // flag set above makes those labels appear.
  for (const DialogEvent& e : run->dialog.events)
    if (e.kind == DialogEvent::Progress && e.progress.path == m_dir.WFile("photo.jpg") && !e.progress.stepLabel.empty())
      photoSteps.push_back(e.progress.stepLabel);
  EXPECT_EQ((std::vector<std::wstring>{L"[ ハッシュを算出しています... ]", L"[ サムネイルを生成しています... ]"}),
            photoSteps);
}

TEST_F(ThumbScan, UnchangedPicturesKeepTheirRecordUnlessRebuilt) {
  m_dir.Write("photo.jpg", AsString(hdxtest::JpegFile(300, 150, 3, 90)));
  std::unique_ptr<ScanRun> first = Scan([](ScanRun& r) { r.preset.HashCRC32 = 1; });
  const CatalogItem* before = ItemAt(*first->Context().catalog->GetRootFolder(), L"photo.jpg");
  const CatalogExtensionPtr oldRecord = before->FindExtension(L"Thumbnail");
  ASSERT_NE(nullptr, oldRecord);

  // The first run stays alive, so the `oldRoot` taken from it stays valid through both update
  // scans.
  for (int rebuild : {0, 1}) {
    SCOPED_TRACE(rebuild);
    std::unique_ptr<ScanRun> again = Scan([&](ScanRun& r) {
      r.preset.HashCRC32 = 1;
      r.preset.ThumbRebuild = rebuild;
      r.Context().update = 1;
      r.Context().oldRoot = first->Context().catalog->GetRootFolder();
    });
    const CatalogItem* after = ItemAt(*again->Context().catalog->GetRootFolder(), L"photo.jpg");
    const CatalogExtensionPtr record = after->FindExtension(L"Thumbnail");
    ASSERT_NE(nullptr, record);
    if (rebuild) {
      // A rebuild makes a new record with new store offsets even though the picture is unchanged.
      EXPECT_NE(oldRecord, record);
      EXPECT_NE(Offsets(before), Offsets(after));
    } else {
      // The very record of the old item: the store holds one copy.
      EXPECT_EQ(oldRecord, record);
    }
  }
}

#ifdef HDX_HAVE_VIDEO_FIXTURE
TEST_F(ThumbScan, VideosGetFramesFromTheFrameGrabber) {
  fptest::VideoSpec spec;
  spec.frames = 10;
  // The writer returns an empty string on success and a message otherwise.
  ASSERT_EQ("", fptest::WriteColourVideo(m_dir.File("clip.AVI"), spec));
  // The real grabber replaces the fake default before Scan reads m_framepickPath.
  m_framepickPath = platform::DecodeOsName(HDX_FRAMEPICK_PATH);
  std::unique_ptr<ScanRun> run = Scan([](ScanRun& r) {
    r.preset.ThumbVideo = 1;
    r.preset.ThumbCount = 3;
  });
  const std::vector<uint32_t> offsets = Offsets(ItemAt(*run->Context().catalog->GetRootFolder(), L"clip.AVI"));
  ASSERT_EQ(3u, offsets.size());
  std::vector<int> frames;
  for (uint32_t offset : offsets) {
    const hdxtest::PictureInfo p = Picture(offset);
    EXPECT_EQ(64, p.width);
    // Each frame is drawn in its own colour, so the thumbnail's centre colour maps back to a frame
    // index. -1 means no match, and rising indexes show the three frames come out in order.
    frames.push_back(fptest::FrameOfColour({p.centre[0], p.centre[1], p.centre[2]}));
  }
  EXPECT_NE(-1, frames[0]);
  EXPECT_LT(frames[0], frames[1]);
  EXPECT_LT(frames[1], frames[2]);
}
#endif

TEST_F(ThumbScan, WithoutTheFrameGrabberVideosGetNone) {
  // This path names a file that is never written. ".mp4" is in the default video list, so only the
  // missing grabber stops thumbnails.
  m_framepickPath = m_dir.WFile("no-such-program");
  m_dir.Write("clip.mp4", "not really a video");
  std::unique_ptr<ScanRun> run = Scan([](ScanRun& r) { r.preset.ThumbVideo = 1; });
  EXPECT_TRUE(Offsets(ItemAt(*run->Context().catalog->GetRootFolder(), L"clip.mp4")).empty());
}

}  // namespace
}  // namespace hdx::MakeCatalog
