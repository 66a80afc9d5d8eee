// The tools with their standard descriptors closed or full, end to end
// with the built programs, as a shell leaves them after "<&-", ">&-",
// "2>&-" or ">/dev/full": what a tool prints never lands in a file or pipe
// of its own, /dev/stdin and /dev/stdout fail as they do in any tool, an
// output that could not be written is told and fails the run, and a
// document saved before stays saved. A tool that blocks is killed at its
// deadline and fails the test instead of stalling the run.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/guarded_child.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tool_path.h"

extern char** environ;

namespace hdxtest {
namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

class ToolStandardStreams : public testing::Test {
 protected:
  void SetUp() override {
    m_tree = m_dir.File("Tree");
    ASSERT_EQ(0, mkdir(m_tree.c_str(), 0755));
    m_dir.Write("Tree/海.txt", "sea");
    m_dir.Write("Tree/山.txt", "mountain");
    // Enough names that the document's dump outgrows stdio's buffer: a
    // block that large is written at once, and stdio keeps no reason when
    // that fails.
    for (int i = 0; i < 60; ++i) m_dir.Write("Tree/filler-" + std::to_string(i) + ".txt", "");
    m_csv = m_dir.Write("in.csv", "Dir,Name,Size,Catalog,\r\n\"\",\"海.jpg\",3,\"盤\",\r\n");
    m_doc = m_dir.File("doc.hdxc");
    const ProgramRun made = Tool("hdx-scan", {m_doc, m_tree}, {});
    ASSERT_EQ(0, made.exitCode) << made.err;
  }

  // {doc}, {tree}, {csv} and {out} in the words stand for the test's files.
  std::string Expand(const std::string& word, const std::string& out) const {
    return Replaced(Replaced(Replaced(Replaced(word, "{doc}", m_doc), "{tree}", m_tree), "{csv}", m_csv), "{out}", out);
  }

  ProgramRun Tool(const std::string& name, std::vector<std::string> args, const StandardDescriptors& standard) {
    args.insert(args.begin(), ToolPath(name));
    return RunProgram(args, standard);
  }

  TempDir m_dir;
  std::string m_tree, m_csv, m_doc;
};

// What a run must have left at {out}: nothing, a document that holds the
// tree, or the same export as the run with every descriptor open (made
// for a run that ends with 0).
enum class Left { kNothing, kDocument, kCsv };

struct StreamCase {
  const char* name;
  const char* command;  // the tool and its arguments, split at spaces
  StandardDescriptors standard;
  int exitCode;
  std::string err;  // standard error: whole when it ends in a newline, else how it begins
  Left left;
};

constexpr StandardDescriptors kFull{false, false, true, false};
constexpr StandardDescriptors kNoInput{true, false, false, false};
constexpr StandardDescriptors kNoOutput{false, true, false, false};
constexpr StandardDescriptors kNoInputOrOutput{true, true, false, false};
constexpr StandardDescriptors kNoneOpen{true, true, false, true};

TEST_F(ToolStandardStreams, OutputThatCannotBeWrittenIsToldAndNothingLandsElsewhere) {
  const std::string full = ": cannot write standard output: No space left on device";
  const std::string closed = ": cannot write standard output: Bad file descriptor";
  const char* const search = "hdx-search --scan {tree} --save {out} 海";
  const StreamCase cases[] = {
      // Standard output on a full disk: told, exit 1, the saved document kept.
      {"import, output full", "hdx-import csv {csv} {out}", kFull, 1, "hdx-import" + full + " ({out} is saved)\n",
       Left::kDocument},
      {"scan, output full", "hdx-scan {out} {tree}", kFull, 1, "hdx-scan" + full + " ({out} is saved)\n",
       Left::kDocument},
      {"search and save, output full", search, kFull, 1, "hdx-search" + full + " ({out} is saved)\n", Left::kDocument},
      {"search, output full", "hdx-search {doc} 海", kFull, 1, "hdx-search" + full + "\n", Left::kNothing},
      {"compare, output full", "hdx-compare {doc} {tree}", kFull, 1, "hdx-compare" + full + "\n", Left::kNothing},
      {"dump, output full", "hdxc-dump {doc}", kFull, 1, "hdxc-dump" + full + "\n", Left::kNothing},
      {"device report, output full", "hdx-devreport {csv}", kFull, 1, "hdx-devreport" + full + "\n", Left::kNothing},
      {"codec helper, output full", "hdx-codecinfo {csv}", kFull, 1, "hdx-codecinfo" + full + "\n", Left::kNothing},
      // Closed: what the tool prints has nowhere to go, and it says so.
      {"scan, output closed", "hdx-scan {out} {tree}", kNoOutput, 1, "hdx-scan" + closed + " ({out} is saved)\n",
       Left::kDocument},
      {"search and save, input and output closed", search, kNoInputOrOutput, 1,
       "hdx-search" + closed + " ({out} is saved)\n", Left::kDocument},
      {"import, nothing open", "hdx-import csv {csv} {out}", kNoneOpen, 1, "", Left::kDocument},
      // A closed input matters to a reader of /dev/stdin alone.
      {"search and save, input closed", search, kNoInput, 0, "\n", Left::kDocument},
      {"export, input and output closed", "hdx-export csv {doc} {out}", kNoInputOrOutput, 0, "\n", Left::kCsv},
      // /dev/stdin and /dev/stdout lead nowhere, as in any tool.
      {"import from /dev/stdin, input closed", "hdx-import csv /dev/stdin {out}", kNoInput, 1,
       "hdx-import: インポートに失敗しました。", Left::kNothing},
      {"export to /dev/stdout, output closed", "hdx-export csv {doc} /dev/stdout", kNoOutput, 1,
       "hdx-export: エクスポート出来ませんでした。", Left::kNothing},
  };
  int n = 0;
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const std::string extension = c.left == Left::kCsv ? ".csv" : ".hdxc";
    const std::string out = m_dir.File("out" + std::to_string(n) + extension);
    const std::string again = m_dir.File("again" + std::to_string(n) + extension);
    const auto words = [&](const std::string& outPath) {
      std::vector<std::string> args;
      std::istringstream line(c.command);
      for (std::string word; line >> word;) args.push_back(Expand(word, outPath));
      return args;
    };
    std::vector<std::string> args = words(out);
    const std::string tool = args.front();
    args.erase(args.begin());
    const ProgramRun run = Tool(tool, args, c.standard);
    EXPECT_EQ(c.exitCode, run.exitCode) << run.err;
    const std::string err = Expand(c.err, out);
    if (err == "\n") {
      EXPECT_EQ("", run.err);
    } else if (!err.empty() && err.back() == '\n') {
      EXPECT_EQ(err, run.err);
    } else {
      EXPECT_EQ(err, run.err.substr(0, err.size())) << run.err;
    }
    if (c.exitCode == 0) {
      // As with every descriptor open.
      std::vector<std::string> argsAgain = words(again);
      argsAgain.erase(argsAgain.begin());
      const ProgramRun open = Tool(tool, argsAgain, {});
      EXPECT_EQ(0, open.exitCode) << open.err;
      EXPECT_EQ(open.out, run.out);
    }
    struct stat st;
    switch (c.left) {
      case Left::kNothing:
        EXPECT_NE(0, lstat(out.c_str(), &st));
        break;
      case Left::kDocument: {
        // Whole and the tool's: nothing it printed went into it.
        const ProgramRun found = Tool("hdx-search", {out, "海"}, {});
        EXPECT_EQ(0, found.exitCode) << found.err;
        EXPECT_NE(std::string::npos, found.out.find("海.")) << found.out;
        break;
      }
      case Left::kCsv:
        EXPECT_NE("", ReadAll(out));
        EXPECT_EQ(ReadAll(again), ReadAll(out));
        break;
    }
  }
}

