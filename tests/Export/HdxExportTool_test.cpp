// The export tool end to end: a document made by the import tool, written
// back as CSV and HTML by the built program.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace hdxtest {
namespace {

// The tools are built into one folder.
std::string ToolPath(const char* name) {
  std::string path = HDX_SEARCH_TOOL_PATH;
  return path.substr(0, path.rfind('/') + 1) + name;
}

class HdxExportTool : public testing::Test {
 protected:
  void SetUp() override {
    const std::string csv = m_dir.Write(
        "in.csv", platform::WideToCp932(L"Dir,Name,Size,Catalog,CatalogID,\r\n\"\",\"写真\",<DIR>,\"盤\",1,\r\n"
                                        L"\"写真\",\"海.jpg\",3,\"盤\",1,\r\n\"\",\"x\",5,\"二\",2,\r\n"));
    m_doc = m_dir.File("doc.hdxc");
    ProgramRun made = RunProgram({ToolPath("hdx-import"), "csv", csv, m_doc});
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }

  TempDir m_dir;
  std::string m_doc;
};

TEST_F(HdxExportTool, WritesTheChosenCatalogsWithTheChosenColumns) {
  const std::string out = m_dir.File("out.csv");
  const struct {
    std::vector<std::string> options;
    std::wstring expected;
  } kCases[] = {
      {{"--switches", "11000000000000000"},
       L"Dir,Name,Size,\r\n\"\",\"写真\",<DIR>,\r\n\"写真\",\"海.jpg\",3,\r\n\"\",\"x\",5,\r\n"},
      {{"--tab", "--switches", "10000000000000000", "--catalogs", "2"}, L"Dir\tName\t\r\n\"\"\t\"x\"\t\r\n"},
      {{"--switches", "10000000000000000", "--catalogs", "9"}, L"Dir,Name,\r\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> argv{ToolPath("hdx-export")};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"csv", m_doc, out});
    ProgramRun run = RunProgram(argv);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadAll(out), platform::WideToCp932(c.expected));
  }
  ProgramRun html = RunProgram({ToolPath("hdx-export"), "--scheme", "1", "html", m_doc, m_dir.File("out.html")});
  ASSERT_EQ(html.exitCode, 0) << html.err;
  const std::string page = ReadAll(m_dir.File("out.html"));
  EXPECT_NE(page.find(platform::WideToCp932(L"<h1>盤</h1>\r\n<table>")), std::string::npos);
  EXPECT_NE(page.find("h1    { color:yellow; }"), std::string::npos);
}

TEST_F(HdxExportTool, FailuresLeaveTheOutputAlone) {
  const std::string kept = m_dir.Write("kept.csv", "earlier");
  const struct {
    std::vector<std::string> args;
    int exitCode;
  } kCases[] = {
      {{"--switches", "101", "csv", m_doc, kept}, 2},
      {{"--catalogs", "1,x", "csv", m_doc, kept}, 2},
      {{"xml", m_doc, kept}, 2},
      {{"csv", m_dir.File("none.hdxc"), kept}, 1},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> argv{ToolPath("hdx-export")};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProgramRun run = RunProgram(argv);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(ReadAll(kept), "earlier");
  }
  ProgramRun missing = RunProgram({ToolPath("hdx-export"), "csv", m_doc, m_dir.File("none/out.csv")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace hdxtest
