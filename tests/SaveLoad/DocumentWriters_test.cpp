// Tools that change one document, started at once: each waits for the one
// before it to save (saying so), reads what that one saved and adds its
// own work, so no run's work is lost whatever the order. The built tools
// run from bash, killed with it at its deadline; the lock another program holds is
// taken with flock(1) on the lock file beside the document. A tool is
// stopped in its save, holding the lock, by a preloaded library, and
// other users are played with setpriv where the tests run as root.
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Catalog/Task/SavedDocument.h"
#include "platform/codepage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

// The tools other than hdx-scan are built into one folder.
std::string ToolFolder() {
  const std::string search = HDX_SEARCH_TOOL_PATH;
  return search.substr(0, search.rfind('/'));
}

// Each catalog's name and the sorted names below its root.
std::map<std::wstring, std::vector<std::wstring>> Catalogs(const std::string& document) {
  std::map<std::wstring, std::vector<std::wstring>> out;
  ReadSavedDocument(document, [&](const HDXDoc& doc) {
    for (const CatalogPtr& catalog : doc.m_catalogs) {
      std::vector<std::wstring>& names = out[catalog->m_name];
      for (const auto& child : catalog->GetRootFolder()->Children()) names.push_back(child->GetName());
      std::sort(names.begin(), names.end());
    }
  });
  return out;
}

class DocumentWriters : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"/bin/bash", "/usr/bin/flock", "/usr/bin/truncate"})
      if (access(program, X_OK) != 0) GTEST_SKIP() << "no " << program << " here";
    for (const char* tree : {"A", "B", "C", "D", "E"}) {
      ASSERT_EQ(0, mkdir(m_dir.File(tree).c_str(), 0755));
      m_dir.Write(std::string(tree) + "/" + tree + ".txt", tree);
    }
    m_dir.Write("in.csv", "Dir,Name,Size,Catalog,CatalogID,\r\n\"\",\"old.txt\",3,\"Old\",1,\r\n");
  }

  // Runs `script` with bash in the test's folder: $1 is hdx-scan, $2 the
  // folder of the other tools, $3 the test's folder, $4 the library that
  // stops a save. `tool NAME ARGS` runs a tool with $3/NAME.out and
  // $3/NAME.err beside it in the background, the locks of descriptors 8
  // and 9 not passed on; `running` tells whether any of those still runs,
  // `allrunning` whether all do, and `waitall` waits for them all.
  // `stopped NAME ARGS` runs a tool likewise until it stops in its save
  // (the first fsync of its new file), the lock held: $stopped is then
  // its process id. `users` readies two users of group 60000, `as1`
  // (65534) and `as2` (65533) run a command as them, and the script ends
  // with 77 where they cannot run the tools.
  hdxtest::ProgramRun Run(const std::string& script) {
    const std::string prelude =
        "set -u\n"
        "cd \"$3\" || exit 1\n"
        "scan=$1 top=$3 stoplib=$4\n"
        "pids=''\n"
        "tool() {\n"
        "  local name=$1; shift\n"
        "  \"$@\" > \"$name.out\" 2> \"$name.err\" 8>&- 9>&- & pids=\"$pids $!\"\n"
        "}\n"
        "running() {\n"
        "  local p\n"
        "  for p in $pids; do kill -0 \"$p\" 2> /dev/null && return 0; done\n"
        "  return 1\n"
        "}\n"
        "allrunning() {\n"
        "  local p\n"
        "  for p in $pids; do kill -0 \"$p\" 2> /dev/null || return 1; done\n"
        "}\n"
        "waitall() {\n"
        "  local p rc=0\n"
        "  for p in $pids; do wait \"$p\" || rc=1; done\n"
        "  pids=''\n"
        "  return $rc\n"
        "}\n"
        "stopped() {\n"
        "  local name=$1; shift\n"
        "  rm -f \"$name.stop\"\n"
        "  LD_PRELOAD=\"$stoplib\" HDX_STOP_REPORT_FD=7 ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" \\\n"
        "    \"$@\" > \"$name.out\" 2> \"$name.err\" 7> \"$name.stop\" 8>&- 9>&- & pids=\"$pids $!\"\n"
        "  until [ -s \"$name.stop\" ]; do\n"
        "    kill -0 $! 2> /dev/null || { cat \"$name.err\" >&2; exit 5; }\n"
        "    sleep 0.05\n"
        "  done\n"
        "  stopped=$(cut -d ' ' -f 1 \"$name.stop\")\n"
        "}\n"
        "as1() { setpriv --reuid=65534 --regid=65534 --groups=60000 env HOME=\"$top/u1\" TMPDIR=\"$top/u1\" \"$@\"; }\n"
        "as2() { setpriv --reuid=65533 --regid=65533 --groups=60000 env HOME=\"$top/u2\" TMPDIR=\"$top/u2\" \"$@\"; }\n"
        "users() {\n"
        "  chmod 755 . && mkdir -p u1 u2 && chown 65534:65534 u1 && chown 65533:65533 u2 || exit 1\n"
        "  as1 test -x \"$scan\" && as1 touch u1/probe && as2 touch u2/probe ||\n"
        "    { echo \"the users cannot run $scan or write here\" >&2; exit 77; }\n"
        "}\n";
    return hdxtest::RunProgram({"/bin/bash", "-c", prelude + script, "bash", HDX_SCAN_TOOL_PATH, ToolFolder(),
                                m_dir.path(), HDX_STOP_AT_FSYNC_PATH});
  }

  std::string Err(const std::string& name) { return hdxtest::ReadAll(m_dir.File(name + ".err")); }
  bool Exists(const std::string& name) {
    struct stat st;
    return lstat(m_dir.File(name).c_str(), &st) == 0;
  }
  // Skips where other users cannot be played.
  bool CanBeOtherUsers() {
    return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0 && access("/usr/bin/stat", X_OK) == 0;
  }

  hdxtest::TempDir m_dir;
};

