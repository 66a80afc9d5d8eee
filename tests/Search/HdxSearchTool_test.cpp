// The search tool end to end: a folder the test makes, scanned, saved,
// opened again and searched by the built program.
#include <dirent.h>
#include <fcntl.h>
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "libfqx/text/fqx_format.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbTestSupport.h"
#include "platform/codepage.h"
#include "support/HeadlessDocument.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace hdxtest {
namespace {

// std::getline drops each '\n', so a final newline gives no empty last line, and an empty text
// gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sorting makes the comparison of hit lists independent of the order in which the tool prints its
// hits.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Before each test, the fixture builds a folder Trip with photos, photos/2011 and music. It also
// writes four files there, each holding the single byte "x". Run puts the tool's path in front of
// the arguments.
class HdxSearchTool : public testing::Test {
 protected:
  void SetUp() override {
    // The empty entry comes first, so Trip itself is made, and each parent is made before its
    // children.
    tree = dir.File("Trip");
    for (const char* sub : {"", "/photos", "/photos/2011", "/music"})
      ASSERT_EQ(0, mkdir((tree + sub).c_str(), 0755));
    for (const char* file : {"/photos/2011/IMG_0001.JPG", "/photos/2011/kyoto 2011.jpg", "/music/京都.mp3",
                             "/readme.txt"})
      dir.Write(std::string("Trip") + file, "x");
  }

  ProgramRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), HDX_SEARCH_TOOL_PATH);
    return RunProgram(args);
  }

  TempDir dir;
  std::string tree;
};

// Each hit is printed as the catalog name, a tab and the path relative to the root. "2011" finds
// the folder photos/2011 and "kyoto 2011.jpg", but not IMG_0001.JPG. The reopened document must
// then give byte-identical output.
TEST_F(HdxSearchTool, ScansSavesAndSearchesTheSavedDocumentAlike) {
  const std::string saved = dir.File("trip.hdxc");
  ProgramRun scan = Run({"--scan", tree, "--save", saved, "2011"});
  EXPECT_EQ(0, scan.exitCode) << scan.err;
  EXPECT_EQ((std::vector<std::string>{"Trip\tphotos/2011", "Trip\tphotos/2011/kyoto 2011.jpg"}),
            Sorted(Lines(scan.out)));
  ProgramRun opened = Run({saved, "2011"});
  EXPECT_EQ(0, opened.exitCode) << opened.err;
  EXPECT_EQ(scan.out, opened.out);  // the same hits in the same order
}

// The document a saved scan goes into may lie in the scanned folder: its
// lock file, held while the scan runs, is no file of the folder, whether
// the document is new, there already or named through a link.
TEST_F(HdxSearchTool, ASavedScanLeavesOutTheLockFileOfItsDocument) {
  // The document lies inside the scanned folder, and link.hdxc outside it points to that document.
  // The three passes save while the document is new, while it exists, and then through the link.
  const std::string document = tree + "/trip.hdxc";
  ASSERT_EQ(0, symlink(document.c_str(), dir.File("link.hdxc").c_str()));
  for (const std::string& saved : {document, document, dir.File("link.hdxc")}) {
    SCOPED_TRACE(saved);
    const ProgramRun scan = Run({"--scan", tree, "--save", saved, "hdxc"});
    ASSERT_EQ(0, scan.exitCode) << scan.err;
    // The only hit allowed is the document itself; finding none also passes.
    for (const std::string& hit : Lines(scan.out)) EXPECT_EQ("Trip\ttrip.hdxc", hit);
    // The saved catalog must not list any lock file.
    const ProgramRun opened = Run({document, "lock"});
    EXPECT_EQ(0, opened.exitCode) << opened.err;
    EXPECT_EQ("", opened.out);
  }
}

