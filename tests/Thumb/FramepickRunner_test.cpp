// The caller's side of Framepick: the argument vector, one run under its
// deadline, and the exit-code lines.
#include "Thumb/FramepickRunner.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "ThumbTestSupport.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;
using hdxtest::TempDir;

// FramepickArguments turns each request field into its own argv element, so quotes, $(...),
// backticks and semicolons in the video name reach the program unchanged, and each number follows
// its option in decimal.
TEST(FramepickRunner, ArgumentsAreAVectorNeverALine) {
  FramepickRequest r;
  r.program = L"/opt/hdx/Framepick";
  r.video = L"/media/a \"b\" $(touch x) `y`;.avi";
  r.outputFolder = L"/tmp/hdx-1/SNAP1";
  r.frameCount = 4;
  r.width = 160;
  r.height = 120;
  r.interval = 10;
  EXPECT_EQ(FramepickArguments(r),
            (std::vector<std::string>{"/opt/hdx/Framepick", "/media/a \"b\" $(touch x) `y`;.avi", "-o",
                                      "/tmp/hdx-1/SNAP1", "-n", "4", "--width", "160", "--height", "120",
                                      "--interval", "10"}));
  // A relative name that starts like an option stays a value.
  r.video = L"-n.avi";
  EXPECT_EQ(FramepickArguments(r)[1], "./-n.avi");
  // The display form quotes the video and output folder and shows the video name as given, without
  // the "./" that the argument vector adds.
  EXPECT_EQ(FramepickCommandLine(r),
            L"/opt/hdx/Framepick \"-n.avi\" -o \"/tmp/hdx-1/SNAP1\" -n 4 --width 160 --height 120 --interval 10");
}

TEST(FramepickRunner, ExitLines) {
  const std::wstring video = L"/v/movie.avi";
  // Code 0 yields an empty line, and codes 1, 9 and 14 yield named errors. 15 and
  // kFramepickStillActive (259) fall back to a line with the number and the video path.
  EXPECT_EQ(FramepickExitLine(0, video), L"");
  EXPECT_EQ(FramepickExitLine(1, video), L"Framepick > ERROR_PARSE_OPTION");
  EXPECT_EQ(FramepickExitLine(9, video), L"Framepick > ERROR_RENDER_FILE");
  EXPECT_EQ(FramepickExitLine(14, video), L"Framepick > ERROR_QUERY_VIDEO_WINDOW_INTERFACE");
  EXPECT_EQ(FramepickExitLine(15, video), L"error: Framepick exit code = 15 (/v/movie.avi)");
  EXPECT_EQ(FramepickExitLine(kFramepickStillActive, video), L"error: Framepick exit code = 259 (/v/movie.avi)");
}

// The video's text sets what the fake program does. The run must end as Exited with code 16, and
// the recorded arguments show defaults of -n 3, 150 by 150 and interval 0 for fields the request
// leaves unset.
TEST(FramepickRunner, RunsTheProgramWithTheNameAsOneArgument) {
  TempDir dir;
  const std::string name = "it's \"quoted\" $(touch pwned) `touch pwned2`.avi";
  dir.Write(name, "frames=0\nexit=16\n");
  ::mkdir(dir.File("out").c_str(), 0700);
  FramepickRequest r;
  r.program = platform::DecodeOsName(HDX_FAKE_FRAMEPICK_PATH);
  r.video = dir.WFile(name);
  r.outputFolder = dir.WFile("out");
  const FramepickRun run = RunFramepick(r);
  EXPECT_EQ(run.outcome, FramepickOutcome::Exited);
  EXPECT_EQ(run.exitCode, 16u);
  const std::string args = hdxtest::FileBytes(dir.WFile(name + ".args"));
  EXPECT_EQ(args, std::string(HDX_FAKE_FRAMEPICK_PATH) + "\n" + dir.File(name) + "\n-o\n" + dir.File("out") +
                      "\n-n\n3\n--width\n150\n--height\n150\n--interval\n0\n");
  // The name holds $(touch pwned) and backticks, so a pwned file in the temp folder or the working
  // folder would mean a shell ran the name.
  EXPECT_FALSE(hdxtest::FileExists(dir.WFile("pwned")));
  EXPECT_FALSE(hdxtest::FileExists(L"pwned"));
}

TEST(FramepickRunner, ProgramThatCannotStart) {
  FramepickRequest r;
  r.video = L"/v.avi";
  r.outputFolder = L"/tmp";
  // A missing absolute path, a bare name and an empty name must each end as NotStarted with
  // ENOENT, run here with 1000 as the second argument.
  for (const wchar_t* program : {L"/no/such/Framepick", L"Framepick", L""}) {
    r.program = program;
    const FramepickRun run = RunFramepick(r, 1000);
    EXPECT_EQ(run.outcome, FramepickOutcome::NotStarted) << platform::EncodeOsName(program);
    EXPECT_EQ(run.error, ENOENT);
  }
}

}  // namespace
