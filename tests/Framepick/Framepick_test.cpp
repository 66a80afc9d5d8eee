// Runs the built program on videos the tests make, as its caller does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "FramepickRun.h"
#include "VideoFixture.h"
#include "support/temp_dir.h"

namespace fptest {
namespace {

std::string SnapName(int i) { return "snap" + std::to_string(i) + ".bmp"; }

// The log's lines, UTF-16LE with CR LF; units past ASCII become "?".
std::vector<std::string> LogLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (unit == '\n' && !line.empty() && line.back() == '\r') {
      line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
  }
  return lines;
}

class FramepickRun : public ::testing::Test {
 protected:
  void SetUp() override {
    out = dir.File("out");
    ASSERT_EQ(0, mkdir(out.c_str(), 0700));
  }

  std::string Video(const std::string& name, const VideoSpec& spec) {
    const std::string path = dir.File(name);
    EXPECT_EQ("", WriteColourVideo(path, spec)) << name;
    return path;
  }

  // Runs the program and checks that it printed nothing.
  int Run(const std::vector<std::string>& args, const std::string& program = FRAMEPICK_PATH) {
    const RunResult r = RunFramepick(args, program);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ("", r.output);
    return r.exitCode;
  }

  // The frame each snapN.bmp holds, in order; -1 for one that is no bitmap
  // of one frame's colour. Fails when anything else is in the folder.
  std::vector<int> Frames() {
    std::vector<int> frames;
    const std::vector<std::string> names = FolderNames(out);
    std::vector<std::string> expected;
    for (size_t i = 0; i < names.size(); ++i) {
      expected.push_back(SnapName(static_cast<int>(i)));
      const Bitmap b = ReadBitmap(out + "/" + expected.back());
      frames.push_back(b.ok ? FrameOfColour(b.Average()) : -1);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, names);
    return frames;
  }

