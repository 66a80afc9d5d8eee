#include "Framepick/FrameGrabber.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Framepick/FramepickLog.h"
#include "FramepickRun.h"
#include "VideoFixture.h"
#include "support/deadline.h"
#include "support/temp_dir.h"

namespace framepick {
namespace {

// Allocations that fail inside the grabbing; the program cannot be made to
// run out of memory at just those points, so these run in this process.
TEST(FramepickGrab, AllocationFailures) {
  hdxtest::TempDir dir;
  fptest::VideoSpec spec;
  const std::string video = dir.File("in.avi");
  ASSERT_EQ("", fptest::WriteColourVideo(video, spec));
  const struct {
    GrabAllocation failing;
    int code;
    std::vector<std::string> lines;
  } kFaults[] = {
      {GrabAllocation::kDemuxer, 4, {video, "Cannot allocate memory"}},
      {GrabAllocation::kDecoder, 5, {"FORMAT_VideoInfo", video, "Cannot allocate memory"}},
      {GrabAllocation::kFrameBuffers, 8, {"FORMAT_VideoInfo", "Error: Bad alloc"}},
  };
  for (const auto& f : kFaults) {
    SCOPED_TRACE(f.code);
    const std::string logPath = dir.File("fp" + std::to_string(f.code) + ".log");
    FramepickLog log(logPath);
    log.Enable();
    FramepickSettings settings;
    settings.inputPath = video;
    settings.outputFolder = dir.path() + "/";
    GrabHooks hooks;
    hooks.failAllocation = [&](GrabAllocation a) { return a == f.failing; };
    EXPECT_EQ(f.code, GrabFrames(settings, log, &hooks));
    std::string expected;
    for (const std::string& l : f.lines) expected += EncodeLogLine(l);
    EXPECT_EQ(expected, hdxtest::ReadAll(logPath));
    for (const std::string& name : fptest::FolderNames(dir.path())) EXPECT_NE("snap0.bmp", name);
  }
}

// However many cores are free, every frame is the one at or after its
// position, and the frames come in order: one reader, or several, which
// skip probing where the format allows.
TEST(FramepickGrab, OneReaderOrSeveralTakeTheSameFrames) {
  hdxtest::TempDir dir;
  const char* kContainers[] = {"avi", "matroska", "mov", "mpegts"};
  for (const char* container : kContainers) {
    fptest::VideoSpec spec;
    spec.frames = 120;  // 30 s
    spec.fpsNum = 4;
    spec.gop = 5;
    spec.bFrames = std::string(container) == "avi" ? 0 : 2;
    spec.container = container;
    const std::string video = dir.File(std::string("in.") + container);
    ASSERT_EQ("", fptest::WriteColourVideo(video, spec));
    for (int cores : {1, 6}) {
      SCOPED_TRACE(std::string(container) + ", cores " + std::to_string(cores));
      FramepickLog log(dir.File("unused.log"));
      FramepickSettings settings;
      settings.inputPath = video;
      settings.outputFolder = dir.path() + "/";
      settings.frameCount = 8;
      settings.intervalSeconds = 3;
      GrabHooks hooks;
      hooks.freeCores = cores;
      ASSERT_EQ(0, GrabFrames(settings, log, &hooks));
      for (int i = 0; i < 8; ++i) {
        const std::string snap = dir.File("snap" + std::to_string(i) + ".bmp");
        const fptest::Bitmap b = fptest::ReadBitmap(snap);
        EXPECT_TRUE(b.ok) << i;
        EXPECT_EQ(12 * (i + 1), fptest::FrameOfColour(b.Average())) << i;  // every 3 s at 4 fps
        unlink(snap.c_str());
      }
    }
  }
}

// The program checks its input before the grabbing begins; the grabber
// checks again as it opens it, since the file may have been replaced in
// between. Each run is a child process, which the alarm ends if it hangs.
TEST(FramepickGrab, RefusesAnInputThatIsNoRegularFile) {
  hdxtest::TempDir dir;
  const std::string fifo = dir.File("pipe.avi");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const std::string logPath = dir.File("fp.log");
  for (const std::string& input : {fifo, dir.path()}) {
    SCOPED_TRACE(input);
    unlink(logPath.c_str());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FramepickLog log(logPath);
      log.Enable();
      FramepickSettings settings;
      settings.inputPath = input;
      settings.outputFolder = dir.path() + "/";
      _exit(GrabFrames(settings, log));
    }
    const int status = hdxtest::AwaitChild(child, "GrabFrames of " + input).status;
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(2, WEXITSTATUS(status));
    EXPECT_EQ(EncodeLogLine("Error: not found input file."), hdxtest::ReadAll(logPath));
  }
}

}  // namespace
}  // namespace framepick