TEST_F(DocumentWriters, ToolsStartedAtOnceKeepEveryRunsWork) {
  const hdxtest::ProgramRun run = Run(
      "\"$1\" doc.hdxc A > /dev/null && \"$1\" doc.hdxc B > /dev/null || exit 2\n"
      // A re-scan slow with the digests of a large file, and a new catalog.
      "truncate -s 256M A/big.bin && echo n > A/new.txt || exit 1\n"
      "tool slow \"$1\" --update --modules digests doc.hdxc A\n"
      "tool made \"$1\" doc.hdxc C\n"
      "waitall || exit 3\n"
      // While another program holds the lock: two re-scans, a new catalog,
      // an import and a search's saved scan, all started at once.
      "echo n > A/newer.txt && echo n > B/new.txt || exit 1\n"
      "exec 9> .doc.hdxc.lock && flock 9 || exit 1\n"
      "tool scan-a \"$1\" --update doc.hdxc A\n"
      "tool scan-b \"$1\" --update doc.hdxc B\n"
      "tool scan-d \"$1\" doc.hdxc D\n"
      "tool import \"$2/hdx-import\" csv in.csv doc.hdxc\n"
      "tool search \"$2/hdx-search\" --scan E --save doc.hdxc E.txt\n"
      "until grep -qs waiting scan-a.err && grep -qs waiting scan-b.err && grep -qs waiting scan-d.err &&\n"
      "      grep -qs waiting import.err && grep -qs waiting search.err; do\n"
      "  running || exit 5\n"
      "  sleep 0.05\n"
      "done\n"
      "exec 9>&-\n"
      "waitall || exit 4\n");
  ASSERT_EQ(0, run.exitCode) << run.err << Err("slow") << Err("made") << Err("scan-a") << Err("scan-b")
                             << Err("scan-d") << Err("import") << Err("search");
  const std::string doc = m_dir.File("doc.hdxc");
  const struct {
    const char* run;
    const char* tool;
  } waited[] = {
      {"scan-a", "hdx-scan"}, {"scan-b", "hdx-scan"}, {"scan-d", "hdx-scan"},
      {"import", "hdx-import"}, {"search", "hdx-search"},
  };
  for (const auto& w : waited)
    EXPECT_EQ(std::string(w.tool) + ": waiting for another program to finish with doc.hdxc\n", Err(w.run)) << w.run;
  const std::map<std::wstring, std::vector<std::wstring>> catalogs = Catalogs(doc);
  std::map<std::vector<std::wstring>, int> trees;
  for (const auto& [name, names] : catalogs) ++trees[names];
  EXPECT_EQ((std::map<std::vector<std::wstring>, int>{
                {{L"A.txt", L"big.bin", L"new.txt", L"newer.txt"}, 1},
                {{L"B.txt", L"new.txt"}, 1},
                {{L"C.txt"}, 1},
                {{L"D.txt"}, 1},
                {{L"E.txt"}, 1},
                {{L"old.txt"}, 1},
            }),
            trees);
  EXPECT_EQ(1u, catalogs.count(L"Old"));
  EXPECT_EQ(1u, catalogs.count(L"E"));
  // The last to let go took the lock file with it.
  EXPECT_NE(0, access(m_dir.File(".doc.hdxc.lock").c_str(), F_OK));
}

