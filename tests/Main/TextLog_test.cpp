/*
 * Checks TextLog, which appends one stamped line per text to a log file, and the helpers that
 * choose the log's folder. Each test writes into a temporary folder, mostly with a frozen clock so
 * the stamp is known, and reads the bytes back. The tests cover the stamp, UTF-8 output and
 * control-character escaping, and Printf with Windows format meanings. They also cover appending,
 * dropped lines, waiting on a lock held elsewhere, and threads and forked processes writing at
 * once without losing or mixing lines.
 */
#include "Main/TextLog.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "support/deadline.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

using namespace std::string_literals;

// The stamp uses the second, fourth, fifth, sixth and seventh fields: month 3 gives "Mar", day 5
// gives "05", and 7, 8, 9 give "07:08:09". The other fields never show.
constexpr platform::SYSTEMTIME kFrozen = {2024, 3, 2, 5, 7, 8, 9, 123};
constexpr const char* kFrozenStamp = "Mar 05 07:08:09> ";

TextLogClock FrozenClock(platform::SYSTEMTIME at = kFrozen) {
  return [at] { return at; };
}

// Splits on CR LF only, so a lone CR or LF would stay inside a line, and fails the test if bytes
// follow the last CR LF.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(bytes.substr(from, at - from));
  EXPECT_EQ(bytes.size(), from) << "the file ends inside a line";
  return lines;
}

class TextLogFile : public testing::Test {
 protected:
  // Every test in the fixture logs into the temporary folder with the frozen clock unless it sets
  // another.
  void SetUp() override {
    m_log.SetPath(m_dir.WFile("HDX.log"));
    m_log.SetClock(FrozenClock());
  }
  std::string Bytes() const { return hdxtest::ReadAll(m_dir.File("HDX.log")); }

  hdxtest::TempDir m_dir;
  TextLog m_log;
};

TEST_F(TextLogFile, WritesOneStampedUtf8LinePerText) {
  const struct {
    const char* name;
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {"plain", L"catalog built", "catalog built"},
      {"empty", L"", ""},
      {"Japanese", L"カタログを作成しました", "カタログを作成しました"},
      {"outside the basic plane", L"😀", "\xF0\x9F\x98\x80"},
      {"percent signs are text", L"100% %s %d", "100% %s %d"},
      {"backslashes stay", L"\\\\server\\写真\\a.jpg", "\\\\server\\写真\\a.jpg"},
      {"embedded LF", L"first\nsecond", "first\\u000Asecond"},
      {"trailing CR LF", L"Access is denied.\r\n", "Access is denied.\\u000D\\u000A"},
      {"a forged entry stays inside its line", L"a.txt\r\nMar 05 07:08:09> forged",
       "a.txt\\u000D\\u000AMar 05 07:08:09> forged"},
      {"tab and NUL", L"a\tb\0c"s, "a\\u0009b\\u0000c"},
      {"DEL and C1 controls", L"x\x7Fy\x85z\x9F", "x\\u007Fy\\u0085z\\u009F"},
      {"Unicode line separators", L"p\u2028q\u2029r", "p\\u2028q\\u2029r"},
      {"undecodable name byte", L"\xDCFF", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(m_dir.File("HDX.log").c_str());
    // The file was removed just before, so it holds only this case's line.
    m_log.AddLine(c.text);
    EXPECT_EQ(kFrozenStamp + c.bytes + "\r\n", Bytes());
  }
}

TEST_F(TextLogFile, StampsWithEnglishMonthsAndTwoDigitFields) {
  const struct {
    platform::SYSTEMTIME at;
    const char* stamp;
  } cases[] = {
      {{2023, 1, 0, 1, 0, 0, 0, 0}, "Jan 01 00:00:00"},
      {{2024, 2, 4, 29, 23, 59, 59, 999}, "Feb 29 23:59:59"},
      {{2024, 3, 0, 9, 1, 2, 3, 0}, "Mar 09 01:02:03"},
      {{2024, 4, 0, 10, 10, 10, 10, 0}, "Apr 10 10:10:10"},
      {{2024, 5, 0, 15, 12, 0, 0, 0}, "May 15 12:00:00"},
      {{2024, 6, 0, 30, 6, 5, 4, 0}, "Jun 30 06:05:04"},
      {{2024, 7, 0, 4, 13, 14, 15, 0}, "Jul 04 13:14:15"},
      {{2024, 8, 0, 31, 9, 9, 9, 0}, "Aug 31 09:09:09"},
      {{2024, 9, 0, 1, 18, 30, 0, 0}, "Sep 01 18:30:00"},
      {{2024, 10, 0, 21, 20, 1, 1, 0}, "Oct 21 20:01:01"},
      {{2024, 11, 0, 2, 3, 4, 5, 0}, "Nov 02 03:04:05"},
      {{1999, 12, 5, 31, 23, 59, 58, 0}, "Dec 31 23:59:58"},
  };
  // All stamps go into one file, so the clock is swapped before each line.
  std::string expected;
  for (const auto& c : cases) {
    m_log.SetClock(FrozenClock(c.at));
    m_log.AddLine(L"x");
    expected += c.stamp + "> x\r\n"s;
  }
  EXPECT_EQ(expected, Bytes());
}

TEST_F(TextLogFile, RealClockGivesAWellFormedStamp) {
  // A null clock uses the real time, so only the shape of the stamp is checked.
  m_log.SetClock(nullptr);
  m_log.AddLine(L"now");
  EXPECT_TRUE(std::regex_match(
      Bytes(), std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                          "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9]> now\r\n")))
      << Bytes();
}

