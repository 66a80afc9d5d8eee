// The real helper program over libmediainfo, on media files made here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "libfqx/codec/fqx_child_process.h"
#include "libfqx/codec/fqx_video_info.h"
#include "platform/codepage.h"
#include "support/guarded_child.h"
#include "support/temp_dir.h"

#ifdef HDX_HAVE_VIDEO_FIXTURE
#include "Framepick/VideoFixture.h"
#endif

namespace fqx {
namespace {

// Turns a narrow OS path into the wide form the binding takes, using the platform codepage helper.
std::wstring W(const std::string& s) { return platform::DecodeOsName(s); }

class CodecHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    VideoInfoDll::Unload();
    // Load takes a folder, so the helper's own path is cut to its directory; the earlier Unload
    // keeps a load left from another test from making this one pass.
    const std::string folder = std::filesystem::path(HDX_CODECINFO_PATH).parent_path().string();
    ASSERT_TRUE(VideoInfoDll::Load(W(folder)));
  }
  void TearDown() override { VideoInfoDll::Unload(); }

  hdxtest::TempDir m_dir;
};

TEST_F(CodecHelperTest, TextFileIsNotRecognised) {
  VideoCodecInfo info;
  // A text file named .avi is expected to give kVideoInfoFailed and to leave the format code and
  // video count at zero.
  EXPECT_EQ(kVideoInfoFailed, VideoInfoDll::GetFileInfo(W(m_dir.Write("notes.avi", "just some words\n")), &info));
  EXPECT_EQ(0, info.m_formatCode);
  EXPECT_EQ(0, info.m_videoCount);
}

TEST_F(CodecHelperTest, HelperOpensNothingButARegularFile) {
  const std::string real = m_dir.Write("notes.avi", "just some words\n");
  ASSERT_EQ(0, symlink(real.c_str(), m_dir.File("link.avi").c_str()));
  ASSERT_EQ(0, mkfifo(m_dir.File("pipe.avi").c_str(), 0600));
  // Run directly, past the binding's own check; the deadline only guards
  // against the FIFO's open blocking.
  for (const std::string& path : {m_dir.File("link.avi"), m_dir.File("pipe.avi"), std::string("/dev/null")}) {
    const ChildRun run = RunChild(HDX_CODECINFO_PATH, {path}, hdxtest::kGuardSeconds * 1000, 1 << 16);
    EXPECT_EQ(ChildRun::Outcome::kExited, run.outcome) << path;
    EXPECT_EQ(2, run.exitCode) << path;
  }
  // The unrecognised but regular text file is expected to exit with 0, so code 2 marks only the
  // refused file kinds.
  const ChildRun run = RunChild(HDX_CODECINFO_PATH, {real}, hdxtest::kGuardSeconds * 1000, 1 << 16);
  EXPECT_EQ(0, run.exitCode);
}

#ifdef HDX_HAVE_VIDEO_FIXTURE
TEST_F(CodecHelperTest, ContainersGiveTheirStreams) {
  struct Case {
    const char* file;
    const char* container;
    const wchar_t* name;
    bool audio;  // the fixture's PCM audio does not go into MP4
  };
  const Case cases[] = {{"clip.avi", "avi", L"AVI", true},
                        {"clip.mp4", "mp4", L"MPEG-4", false},
                        {"clip.mkv", "matroska", L"Matroska", true}};
  for (const Case& c : cases) {
    fptest::VideoSpec spec;
    spec.container = c.container;
    spec.withAudio = c.audio;
    const std::string path = m_dir.File(c.file);
    // The fixture writer returns an empty string when it succeeds, and anything else fails the
    // case and is printed as the reason.
    ASSERT_EQ("", fptest::WriteColourVideo(path, spec)) << c.file;
    VideoCodecInfo info;
    ASSERT_EQ(kVideoInfoOk, VideoInfoDll::GetFileInfo(W(path), &info)) << c.file;
    // Codes above 3 are the ones for which the binding fills the summary, as the binding's own
    // tests check.
    EXPECT_GT(info.m_formatCode, 3) << c.file;
    EXPECT_EQ(c.name, info.m_name) << c.file;
    ASSERT_EQ(1, info.m_videoCount) << c.file;
    // Stream texts are matched by substring, since they hold more detail than the codec name and
    // frame size checked here.
    EXPECT_NE(std::wstring::npos, info.m_video[0].find(L"MPEG-4 Visual")) << c.file;
    EXPECT_NE(std::wstring::npos, info.m_video[0].find(L"64x48")) << c.file;
    ASSERT_EQ(c.audio ? 1 : 0, info.m_audioCount) << c.file;
    if (c.audio) {
      EXPECT_NE(std::wstring::npos, info.m_audio[0].find(L"8000 Hz")) << c.file;
    }
    EXPECT_NE(std::wstring::npos, info.m_summary.find(c.name)) << c.file;
    EXPECT_GT(info.m_value, 5.0) << c.file;  // ten frames at one a second
  }
}
#endif

}  // namespace
}  // namespace fqx
