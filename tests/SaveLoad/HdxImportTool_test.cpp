// The import tool end to end: files the test writes, imported by the built
// program into a new document that the search tool then reads.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

extern char** environ;

namespace hdxtest {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The tools are built into one folder.
std::string ImportToolPath() {
  std::string path = HDX_SEARCH_TOOL_PATH;
  return path.substr(0, path.rfind('/') + 1) + "hdx-import";
}

ProgramRun Import(const std::string& kind, const std::string& input, const std::string& output) {
  return RunProgram({ImportToolPath(), kind, input, output});
}

// Writes into the tool's standard input, a pipe, until done or until the
// tool closed it; the write end is closed afterwards.
using Feed = std::function<void(int fd)>;

// Writes all of `bytes`, or until the reader is gone.
void WriteAll(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Writes `bytes` again and again: an endless source, until the reader is gone.
void WriteUntilClosed(int fd, const std::string& bytes) {
  while (write(fd, bytes.data(), bytes.size()) > 0 || errno == EINTR) {
  }
}

// "hdx-import KIND /dev/stdin OUTPUT" with its standard input a pipe fed by
// `feed` beside the wait: an endless feed ends when the tool does, also
// when the tool is killed at its deadline.
ProgramRun ImportFromPipe(const std::string& kind, const std::string& output, const Feed& feed) {
  ProgramRun run;
  TempDir streams;
  const std::string out = streams.File("out"), err = streams.File("err");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return run;
  std::vector<std::string> argv = {ImportToolPath(), kind, "/dev/stdin", output};
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc == 0) {
    // A write after the tool has gone fails with EPIPE instead of ending the test.
    struct sigaction ignore = {};
    struct sigaction before = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    std::thread feeder([&] {
      feed(fds[1]);
      close(fds[1]);
    });
    const ChildEnd end = AwaitChild(pid, "hdx-import " + kind + " /dev/stdin " + output);
    feeder.join();
    sigaction(SIGPIPE, &before, nullptr);
    if (WIFEXITED(end.status)) run.exitCode = WEXITSTATUS(end.status);
  } else {
    close(fds[1]);
  }
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

TEST(HdxImportTool, EveryKindImportsIntoADocumentTheSearchReads) {
  TempDir dir;
  const struct {
    const char* kind;
    std::string bytes;
    const char* counts;
  } kCases[] = {
      {"csv",
       platform::WideToCp932(L"Dir,Name,Size,Catalog,\r\n,\"写真\",<DIR>,\"盤\",\r\n\"写真\",\"海.jpg\",3,\"盤\",\r\n"
                             L"\"無い\",\"x\",1,\"盤\",\r\n"),
       "catalogs 1\nitems 2\ndropped 1\nfirst-dropped-line 4\n"},
      {"csv-tab", platform::WideToUtf8Lossy(L"Name\tSize\t\r\n海.jpg\t3\t\r\n"), "catalogs 1\nitems 1\ndropped 0\n"},
      {"html", "<html><body><table><tr><th>Name</th></tr><tr><td>\xE6\xB5\xB7.jpg</td></tr></table></body></html>",
       "catalogs 1\nitems 1\ndropped 0\n"},
      {"mediastencil", platform::WideToCp932(L" ボリュームラベル : 盤\r\n海.jpg,3,JPEG,2009/01/02 03:04:05\r\n"),
       "catalogs 1\nitems 1\ndropped 0\n"},
      {"vcd", platform::WideToCp932(L"+\"C\",0,,\r\n    +\"盤\",1,,ISO\r\n        +\"海.jpg\",3,,x\r\n"),
       "catalogs 1\nitems 1\ndropped 0\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.kind);
    const std::string input = dir.Write(std::string(c.kind) + ".in", c.bytes);
    const std::string output = dir.File(std::string(c.kind) + ".hdxc");
    ProgramRun run = Import(c.kind, input, output);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.counts);
    ProgramRun search = RunProgram({HDX_SEARCH_TOOL_PATH, output, "海"});
    EXPECT_EQ(search.exitCode, 0) << search.err;
    EXPECT_NE(search.out.find("海.jpg\n"), std::string::npos) << search.out;
  }
}

TEST(HdxImportTool, AFailureWritesNoDocument) {
  TempDir dir;
  const std::string output = dir.File("out.hdxc");
  const struct {
    const char* kind;
    std::string bytes;
    const char* reason;
  } kCases[] = {
      {"csv", "Foo,Bar,\r\na,b,\r\n", "1 行目"},
      {"csv", std::string("Name,\r\na,\r\nb\0,\r\n", 15), "3 行目に NUL 文字があります"},
      {"mediastencil", platform::WideToCp932(L" ディレクトリ D:\r\n"), "1 行目"},
      {"html", "", "ファイルが空です。"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    ProgramRun run = Import(c.kind, dir.Write("bad.in", c.bytes), output);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(output));
  }
  EXPECT_EQ(Import("xml", dir.File("none.txt"), output).exitCode, 2);
}

// An input that cannot be opened is named with the system's reason.
TEST(HdxImportTool, AnInputThatCannotBeOpenedIsNamedWithTheReason) {
  TempDir dir;
  const std::string output = dir.File("out.hdxc");
  const std::string file = dir.Write("file.csv", "Name,\r\na,\r\n");
  const std::string folder = dir.File("folder.csv");
  ASSERT_EQ(0, ::mkdir(folder.c_str(), 0755));
  const struct {
    std::string input;
    const char* reason;
  } kCases[] = {
      {dir.File("none.csv"), "No such file or directory"},
      {folder, "Is a directory"},
      {file + "/x.csv", "Not a directory"},
  };
  for (const char* kind : {"csv", "html", "vcd"}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(kind) + " " + c.input);
      ProgramRun run = Import(kind, c.input, output);
      EXPECT_EQ(1, run.exitCode);
      EXPECT_EQ("hdx-import: インポートに失敗しました。 ファイルを開けませんでした。 " + c.input + ": " + c.reason + "\n",
                run.err);
      EXPECT_FALSE(Exists(output));
    }
  }
}

