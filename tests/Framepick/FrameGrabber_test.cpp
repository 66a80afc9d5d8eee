#include "Framepick/FrameGrabber.h"

#include <gtest/gtest.h>

#include "Framepick/FramepickLog.h"
#include "FramepickRun.h"
#include "VideoFixture.h"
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

}  // namespace
}  // namespace framepick