  hdxtest::TempDir dir;
  std::string out;
};

VideoSpec Spec(int frames, int fps = 1) {
  VideoSpec s;
  s.frames = frames;
  s.fpsNum = fps;
  return s;
}

struct PositionCase {
  const char* name;
  VideoSpec spec;
  std::vector<std::string> options;
  std::vector<int> frames;
};

TEST_F(FramepickRun, TakesTheFirstFrameAtOrAfterEachPosition) {
  VideoSpec bFrames = Spec(28, 4);
  bFrames.container = "matroska";
  bFrames.bFrames = 2;
  VideoSpec mp4 = Spec(28, 4);
  mp4.container = "mp4";
  VideoSpec withAudio = Spec(50);
  withAudio.withAudio = true;
  VideoSpec ts = Spec(120, 4);
  ts.container = "mpegts";
  ts.gop = 5;
  ts.bFrames = 2;

  const PositionCase kCases[] = {
      {"three frames by default, at 1/5, 2/5 and 3/5", Spec(50), {}, {10, 20, 30}},
      {"a count of one: 16.7 s", Spec(50), {"-n", "1"}, {17}},
      // 7 s / 6 = 1.1667 s steps; frames every 0.25 s: 1.25, 2.5, 3.5, 4.75 s.
      {"between frames the later one", Spec(28, 4), {"-n", "4"}, {5, 10, 14, 19}},
      {"B-frames in Matroska", bFrames, {"-n", "4"}, {5, 10, 14, 19}},
      {"MP4", mp4, {"-n", "4"}, {5, 10, 14, 19}},
      {"an audio track is passed over", withAudio, {}, {10, 20, 30}},
      // Its seeks land near the time asked for, often past the key frame.
      {"MPEG-TS", ts, {"--interval", "7"}, {28, 56, 84}},
      {"every 30 s of 100 s stops at the duration", Spec(100), {"--interval", "30", "-n", "5"}, {30, 60, 90}},
      {"every minute of ten", Spec(600), {"--interval", "60", "-n", "5"}, {60, 120, 180, 240, 300}},
      {"a negative interval spreads evenly", Spec(50), {"--interval", " -30"}, {10, 20, 30}},
      {"no frames asked", Spec(50), {"-n", "0"}, {}},
  };
  for (const PositionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string video = Video("in.video", c.spec);
    std::vector<std::string> args = {video, "-o", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(0, Run(args));
    EXPECT_EQ(c.frames, Frames());
    for (const std::string& name : FolderNames(out)) unlink((out + "/" + name).c_str());
  }
}

// Where no frame comes at or after a position, the last one before it is on
// screen there.
TEST_F(FramepickRun, AfterTheLastFrameTakesTheLastFrame) {
  VideoSpec oneFrameMkv = Spec(1);
  oneFrameMkv.container = "matroska";
  VideoSpec still = Spec(1);
  still.withAudio = true;
  still.audioSeconds = 10;
  still.container = "matroska";
  VideoSpec stillMov = still;
  stillMov.container = "mov";
  VideoSpec slow = Spec(2);  // 0.2 fps: frames at 0 and 5 s of 10
  slow.fpsDen = 5;

  const PositionCase kCases[] = {
      {"one frame", Spec(1), {}, {0, 0, 0}},
      {"one frame in Matroska", oneFrameMkv, {}, {0, 0, 0}},
      {"a still with sound", still, {}, {0, 0, 0}},
      {"a still with sound in QuickTime", stillMov, {}, {0, 0, 0}},
      {"0.2 fps: 2, 4 and 6 s", slow, {}, {1, 1, 1}},
      {"0.2 fps every 4 s: 4 and 8 s", slow, {"--interval", "4"}, {1, 1}},
  };
  for (const PositionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string video = Video("in.video", c.spec);
    std::vector<std::string> args = {video, "-o", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(0, Run(args));
    EXPECT_EQ(c.frames, Frames());
    for (const std::string& name : FolderNames(out)) unlink((out + "/" + name).c_str());
  }
}

// More frames than threads take them at once: they still come in order.
TEST_F(FramepickRun, ManyFramesInOrder) {
  const std::string video = Video("long.avi", Spec(600));
  ASSERT_EQ(0, Run({video, "-o", out, "-n", "40"}));
  std::vector<int> expected;
  const int64_t step = 600'0000000 / 42;  // ticks
  for (int i = 0; i < 40; ++i) expected.push_back(static_cast<int>((step * (i + 1) + 9999999) / 10000000));
  EXPECT_EQ(expected, Frames());
}

// Odd widths, whose rows need padding: one whose rows leave room for the
// converter's blocks of pixels, one whose rows do not.
TEST_F(FramepickRun, OddWidthBitmapAtTheVideosOwnSize) {
  const struct {
    int width;
    uint32_t stride;
  } kSizes[] = {{63, 192}, {66, 200}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(size.width);
    VideoSpec spec = Spec(20, 2);
    spec.width = size.width;
    spec.height = 47;
    const std::string video = Video("odd.avi", spec);
    ASSERT_EQ(0, Run({video, "-o", out + "/", "-n", "1", "--width", "10", "--height", "10", "-f", "png"}));
    const Bitmap b = ReadBitmap(out + "/snap0.bmp");
    ASSERT_TRUE(b.ok) << b.bytes.size();
    const uint32_t stride = size.stride;
    EXPECT_EQ(size.width, b.width);
    EXPECT_EQ(47, b.height);
    EXPECT_EQ(stride, b.stride);
    EXPECT_EQ(54u + stride * 47, b.Field32(2));  // file size
    EXPECT_EQ(0u, b.Field32(6));                // reserved
    EXPECT_EQ(54u, b.Field32(10));              // pixel offset
    EXPECT_EQ(40u, b.Field32(14));
    EXPECT_EQ(1, b.Field16(26));   // planes
    EXPECT_EQ(24, b.Field16(28));  // bits
    EXPECT_EQ(0u, b.Field32(30));  // no compression
    EXPECT_EQ(stride * 47, b.Field32(34));
    for (int row = 0; row < 47; ++row)
      for (size_t pad = size.width * 3; pad < stride; ++pad) EXPECT_EQ(0, b.bytes[54 + row * stride + pad]) << row;
    // The white block is at the top left of the picture, so the rows run
    // bottom up in the file.
    const Rgb topLeft = b.Pixel(4, 4);
    const Rgb bottomLeft = b.Pixel(4, 42);
    EXPECT_GT(topLeft.r + topLeft.g + topLeft.b, 3 * 240);
    EXPECT_EQ(FrameOfColour(b.Average()), FrameOfColour(bottomLeft));
    EXPECT_EQ(FrameOfColour(b.Average()), FrameOfColour(b.Pixel(size.width - 1, 30))) << "the last column";
    EXPECT_EQ(7, FrameOfColour(b.Average()));  // 10 s / 3 = 3.33 s: 3.5 s at 2 fps
    unlink((out + "/snap0.bmp").c_str());
  }
}

// With --log, the program copied beside its log.
class FramepickLogged : public FramepickRun {
 protected:
  void SetUp() override {
    FramepickRun::SetUp();
    program = CopyFramepickTo(dir.path());
  }
  std::vector<std::string> Log() const { return LogLines(hdxtest::ReadAll(dir.File("Framepick.log"))); }

  std::string program;
};

struct CodeCase {
  const char* name;
  std::function<std::vector<std::string>()> args;
  int code;
  std::vector<std::string> logTail;  // "*" stands for any one line
};

void ExpectTail(const std::vector<std::string>& tail, const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    const std::string& got = lines[lines.size() - tail.size() + i];
    if (tail[i] != "*") {
      EXPECT_EQ(tail[i], got) << "line " << i << " of the tail";
    }
  }
}

TEST_F(FramepickLogged, ExitCodesAndTheirLogLines) {
  const std::string video = Video("in.avi", Spec(10));
  const std::string audio = dir.File("tone.wav");
  ASSERT_EQ("", WriteAudioOnly(audio, 3));
  const std::string garbage = dir.Write("notes.avi", "this is no video at all, only a few words of text");
  const std::string empty = dir.Write("empty.avi", "");
  const std::string blocked = dir.File("blocked");
  ASSERT_EQ(0, mkdir(blocked.c_str(), 0700));
  ASSERT_EQ(0, symlink(dir.File("victim").c_str(), (blocked + "/snap0.bmp").c_str()));
  const std::string outFile = dir.Write("plain-file", "x");
  // Nobody writes into it: opening it to read would wait for ever.
  const std::string fifo = dir.File("pipe.avi");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));

