// The comparison tool end to end: a folder scanned and saved by the search
// tool, changed, and compared with the saved document by the built program.
#include <sys/stat.h>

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

}  // namespace
}  // namespace hdxtest