// The text "x" is only there to get a saved document. By default, case counts but width does not:
// KYOTO finds nothing, while ｋｙｏｔｏ finds kyoto. The wildcard "*.jpg" also takes IMG_0001.JPG. The
// anchored regex [a-z] takes readme.txt but not 京都.mp3. --catalogs matches catalog names only, so
// "photos" finds nothing.
TEST_F(HdxSearchTool, ModesAndSwitches) {
  const std::string saved = dir.File("trip.hdxc");
  ASSERT_EQ(0, Run({"--scan", tree, "--save", saved, "x"}).exitCode);
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{saved, "kyoto OR 京都"}, {"Trip\tmusic/京都.mp3", "Trip\tphotos/2011/kyoto 2011.jpg"}},
      {{saved, "KYOTO"}, {}},
      {{"--icase", saved, "KYOTO"}, {"Trip\tphotos/2011/kyoto 2011.jpg"}},
      {{saved, "ｋｙｏｔｏ"}, {"Trip\tphotos/2011/kyoto 2011.jpg"}},
      {{"--no-iwidth", saved, "ｋｙｏｔｏ"}, {}},
      {{"--mode", "wildcard", saved, "*.jpg"}, {"Trip\tphotos/2011/IMG_0001.JPG", "Trip\tphotos/2011/kyoto 2011.jpg"}},
      {{"--mode", "regex", saved, "^[a-z]+\\.(txt|mp3)$"}, {"Trip\treadme.txt"}},
      {{"--catalogs", saved, "Tr"}, {"Trip"}},
      {{"--catalogs", saved, "photos"}, {}},
  };
  for (const auto& c : cases) {
    ProgramRun run = Run(c.args);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(c.lines, Sorted(Lines(run.out))) << c.args.back();
  }
}

// These are the texts that the finders refuse to prepare. Each run must end with exit 1, a fixed
// message on standard error and nothing on standard output.
TEST_F(HdxSearchTool, ARefusedTextSaysSoAndFails) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--scan", tree, "ab\"cd\""}, {"--scan", tree, "a OR"},
        {"--mode", "regex", "--scan", tree, "\"a(\""}, {"--mode", "wildcard", "--scan", tree, ")"}}) {
    ProgramRun run = Run(args);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ("検索文字が不正です\n", run.err);
    EXPECT_EQ("", run.out);
  }
}

// "$.Type = Dir" lists the root as "Trip\t" with an empty path. Every file holds one byte, so
// "$.Size = 1" finds them all, and "> 3000000000" finds none. The last case queries a fresh scan
// without any save.
TEST_F(HdxSearchTool, QueriesRunAsQueries) {
  const std::string saved = dir.File("trip.hdxc");
  ASSERT_EQ(0, Run({"--scan", tree, "--save", saved, "x"}).exitCode);
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{"--query", saved, "$.Name LIKE *.jpg"},
       {"Trip\tphotos/2011/IMG_0001.JPG", "Trip\tphotos/2011/kyoto 2011.jpg"}},
      {{"--query", saved, "$.Path FIND photos/ $.Name LIKE k*"}, {"Trip\tphotos/2011/kyoto 2011.jpg"}},
      {{"--query", saved, "$.Type = Dir"}, {"Trip\t", "Trip\tmusic", "Trip\tphotos", "Trip\tphotos/2011"}},
      {{"--query", saved, "$.Name = readme.txt OR $.Name REGEXP \"^京\""},
       {"Trip\tmusic/京都.mp3", "Trip\treadme.txt"}},
      {{"--query", saved, "$.Size > 3000000000"}, {}},
      {{"--query", saved, "CATALOG $.Name = Trip"}, {"Trip"}},
      {{"--query", "--scan", tree, "$.Size = 1 $.Name FIND \"kyoto 2\""}, {"Trip\tphotos/2011/kyoto 2011.jpg"}},
  };
  for (const auto& c : cases) {
    ProgramRun run = Run(c.args);
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(c.lines, Sorted(Lines(run.out))) << c.args.back();
  }
}