// A link that leads nowhere yet is written through by the save, which
// makes its target: so the lock is the target's, the same for every
// writer whether it names the link or the target, and none of their work
// is lost.
TEST_F(DocumentWriters, WritersThroughALinkThatLeadsNowhereYetLockWhereTheSaveWrites) {
  const hdxtest::ProgramRun run = Run(
      "mkdir real && ln -s real/t.hdxc link.hdxc || exit 1\n"
      "exec 9> real/.t.hdxc.lock && flock 9 || exit 1\n"
      "tool link-scan \"$1\" link.hdxc A\n"
      "tool real-scan \"$1\" real/t.hdxc B\n"
      "tool import \"$2/hdx-import\" csv in.csv link.hdxc\n"
      "tool search \"$2/hdx-search\" --scan E --save link.hdxc E.txt\n"
      "until grep -qs waiting link-scan.err && grep -qs waiting real-scan.err &&\n"
      "      grep -qs waiting import.err && grep -qs waiting search.err; do\n"
      "  allrunning || exit 5\n"
      "  sleep 0.05\n"
      "done\n"
      "exec 9>&-\n"
      "waitall || exit 4\n"
      "[ -L link.hdxc ] || exit 6\n");
  ASSERT_EQ(0, run.exitCode) << run.err << Err("link-scan") << Err("real-scan") << Err("import") << Err("search");
  std::map<std::vector<std::wstring>, int> trees;
  for (const auto& [name, names] : Catalogs(m_dir.File("real/t.hdxc"))) ++trees[names];
  EXPECT_EQ((std::map<std::vector<std::wstring>, int>{
                {{L"A.txt"}, 1}, {{L"B.txt"}, 1}, {{L"E.txt"}, 1}, {{L"old.txt"}, 1}}),
            trees);
  EXPECT_FALSE(Exists(".link.hdxc.lock"));
  EXPECT_FALSE(Exists("real/.t.hdxc.lock"));
}

// A writer whose path comes to lead elsewhere while it waits (its link
// changed) lets that lock go and takes the one where its save now writes,
// waiting for that one's holder before it saves anything there.
TEST_F(DocumentWriters, AWriterWhosePathLeadsElsewhereAfterItsWaitLocksThereInstead) {
  const hdxtest::ProgramRun run = Run(
      "mkdir one two || exit 1\n"
      "\"$1\" one/t.hdxc C > /dev/null && \"$1\" two/t.hdxc B > /dev/null || exit 2\n"
      "ln -s one/t.hdxc link.hdxc || exit 1\n"
      "exec 8> two/.t.hdxc.lock && flock 8 || exit 1\n"
      "exec 9> one/.t.hdxc.lock && flock 9 || exit 1\n"
      "tool moved \"$1\" link.hdxc A\n"
      "until grep -qs waiting moved.err; do\n"
      "  running || exit 5\n"
      "  sleep 0.05\n"
      "done\n"
      "ln -sfn two/t.hdxc link.hdxc && cp two/t.hdxc two-before.hdxc || exit 1\n"
      "exec 9>&-\n"
      // Having taken the lock it waited for, it finds its save goes to
      // two and lets one's go (its lock file with it).
      "while [ -e one/.t.hdxc.lock ]; do\n"
      "  running || break\n"
      "  sleep 0.05\n"
      "done\n"
      "cmp -s two/t.hdxc two-before.hdxc || exit 6\n"
      "running || exit 7\n"
      "exec 8>&-\n"
      "waitall || exit 4\n");
  ASSERT_EQ(0, run.exitCode) << run.err << Err("moved");
  std::map<std::vector<std::wstring>, int> one, two;
  for (const auto& [name, names] : Catalogs(m_dir.File("one/t.hdxc"))) ++one[names];
  for (const auto& [name, names] : Catalogs(m_dir.File("two/t.hdxc"))) ++two[names];
  EXPECT_EQ((std::map<std::vector<std::wstring>, int>{{{L"C.txt"}, 1}}), one);
  EXPECT_EQ((std::map<std::vector<std::wstring>, int>{{{L"A.txt"}, 1}, {{L"B.txt"}, 1}}), two);
  EXPECT_FALSE(Exists("two/.t.hdxc.lock"));
}

