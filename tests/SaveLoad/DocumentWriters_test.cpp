// Tools that change one document, started at once: each waits for the one
// before it to save (saying so), reads what that one saved and adds its
// own work, so no run's work is lost whatever the order. The built tools
// run from bash under a kill timeout; the lock another program holds is
// taken with flock(1) on the lock file beside the document.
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
    for (const char* program : {"/usr/bin/timeout", "/bin/bash", "/usr/bin/flock", "/usr/bin/truncate"})
      if (access(program, X_OK) != 0) GTEST_SKIP() << "no " << program << " here";
    for (const char* tree : {"A", "B", "C", "D", "E"}) {
      ASSERT_EQ(0, mkdir(m_dir.File(tree).c_str(), 0755));
      m_dir.Write(std::string(tree) + "/" + tree + ".txt", tree);
    }
    m_dir.Write("in.csv", "Dir,Name,Size,Catalog,CatalogID,\r\n\"\",\"old.txt\",3,\"Old\",1,\r\n");
  }

  // Runs `script` with bash in the test's folder: $1 is hdx-scan, $2 the
  // folder of the other tools, $3 the test's folder, and `tool NAME ARGS`
  // runs a tool with $3/NAME.out and $3/NAME.err beside it in the
  // background, the lock of descriptor 9 not passed on; `running` tells
  // whether any of those still runs, and `waitall` waits for them all.
  hdxtest::ProgramRun Run(const std::string& script) {
    const std::string prelude =
        "set -u\n"
        "cd \"$3\" || exit 1\n"
        "pids=''\n"
        "tool() {\n"
        "  local name=$1; shift\n"
        "  \"$@\" > \"$name.out\" 2> \"$name.err\" 9>&- & pids=\"$pids $!\"\n"
        "}\n"
        "running() {\n"
        "  local p\n"
        "  for p in $pids; do kill -0 \"$p\" 2> /dev/null && return 0; done\n"
        "  return 1\n"
        "}\n"
        "waitall() {\n"
        "  local p rc=0\n"
        "  for p in $pids; do wait \"$p\" || rc=1; done\n"
        "  pids=''\n"
        "  return $rc\n"
        "}\n";
    return hdxtest::RunProgram({"/usr/bin/timeout", "-s", "KILL", "300", "/bin/bash", "-c", prelude + script, "bash",
                                HDX_SCAN_TOOL_PATH, ToolFolder(), m_dir.path()});
  }

  std::string Err(const std::string& name) { return hdxtest::ReadAll(m_dir.File(name + ".err")); }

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

}  // namespace
}  // namespace hdx