// A scanned catalog has what a catalog made by hdx-scan has: its root
// folder, volume, time and disk sizes, which the catalog queries find.
TEST_F(HdxSearchTool, AScannedCatalogHasTheValuesOfTheScanTool) {
  // The same tree is catalogued once by this tool and once by hdx-scan. The three catalog queries
  // are then run against a fresh scan and against the saved document.
  const std::string searched = dir.File("searched.hdxc"), scanned = dir.File("scanned.hdxc");
  ASSERT_EQ(0, Run({"--scan", tree, "--save", searched, "x"}).exitCode);
  ProgramRun scan = RunProgram({HDX_SCAN_TOOL_PATH, scanned, tree});
  ASSERT_EQ(0, scan.exitCode) << scan.err;
  for (const std::vector<std::string>& source : {std::vector<std::string>{"--scan", tree}, {searched}}) {
    // The catalog time is the moment the scan ran, so any recent scan is later than 2020/01/01.
    for (const char* query : {"CATALOG $.Root FIND Trip", "CATALOG $.DiskSpace.Total > 0", "CATALOG $.Time > 2020/01/01"}) {
      std::vector<std::string> args = {"--query"};
      args.insert(args.end(), source.begin(), source.end());
      args.push_back(query);
      ProgramRun run = Run(args);
      EXPECT_EQ(0, run.exitCode) << run.err;
      EXPECT_EQ("Trip\n", run.out) << query << " " << source.back();
    }
  }

  // The two documents are opened in this process so that their catalog fields can be compared
  // directly. `files` stays alive until the end of the test.
  EnsureSystemTempFolder();
  hdxtool::HeadlessDocumentFile files;
  HDXDoc fromSearch, fromScan;
  ASSERT_TRUE(fromSearch.OnOpenDocument(platform::DecodeOsName(searched)));
  ASSERT_TRUE(fromScan.OnOpenDocument(platform::DecodeOsName(scanned)));
  ASSERT_EQ(1u, fromSearch.m_catalogs.size());
  ASSERT_EQ(1u, fromScan.m_catalogs.size());
  const hdx::Catalog& a = *fromSearch.m_catalogs[0];
  const hdx::Catalog& b = *fromScan.m_catalogs[0];
  // The times are not compared, since the two scans run at different moments; the search tool's
  // time is only checked to be set.
  EXPECT_EQ(b.m_properties, a.m_properties);
  EXPECT_EQ(b.m_rootPath, a.m_rootPath);
  EXPECT_EQ(b.m_volumeName, a.m_volumeName);
  EXPECT_EQ(b.m_volumeSerial, a.m_volumeSerial);
  EXPECT_EQ(b.m_diskType, a.m_diskType);
  EXPECT_EQ(b.m_diskTotal, a.m_diskTotal);
  EXPECT_NE(0, a.m_time.wYear);
  EXPECT_NE(0u, a.m_diskTotal);
  fromSearch.OnCloseDocument();
  fromScan.OnCloseDocument();
  // The thumbnail database is closed last, after both documents have been closed.
  GetThumbDB().Close();
}

// A save that is refused says why, as the save dialog does.
TEST_F(HdxSearchTool, ARefusedSaveSaysWhy) {
  // The document is first saved, then made read-only with 0444. The second save must then fail
  // with exit 1 and a message naming the file.
  const std::string readOnly = dir.File("kept.hdxc");
  ASSERT_EQ(0, Run({"--scan", tree, "--save", readOnly, "x"}).exitCode);
  ASSERT_EQ(0, chmod(readOnly.c_str(), 0444));
  ProgramRun refused = Run({"--scan", tree, "--save", readOnly, "x"});
  EXPECT_EQ(1, refused.exitCode);
  EXPECT_EQ("hdx-search: cannot save " + readOnly + "\n" + readOnly + " は読み取り専用のため保存できません。\n",
            refused.err);

  // No room: the file system takes no more than a part of the file (and
  // of what the tool says, which the test reads from a file).
  for (int i = 0; i < 300; ++i) dir.Write("Trip/many " + std::to_string(i) + ".txt", "x");
  // The 300 extra files make the document larger than the 2048-byte limit.
  const std::string full = dir.File("full.hdxc");
  ProgramRun failed;
  {
    // The inner block ends `limit` before the checks below read anything.
    FileSizeLimit limit(2048);
    failed = Run({"--scan", tree, "--save", full, "x"});
  }
  EXPECT_EQ(1, failed.exitCode);
  // The message ends with the system's text for EFBIG in parentheses, so a save that stopped at
  // the size limit must name that error.
  EXPECT_EQ("hdx-search: cannot save " + full + "\n" + full + "\nファイルの書き込みに失敗しました。\n(" +
                platform::EncodeOsName(fqx::FormatSystemMessage(EFBIG)) + ")\n",
            failed.err);
  struct stat st;
  // A failed save must leave no file behind at `full`.
  EXPECT_NE(0, stat(full.c_str(), &st));
}