// A pipe or a device is read once, as a stream: its data is imported, and
// bytes that break a rule fail as they do in a file, at the first fault,
// however much more the source would give.
TEST(HdxImportTool, APipeIsImportedAndEndlessBadInputFailsAtItsFirstFault) {
  TempDir dir;
  const std::string csv = "Dir,Name,Size,Catalog,\r\n,\"photo.jpg\",3,\"Disc\",\r\n";
  const std::string output = dir.File("piped.hdxc");
  const ProgramRun piped = ImportFromPipe("csv", output, [&](int fd) { WriteAll(fd, csv); });
  EXPECT_EQ(0, piped.exitCode) << piped.err;
  EXPECT_EQ("catalogs 1\nitems 1\ndropped 0\n", piped.out);
  const ProgramRun search = RunProgram({HDX_SEARCH_TOOL_PATH, output, "photo"});
  EXPECT_EQ(0, search.exitCode) << search.err;
  EXPECT_EQ("Disc\tphoto.jpg\n", search.out);

  const std::string block(64 * 1024, '\0');
  const std::string letters(64 * 1024, 'a');
  struct Case {
    const char* name;
    Feed feed;  // null: the input is /dev/zero itself
    const char* reason;
  };
  const Case cases[] = {
      {"endless NULs", [&](int fd) { WriteUntilClosed(fd, block); }, "1 行目に NUL 文字があります"},
      {"/dev/zero", nullptr, "1 行目に NUL 文字があります"},
      {"NUL on line 3", [&](int fd) { WriteAll(fd, std::string("Name,\r\na,\r\nb\0,\r\n", 15)); },
       "3 行目に NUL 文字があります"},
      {"an endless line", [&](int fd) { WriteUntilClosed(fd, letters); }, "1 行目が長すぎます"},
  };
  const std::string failed = dir.File("failed.hdxc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run =
        c.feed ? ImportFromPipe("csv", failed, c.feed) : RunProgram({ImportToolPath(), "csv", "/dev/zero", failed});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_NE(std::string::npos, run.err.find(c.reason)) << run.err;
    EXPECT_FALSE(Exists(failed));
  }
}

}  // namespace
}  // namespace hdxtest
