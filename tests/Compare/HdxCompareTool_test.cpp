// The comparison tool end to end: a folder scanned and saved by the search
// tool, changed, and compared with the saved document by the built program;
// and what a user cannot read, compared by that user.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace hdxtest {
namespace {

TEST(HdxCompareTool, PrintsEachFileWithItsMatchesAndTheSummary) {
  TempDir dir;
  const std::string tree = dir.File("Trip");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  ASSERT_EQ(0, mkdir((tree + "/photos").c_str(), 0755));
  dir.Write("Trip/photos/kyoto.jpg", "jpeg");
  dir.Write("Trip/readme.txt", "read me");
  const std::string saved = dir.File("trip.hdxc");
  const ProgramRun scan = RunProgram({HDX_SEARCH_TOOL_PATH, "--scan", tree, "--save", saved, "nothing"});
  ASSERT_EQ(0, scan.exitCode) << scan.err;

  // Grown since the scan: a size that differs never matches.
  dir.Write("Trip/readme.txt", "read me again");
  dir.Write("Trip/new.txt", "new");
  const ProgramRun run = RunProgram({HDX_COMPARE_TOOL_PATH, saved, tree});
  EXPECT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ("見つかった\t" + tree + "/photos/kyoto.jpg\n"
            "\tTrip\tphotos/kyoto.jpg\tファイル名\n"
            "見つからなかった\t" + tree + "/new.txt\n"
            "見つからなかった\t" + tree + "/readme.txt\n"
            "ファイル数: 3    見つかった数: 1    見つからなかった数: 2\n",
            run.out);
}

TEST(HdxCompareTool, ADocumentThatCannotBeOpenedEndsWithOne) {
  TempDir dir;
  const std::string bad = dir.Write("bad.hdxc", "not a document");
  const ProgramRun run = RunProgram({HDX_COMPARE_TOOL_PATH, bad, dir.path()});
  EXPECT_EQ(1, run.exitCode);
  // As the program's Open tells it.
  EXPECT_EQ(bad + "\nIllegal catalog data format.\n", run.err);
  EXPECT_EQ(2, RunProgram({HDX_COMPARE_TOOL_PATH, bad}).exitCode);
}

// A path that is not there is no folder of no files: it is refused.
TEST(HdxCompareTool, APathThatDoesNotExistEndsWithOne) {
  TempDir dir;
  dir.Write("here.txt", "x");
  const std::string missing = dir.File("gone");
  const ProgramRun run = RunProgram({HDX_COMPARE_TOOL_PATH, dir.File("doc.hdxc"), dir.File("here.txt"), missing});
  EXPECT_EQ(1, run.exitCode);
  EXPECT_EQ("hdx-compare: " + missing + ": No such file or directory\n", run.err);
  EXPECT_EQ("", run.out);
}

// What a user cannot read is named on standard error, counted in the
// summary, and ends the run with 1, the results of the rest printed: a
// folder given, a folder below it, one that may be listed but not searched
// (counted once, not per entry), and a file whose digests were wanted.
TEST(HdxCompareTool, WhatTheUserCannotReadIsCountedAndEndsWithOne) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_COMPARE_TOOL_PATH); !why.empty()) GTEST_SKIP() << why;
  const std::string disk = dir.File("Disk");
  ASSERT_EQ(0, mkdir(disk.c_str(), 0755));
  ASSERT_EQ(0, mkdir((disk + "/Sub").c_str(), 0755));
  dir.Write("Disk/a.txt", "a");
  dir.Write("Disk/Sub/s.txt", "s");
  const std::string saved = dir.File("disk.hdxc");
  const ProgramRun scan = RunProgram({HDX_SCAN_TOOL_PATH, "--modules", "digests", saved, disk});
  ASSERT_EQ(0, scan.exitCode) << scan.err;
  ::chmod(saved.c_str(), 0644);
  // The catalog is named after its volume.
  const ProgramRun named = RunProgram({HDX_SEARCH_TOOL_PATH, "--query", saved, "CATALOG"});
  ASSERT_EQ(0, named.exitCode) << named.err;
  const std::string catalog = named.out.substr(0, named.out.find('\n'));
  ASSERT_FALSE(catalog.empty());
  auto found = [&](const std::string& path, const std::string& level) {
    return "見つかった\t" + disk + "/" + path + "\n\t" + catalog + "\t" + path + "\t" + level + "\n";
  };
  const std::string bySha512 = "ハッシュ値(SHA2-512)";

  struct Case {
    const char* name;
    const char* path;  // below dir, shut with `mode`
    mode_t mode;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"the folder given", "Disk", 0700,
       "ファイル数: 0    見つかった数: 0    見つからなかった数: 0    読み取れなかった数: 1\n",
       "error: フォルダを読み取れませんでした (" + disk + ")\n"},
      {"a folder below", "Disk/Sub", 0700,
       found("a.txt", bySha512) + "ファイル数: 1    見つかった数: 1    見つからなかった数: 0    読み取れなかった数: 1\n",
       "error: フォルダを読み取れませんでした (" + disk + "/Sub)\n"},
      {"a folder listed but not searched", "Disk/Sub", 0744,
       found("a.txt", bySha512) + "ファイル数: 1    見つかった数: 1    見つからなかった数: 0    読み取れなかった数: 1\n",
       "error: フォルダを読み取れませんでした (" + disk + "/Sub)\n"},
      // Matched by its name alone, as its digests could not be learned.
      {"a file", "Disk/a.txt", 0600,
       found("Sub/s.txt", bySha512) + found("a.txt", "ファイル名") +
           "ファイル数: 2    見つかった数: 2    見つからなかった数: 0    読み取れなかった数: 1\n",
       "error: ファイルを読み取れませんでした [Permission denied] (" + disk + "/a.txt)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shut = dir.File(c.path);
    struct stat before;
    ASSERT_EQ(0, ::stat(shut.c_str(), &before));
    ASSERT_EQ(0, ::chmod(shut.c_str(), c.mode));
    const ProgramRun run = RunAsUser(dir.path(), {HDX_COMPARE_TOOL_PATH, saved, disk});
    ::chmod(shut.c_str(), before.st_mode & 07777);
    EXPECT_EQ(1, run.exitCode) << run.err;
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.err, run.err);
  }
  // All of it readable again: all clear.
  const ProgramRun clear = RunAsUser(dir.path(), {HDX_COMPARE_TOOL_PATH, saved, disk});
  EXPECT_EQ(0, clear.exitCode) << clear.err;
  EXPECT_EQ(found("Sub/s.txt", bySha512) + found("a.txt", bySha512) +
                "ファイル数: 2    見つかった数: 2    見つからなかった数: 0\n",
            clear.out);
}

}  // namespace
}  // namespace hdxtest