// A co-writer of another user, whose umask keeps its files private, is
// ended by a signal while it saves the owner's document in a group folder
// or a sticky one: an interruption takes its lock file with it, and the
// one a SIGKILL leaves is readable, so the owner's re-scans go on. The
// owner removes it where the folder lets it. The folders are the
// co-writer's: in a sticky folder the kernel lets only the document's
// owner and the folder's replace the document.
TEST_F(DocumentWriters, ACoWriterOfAnotherUserEndedBySignalLeavesNoLockTheOwnerCannotUse) {
  if (!CanBeOtherUsers()) GTEST_SKIP() << "needs root, setpriv and stat";
  const struct {
    const char* folderMode;
    const char* signal;
    const char* left;   // the co-writer's lock file after it ended: "UID MODE", or empty
    const char* after;  // after the owner's re-scan
  } cases[] = {
      {"2775", "TERM", "", ""},
      {"2775", "KILL", "65533 644\n", ""},
      {"1777", "TERM", "", ""},
      {"1777", "KILL", "65533 644\n", "65533 644\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folderMode) + " " + c.signal);
    const hdxtest::ProgramRun run = Run(std::string("users\n"
                                                    "rm -rf d && mkdir d && chown 65533:60000 d && chmod ") +
                                        c.folderMode +
                                        " d || exit 1\n"
                                        "(umask 002 && as1 \"$1\" d/doc.hdxc A) > /dev/null || exit 2\n"
                                        "echo n > A/new.txt || exit 1\n"
                                        "umask 077\n"
                                        "stopped co as2 \"$1\" --update d/doc.hdxc A\n"
                                        "umask 022\n"
                                        "kill -" +
                                        c.signal +
                                        " \"$stopped\"\n"
                                        "waitall\n"
                                        "stat -c '%u %a' d/.doc.hdxc.lock > left.txt 2> /dev/null\n"
                                        "umask 002\n"
                                        "as1 \"$1\" --update d/doc.hdxc A > owner.out 2> owner.err || exit 3\n"
                                        "stat -c '%u %a' d/.doc.hdxc.lock > after.txt 2> /dev/null\n"
                                        "rm A/new.txt\n"
                                        "exit 0\n");
    if (run.exitCode == 77) GTEST_SKIP() << run.err;
    ASSERT_EQ(0, run.exitCode) << run.err << Err("co") << Err("owner");
    EXPECT_EQ(c.left, hdxtest::ReadAll(m_dir.File("left.txt")));
    EXPECT_EQ(c.after, hdxtest::ReadAll(m_dir.File("after.txt")));
    EXPECT_EQ("", Err("owner"));
    std::vector<std::vector<std::wstring>> trees;
    for (const auto& [name, names] : Catalogs(m_dir.File("d/doc.hdxc"))) trees.push_back(names);
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"A.txt", L"new.txt"}}), trees);
  }
}

// A lock file of another user that the owner cannot read may be held by
// its maker: it is neither removed nor passed by, and the refusal names it
// with its owner. The document stays as it was.
TEST_F(DocumentWriters, ALockFileOfAnotherUserThatCannotBeUsedIsNamedWithItsOwner) {
  if (!CanBeOtherUsers()) GTEST_SKIP() << "needs root, setpriv and stat";
  const struct passwd* entry = getpwuid(65533);
  const std::string owner = entry ? entry->pw_name : "65533";
  char* real = realpath(m_dir.path().c_str(), nullptr);
  ASSERT_NE(nullptr, real);
  const std::string top = real;
  free(real);
  for (const char* folderMode : {"1777", "2775"}) {
    SCOPED_TRACE(folderMode);
    const hdxtest::ProgramRun run = Run(std::string("users\n"
                                                    "rm -rf d && mkdir d && chgrp 60000 d && chmod ") +
                                        folderMode +
                                        " d || exit 1\n"
                                        "(umask 002 && as1 \"$1\" d/doc.hdxc A) > /dev/null || exit 2\n"
                                        "cp d/doc.hdxc before.hdxc && (umask 077 && as2 touch d/.doc.hdxc.lock) || exit 1\n"
                                        "echo n > A/new.txt || exit 1\n"
                                        "umask 002\n"
                                        "as1 \"$1\" --update d/doc.hdxc A > owner.out 2> owner.err\n"
                                        "echo $? > status.txt\n"
                                        "rm A/new.txt\n"
                                        "cmp -s d/doc.hdxc before.hdxc || exit 6\n"
                                        "stat -c '%u %a' d/.doc.hdxc.lock > left.txt\n");
    if (run.exitCode == 77) GTEST_SKIP() << run.err;
    ASSERT_EQ(0, run.exitCode) << run.err << Err("owner");
    EXPECT_EQ("1\n", hdxtest::ReadAll(m_dir.File("status.txt")));
    EXPECT_EQ("hdx-scan: cannot lock d/doc.hdxc: lock file " + top + "/d/.doc.hdxc.lock (owner " + owner +
                  ")\nPermission denied\n",
              Err("owner"));
    EXPECT_EQ("65533 600\n", hdxtest::ReadAll(m_dir.File("left.txt")));
  }
}

