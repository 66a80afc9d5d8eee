/*
 * Checks the file logger end to end: lines arrive as UTF-8 with CR LF, and only in a file that
 * already exists. Each open writes from the file's start over the old bytes without truncating.
 * The descriptor is let go when the logger is reopened, released or removed as the log's handler.
 * FileLog wires one logger into every channel of a log, so channel writes, indentation and Printf
 * reach the file through it. OpenCount reads /proc/self/fd to see whether a path is still open, so
 * these tests need Linux.
 */
#include "libfqx/log/fqx_file_logger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "libfqx/log/fqx_logging.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace fqx {
namespace {

using hdxtest::ReadAll;
using hdxtest::TempDir;

// True for any path stat can reach, folders included.
bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// How many descriptors of this process are open on `path`.
int OpenCount(const std::string& path) {
  int n = 0;
  // Each entry in /proc/self/fd is a link to what that descriptor has open; a link that cannot be
  // read yields an empty path and counts for nothing.
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // The comparison is of exact strings, so path must be spelled as the kernel reports the link's
    // target.
    if (std::filesystem::read_symlink(fd.path(), ec).string() == path) ++n;
  }
  return n;
}

// A log whose six channels write through one file logger, as the program
// sets it up: the channels hold the logger, nobody else.
class FileLog {
 public:
  explicit FileLog(const std::wstring& path) : m_log(CreateFqxLog(FQX_HERE)) {
    FqxFileLogger* logger = CreateFqxFileLogger(FQX_HERE);
    EXPECT_TRUE(logger->Open(path.c_str()));
    m_log->SetHandler(logger);
    // From here on the channels hold the only references, so the file closes once the handler is
    // cleared.
    logger->Release();
  }
  ~FileLog() {
    // Clearing the handler drops the channels' references, which closes the file before the log
    // itself is released.
    m_log->SetHandler(nullptr);
    m_log->Release();
  }
  FqxLogObject* operator[](int channel) const { return m_log->GetChannel(channel); }
  FqxLog* log() const { return m_log; }

 private:
  FqxLog* m_log;
};

TEST(FileLogger, WritesOnlyIntoAFileThatExists) {
  struct Line {
    int channel;
    int level;
    const wchar_t* text;
  };
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no file
    std::vector<Line> lines;
    std::optional<std::string> after;
  };
  // Indentation is two spaces per level: level 2 gives four spaces before abc, and level 1 on
  // empty text leaves just two spaces. In the third case xy plus CR LF overwrites the first four
  // of eighteen bytes and the other fourteen stay, since the file is not truncated.
  const Case kCases[] = {
      {"empty file gets indented UTF-8 lines with CR LF",
       "",
       {{LOG_CHANNEL_TRACE, 2, L"abc"}, {LOG_CHANNEL_ERROR, 0, L"日本語"}, {0, 1, L""}},
       "    abc\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n  \r\n"},
      {"no file: nothing is created",
       std::nullopt,
       {{LOG_CHANNEL_ERROR, 0, L"lost"}},
       std::nullopt},
      {"a longer file keeps its old tail",
       "0123456789ABCDEF\r\n",
       {{LOG_CHANNEL_INFO, 0, L"xy"}},
       "xy\r\n456789ABCDEF\r\n"},
      {"characters UTF-8 cannot carry become U+FFFD",
       "",
       {{LOG_CHANNEL_INFO, 0, L"a\xDC80z"}},
       "a\xEF\xBF\xBDz\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("Harrowdex.log");
    // With no file, Open must still succeed, as FileLog expects, yet nothing may be created.
    if (c.before) dir.Write("Harrowdex.log", *c.before);
    {
      // The inner scope ends FileLog, closing the file before its bytes are read.
      FileLog log(dir.WFile("Harrowdex.log"));
      for (const Line& l : c.lines) {
        log[l.channel]->m_indentLevel = l.level;
        log[l.channel]->Write(l.text);
      }
    }
    // Asserted so that a missing file stops the case before ReadAll is reached.
    ASSERT_EQ(Exists(path), c.after.has_value());
    if (c.after) {
      EXPECT_EQ(ReadAll(path), *c.after);
    }
  }
}

TEST(FileLogger, ReopeningClosesTheOldFileAndWritesTheNew) {
  TempDir dir;
  std::string a = dir.Write("a.log", ""), b = dir.Write("b.log", "");
  FqxFileLogger* logger = CreateFqxFileLogger(FQX_HERE);
  // Written before any Open, this line lands in neither file.
  logger->Write(L"before any file");
  ASSERT_TRUE(logger->Open(dir.WFile("a.log").c_str()));
  logger->Write(L"one");
  EXPECT_EQ(OpenCount(a), 1);
  ASSERT_TRUE(logger->Open(dir.WFile("b.log").c_str()));
  // Reopening alone closes the descriptor on a.
  EXPECT_EQ(OpenCount(a), 0);
  logger->Write(L"two");
  logger->WriteA("caf\xE9!");  // each byte widened to its own character
  EXPECT_EQ(ReadAll(a), "one\r\n");
  EXPECT_EQ(ReadAll(b), "two\r\ncaf\xC3\xA9!\r\n");
  logger->Release();
  // The last reference goes, and with it the descriptor on b.
  EXPECT_EQ(OpenCount(b), 0);
}