  const CodeCase kCases[] = {
      {"a frame", [&] { return std::vector<std::string>{video, "-o", out, "-n", "1"}; }, 0,
       {"FORMAT_VideoInfo", "cleanup", "finish ret[0]"}},
      {"no frame asked", [&] { return std::vector<std::string>{video, "-o", out, "-n", "0"}; }, 0,
       {"FORMAT_VideoInfo", "cleanup", "finish ret[0]"}},
      {"no arguments", [&] { return std::vector<std::string>{}; }, 2, {"Error: not found input file."}},
      {"missing input", [&] { return std::vector<std::string>{dir.File("none.avi"), "-o", out}; }, 2,
       {"Error: not found input file."}},
      {"no output folder", [&] { return std::vector<std::string>{video}; }, 3, {"Error: not found output path."}},
      {"output folder is a file", [&] { return std::vector<std::string>{video, "-o", outFile}; }, 3,
       {"Error: not found output path."}},
      // The limit holds from the start: the file is not even probed.
      {"a time-out of 0 writes nothing", [&] { return std::vector<std::string>{video, "-o", out, "-t", "0"}; }, 9,
       {"0", "Timeout", "cleanup", "finish ret[9]"}},
      {"the first interval is past the end",
       [&] { return std::vector<std::string>{video, "-o", out, "--interval", "10"}; }, 9,
       {"FORMAT_VideoInfo", "cleanup", "finish ret[9]"}},
      {"the only bitmap cannot be written", [&] { return std::vector<std::string>{video, "-o", blocked, "-n", "1"}; },
       9, {"FORMAT_VideoInfo", blocked + "/snap0.bmp", std::strerror(ELOOP), "cleanup", "finish ret[9]"}},
      {"audio only", [&] { return std::vector<std::string>{audio, "-o", out}; }, 15,
       {"FORMAT_WaveFormatEx", "finish ret[15]"}},
      {"not a media file", [&] { return std::vector<std::string>{garbage, "-o", out}; }, 16,
       {"Could not render grabber output pin", garbage, "*", "finish ret[16]"}},
      {"an empty file", [&] { return std::vector<std::string>{empty, "-o", out}; }, 16,
       {"Could not render grabber output pin", empty, "*", "finish ret[16]"}},
      {"a folder as input", [&] { return std::vector<std::string>{dir.path(), "-o", out}; }, 2,
       {"Error: not found input file."}},
      {"a FIFO as input", [&] { return std::vector<std::string>{fifo, "-o", out, "-t", "100"}; }, 2,
       {"Error: not found input file."}},
  };
  for (const CodeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    unlink(dir.File("Framepick.log").c_str());
    std::vector<std::string> args = c.args();
    args.insert(args.begin(), "--log");
    EXPECT_EQ(c.code, Run(args, program));
    ExpectTail(c.logTail, Log());
    for (const std::string& name : FolderNames(out)) unlink((out + "/" + name).c_str());
  }
  struct stat st;
  EXPECT_NE(0, lstat(dir.File("victim").c_str(), &st)) << "the link was followed";
}

