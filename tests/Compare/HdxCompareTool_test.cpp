// The comparison tool end to end: a folder scanned and saved by the search
// tool, changed, and compared with the saved document by the built program;
// what a user cannot read, compared by that user; and runs short of memory
// or of threads, which finish or say why, never passing part of the work
// for the whole.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "libfqx/digest/fqx_digest.h"
#include "platform/codepage.h"
#include "support/deadline.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tool_path.h"
#include "util/NoMemoryText.h"

namespace hdxtest {
namespace {

// The name the scan gave the document's one catalog.
std::string CatalogName(const std::string& document) {
  const ProgramRun named = RunProgram({HDX_SEARCH_TOOL_PATH, "--query", document, "CATALOG"});
  EXPECT_EQ(0, named.exitCode) << named.err;
  return named.out.substr(0, named.out.find('\n'));
}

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
  const std::string catalog = CatalogName(saved);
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

// 30,000 files, every one catalogued, compared under address-space limits
// from where the comparison runs short to where it finishes: each run
// counts and finds them all, or says memory is short and prints nothing.
TEST(HdxCompareTool, UnderAnAddressSpaceLimitItFinishesOrSaysMemoryIsShort) {
  if (const std::string why = NoAddressLimitHere(); !why.empty()) GTEST_SKIP() << why;
  // Nine comparisons of seconds each: 29 to 169 s here with the machine
  // busy. Never in a sanitizer build, so not scaled.
  SetCaseDeadline(std::chrono::seconds(600));
  TempDir dir;
  const std::string tree = dir.File("Tree");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  for (int a = 0; a < 30; ++a) {
    const std::string outer = "Tree/d" + std::to_string(a);
    ASSERT_EQ(0, mkdir(dir.File(outer).c_str(), 0755));
    for (int b = 0; b < 10; ++b) {
      const std::string inner = outer + "/e" + std::to_string(b);
      ASSERT_EQ(0, mkdir(dir.File(inner).c_str(), 0755));
      for (int c = 0; c < 100; ++c) {
        const std::string name = "f" + std::to_string(a) + "_" + std::to_string(b) + "_" + std::to_string(c);
        dir.Write(inner + "/" + name + ".txt", std::string(c, 'x'));
      }
    }
  }
  const std::string doc = dir.File("doc.hdxc");
  const ProgramRun made = RunProgram({HDX_SCAN_TOOL_PATH, doc, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;

  const std::string summary = "ファイル数: 30000    見つかった数: 30000    見つからなかった数: 0\n";
  const std::string noMemory = platform::EncodeOsName(hdx::kNoMemoryText);
  int told = 0, whole = 0;
  // Every 20 MiB: a run here takes seconds, and where each one stops varies
  // from run to run anyway.
  for (long mebibytes = 100; mebibytes <= 260; mebibytes += 20) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    const ProgramRun run = RunWithAddressLimit(mebibytes, {HDX_COMPARE_TOOL_PATH, doc, tree});
    ASSERT_NE(128 + SIGKILL, run.exitCode) << "killed: it did not end\n" << run.err;
    if (run.exitCode == 0) {
      ++whole;
      EXPECT_TRUE(run.out.ends_with(summary)) << run.out.substr(run.out.size() - std::min<size_t>(run.out.size(), 200));
      // A line per file and one per match, then the summary.
      EXPECT_EQ(60001, std::count(run.out.begin(), run.out.end(), '\n'));
      EXPECT_EQ("", run.err);
    } else {
      ++told;
      EXPECT_EQ(1, run.exitCode) << run.err;
      EXPECT_NE(std::string::npos, run.err.find(noMemory)) << run.err;
      EXPECT_EQ("", run.out.substr(0, 200));
    }
  }
  // From too little memory to enough.
  EXPECT_GT(told, 0);
  EXPECT_GT(whole, 0);
}

// Under the user's process limit (prlimit --nproc), from where no thread
// can start to where every one can: a scan with digests stores the large
// file's digests or fails, saying why, without writing the document; a
// comparison matches that file by its digest or fails, saying why, without
// results. A uid of this test's own: the limit counts every process of the
// user.
TEST(HdxCompareTool, UnderAProcessLimitDigestsAreReadOrTheRunSaysWhy) {
  constexpr unsigned kUid = 65531;
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/prlimit";
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_COMPARE_TOOL_PATH, kUid); !why.empty())
    GTEST_SKIP() << why;
  const std::string disk = dir.File("Disk");
  ASSERT_EQ(0, mkdir(disk.c_str(), 0755));
  // Large enough for its digests to be spread over threads.
  std::string big(size_t{6} * 1024 * 1024, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  ::chmod(dir.Write("Disk/big.bin", big).c_str(), 0644);
  ::chmod(dir.Write("Disk/a.txt", "a").c_str(), 0644);
  ::chmod(dir.Write("Disk/b.txt", "bb").c_str(), 0644);
  constexpr unsigned kAll =
      fqx::kDigestCrc32 | fqx::kDigestMd5 | fqx::kDigestSha1 | fqx::kDigestSha256 | fqx::kDigestSha512;
  fqx::FqxFileDigests want;
  ASSERT_TRUE(fqx::GetFileDigests(platform::DecodeOsName(disk + "/big.bin").c_str(), kAll, &want));
  // The catalog the comparisons use, made without a limit.
  const std::string reference = dir.File("reference.hdxc");
  const ProgramRun made = RunProgram({HDX_SCAN_TOOL_PATH, "--modules", "digests", reference, disk});
  ASSERT_EQ(0, made.exitCode) << made.err;
  ::chmod(reference.c_str(), 0644);
  const std::string catalog = CatalogName(reference);
  ASSERT_FALSE(catalog.empty());
  const std::string bySha512 = "見つかった\t" + disk + "/big.bin\n\t" + catalog + "\tbig.bin\tハッシュ値(SHA2-512)\n";

  // The leak check at exit runs on a thread of its own, which the limit
  // may not leave room for: off in these runs of a sanitizer build.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck =
      "ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
  int scanned = 0, compared = 0;
  for (int n = 1; n <= 16; ++n) {
    SCOPED_TRACE("--nproc=" + std::to_string(n));
    const std::string limit = "--nproc=" + std::to_string(n);
    const std::string doc = dir.File("doc" + std::to_string(n) + ".hdxc");
    const ProgramRun scan = RunAsUser(
        dir.path(),
        {"/usr/bin/env", noLeakCheck, "/usr/bin/prlimit", limit, HDX_SCAN_TOOL_PATH, "--modules", "digests", doc, disk},
        kUid);
    if (scan.exitCode == 0) {
      ++scanned;
      const ProgramRun dump = RunProgram({ToolPath("hdxc-dump"), doc});
      ASSERT_EQ(0, dump.exitCode) << dump.err;
      // The large file's entry, up to the next file's.
      const size_t at = dump.out.find("name \"big.bin\"");
      ASSERT_NE(std::string::npos, at) << dump.out;
      const std::string entry = dump.out.substr(at, dump.out.find("  file @", at) - at);
      for (const std::string& digest : {"CRC32 " + want.crc32, "MD5 " + want.md5, "SHA-1 " + want.sha1,
                                        "SHA2-256 " + want.sha256, "SHA2-512 " + want.sha512})
        EXPECT_NE(std::string::npos, entry.find(": " + digest + "\n")) << digest << " not in\n" << entry;
    } else {
      EXPECT_NE("", scan.err);
      EXPECT_NE(0, ::access(doc.c_str(), F_OK)) << "a failed scan wrote the document";
    }
    const ProgramRun run = RunAsUser(
        dir.path(), {"/usr/bin/env", noLeakCheck, "/usr/bin/prlimit", limit, HDX_COMPARE_TOOL_PATH, reference, disk},
        kUid);
    if (run.exitCode == 0) {
      ++compared;
      EXPECT_NE(std::string::npos, run.out.find(bySha512)) << run.out;
    } else {
      EXPECT_EQ(1, run.exitCode) << run.err;
      EXPECT_NE("", run.err);
      EXPECT_EQ("", run.out);
    }
  }
  // From no thread to enough of them.
  EXPECT_GT(scanned, 0);
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace hdxtest
