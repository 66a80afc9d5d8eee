/*
 * Checks that ParseCommandLine fills FramepickSettings and switches the log on from an argument
 * list, and that ParseDecimal reads integers. A table of ParseCase rows drives the main test. Each
 * row's Expected starts from defaults and is edited by a lambda through With. Each row gets a
 * fresh parse, and every settings field is compared afterwards. Further tests check that long
 * paths come through whole, that decimals follow fixed rules including clamping, and which
 * arguments reach the log file once it is on.
 */
#include "Framepick/CommandLine.h"

#include <gtest/gtest.h>

#include <climits>

#include "Framepick/FramepickLog.h"
#include "Framepick/FramepickSettings.h"
#include "support/temp_dir.h"

namespace framepick {
namespace {

// The fields start at the values settings should keep when no option touches them, so a row names
// only what its arguments change. Format starts empty and the log starts off.
struct Expected {
  std::string input;
  std::string output;
  int frames = kDefaultFrameCount;
  int timeout = kDefaultTimeoutMs;
  int interval = 0;
  int width = kDefaultThumbSize;
  int height = kDefaultThumbSize;
  std::string format;
  bool log = false;
};

struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  Expected expected;
};

// A row gives its expectations as a capture-less lambda, which converts to this plain function
// pointer and edits a default Expected.
Expected With(void (*edit)(Expected&)) {
  Expected e;
  edit(e);
  return e;
}

// Some rows rest on ParseDecimal. " -2" is not taken for an option because it starts with a blank,
// and its leading space is then skipped, giving -2. "abc" reads as 0, so the timeout becomes 0
// rather than staying at its default.
const ParseCase kCases[] = {
    {"nothing", {}, {}},
    {"the caller's own line",
     {"/v/clip.mp4", "-o", "/tmp/snap", "-n", "4", "--width", "96", "--height", "72", "--interval", "30"},
     With([](Expected& e) {
       // The comma operator chains the assignments into one statement.
       e.input = "/v/clip.mp4", e.output = "/tmp/snap", e.frames = 4, e.width = 96, e.height = 72, e.interval = 30;
     })},
    {"options in any order, before the input",
     {"-t", "500", "-n", "2", "-o", "/out", "/in.avi"},
     With([](Expected& e) { e.input = "/in.avi", e.output = "/out", e.frames = 2, e.timeout = 500; })},
    {"letters and long names in any case",
     {"-O", "/out", "-N", "5", "-T", "9", "-F", "bmp", "--INTERVAL", "7", "--Width", "1", "--hEiGhT", "2", "--LOG"},
     With([](Expected& e) {
       // Long names match in any letter case, and "--LOG" switches the log on just as "--log"
       // does.
       e.output = "/out", e.frames = 5, e.timeout = 9, e.format = "bmp", e.interval = 7, e.width = 1,
       e.height = 2, e.log = true;
     })},
    {"only the second character of a short option counts",
     {"-output", "/out", "-number", "6", "-time", "10"},
     With([](Expected& e) { e.output = "/out", e.frames = 6, e.timeout = 10; })},
    {"a slash starts a path, not an option", {"/o"}, With([](Expected& e) { e.input = "/o"; })},
    {"a later input path replaces an earlier one",
     {"/first.avi", "-n", "1", "/second.avi"},
     With([](Expected& e) { e.input = "/second.avi", e.frames = 1; })},
    {"an unknown letter takes no value",
     {"-x", "/in.avi"},
     With([](Expected& e) { e.input = "/in.avi"; })},
    {"an unknown long option takes no value",
     {"--size", "/in.avi"},
     With([](Expected& e) { e.input = "/in.avi"; })},
    {"a bare dash and a bare double dash are ignored",
     {"-", "--", "/in.avi"},
     With([](Expected& e) { e.input = "/in.avi"; })},
    {"an option while another waits drops the waiting one",
     {"-o", "-n", "8", "/in.avi"},
     With([](Expected& e) { e.input = "/in.avi", e.frames = 8; })},
    {"an unknown option also drops the waiting one",
     {"-o", "-q", "/in.avi"},
     With([](Expected& e) { e.input = "/in.avi"; })},
    {"a value that begins with a dash is an option",
     {"-n", "-2", "/in.avi"},
     With([](Expected& e) { e.input = "/in.avi"; })},
    {"a blank before the sign lets a negative value through",
     {"-n", " -2", "--interval", " -5"},
     With([](Expected& e) { e.frames = -2, e.interval = -5; })},
    {"numbers stop at the first non-digit", {"-n", "12abc", "-t", "abc"},
     With([](Expected& e) { e.frames = 12, e.timeout = 0; })},
    {"an empty argument is a value too",
     {"-o", "", "/in.avi"},
     With([](Expected& e) { e.input = "/in.avi"; })},
    {"an option left waiting at the end changes nothing", {"/in.avi", "-n"},
     With([](Expected& e) { e.input = "/in.avi"; })},
    {"any format value is kept and changes nothing", {"-f", "png"},
     With([](Expected& e) { e.format = "png"; })},
};

// Settings and log are built anew for each row, so enabled() reflects that row alone. All rows
// share one file in the temp folder.
TEST(FramepickCommandLine, ReadsTheOptionTable) {
  hdxtest::TempDir dir;
  for (const ParseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    FramepickSettings s;
    FramepickLog log(dir.File("unused.log"));
    ParseCommandLine(c.args, s, log);
    EXPECT_EQ(c.expected.input, s.inputPath);
    EXPECT_EQ(c.expected.output, s.outputFolder);
    EXPECT_EQ(c.expected.frames, s.frameCount);
    EXPECT_EQ(c.expected.timeout, s.timeoutMs);
    EXPECT_EQ(c.expected.interval, s.intervalSeconds);
    EXPECT_EQ(c.expected.width, s.width);
    EXPECT_EQ(c.expected.height, s.height);
    EXPECT_EQ(c.expected.format, s.format);
    EXPECT_EQ(c.expected.log, log.enabled());
  }
}

// Path segments of 300 and 250 characters and a 400-character folder must be stored at full
// length.
TEST(FramepickCommandLine, PathsAreNeverCut) {
  const std::string input = "/" + std::string(300, 'v') + "/" + std::string(250, 'w') + ".avi";
  const std::string output = "/" + std::string(400, 'o');
  FramepickSettings s;
  // The log is never enabled here, so a path in a folder that does not exist is enough.
  FramepickLog log("/nonexistent/none.log");
  ParseCommandLine({input, "-o", output}, s, log);
  EXPECT_EQ(input, s.inputPath);
  EXPECT_EQ(output, s.outputFolder);
}

// Leading whitespace and one sign are accepted, and reading stops at the first non-digit. No
// digits gives 0, and values beyond int range clamp to INT_MAX or INT_MIN. "+-3" gives 0 because
// after '+' comes no digit.
TEST(FramepickCommandLine, DecimalNumbers) {
  const struct {
    const char* text;
    int value;
  } kNumbers[] = {
      {"", 0},           {"abc", 0},          {"42", 42},
      {"  42", 42},      {"\t\n7", 7},        {"+7", 7},
      {"-13", -13},      {"12abc", 12},       {"1 2", 1},
      {"+-3", 0},        {"2147483647", INT_MAX}, {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN}, {"-99999999999999999999", INT_MIN}, {"007", 7},
  };
  // On failure the quoted text is printed, so blank and whitespace inputs stay visible.
  for (const auto& n : kNumbers) EXPECT_EQ(n.value, ParseDecimal(n.text)) << '"' << n.text << '"';
}

TEST(FramepickCommandLine, LogsArgumentsOnlyOnceTheLogIsOn) {
  hdxtest::TempDir dir;
  FramepickSettings s;
  FramepickLog log(dir.File("fp.log"));
  // "-n" and "2" come before "--log" and so never reach the file.
  ParseCommandLine({"-n", "2", "--log", "/in.avi", "-o", "/out"}, s, log);
  // "--log" itself is read while the log is still off; the input path is
  // logged once as an argument and once more after it is stored.
  std::string expected;
  // The file holds nothing but the encoded lines joined in order.
  for (const char* line : {"/in.avi", "/in.avi", "-o", "/out"}) expected += EncodeLogLine(line);
  EXPECT_EQ(expected, hdxtest::ReadAll(dir.File("fp.log")));
}

}  // namespace
}  // namespace framepick