// A tool interrupted while it saves takes its lock file with it, as it
// takes its temporaries, and leaves the document as it was.
TEST_F(DocumentWriters, AnInterruptedToolRemovesItsLockFile) {
  const struct {
    const char* name;
    const char* signal;
    const char* command;
  } cases[] = {
      {"scan", "INT", "\"$1\" --update doc.hdxc A"},
      {"scan", "TERM", "\"$1\" --update doc.hdxc A"},
      {"scan", "HUP", "\"$1\" --update doc.hdxc A"},
      {"import", "TERM", "\"$2/hdx-import\" csv in.csv doc.hdxc"},
      {"search", "INT", "\"$2/hdx-search\" --scan E --save doc.hdxc E.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.signal);
    // Job control: a job in the background keeps SIGINT as its default.
    const hdxtest::ProgramRun run = Run(std::string("set -m\n"
                                                    "rm -f doc.hdxc && \"$1\" doc.hdxc A > /dev/null || exit 2\n"
                                                    "echo n > A/new.txt && cp doc.hdxc before.hdxc || exit 1\n"
                                                    "stopped interrupted ") +
                                        c.command +
                                        "\n"
                                        "[ -e .doc.hdxc.lock ] || exit 6\n"
                                        "kill -" +
                                        c.signal +
                                        " \"$stopped\"\n"
                                        "waitall\n"
                                        "rm A/new.txt\n"
                                        "[ -e .doc.hdxc.lock ] && exit 7\n"
                                        "cmp -s doc.hdxc before.hdxc || exit 8\n");
    EXPECT_EQ(0, run.exitCode) << run.err << Err("interrupted");
  }
}

// A document that appears while a tool makes a new one (another program
// writes it, or the link the tool was given comes to lead to it) is that
// program's work: the tool refuses to save over it, as over a document
// changed since it was read, and leaves it as it is. The scan is caught
// reading a large file and held there while the other program acts.
TEST_F(DocumentWriters, ADocumentThatAppearsWhileANewOneIsMadeIsKept) {
  const struct {
    const char* name;
    const char* document;  // the tool's
    const char* before;    // before the tool starts
    const char* meanwhile;
    const char* lockFiles;  // none of which may be left
  } cases[] = {
      {"copied", "new.hdxc", "", "cp other.hdxc new.hdxc", ".new.hdxc.lock .other.hdxc.lock"},
      {"linked", "la.hdxc", "ln -s gone.hdxc la.hdxc", "ln -sfn other.hdxc la.hdxc",
       ".gone.hdxc.lock .other.hdxc.lock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const hdxtest::ProgramRun run =
        Run(std::string("rm -f other.hdxc new.hdxc la.hdxc && \"$1\" other.hdxc B > /dev/null || exit 2\n"
                        "cp other.hdxc theirs.hdxc && truncate -s 512M A/big.bin || exit 1\n") +
            c.before + "\n" + "tool made \"$1\" --modules digests " + c.document +
            " A\n"
            "made=$!\n"
            "until ls -l /proc/$made/fd 2> /dev/null | grep -q '/A/big.bin$'; do\n"
            "  kill -0 $made 2> /dev/null || { echo 'the scan ended before it was caught' >&2; exit 5; }\n"
            "  sleep 0.01\n"
            "done\n"
            "kill -STOP $made || exit 1\n" +
            c.meanwhile +
            " || exit 1\n"
            "kill -CONT $made\n"
            "waitall && exit 3\n"
            "cmp -s other.hdxc theirs.hdxc && cmp -s " +
            c.document +
            " theirs.hdxc || exit 4\n"
            "for f in " +
            c.lockFiles +
            "; do [ -e \"$f\" ] && exit 6; done\n"
            "exit 0\n");
    EXPECT_EQ(0, run.exitCode) << run.err << Err("made");
    EXPECT_EQ("hdx-scan: cannot save " + std::string(c.document) + "\n" + c.document +
                  "\nこのファイルは、開いた後か前回保存した後に、ほかのプログラムによって変更されています。\n",
              Err("made"));
  }
}

}  // namespace
}  // namespace hdx