TEST_F(TextLogFile, PrintfFormatsWithWindowsMeaning) {
  // %s takes a wide string and %I64d a 64-bit integer, so 1 << 40 prints as 1099511627776. A null
  // format logs an empty line, and text from arguments is escaped like any other.
  const struct {
    const char* name;
    void (*log)(TextLog&);
    std::string bytes;
  } cases[] = {
      {"wide %s and %d",
       [](TextLog& l) { l.Printf(L"%s: %d items", L"ディスク1", 42); }, "ディスク1: 42 items"},
      {"%I64d", [](TextLog& l) { l.Printf(L"%I64d bytes", 1LL << 40); }, "1099511627776 bytes"},
      {"%%", [](TextLog& l) { l.Printf(L"100%%"); }, "100%"},
      {"empty format", [](TextLog& l) { l.Printf(L""); }, ""},
      {"null format", [](TextLog& l) { l.Printf(nullptr); }, ""},
      {"argument with LF", [](TextLog& l) { l.Printf(L"[%s]", L"a\nb"); }, "[a\\u000Ab]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(m_dir.File("HDX.log").c_str());
    c.log(m_log);
    EXPECT_EQ(kFrozenStamp + c.bytes + "\r\n", Bytes());
  }
}

TEST_F(TextLogFile, PrintfCutsAnOverlongTextInsteadOfLosingIt) {
  // The limit counts characters, not bytes: each 字 is three UTF-8 bytes, yet exactly
  // kTextLogMaxChars of them are kept.
  const std::wstring longText(kTextLogMaxChars + 100, L'字');
  m_log.Printf(L"%s", longText.c_str());
  std::string kept;
  for (size_t i = 0; i < kTextLogMaxChars; ++i) kept += "字";
  EXPECT_EQ(kFrozenStamp + kept + "\r\n", Bytes());
}

TEST_F(TextLogFile, AppendsToWhatIsThereAndNeverTruncates) {
  m_dir.Write("HDX.log", "older line\r\n");
  m_log.AddLine(L"one");
  // A second TextLog on the same path appends after the first, and the older line stays.
  TextLog second;
  second.SetPath(m_dir.WFile("HDX.log"));
  second.SetClock(FrozenClock());
  second.AddLine(L"two");
  EXPECT_EQ("older line\r\n"s + kFrozenStamp + "one\r\n" + kFrozenStamp + "two\r\n", Bytes());
}

TEST_F(TextLogFile, DropsLinesWithoutPathOrWhileDisabled) {
  TextLog unset;
  unset.SetClock(FrozenClock());
  // A line added before a path is set is dropped rather than held, so flushing after SetPath
  // creates no file.
  unset.AddLine(L"before set-up");
  unset.SetPath(m_dir.WFile("HDX.log"));
  unset.Flush();
  EXPECT_EQ(-1, ::access(m_dir.File("HDX.log").c_str(), F_OK));

  // While disabled, AddLine and Printf both drop their text.
  m_log.SetEnabled(false);
  m_log.AddLine(L"disabled");
  m_log.Printf(L"%s", L"disabled");
  m_log.SetEnabled(true);
  m_log.AddLine(L"enabled");
  EXPECT_EQ(kFrozenStamp + "enabled\r\n"s, Bytes());
}

TEST_F(TextLogFile, UnopenableFileLosesTheLineQuietly) {
  m_log.SetPath(m_dir.WFile("missing/HDX.log"));
  // Only the latest unwritten line is kept: "pending" replaces "lost".
  m_log.AddLine(L"lost");
  m_log.AddLine(L"pending");
  m_log.SetPath(m_dir.WFile("HDX.log"));
  // The line that could not be written waits until the next one replaces it.
  m_log.Flush();
  // The second Flush writes nothing more, so a flushed line is not kept for later.
  m_log.Flush();
  m_log.AddLine(L"next");
  EXPECT_EQ(kFrozenStamp + "pending\r\n"s + kFrozenStamp + "next\r\n", Bytes());
}

// Another instance holds the file's lock and writes meanwhile; our line must
// wait for it and land after its write.
TEST_F(TextLogFile, WaitsForTheLockOfAnotherInstance) {
  // The exclusive lock is taken through a separate open of the file, so it stands against the
  // log's own open as another process's lock would.
  const int fd = ::open(m_dir.File("HDX.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, ::flock(fd, LOCK_EX));
  m_log.SetLockWaitMs(60000);
  int pauses = 0;
  // The pause runs between lock attempts; the first one writes and unlocks, so the log needs
  // exactly one retry.
  m_log.SetLockRetryPause([&] {
    // Our line is waiting: the other instance writes and lets go.
    if (++pauses > 1) return;
    EXPECT_EQ(7, ::write(fd, "theirs\n", 7));
    ::flock(fd, LOCK_UN);
  });
  m_log.AddLine(L"ours");
  ::close(fd);
  EXPECT_EQ(1, pauses);
  // Their bytes come first, so ours were written after the lock was released.
  EXPECT_EQ("theirs\n"s + kFrozenStamp + "ours\r\n", Bytes());
}

TEST_F(TextLogFile, GivesUpOnALockHeldTooLong) {
  const int fd = ::open(m_dir.File("HDX.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, ::flock(fd, LOCK_EX));
  // With no wait allowed the line is dropped at once; closing the descriptor then releases the
  // lock for the next line.
  m_log.SetLockWaitMs(0);
  m_log.AddLine(L"dropped");
  ::close(fd);
  m_log.AddLine(L"written");
  EXPECT_EQ(kFrozenStamp + "written\r\n"s, Bytes());
}

// Every line must be present exactly once and whole.
void ExpectAllLines(const std::string& bytes, int writers, int perWriter,
                    const std::string& padding) {
  const std::vector<std::string> lines = SplitCrLf(bytes);
  // The count catches extra lines, the expected set catches torn or mixed ones, and the seen set
  // catches duplicates.
  EXPECT_EQ(static_cast<size_t>(writers * perWriter), lines.size());
  std::set<std::string> expected, seen;
  for (int w = 0; w < writers; ++w)
    for (int i = 0; i < perWriter; ++i)
      expected.insert(kFrozenStamp + std::to_string(w) + ":" + std::to_string(i) + " " + padding);
  for (const std::string& line : lines) {
    EXPECT_TRUE(expected.count(line)) << "broken line: " << line.substr(0, 60);
    EXPECT_TRUE(seen.insert(line).second) << "twice: " << line.substr(0, 60);
  }
}

// 300 characters of three UTF-8 bytes each make every line over 900 bytes, so writes mixing inside
// a line would show.
const std::wstring kPadding(300, L'ロ');

std::string PaddingBytes() { return platform::WideToUtf8Lossy(kPadding); }

TEST_F(TextLogFile, EightThreadsLoseAndInterleaveNoLine) {
  constexpr int kThreads = 8, kLines = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) m_log.Printf(L"%d:%d %s", t, i, kPadding.c_str());
    });
  for (auto& thread : threads) thread.join();
  ExpectAllLines(Bytes(), kThreads, kLines, PaddingBytes());
}

// Running instances share only the file, as four processes here do.
TEST_F(TextLogFile, SeveralProcessesLoseAndInterleaveNoLine) {
  constexpr int kProcesses = 4, kThreads = 2, kLines = 150;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // Each child has its own TextLog on the same path and ends with _exit, skipping the exit
    // handlers and static destructors it inherited.
    if (pid == 0) {
      TextLog own;
      own.SetPath(m_dir.WFile("HDX.log"));
      own.SetClock(FrozenClock());
      own.SetLockWaitMs(60000);
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
          for (int i = 0; i < kLines; ++i)
            own.Printf(L"%d:%d %s", p * kThreads + t, i, kPadding.c_str());
        });
      for (auto& thread : threads) thread.join();
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    const int status = hdxtest::AwaitChild(pid, "the case's forked child").status;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ExpectAllLines(Bytes(), kProcesses * kThreads, kLines, PaddingBytes());
}

TEST(TextLogGlobal, LastErrorNamesTheMessageSourceAndLine) {
  hdxtest::TempDir dir;
  TextLog& log = GetTextLog();
  log.SetPath(dir.WFile("HDX.log"));
  log.SetClock(FrozenClock());
  errno = ENOENT;
  // TextLogLastError takes the error from errno and AddLastError takes it as an argument; both add
  // the source tag and the given number in parentheses.
  TextLogLastError(412);
  log.AddLastError(99999, 7);
  TextLogPrintf(L"%s", L"via printf");
  TextLogAddLine(L"via add");
  // Clearing the path drops the last line and leaves the shared global log without a file or
  // frozen clock for later tests.
  log.SetPath(L"");
  log.SetClock(nullptr);
  TextLogAddLine(L"after the path is gone");
  EXPECT_EQ(kFrozenStamp + "No such file or directory (util\\IconDB,412)\r\n"s +
                kFrozenStamp + "Unknown error 99999 (util\\IconDB,7)\r\n" + kFrozenStamp +
                "via printf\r\n" + kFrozenStamp + "via add\r\n",
            hdxtest::ReadAll(dir.File("HDX.log")));
}

TEST(TextLogPath, ProgramFolderWhenWritableElseSettingsFolder) {
  hdxtest::TempDir dir;
  const std::wstring program = platform::DecodeOsName(dir.path());
  // The settings folder is never created, yet it is chosen, so only the program folder is checked
  // for writing.
  const std::wstring settings = program + L"/settings";
  dir.Write("file", "");
  ::mkdir(dir.File("readonly").c_str(), 0555);
  ::mkdir(dir.File("lockedlog").c_str(), 0755);
  dir.Write("lockedlog/HDX.log", "");
  ::chmod(dir.File("lockedlog/HDX.log").c_str(), 0444);
  // A trailing slash is not doubled. A missing folder, a plain file, a read-only folder or a
  // read-only existing log sends the log to the settings folder. With an empty settings folder as
  // well, the path is empty.
  const struct {
    std::wstring program;
    std::wstring settings;
    std::wstring path;
    bool needsNonRoot;
  } cases[] = {
      {program, settings, program + L"/HDX.log", false},
      {program + L"/", settings + L"/", program + L"/HDX.log", false},
      {program + L"/missing", settings, settings + L"/HDX.log", false},
      {program + L"/file", settings + L"/", settings + L"/HDX.log", false},
      {L"", settings, settings + L"/HDX.log", false},
      {program + L"/missing", L"", L"", false},
      {program + L"/readonly", settings, settings + L"/HDX.log", true},
      {program + L"/lockedlog", settings, settings + L"/HDX.log", true},
  };
  for (const auto& c : cases) {
    if (c.needsNonRoot && ::geteuid() == 0) continue;  // root may write anywhere
    SCOPED_TRACE(platform::EncodeOsName(c.program));
    EXPECT_EQ(c.path, ChooseTextLogPath(c.program, c.settings));
  }
  // The library log follows the same rule under its own name.
  EXPECT_EQ(program + L"/Harrowdex.log", ChooseLogPath(program, settings, L"Harrowdex.log"));
  EXPECT_EQ(settings + L"/Harrowdex.log", ChooseLogPath(program + L"/missing", settings, L"Harrowdex.log"));
}

}  // namespace
}  // namespace hdx