// An interrupted tool takes its private temporary folder with it and ends
// by the signal. The run waits on its output, a pipe nobody reads that its
// hits overfill, its folder made.
TEST_F(HdxSearchTool, AnInterruptedRunLeavesNoTemporaryFolder) {
  // 3000 files with long names give more hits than the pipe can hold. No one reads the pipe until
  // the end, so the tool blocks on its output while its temporary folder exists.
  const std::string many = dir.File("many");
  ASSERT_EQ(0, mkdir(many.c_str(), 0755));
  const std::string longName(60, 'n');
  for (int i = 0; i < 3000; ++i) dir.Write("many/x" + longName + std::to_string(i), "");
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    // Each signal gets its own empty TMPDIR, so the folder found below can only be the one this
    // run made.
    const std::string base = dir.File("tmp" + std::to_string(sig));
    ASSERT_EQ(0, mkdir(base.c_str(), 0700));
    // The environment is copied with TMPDIR replaced, so the child sees exactly one TMPDIR.
    std::vector<std::string> env = {"TMPDIR=" + base};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = HDX_SEARCH_TOOL_PATH, scan = "--scan", scanned = many, text = "x";
    // posix_spawn takes char* arguments, so they point into mutable strings that outlive the call.
    char* argv[] = {program.data(), scan.data(), scanned.data(), text.data(), nullptr};
    int output[2];
    // Both ends are close-on-exec, and the dup2 onto standard output makes a copy without that
    // flag, so the child keeps only its standard output.
    ASSERT_EQ(0, pipe2(output, O_CLOEXEC));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // In the child, INT, TERM and HUP are reset to their defaults and none is blocked. The signal
    // then reaches the tool even if this process ignores or blocks it.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigemptyset(&none);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    ASSERT_EQ(0, posix_spawn(&pid, program.c_str(), &actions, &attr, argv, envp.data()));
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The parent's write end is closed so that the child holds the only one.
    close(output[1]);
    // Its folder is there once the tool can be interrupted cleanly.
    std::string folder;
    // Polls for up to 1000 × 10 ms, about 10 s, for an entry starting with "hdx-".
    for (int wait = 0; wait < 1000 && folder.empty(); ++wait) {
      if (DIR* d = opendir(base.c_str())) {
        while (const dirent* e = readdir(d))
          if (std::strncmp(e->d_name, "hdx-", 4) == 0) folder = base + "/" + e->d_name;
        closedir(d);
      }
      if (folder.empty()) usleep(10000);
    }
    // rfind with position 0 tests for a prefix: the folder must be named hdx-<pid>-… If no folder
    // was found, rfind gives npos and the check fails.
    EXPECT_EQ(0, folder.rfind(base + "/hdx-" + std::to_string(pid) + "-", 0)) << folder;
    kill(pid, sig);
    // The tool must end by the very signal it was sent, not by an exit code.
    const int status = AwaitChild(pid, "hdx-search --scan " + many + " x").status;
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(sig, WTERMSIG(status));
    close(output[0]);
    struct stat st;
    // After the run, the temporary folder must be gone.
    EXPECT_NE(0, stat(folder.c_str(), &st)) << folder;
  }
}

// These queries fail in four ways: an unmatched parenthesis, a missing value, a bad regular
// expression and a number too large. Each must end with exit 1, a fixed message and no output.
TEST_F(HdxSearchTool, ARefusedQuerySaysSoAndFails) {
  for (const char* query : {"$.Name = a )", "$.Name =", "$.Name REGEXP \"a(\"", "$.Size > 99999999999999999999"}) {
    ProgramRun run = Run({"--query", "--scan", tree, query});
    EXPECT_EQ(1, run.exitCode) << query;
    EXPECT_EQ("構文エラー\n", run.err);
    EXPECT_EQ("", run.out);
  }
}

TEST_F(HdxSearchTool, BadCommandLinesAndMissingDocuments) {
  // The last three are an unset variable in a script: no search, and no
  // save taken for done.
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"x"},
                                               {"--mode", "fuzzy", "a.hdxc", "x"},
                                               {"a.hdxc", "--save", "b", "x"},
                                               {"--scan", tree},
                                               {"--unknown", "a.hdxc", "x"},
                                               {"--query", "--icase", "a.hdxc", "x"},
                                               {"--catalogs", "--query", "a.hdxc", "x"},
                                               {"--scan", tree, "--save", "", "x"},
                                               {"--save", "", "--scan", tree, "x"},
                                               {"--scan", "", "a.hdxc", "x"}}) {
    // Command-line errors must end with exit 2 and print nothing on standard output.
    const ProgramRun run = Run(args);
    EXPECT_EQ(2, run.exitCode) << testing::PrintToString(args);
    EXPECT_EQ("", run.out) << testing::PrintToString(args);
  }
  // A document that is missing gives exit 1 and a message of three lines: the path, a fixed line
  // and the system's error text.
  ProgramRun missing = Run({dir.File("none.hdxc"), "x"});
  EXPECT_EQ(1, missing.exitCode);
  EXPECT_EQ(dir.File("none.hdxc") + "\nファイルを開けませんでした。\nNo such file or directory\n", missing.err);
  ProgramRun notAFolder = Run({"--scan", dir.File("none"), "x"});
  EXPECT_EQ(1, notAFolder.exitCode);
}

}  // namespace
}  // namespace hdxtest
