/*
 * Tests FramepickMain with a fake grab step. The input must be a regular file, then the output
 * folder must exist, and only after both checks is the grab function called. Its code is returned
 * and logged as the finish line. FakeGrab counts calls, copies the settings it received, and
 * answers with a chosen code.
 */
#include "Framepick/FramepickMain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Framepick/ExitCodes.h"
#include "Framepick/FramepickLog.h"
#include "support/temp_dir.h"

namespace framepick {
namespace {

// Records what the grab step was given and answers with a fixed code.
struct FakeGrab {
  int calls = 0;
  FramepickSettings seen;
  int code = 0;
  // The lambda captures this, so the FakeGrab must outlive every call of the returned function.
  GrabFunction Function() {
    return [this](const FramepickSettings& s, FramepickLog&) {
      ++calls;
      seen = s;
      return code;
    };
  }
};

// With neither input nor output valid, the input check wins with code 2. A failed check returns
// before grabbing.
TEST(FramepickMain, ChecksInputThenOutputBeforeGrabbing) {
  hdxtest::TempDir dir;
  const std::string input = dir.Write("in.avi", "x");
  const std::string notAFolder = dir.Write("file", "x");
  const std::string fifo = dir.File("pipe.avi");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const struct {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* line;
  } kChecks[] = {
      {"no arguments", {}, 2, "Error: not found input file."},
      {"missing input", {dir.File("none.avi"), "-o", dir.path()}, 2, "Error: not found input file."},
      // Only a regular file is read: a FIFO would keep the open waiting.
      {"input is a FIFO", {fifo, "-o", dir.path()}, 2, "Error: not found input file."},
      {"input is a folder", {dir.path(), "-o", dir.path()}, 2, "Error: not found input file."},
      {"no output folder", {input}, 3, "Error: not found output path."},
      {"missing output folder", {input, "-o", dir.File("none")}, 3, "Error: not found output path."},
      {"output is a file", {input, "-o", notAFolder}, 3, "Error: not found output path."},
      {"output is a file with a slash", {input, "-o", notAFolder + "/"}, 3, "Error: not found output path."},
  };
  for (const auto& c : kChecks) {
    SCOPED_TRACE(c.name);
    const std::string logPath = dir.File(std::string(c.name) + ".log");
    FramepickLog log(logPath);
    std::vector<std::string> args = c.args;
    // "--log" comes first so the failure line is written.
    args.insert(args.begin(), "--log");
    FakeGrab grab;
    EXPECT_EQ(c.code, FramepickMain(args, log, grab.Function()));
    EXPECT_EQ(0, grab.calls);
    // No "finish" line after these two.
    const std::string bytes = hdxtest::ReadAll(logPath);
    // Only the tail is compared, since arguments logged earlier come before it.
    const std::string last = EncodeLogLine(c.line);
    ASSERT_GE(bytes.size(), last.size());
    EXPECT_EQ(last, bytes.substr(bytes.size() - last.size()));
  }
}

// One slash is appended when missing and never doubled, so "/" stays "/".
TEST(FramepickMain, OutputFolderEndsWithOneSlash) {
  hdxtest::TempDir dir;
  const std::string input = dir.Write("in.avi", "x");
  const struct {
    std::string given;
    std::string passed;
  } kFolders[] = {
      {dir.path(), dir.path() + "/"},
      {dir.path() + "/", dir.path() + "/"},
      {"/", "/"},
  };
  for (const auto& f : kFolders) {
    SCOPED_TRACE(f.given);
    FramepickLog log(dir.File("unused.log"));
    FakeGrab grab;
    EXPECT_EQ(0, FramepickMain({input, "-o", f.given}, log, grab.Function()));
    EXPECT_EQ(1, grab.calls);
    EXPECT_EQ(f.passed, grab.seen.outputFolder);
    EXPECT_EQ(input, grab.seen.inputPath);
  }
}

TEST(FramepickMain, LogsTheGrabResult) {
  hdxtest::TempDir dir;
  const std::string input = dir.Write("in.avi", "x");
  for (int code : {0, 9, 16}) {
    const std::string logPath = dir.File("fp" + std::to_string(code) + ".log");
    FramepickLog log(logPath);
    FakeGrab grab;
    grab.code = code;
    // "--log" is the last argument, so nothing is logged before the finish line.
    EXPECT_EQ(code, FramepickMain({input, "-o", dir.path(), "--log"}, log, grab.Function()));
    EXPECT_EQ(EncodeLogLine(("finish ret[" + std::to_string(code) + "]").c_str()), hdxtest::ReadAll(logPath));
  }
}

TEST(FramepickMain, PassesTheSettingsOn) {
  hdxtest::TempDir dir;
  const std::string input = dir.Write("in.avi", "x");
  FramepickLog log(dir.File("unused.log"));
  FakeGrab grab;
  // Options read before the input path still reach the grab settings.
  FramepickMain({"-n", "5", "-t", "100", "--interval", "12", input, "-o", dir.path()}, log, grab.Function());
  EXPECT_EQ(5, grab.seen.frameCount);
  EXPECT_EQ(100, grab.seen.timeoutMs);
  EXPECT_EQ(12, grab.seen.intervalSeconds);
}

}  // namespace
}  // namespace framepick
