// The names of an export come back through the import unchanged, whatever
// code page the export had to choose, written to a file or directly to
// standard output: the built export and import tools, CSV, TAB and HTML.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tool_path.h"

namespace hdxtest {
namespace {

ProgramRun RunTool(const char* name, std::vector<std::string> args) {
  args.insert(args.begin(), ToolPath(name));
  return RunProgram(args);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One catalog of the document: its names, all directly below its root.
using Catalogs = std::vector<std::vector<std::wstring>>;

// Names enough to carry the export past its first write of 1 MiB.
std::vector<std::wstring> Fillers() {
  std::vector<std::wstring> names;
  for (int i = 0; i < 1200; ++i)
    names.push_back(L"filler-" + std::to_wstring(10000 + i) + L"-" + std::wstring(1000, L'x') + L".txt");
  return names;
}

// Makes the document through the import of a UTF-8 CSV, which takes every
// name as it is.
std::string MakeDocument(const TempDir& dir, const Catalogs& catalogs) {
  std::wstring csv = L"Dir,Name,Size,Catalog,CatalogID,\r\n";
  for (size_t c = 0; c < catalogs.size(); ++c) {
    const std::wstring id = std::to_wstring(c + 1);
    for (const std::wstring& name : catalogs[c]) csv += L"\"\",\"" + name + L"\",1,\"c" + id + L"\"," + id + L",\r\n";
  }
  const std::string doc = dir.File("doc.hdxc");
  const ProgramRun made = RunTool(
      "hdx-import", {"csv", dir.Write("in.csv", std::string(kByteOrderMark) + platform::WideToUtf8Lossy(csv)), doc});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return doc;
}

// Every name of the document, in order.
std::vector<std::string> Names(const std::string& doc) {
  const ProgramRun search = RunTool("hdx-search", {doc, ".txt"});
  EXPECT_EQ(search.exitCode, 0) << search.err;
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t end; (end = search.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = search.out.substr(start, end - start);
    names.push_back(line.substr(line.find('\t') + 1));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HdxExportEncoding, NamesComeBackThroughTheImport) {
  // Ninety runs of the tools, some on exports past a mebibyte: 50 to 85 s
  // on a busy machine.
  SetCaseDeadline(Scaled(std::chrono::seconds(360)));
  const std::vector<std::wstring> fillers = Fillers();
  enum Written { kAscii, kCp932, kUtf8 };
  const struct {
    const char* name;
    Catalogs catalogs;
    Written csv;   // and TAB
    Written html;  // its style block is CP932 that is not UTF-8
  } kCases[] = {
      {"ASCII alone", {{L"a.txt", L"b.txt"}}, kAscii, kCp932},
      {"CP932", {{L"表.txt", L"海.txt"}}, kCp932, kCp932},
      // CP932 whose bytes are also UTF-8: read back as that, they would
      // give "ꣃA.txt" and "あ`.txt".
      {"CP932 that is UTF-8", {{L"凜ア.txt"}}, kUtf8, kCp932},
      {"CP932 that is UTF-8, second kind", {{L"縺Ａ.txt", L"a.txt"}}, kUtf8, kCp932},
      {"both kinds and one CP932 name", {{L"凜ア.txt", L"縺Ａ.txt", L"表.txt"}}, kCp932, kCp932},
      {"a name CP932 cannot hold", {{L"凜ア.txt", L"한.txt"}}, kUtf8, kUtf8},
      // The name that decides on either side of the export's first write.
      {"CP932 name before the first write", {{L"表.txt", L"凜ア.txt"}, fillers}, kCp932, kCp932},
      {"CP932 name after the first write", {{L"凜ア.txt"}, fillers, {L"表.txt"}}, kCp932, kCp932},
      {"UTF-8-like name before the first write", {{L"凜ア.txt"}, fillers}, kUtf8, kCp932},
      {"UTF-8-like name after the first write", {fillers, {L"縺Ａ.txt"}}, kUtf8, kCp932},
  };
  const struct {
    const char* format;
    std::vector<std::string> options;
    const char* importer;
  } kFormats[] = {
      {"csv", {"--switches", "10000000000001100"}, "csv"},
      {"csv", {"--tab", "--switches", "10000000000001100"}, "csv-tab"},
      {"html", {"--switches", "10000000000001000"}, "html"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string doc = MakeDocument(dir, c.catalogs);
    std::vector<std::string> names;
    for (const auto& catalog : c.catalogs)
      for (const std::wstring& name : catalog) names.push_back(platform::WideToUtf8Lossy(name));
    std::sort(names.begin(), names.end());
    ASSERT_EQ(Names(doc), names);
    for (const auto& f : kFormats) {
      SCOPED_TRACE(f.importer);
      std::vector<std::string> args = f.options;
      const std::string out = dir.File("out");
      args.insert(args.end(), {f.format, doc, out});
      const ProgramRun exported = RunTool("hdx-export", args);
      ASSERT_EQ(exported.exitCode, 0) << exported.err;

      const std::string bytes = ReadAll(out);
      // Written directly (to standard output), the export chooses before
      // its first byte, and chooses the same.
      std::vector<std::string> direct = f.options;
      direct.insert(direct.end(), {f.format, doc, "/dev/stdout"});
      const ProgramRun streamed = RunTool("hdx-export", direct);
      ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
      EXPECT_TRUE(bytes == streamed.out);
      if (c.catalogs.size() > 1) {
        ASSERT_GT(bytes.size(), size_t{1} << 20);  // the fillers alone pass a write
      }
      const Written written = f.format == std::string("html") ? c.html : c.csv;
      EXPECT_EQ(bytes.substr(0, 3) == kByteOrderMark, written == kUtf8);
      if (written == kAscii) {
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; }));
      }
      if (written == kCp932) {
        EXPECT_FALSE(platform::IsValidUtf8(bytes));
      }

      // A document of its own: the import adds to one that exists.
      const std::string back = dir.File(std::string("back-") + f.importer + ".hdxc");
      const ProgramRun imported = RunTool("hdx-import", {f.importer, out, back});
      ASSERT_EQ(imported.exitCode, 0) << imported.err;
      EXPECT_EQ(Names(back), names);
    }
  }
}

}  // namespace
}  // namespace hdxtest
