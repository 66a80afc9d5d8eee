/*
 * Drives VideoInfoDll against fake helpers: shell scripts written into a temporary folder under
 * kVideoInfoHelperName, which Load finds and GetFileInfo runs on one file before reading its
 * answer lines into a VideoCodecInfo. The fake helper's answer can switch on the name of the file
 * asked about ($1), so one script serves several cases. The binding is used only through static
 * calls, so its loaded state and its deadline carry across tests; SetUp and TearDown unload it and
 * restore the default deadline each time. The tests cover where a helper may be loaded from, which
 * files reach it, how answers are cut to fixed slots and lengths, escaping, broken answers and
 * killing at the deadline.
 */
#include "libfqx/codec/fqx_video_info.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace fqx {
namespace {

namespace fs = std::filesystem;

std::wstring W(const std::string& s) { return platform::DecodeOsName(s); }

// A killed process may take a moment to leave; this waits for its end (a
// zombie counts as ended), not for anything the binding does. The bound
// only keeps a failing case from hanging.
bool Gone(const std::string& pidText) {
  // pidfd_open fails with ESRCH once no process has that id, which counts as gone; any other
  // failure counts as not gone.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, std::stoi(pidText), 0));
  if (fd < 0) return errno == ESRCH;
  pollfd ended{fd, POLLIN, 0};
  // The pidfd becomes readable when the process ends, so poll returns 1 then; a 0 after the 10000
  // ms bound means it still runs.
  const bool gone = poll(&ended, 1, 10000) == 1;
  close(fd);
  return gone;
}

class VideoInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    VideoInfoDll::Unload();
    // Two tests shorten the deadline, so every test starts again from the default.
    VideoInfoDll::SetQueryDeadline(kVideoInfoDeadlineMs);
  }
  void TearDown() override {
    VideoInfoDll::Unload();
    VideoInfoDll::SetQueryDeadline(kVideoInfoDeadlineMs);
  }

  // A program folder whose helper is a shell script answering with `body`
  // (the file asked about is $1).
  std::string FakeHelper(const std::string& folder, const std::string& body) {
    fs::create_directories(m_dir.File(folder));
    const std::string path = m_dir.Write(folder + "/" + kVideoInfoHelperName, "#!/bin/sh\n" + body);
    // Made executable because Load refuses a helper without the execute bit, as the next test
    // checks.
    chmod(path.c_str(), 0755);
    return m_dir.File(folder);
  }

  int Query(const std::string& name, VideoCodecInfo* info) {
    // Each query writes a small regular file under the given name, so the fake helper can pick its
    // answer from that name.
    return VideoInfoDll::GetFileInfo(W(m_dir.Write(name, "media")), info);
  }

  hdxtest::TempDir m_dir;
};

TEST_F(VideoInfoTest, LoadFindsAnExecutableHelperOnce) {
  // A missing folder, a helper without execute permission and a relative folder are each refused,
  // and none of them leaves the binding loaded.
  EXPECT_FALSE(VideoInfoDll::Load(W(m_dir.File("nowhere"))));
  const std::string plain = FakeHelper("plain", "echo format 4\n");
  chmod((plain + "/" + kVideoInfoHelperName).c_str(), 0644);
  EXPECT_FALSE(VideoInfoDll::Load(W(plain)));
  EXPECT_FALSE(VideoInfoDll::Load(L"relative/folder"));
  EXPECT_FALSE(VideoInfoDll::IsLoaded());

  const std::string a = FakeHelper("a", "echo format 4; echo name A\n");
  const std::string b = FakeHelper("b", "echo format 4; echo name B\n");
  ASSERT_TRUE(VideoInfoDll::Load(W(a)));
  // A second Load while loaded still returns true but keeps helper a, so the query below answers
  // "A"; a trailing slash on the folder is accepted.
  EXPECT_TRUE(VideoInfoDll::Load(W(b + "/")));  // already loaded: stays with a
  VideoCodecInfo info;
  EXPECT_EQ(kVideoInfoOk, Query("one", &info));
  EXPECT_EQ(L"A", info.m_name);

  VideoInfoDll::Unload();
  // Once unloaded, a query is expected to fail rather than load a helper by itself.
  EXPECT_EQ(kVideoInfoFailed, Query("two", &info));
  ASSERT_TRUE(VideoInfoDll::Load(W(b + "/")));
  VideoCodecInfo again;
  EXPECT_EQ(kVideoInfoOk, Query("three", &again));
  EXPECT_EQ(L"B", again.m_name);
}