TEST_F(FramepickLogged, LogBytes) {
  // A name in Japanese and one byte that is no UTF-8.
  const std::string video = Video("\xE5\x8B\x95\xE7\x94\xBB\xFF.avi", Spec(10));
  const std::string before = dir.File("Framepick.log");
  ASSERT_EQ(0, Run({"-n", "1", "--log", video, "-o", out, "-t", "5000"}, program));
  std::string expected;
  auto line = [&](const std::string& ascii) {
    for (char c : ascii) expected += std::string{c, '\0'};
    expected += std::string("\r\0\n\0", 4);
  };
  auto videoLine = [&] {
    for (char c : dir.path() + "/") expected += std::string{c, '\0'};
    expected += std::string("\xD5\x52\x3B\x75\xFF\xDC.\0a\0v\0i\0\r\0\n\0", 18);
  };
  // Arguments from "--log" on, the input path once more, then the run.
  videoLine();
  videoLine();
  for (const std::string& l : {std::string("-o"), out, std::string("-t"), std::string("5000"),
                               std::string("FORMAT_VideoInfo"), std::string("cleanup"), std::string("finish ret[0]")})
    line(l);
  EXPECT_EQ(expected, hdxtest::ReadAll(before));

  // Without --log the file stays as it is.
  ASSERT_EQ(0, Run({video, "-o", out, "-n", "1"}, program));
  EXPECT_EQ(expected, hdxtest::ReadAll(before));
}

TEST_F(FramepickRun, LongPathsAreNotCut) {
  std::string deep = dir.path();
  for (int i = 0; i < 3; ++i) {
    deep += "/" + std::string(120, static_cast<char>('a' + i));
    ASSERT_EQ(0, mkdir(deep.c_str(), 0700));
  }
  ASSERT_GT(deep.size(), 360u);
  const std::string video = deep + "/" + std::string(100, 'v') + ".avi";
  ASSERT_EQ("", WriteColourVideo(video, Spec(50)));
  out = deep;
  EXPECT_EQ(0, Run({video, "-o", deep, "-n", "1"}));
  const Bitmap b = ReadBitmap(deep + "/snap0.bmp");
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(17, FrameOfColour(b.Average()));
}