TEST(FileLogger, AFolderOrNoPathLeavesItSilent) {
  TempDir dir;
  FqxFileLogger* logger = CreateFqxFileLogger(FQX_HERE);
  // A folder given as the path still opens successfully, but every later write is dropped.
  EXPECT_TRUE(logger->Open(platform::DecodeOsName(dir.path()).c_str()));
  logger->Write(L"into a folder");
  EXPECT_TRUE(logger->Open(nullptr));
  logger->Write(L"nowhere");
  logger->WriteA("nowhere");
  logger->Release();
  // Neither write path created anything inside the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(FileLogger, RemovingTheHandlerClosesTheFile) {
  TempDir dir;
  std::string path = dir.Write("Harrowdex.log", "");
  FileLog log(dir.WFile("Harrowdex.log"));
  log[LOG_CHANNEL_INFO]->Write(L"open");
  EXPECT_EQ(OpenCount(path), 1);
  // The channels held the only references, so clearing the handler closes the file while FileLog
  // is still alive; its destructor clears it once more.
  log.log()->SetHandler(nullptr);
  EXPECT_EQ(OpenCount(path), 0);
  EXPECT_EQ(ReadAll(path), "open\r\n");
}

// The text thread `t` writes as its line `i`; lengths vary so that torn
// lines show.
std::string ThreadLine(int t, int i) {
  // For t 2 and i 3 the tail is (262 + 51) % 900 = 313 copies of c; each thread has its own
  // letter, so a torn line shows mixed letters or a wrong length.
  size_t tail = static_cast<size_t>((t * 131 + i * 17) % 900);
  return "t" + std::to_string(t) + " n" + std::to_string(i) + " " +
         std::string(tail, static_cast<char>('a' + t));
}

TEST(FileLogger, ConcurrentWritersLeaveEveryLineWhole) {
  TempDir dir;
  std::string path = dir.Write("Harrowdex.log", "");
  constexpr int kThreads = 8;
  constexpr int kLines = 400;
  std::multiset<std::string> expected;
  {
    FileLog log(dir.WFile("Harrowdex.log"));
    // Channel ch indents by 2 * ch spaces, which the expected lines below repeat.
    for (int ch = 0; ch < kLogChannelCount; ++ch) log[ch]->m_indentLevel = ch;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // Two threads share some channels; all share the one file logger.
      FqxLogObject* channel = log[t % kLogChannelCount];
      for (int i = 0; i < kLines; ++i)
        expected.insert(std::string(2 * (t % kLogChannelCount), ' ') + ThreadLine(t, i));
      threads.emplace_back([channel, t] {
        for (int i = 0; i < kLines; ++i) {
          std::wstring text = platform::DecodeOsName(ThreadLine(t, i));
          // Odd lines go through Printf and even lines through Write, so both paths share the file
          // at once.
          if (i % 2)
            channel->Printf(L"%s", text.c_str());
          else
            channel->Write(text.c_str());
        }
      });
    }
    // Every writer finishes before the scope ends and the file is closed.
    for (std::thread& th : threads) th.join();
  }
  std::string text = ReadAll(path);
  std::multiset<std::string> got;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    // Every line must end in CR LF; a tail without one stops the test here.
    ASSERT_NE(end, std::string::npos) << "torn tail at byte " << pos;
    got.insert(text.substr(pos, end - pos));
    pos = end + 2;
  }
  EXPECT_EQ(got.size(), expected.size());
  // A multiset ignores the order between threads but demands every line exactly once, whole and
  // with its indentation.
  EXPECT_TRUE(got == expected);
}

TEST(FileLogger, AnswersAsALogHandler) {
  FqxFileLogger* logger = CreateFqxFileLogger(FQX_HERE);
  ASSERT_NE(logger, nullptr);
  // A new logger starts with one reference.
  EXPECT_EQ(logger->RefCount(), 1);
  EXPECT_STREQ(logger->GetClassId(), kClassIdFqxFileLogger);
  FqxXLogHandler* handler = logger;
  EXPECT_STREQ(handler->GetClassId(), kClassIdFqxFileLogger);
  struct Case {
    const GUID* id;
    void* part;  // null: refused
  };
  // The logger's own id and the object id give the FqxObject base, the handler and root ids give
  // the handler base; the other ids are refused.
  const Case kCases[] = {
      {&kGuidFqxFileLogger, static_cast<FqxObject*>(logger)},
      {&kGuidFqxXLogHandler, handler},
      {&kGuidRoot, handler},
      {&kGuidFqxObject, static_cast<FqxObject*>(logger)},
      {&kGuidFqxLog, nullptr},
      {&kGuidFqxXOutputStream, nullptr},
  };
  for (const Case& c : kCases) {
    // out points at itself so that a refusal which writes anything, even null, is caught.
    void* out = &out;
    HRESULT hr = handler->QueryInterface(*c.id, &out);
    if (c.part) {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(out, c.part);
      // Each successful query added a reference, so releasing it brings the count back to one.
      EXPECT_EQ(logger->Release(), 1);
    } else {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(out, &out);
    }
  }
  logger->Release();
}

}  // namespace
}  // namespace fqx