// The helper is handed regular files only: a link may lead out of the
// scanned tree, a FIFO would block it, a tape would rewind.
TEST_F(VideoInfoTest, MissingOrNotARegularFile) {
  ASSERT_TRUE(VideoInfoDll::Load(W(FakeHelper("p", "echo format 4\n"))));
  const std::string real = m_dir.Write("real.avi", "media");
  ASSERT_EQ(0, symlink(real.c_str(), m_dir.File("link.avi").c_str()));
  ASSERT_EQ(0, mkfifo(m_dir.File("pipe.avi").c_str(), 0600));
  for (const std::string& path : {m_dir.File("absent.avi"), m_dir.File("link.avi"), m_dir.File("pipe.avi"),
                                  std::string("/dev/null")}) {
    VideoCodecInfo info;
    // The fake helper would answer format 4 for any of these, so kVideoInfoNoFile shows the
    // binding refused the path before running it.
    EXPECT_EQ(kVideoInfoNoFile, VideoInfoDll::GetFileInfo(W(path), &info)) << path;
  }
  VideoCodecInfo info;
  EXPECT_EQ(kVideoInfoOk, VideoInfoDll::GetFileInfo(W(real), &info));
}

TEST_F(VideoInfoTest, StreamListsAreCutToTheirSlots) {
  ASSERT_TRUE(VideoInfoDll::Load(W(FakeHelper("p",
                                              "echo format 4\n"
                                              "for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo video v$i; done\n"
                                              "for i in 1 2 3 4 5 6 7 8 9 10 11; do echo audio a$i; done\n"
                                              "for i in 1 2 3 4 5 6; do echo other o$i; done\n"))));
  VideoCodecInfo info;
  EXPECT_EQ(kVideoInfoOk, Query("many", &info));
  // Twelve video and eleven audio lines keep the first ten each, and six other lines keep five;
  // the later lines are dropped, so slot 9 holds v10.
  EXPECT_EQ(10, info.m_videoCount);
  EXPECT_EQ(L"v10", info.m_video[9]);
  EXPECT_EQ(10, info.m_audioCount);
  EXPECT_EQ(L"a10", info.m_audio[9]);
  EXPECT_EQ(5, info.m_otherCount);
  EXPECT_EQ(L"o5", info.m_other[4]);
}

TEST_F(VideoInfoTest, FormatCodeDecidesResultAndSummary) {
  // The helper prints the base name of the queried file as its format code, so each case's file
  // name chooses the code.
  ASSERT_TRUE(VideoInfoDll::Load(W(FakeHelper("p",
                                              "echo format ${1##*/}\n"
                                              "echo name Box\n"
                                              "echo text2 second\n"
                                              "echo video one\n"
                                              "echo value 12.5\n"
                                              "echo summary Box / one\n"))));
  struct Case {
    const char* code;
    int result;
    const wchar_t* summary;
  };
  // Codes 0 to 2 fail and 3 and up succeed, but only 4 and up bring the summary: "3" gives
  // kVideoInfoOk with an empty summary.
  const Case cases[] = {{"0", kVideoInfoFailed, L""},
                        {"1", kVideoInfoFailed, L""},
                        {"2", kVideoInfoFailed, L""},
                        {"3", kVideoInfoOk, L""},
                        {"4", kVideoInfoOk, L"Box / one"},
                        {"17", kVideoInfoOk, L"Box / one"}};
  for (const Case& c : cases) {
    VideoCodecInfo info;
    EXPECT_EQ(c.result, Query(c.code, &info)) << c.code;
    EXPECT_EQ(std::stoi(c.code), info.m_formatCode) << c.code;
    EXPECT_EQ(c.summary, info.m_summary) << c.code;
    // The other fields are copied whatever the code.
    EXPECT_EQ(L"Box", info.m_name) << c.code;
    EXPECT_EQ(L"second", info.m_text2) << c.code;
    EXPECT_EQ(1, info.m_videoCount) << c.code;
    EXPECT_EQ(12.5, info.m_value) << c.code;
  }
}

TEST_F(VideoInfoTest, TextsAreCutToTheirAnsiFields) {
  std::string longName(40, 'n');
  std::string kana;
  for (int i = 0; i < 20; ++i) kana += "\xE3\x81\x82";  // あ: two bytes in CP932
  std::string longText(600, 't');
  std::string longSummary(2000, 's');
  ASSERT_TRUE(VideoInfoDll::Load(W(FakeHelper("p",
                                              "echo format 4\n"
                                              "case $1 in *kana) echo name " + kana + ";; *) echo name " + longName + ";; esac\n"
                                              "echo text2 " + longText + "\n"
                                              "echo audio " + longText + "\n"
                                              "echo summary " + longSummary + "\n"))));
  VideoCodecInfo info;
  ASSERT_EQ(kVideoInfoOk, Query("plain", &info));
  // Forty name bytes are cut to 31 characters and 600 text bytes to 511, while the 2000-character
  // summary is kept whole.
  EXPECT_EQ(std::wstring(31, L'n'), info.m_name);
  EXPECT_EQ(std::wstring(511, L't'), info.m_text2);
  EXPECT_EQ(std::wstring(511, L't'), info.m_audio[0]);
  EXPECT_EQ(std::wstring(2000, L's'), info.m_summary);
  VideoCodecInfo kanaInfo;
  ASSERT_EQ(kVideoInfoOk, Query("kana", &kanaInfo));
  // Twenty kana take 40 bytes in CP932; 15 of them fill 30 bytes and a sixteenth would need 32,
  // more than the 31 that fit, so the cut keeps whole characters.
  EXPECT_EQ(std::wstring(15, L'あ'), kanaInfo.m_name);
}