// The names in `folder`.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

// SIGTERM ends a tool whose standard descriptors were closed as it ends
// one with them open: by the signal, its private folder removed. The tool
// reads its input from a FIFO, so the test knows when it is reading.
TEST_F(ToolStandardStreams, SigtermEndsAToolWithClosedDescriptors) {
  const StandardDescriptors kCases[] = {kNoInput, kNoOutput, kNoInputOrOutput, kNoneOpen};
  for (const StandardDescriptors& standard : kCases) {
    SCOPED_TRACE(std::string(standard.inputClosed ? " <&-" : "") + (standard.outputClosed ? " >&-" : "") +
                 (standard.errorClosed ? " 2>&-" : ""));
    const TempDir temp;
    const std::string fifo = m_dir.File("fifo.csv");
    const std::string out = m_dir.File("fifo.hdxc");
    unlink(fifo.c_str());
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const std::string tool = ToolPath("hdx-import");
    std::vector<std::string> argv = {tool, "csv", fifo, out};
    std::vector<std::string> env = {"TMPDIR=" + temp.path()};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.push_back(*e);
    const GuardedRun run = RunGuarded([&]() -> std::string {
      std::vector<char*> args, envp;
      for (std::string& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      for (std::string& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      const pid_t pid = fork();
      if (pid < 0) return "!fork";
      if (pid == 0) {
        // Not left behind should the guard end the test's child.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (standard.inputClosed) close(STDIN_FILENO);
        if (standard.outputClosed) close(STDOUT_FILENO);
        if (standard.errorClosed) close(STDERR_FILENO);
        execve(args[0], args.data(), envp.data());
        _exit(127);
      }
      // Opens once the tool opens the FIFO to read it, its folder and
      // signal handlers in place.
      const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return "!open";
      const std::string start = "Dir,Name,Size,Catalog,\r\n";
      if (write(fd, start.data(), start.size()) != static_cast<ssize_t>(start.size())) return "!write";
      kill(pid, SIGTERM);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return "!waitpid";
      close(fd);
      return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                 : "exit " + std::to_string(WEXITSTATUS(status));
    });
    ASSERT_TRUE(run.finished) << run.text;
    EXPECT_EQ("signal " + std::to_string(SIGTERM), run.text);
    EXPECT_EQ(std::vector<std::string>{}, Names(temp.path()));
    struct stat st;
    EXPECT_NE(0, lstat(out.c_str(), &st));
  }
}

}  // namespace
}  // namespace hdxtest
