// The tools with too little memory, end to end: hdx-scan --update and
// hdxc-dump run under address-space limits from where they cannot start
// their work to where they finish it. Every run ends: with exit 0 and its
// work done, or with a non-zero exit that says memory is short; never
// abort, never wait forever, never leave the writers' lock file. A run
// that waits forever is killed at its deadline and fails the test instead
// of stalling it. A sanitizer build reserves its shadow memory at start,
// which no such limit leaves room for, so there these cases are skipped.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WriterRunChecks.h"
#include "platform/codepage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tool_path.h"
#include "util/NoMemoryText.h"

namespace hdxtest {
namespace {

ProgramRun Tool(const std::string& name, std::vector<std::string> args, int mebibytes = 0) {
  args.insert(args.begin(), ToolPath(name));
  return mebibytes ? RunWithAddressLimit(mebibytes, args) : RunProgram(args);
}

class ToolsOutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = NoAddressLimitHere(); !why.empty()) GTEST_SKIP() << why;
    // Each case runs its tool about twenty times, a few seconds each (up
    // to 11 s on a busy machine): 50 to 120 s in all.
    SetCaseDeadline(std::chrono::seconds(600));
    // 20,000 files in 1,000 folders: a document the limits below cut at
    // every step of an update (load, scan, save).
    m_tree = m_dir.File("Tree");
    ASSERT_EQ(0, mkdir(m_tree.c_str(), 0755));
    for (int a = 0; a < 20; ++a) {
      const std::string outer = "Tree/d" + std::to_string(a);
      ASSERT_EQ(0, mkdir(m_dir.File(outer).c_str(), 0755));
      for (int b = 0; b < 50; ++b) {
        const std::string inner = outer + "/e" + std::to_string(b);
        ASSERT_EQ(0, mkdir(m_dir.File(inner).c_str(), 0755));
        for (int c = 0; c < 20; ++c) m_dir.Write(inner + "/f" + std::to_string(c) + ".txt", std::string(c, 'x'));
      }
    }
    m_doc = m_dir.File("doc.hdxc");
    const ProgramRun made = Tool("hdx-scan", {m_doc, m_tree});
    ASSERT_EQ(0, made.exitCode) << made.err;
    m_made = ReadAll(m_doc);
  }

  TempDir m_dir;
  std::string m_tree;
  std::string m_doc;
  std::string m_made;
  const std::string m_noMemory = platform::EncodeOsName(hdx::kNoMemoryText);
};

TEST_F(ToolsOutOfMemory, AnUpdateEndsAndSaysMemoryIsShortOrSavesItsWork) {
  const std::string lock = m_dir.File(".doc.hdxc.lock");
  int told = 0, saved = 0;
  // Every 8 MiB across the load, the scan and the save: a run here takes
  // seconds, and where each one stops varies from run to run anyway.
  for (int mebibytes = 100; mebibytes <= 240; mebibytes += 8) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    m_dir.Write("doc.hdxc", m_made);
    m_dir.Write("Tree/d0/e0/f0.txt", "changed " + std::to_string(mebibytes));
    const ProgramRun run = Tool("hdx-scan", {"--update", m_doc, m_tree}, mebibytes);
    ASSERT_NE(128 + SIGKILL, run.exitCode) << "killed: it did not end\n" << run.err;
    ++(ExpectSavedOrTold(run, m_doc, m_made, lock, m_noMemory) ? saved : told);
  }
  // The table reaches from too little memory to enough.
  EXPECT_GT(told, 0);
  EXPECT_GT(saved, 0);
}

TEST_F(ToolsOutOfMemory, DumpSaysMemoryIsShortInsteadOfAborting) {
  int told = 0, dumped = 0;
  for (int mebibytes = 60; mebibytes <= 250; mebibytes += 10) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    const ProgramRun run = Tool("hdxc-dump", {m_doc}, mebibytes);
    if (run.exitCode == 0) {
      ++dumped;
      EXPECT_NE(std::string::npos, run.out.find("f19.txt")) << "a listing without the last files";
    } else {
      ++told;
      EXPECT_EQ(1, run.exitCode) << run.err;
      EXPECT_NE(std::string::npos, run.err.find(m_noMemory)) << run.err;
    }
  }
  EXPECT_GT(told, 0);
  EXPECT_GT(dumped, 0);
}

}  // namespace
}  // namespace hdxtest
