// Making thumbnails: pictures through the image layer (fitting, frames of
// multi-frame pictures) and videos through a stand-in for Framepick that
// does what its input file says.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "Framepick/ExitCodes.h"
#include "ImageFixtures.h"
#include "Main/HDXSys.h"
#include "libfqx/susie/fqx_susie_plugin_mgr.h"
#include "Thumb/FramepickRunner.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbMaker.h"
#include "ThumbTestSupport.h"
#include "libfqx/text/fqx_convert.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "support/guarded_child.h"
#include "support/temp_dir.h"

namespace {

using namespace hdxtest;

std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ThumbMaking : public testing::Test {
 protected:
  // Every test runs the fake Framepick, which does what the video file's script lines say:
  // frames=, exit= and sleep_ms=.
  void SetUp() override {
    EnsureSystemTempFolder();
    m_options.m_framepickPath = platform::DecodeOsName(HDX_FAKE_FRAMEPICK_PATH);
  }

  std::wstring File(const std::string& name, const std::string& bytes) {
    m_dir.Write(name, bytes);
    return m_dir.WFile(name);
  }
  // The pictures of the records made, in store order.
  std::vector<PictureInfo> Pictures(const std::vector<uint32_t>& offsets) {
    // Each record is handed out, decoded and deleted. Failures are only expectations, so a picture
    // whose decoding failed goes into the list as a default PictureInfo.
    std::vector<PictureInfo> out;
    for (uint32_t offset : offsets) {
      std::wstring path;
      PictureInfo info;
      EXPECT_TRUE(m_store.GetThumbFile(offset, &path));
      EXPECT_TRUE(DecodePicture(FileBytes(path), &info));
      ::unlink(platform::EncodeOsName(path).c_str());
      out.push_back(info);
    }
    return out;
  }
  std::vector<std::pair<int, int>> Sizes(const std::vector<uint32_t>& offsets) {
    std::vector<std::pair<int, int>> out;
    for (const PictureInfo& p : Pictures(offsets)) out.emplace_back(p.width, p.height);
    return out;
  }
  // Framepick's frames are written to the thumbnail temp folder, and after each making that folder
  // must be empty again.
  bool ThumbFolderIsEmpty() {
    const std::string folder = platform::EncodeOsName(GetSys().thumbTempFolder);
    return std::filesystem::is_empty(folder);
  }

  TempDir m_dir;
  TextLogFile m_log;
  // The messages queued for the user, compared case by case through Take.
  QueuedLines m_queue;
  CThumbDB m_store;
  hdx::ThumbMakeOptions m_options;
};

TEST_F(ThumbMaking, PicturesAreFittedIntoTheBox) {
  struct Case {
    const char* name;
    std::string bytes;
    std::pair<int, int> size;
  };
  // In a 150 box, 300x400 becomes 150 high and 300 * 150 / 400 = 112.5 wide, kept at 112. 600x40
  // becomes 150 wide and 10 high. For 1x1000 the width would be 0.15, but it stays at 1.
  const Case cases[] = {
      {"small.jpg", AsString(JpegFile(100, 50, 3, 90)), {100, 50}},  // already fits: kept as it is
      {"tall.jpg", AsString(JpegFile(300, 400, 3, 90)), {112, 150}},
      {"wide.bmp", AsString(BmpFile(600, 40, 24)), {150, 10}},
      {"grey.jpg", AsString(JpegFile(40, 30, 1, 90)), {40, 30}},
      {"sliver.bmp", AsString(BmpFile(1, 1000, 24)), {1, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> offsets;
    ASSERT_TRUE(m_store.CreateThumb(File(c.name, c.bytes), offsets, true, false, m_options));
    EXPECT_EQ(Sizes(offsets), (std::vector<std::pair<int, int>>{c.size}));
  }
}

TEST_F(ThumbMaking, FramesOfMultiFramePicturesAreSpreadAndDistinct) {
  // Icons of sizes 10, 12, 14, ... tell which frame a thumbnail shows.
  auto icons = [](int count) {
    std::vector<Bytes> images;
    for (int i = 0; i < count; ++i) images.push_back(IcoImage32(10 + 2 * i, 10 + 2 * i, 255));
    return AsString(IcoFile(images));
  };
  struct Case {
    int frames;
    int frameCount;
    std::vector<int> sides;
  };
  // With 8 frames and 3 asked, the frames taken are 0, 2 and 4. With 5 asked, the next frame after
  // 6 would be 8, which does not exist, so only four are made.
  const Case cases[] = {
      {8, 3, {10, 14, 18}},          // frames 0, 2, 4
      {3, 3, {10, 12, 14}},          // three different frames, not frame 0 three times
      {2, 3, {10, 12}},              // fewer frames than asked: each once
      {1, 3, {10}},
      {8, 5, {10, 14, 18, 22}},      // the step would pass the last frame: stop there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.frameCount << " asked");
    m_options.m_frameCount = c.frameCount;
    std::vector<uint32_t> offsets;
    const std::wstring path = File("icon" + std::to_string(c.frames) + ".ico", icons(c.frames));
    ASSERT_TRUE(m_store.CreateThumb(path, offsets, true, false, m_options));
    std::vector<std::pair<int, int>> expected;
    for (int side : c.sides) expected.emplace_back(side, side);
    EXPECT_EQ(Sizes(offsets), expected);
    // Each making logs the file together with the scratch path GetSys().tempFilePath.
    EXPECT_TRUE(m_log.Contains(L"hdx.ThumbDB: Create Thumb : " + path + L" (" + GetSys().tempFilePath + L")"));
  }
}

TEST_F(ThumbMaking, PicturesWithoutThumbnail) {
  // A width minimum of 101 is above the picture's 100, and later a height minimum of 51 is above
  // its 50, so neither gets a thumbnail.
  m_options.m_minWidth = 101;
  std::vector<uint32_t> offsets;
  EXPECT_FALSE(
      m_store.CreateThumb(File("small.jpg", AsString(JpegFile(100, 50, 3, 90))), offsets, true, false, m_options));
  m_options.m_minWidth = 0;
  m_options.m_minHeight = 51;
  EXPECT_FALSE(m_store.CreateThumb(m_dir.WFile("small.jpg"), offsets, true, false, m_options));
  m_options.m_minHeight = 0;
  // No plug-in takes a PNG, and the image layer has none.
  EXPECT_FALSE(m_store.CreateThumb(File("p.png", "\x89PNG\r\n\x1a\n"), offsets, true, false, m_options));
  // A missing file fails even when the video path is allowed.
  EXPECT_FALSE(m_store.CreateThumb(m_dir.WFile("missing.jpg"), offsets, true, true, m_options));
  const std::wstring broken = File("broken.jpg", "not a picture at all");
  EXPECT_FALSE(m_store.CreateThumb(broken, offsets, true, false, m_options));
  EXPECT_TRUE(m_log.Contains(L"hdx.ThumbDB.CxImage: Invalid image. (" + broken + L")"));
  // None of the failures left a record or a partial write.
  EXPECT_TRUE(offsets.empty());
  EXPECT_EQ(m_store.ThumbStoreLength(), 0u);
}

TEST_F(ThumbMaking, PicturesAreReadFromRegularFilesOnly) {
  const std::wstring real = File("real.jpg", AsString(JpegFile(100, 50, 3, 90)));
  ASSERT_EQ(0, symlink(platform::EncodeOsName(real).c_str(), m_dir.File("link.jpg").c_str()));
  ASSERT_EQ(0, mkfifo(m_dir.File("pipe.jpg").c_str(), 0600));
  // Reading the FIFO would wait for a writer for ever.
  const GuardedRun run = RunGuarded([&] {
    std::string wrong;
    for (const char* name : {"link.jpg", "pipe.jpg"}) {
      std::vector<uint32_t> offsets;
      if (m_store.CreateThumb(m_dir.WFile(name), offsets, true, false, m_options)) wrong += std::string(name) + "\n";
    }
    return wrong;
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ("", run.text);
  std::vector<uint32_t> offsets;
  EXPECT_TRUE(m_store.CreateThumb(real, offsets, true, false, m_options));
}

TEST_F(ThumbMaking, PicturesThroughImagePlugins) {
  // The plug-ins paint a 2 x 2 picture for files starting with "PIX!",
  // blue.spi first; they fail files starting with "FAIL".
  fqx::FqxPtr<fqx::FqxSusiePluginMgr> plugins = fqx::FqxAdopt(fqx::CreateFqxSusiePluginMgr(FQX_HERE));
  ASSERT_TRUE(plugins->Initialize());
  ASSERT_TRUE(plugins->LoadPlugins(platform::DecodeOsName(HDX_SUSIE_TEST_PLUGIN_DIR).c_str()));
  GetSys().susieMgr = plugins;
  std::vector<uint32_t> offsets;
  EXPECT_TRUE(m_store.CreateThumb(File("a.pix", "PIX!picture"), offsets, true, false, m_options));
  EXPECT_FALSE(m_store.CreateThumb(File("b.pix", "FAIL"), offsets, true, false, m_options));
  m_options.m_minHeight = 3;
  // The plug-in's picture is 2 pixels high, below the minimum of 3, so no thumbnail is made.
  EXPECT_FALSE(m_store.CreateThumb(m_dir.WFile("a.pix"), offsets, true, false, m_options));
  GetSys().susieMgr.Reset();
  ASSERT_EQ(offsets.size(), 1u);
  const PictureInfo p = Pictures(offsets).front();
  EXPECT_EQ(std::make_pair(p.width, p.height), std::make_pair(2, 2));
  // A low red and a high blue at the centre show that blue.spi, the first plug-in, made the
  // picture.
  EXPECT_LT(p.centre[0], 40);
  EXPECT_GT(p.centre[2], 200);
}

TEST_F(ThumbMaking, VideosThroughFramepick) {
  struct Case {
    const char* script;
    size_t records;
    const wchar_t* queued;  // null: nothing queued; "%s": the video path
  };
  // A run that exits with 0 keeps all its frames. Exit 9 is reported by its name. Exits 15 and 16
  // keep the frames written so far and queue the exit code with the video's path.
  std::vector<Case> cases = {
      {"frames=3\nexit=0\n", 3, nullptr},
      {"frames=0\nexit=9\n", 0, L"Framepick > ERROR_RENDER_FILE"},
      {"frames=2\nexit=15\n", 2, L"error: Framepick exit code = 15 (%s)"},  // what exists is kept
      {"frames=1\nexit=16\n", 1, L"error: Framepick exit code = 16 (%s)"},
  };
  std::vector<std::string> scripts;
  std::vector<std::wstring> names;
  // Codes 1 to 14 each queue the name at kExitCodeNames[code - 1] and make no record.
  for (int code = 1; code <= 14; ++code) {
    scripts.push_back("frames=0\nexit=" + std::to_string(code) + "\n");
    names.push_back(L"Framepick > " + fqx::AsciiToWide(framepick::kExitCodeNames[code - 1]));
  }
  // Both vectors are filled completely before any c_str is taken, so no later push can move a
  // string out from under a pointer.
  for (int code = 1; code <= 14; ++code) cases.push_back({scripts[code - 1].c_str(), 0, names[code - 1].c_str()});

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::wstring video = File("movie " + std::to_string(n++) + ".avi", c.script);
    std::vector<uint32_t> offsets;
    EXPECT_EQ(m_store.CreateThumb(video, offsets, false, true, m_options), c.records > 0);
    ASSERT_EQ(offsets.size(), c.records);
    const std::vector<PictureInfo> pictures = Pictures(offsets);
    for (size_t i = 0; i < pictures.size(); ++i) {
      // The fake writes 50x30 frames. A different green at the centre of neighbouring frames shows
      // that they are distinct frames.
      EXPECT_EQ(pictures[i].width, 50);
      EXPECT_EQ(pictures[i].height, 30);
      if (i > 0) {
        EXPECT_NE(pictures[i].centre[1], pictures[i - 1].centre[1]) << "frame " << i;
      }
    }
    std::vector<std::wstring> expected;
    if (c.queued) expected.push_back(fqx::FormatString(c.queued, video.c_str()));
    EXPECT_EQ(m_queue.Take(), expected);
    EXPECT_TRUE(ThumbFolderIsEmpty());
  }
}

TEST_F(ThumbMaking, MissingFramepickMakesNoThumbnail) {
  m_options.m_framepickPath = m_dir.WFile("no-such-program");
  std::vector<uint32_t> offsets;
  EXPECT_FALSE(m_store.CreateThumb(File("movie.avi", "frames=3\n"), offsets, false, true, m_options));
  EXPECT_TRUE(offsets.empty());
  // Only this one line is logged, and the queue gets the system's text for the missing program.
  EXPECT_EQ(m_log.Lines(), std::vector<std::wstring>{L"hdx.ThumbDB: Create process failed. (Framepick.exe)"});
  EXPECT_EQ(m_queue.Take(), std::vector<std::wstring>{L"No such file or directory"});
  EXPECT_TRUE(ThumbFolderIsEmpty());
}

TEST_F(ThumbMaking, RunOutlivingTheWaitIsKilledAndItsFramesIgnored) {
  // The run sleeps for 120 s against a wait of 1 s, so it is stopped and reported with exit code
  // 259. Any frames it wrote are dropped.
  m_options.m_framepickWaitMs = 1000;
  const std::wstring video = File("slow.avi", "frames=2\nsleep_ms=120000\n");
  std::vector<uint32_t> offsets;
  EXPECT_FALSE(m_store.CreateThumb(video, offsets, false, true, m_options));
  EXPECT_TRUE(offsets.empty());
  EXPECT_EQ(m_queue.Take(), std::vector<std::wstring>{L"error: Framepick exit code = 259 (" + video + L")"});
  // Killed and reaped: the process is gone, not a zombie.
  const int pid = std::stoi(FileBytes(video + L".pid"));
  const int rc = ::kill(pid, 0);
  const int error = errno;
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(error, ESRCH);
  EXPECT_TRUE(ThumbFolderIsEmpty());
}

TEST_F(ThumbMaking, PictureFirstThenVideo) {
  // A picture thumbnail made means no Framepick run.
  std::vector<uint32_t> offsets;
  const std::wstring both = File("both.jpg", AsString(JpegFile(20, 20, 3, 90)));
  ASSERT_TRUE(m_store.CreateThumb(both, offsets, true, true, m_options));
  EXPECT_EQ(offsets.size(), 1u);
  // The fake writes an .args file whenever it runs, so the file's absence shows that Framepick
  // never ran.
  EXPECT_FALSE(FileExists(both + L".args"));
  // A picture that fails falls through to the video path.
  const std::wstring clip = File("clip.jpg", "frames=1\n");
  // The file holds script text, so it fails as a picture and goes on to Framepick, which leaves
  // its .args file behind.
  ASSERT_TRUE(m_store.CreateThumb(clip, offsets, true, true, m_options));
  EXPECT_EQ(offsets.size(), 2u);
  EXPECT_TRUE(FileExists(clip + L".args"));
}

// A store that can take no record: the maker must stop before it writes
// anything or runs Framepick.
class ClosedStore : public hdx::ThumbRecordSink {
 public:
  bool PrepareAppend() override { return false; }
  bool AddThumbDB(const std::wstring&, std::vector<uint32_t>&) override { return ++appends, false; }
  bool AppendThumbFile(const std::wstring&, std::vector<uint32_t>&, const wchar_t*) override {
    return ++appends, false;
  }
  int appends = 0;
};

TEST_F(ThumbMaking, NothingIsMadeForAStoreThatCannotOpen) {
  ClosedStore store;
  hdx::ThumbMaker maker(store);
  std::vector<uint32_t> offsets;
  const std::wstring picture = File("a.jpg", AsString(JpegFile(20, 20, 3, 90)));
  // The failed preparation is logged, no append is tried, and for the video no Framepick run
  // starts.
  EXPECT_FALSE(maker.CreateThumb(picture, offsets, true, false, m_options));
  EXPECT_TRUE(m_log.Contains(L"hdx.ThumbDB.CxImage: Could not open database file. (" + picture + L")"));
  const std::wstring video = File("movie.avi", "frames=3\n");
  EXPECT_FALSE(maker.CreateThumb(video, offsets, false, true, m_options));
  EXPECT_FALSE(FileExists(video + L".args"));
  EXPECT_TRUE(offsets.empty());
  EXPECT_EQ(store.appends, 0);
}

}  // namespace

#ifdef HDX_HAVE_VIDEO_FIXTURE
#include "Framepick/VideoFixture.h"

namespace {

// Runs the real Framepick on a 10-frame 64x48 AVI whose name contains a space. FrameOfColour maps
// the colour at a picture's centre back to a frame index, or -1 when it matches none, and the
// three frames must come in rising order.
TEST_F(ThumbMaking, RealFramepickOnAVideo) {
  fptest::VideoSpec spec;
  spec.width = 64;
  spec.height = 48;
  spec.frames = 10;
  ASSERT_EQ(fptest::WriteColourVideo(m_dir.File("clip one.avi"), spec), "");
  m_options.m_framepickPath = platform::DecodeOsName(HDX_FRAMEPICK_PATH);
  std::vector<uint32_t> offsets;
  ASSERT_TRUE(m_store.CreateThumb(m_dir.WFile("clip one.avi"), offsets, false, true, m_options));
  // Three frames spread over the video, each a different one.
  ASSERT_EQ(offsets.size(), 3u);
  std::vector<int> frames;
  for (const PictureInfo& p : Pictures(offsets)) {
    EXPECT_EQ(std::make_pair(p.width, p.height), std::make_pair(64, 48));
    frames.push_back(fptest::FrameOfColour({p.centre[0], p.centre[1], p.centre[2]}));
  }
  EXPECT_NE(frames[0], -1);
  EXPECT_LT(frames[0], frames[1]);
  EXPECT_LT(frames[1], frames[2]);
  // A clean run queues nothing for the user.
  EXPECT_TRUE(m_queue.Take().empty());
  EXPECT_TRUE(ThumbFolderIsEmpty());
}

}  // namespace
#endif
