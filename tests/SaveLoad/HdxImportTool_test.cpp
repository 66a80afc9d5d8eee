// The import tool end to end: files the test writes, imported by the built
// program into a new document that the search tool then reads.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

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
  ProgramRun missing = Import("vcd", dir.File("none.txt"), output);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_FALSE(Exists(output));
  EXPECT_EQ(Import("xml", dir.File("none.txt"), output).exitCode, 2);
}

}  // namespace
}  // namespace hdxtest