TEST_F(VideoInfoTest, EscapedTextsComeBackWhole) {
  // The shell printf turns the doubled backslashes into "name a\\b" and "video x\ny", and the
  // binding's unescaping then gives a single backslash and a real newline.
  ASSERT_TRUE(VideoInfoDll::Load(W(FakeHelper("p", "printf 'format 4\\nname a\\\\\\\\b\\nvideo x\\\\ny\\n'\n"))));
  VideoCodecInfo info;
  ASSERT_EQ(kVideoInfoOk, Query("escaped", &info));
  EXPECT_EQ(L"a\\b", info.m_name);
  EXPECT_EQ(L"x\ny", info.m_video[0]);
}

TEST_F(VideoInfoTest, BrokenHelperAnswersFail) {
  ASSERT_TRUE(VideoInfoDll::Load(W(FakeHelper("p",
                                              "case $1 in\n"
                                              "*exit) echo format 4; exit 3;;\n"
                                              "*silent) ;;\n"
                                              "*garbage) echo 'this is not it';;\n"
                                              "*signal) echo format 4; kill -9 $$;;\n"
                                              "*flood) echo format 4; head -c 3000000 /dev/zero | tr '\\0' x;;\n"
                                              "esac\n"))));
  // Each answer fails: a format line followed by exit code 3, no output, a line that is not a
  // format line, a kill by signal, and three million bytes after a valid format line; the name
  // stays empty in all of them.
  for (const char* name : {"exit", "silent", "garbage", "signal", "flood"}) {
    VideoCodecInfo info;
    EXPECT_EQ(kVideoInfoFailed, Query(name, &info)) << name;
    EXPECT_EQ(L"", info.m_name) << name;
  }
}

// A query that hangs costs the deadline: the helper and whatever it started
// are killed and reaped, and the next query is answered normally.
TEST_F(VideoInfoTest, HangingHelperIsKilledAtTheDeadline) {
  const std::string pids = m_dir.File("pids");
  ASSERT_TRUE(VideoInfoDll::Load(W(FakeHelper("p",
                                              "case $1 in\n"
                                              "*hang) echo $$ > " + pids + "; sleep 60 & echo $! >> " + pids + "; wait;;\n"
                                              "*) echo format 4; echo name fine;;\n"
                                              "esac\n"))));
  VideoCodecInfo info;
  // A timed-out query is expected to leave the output as it was, so this name must survive.
  info.m_name = L"untouched";
  // Long enough for the helper to note both ids, short of the real one.
  VideoInfoDll::SetQueryDeadline(1000);
  EXPECT_EQ(kVideoInfoTimedOut, Query("hang", &info));
  EXPECT_EQ(L"untouched", info.m_name);
  VideoInfoDll::SetQueryDeadline(kVideoInfoDeadlineMs);
  std::ifstream file(pids);
  std::string helper, child;
  ASSERT_TRUE(file >> helper >> child);
  // Killing only the helper would leave the sleep running and fail the second check.
  EXPECT_TRUE(Gone(helper));
  EXPECT_TRUE(Gone(child));

  VideoCodecInfo next;
  // The same loaded helper then answers the next query normally after the kill.
  EXPECT_EQ(kVideoInfoOk, Query("next", &next));
  EXPECT_EQ(L"fine", next.m_name);
}

TEST_F(VideoInfoTest, HelperLingeringAfterItsAnswerIsKilledToo) {
  const std::string pid = m_dir.File("pid");
  ASSERT_TRUE(VideoInfoDll::Load(
      W(FakeHelper("p", "echo format 4\necho $$ > " + pid + "\nexec >&-\nexec sleep 60\n"))));
  VideoInfoDll::SetQueryDeadline(300);
  VideoCodecInfo info;
  // Even with a full answer already sent, a helper still running at the deadline makes the query
  // time out.
  EXPECT_EQ(kVideoInfoTimedOut, Query("linger", &info));
  std::ifstream file(pid);
  std::string helper;
  ASSERT_TRUE(file >> helper);
  EXPECT_TRUE(Gone(helper));
}

}  // namespace
}  // namespace fqx