TEST_F(FramepickRun, ReplacesOnlyRegularFiles) {
  const std::string video = Video("in.avi", Spec(50));
  const std::string victim = dir.Write("victim", "keep me");
  dir.Write("out/snap0.bmp", std::string(100000, 'x'));
  ASSERT_EQ(0, symlink(victim.c_str(), (out + "/snap1.bmp").c_str()));
  EXPECT_EQ(0, Run({video, "-o", out}));
  EXPECT_EQ("keep me", hdxtest::ReadAll(victim));
  const Bitmap first = ReadBitmap(out + "/snap0.bmp");
  ASSERT_TRUE(first.ok) << "an older, longer file is replaced whole";
  EXPECT_EQ(10, FrameOfColour(first.Average()));
  struct stat st;
  ASSERT_EQ(0, lstat((out + "/snap1.bmp").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(30, FrameOfColour(ReadBitmap(out + "/snap2.bmp").Average()));
}

// Where the chunk of a video frame starts in an AVI file, from its index at
// the end: entries of 16 bytes whose offsets count from the "movi" tag.
size_t AviFrameOffset(const std::string& avi, int frame) {
  const size_t movi = avi.find("movi");
  const size_t idx1 = avi.rfind("idx1");
  if (movi == std::string::npos || idx1 == std::string::npos) return 0;
  int seen = 0;
  for (size_t e = idx1 + 8; e + 16 <= avi.size(); e += 16) {
    if (avi.compare(e + 2, 2, "dc") != 0) continue;
    if (seen++ == frame) {
      uint32_t offset = 0;
      for (int k = 3; k >= 0; --k) offset = offset << 8 | static_cast<unsigned char>(avi[e + 8 + k]);
      return movi + offset;
    }
  }
  return 0;
}

TEST_F(FramepickLogged, TruncatedFileEndsOnTheLastFrameBeforeTheCut) {
  const std::string whole = Video("whole.avi", Spec(50));
  const std::string bytes = hdxtest::ReadAll(whole);
  const size_t cutAt = AviFrameOffset(bytes, 25);
  ASSERT_GT(cutAt, 0u);
  const std::string cut = dir.Write("cut.avi", bytes.substr(0, cutAt));
  // Without its index the length of the file is only estimated; fixed
  // steps put the third position past the cut all the same. There the last
  // frame stays on screen.
  EXPECT_EQ(0, Run({"--log", cut, "-o", out, "--interval", "10", "-n", "5"}, program));
  EXPECT_EQ((std::vector<int>{10, 20, 24}), Frames());
  ExpectTail({"FORMAT_VideoInfo", "cleanup", "finish ret[0]"}, Log());

  for (const std::string& name : FolderNames(out)) unlink((out + "/" + name).c_str());

  // Cut before the first position.
  const std::string early = dir.Write("early.avi", bytes.substr(0, AviFrameOffset(bytes, 5)));
  EXPECT_EQ(0, Run({"--log", early, "-o", out}, program));
  EXPECT_EQ((std::vector<int>{4, 4, 4}), Frames());

  for (const std::string& name : FolderNames(out)) unlink((out + "/" + name).c_str());

  // Cut before the first frame: there is not even a place to seek to.
  const std::string none = dir.Write("none.avi", bytes.substr(0, AviFrameOffset(bytes, 0)));
  EXPECT_EQ(9, Run({"--log", none, "-o", out}, program));
  EXPECT_EQ(std::vector<int>{}, Frames());
  ExpectTail({none, "*", "cleanup", "finish ret[9]"}, Log());
}

}  // namespace
}  // namespace fptest
