/*
 * Tests the query file. SaveQueries writes a QueryItems list as a 16-byte header followed by
 * "Query { ... }" sections. LoadQueries reads such a file back into a QueryItems, numbering ids
 * from 1. Cases cover round trips of awkward texts, the exact bytes written, files lacking
 * ContentEscaped, the tree after gaps in ids, a missing file, foreign headers, cut files and a
 * failed save. A foreign or cut file is logged and copied aside as a damaged copy. ReadFromMemory
 * drives the loader on raw bytes so every prefix of a file can be tried, and LogCapture lets each
 * test require no log line or exactly one.
 */
#include "DB/QueryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DB/QueryLoader.h"
#include "Main/DamagedFileCopy.h"
#include "support/log_capture.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace {

// "id<parent name|content" per query, in list order.
std::vector<std::wstring> Dump(const std::vector<QueryItem>& queries) {
  std::vector<std::wstring> out;
  for (const QueryItem& q : queries)
    out.push_back(std::to_wstring(q.id) + L"<" + std::to_wstring(q.parentId) + L" " + q.name + L"|" +
                  q.content);
  return out;
}

std::vector<QueryItem> ReadFromMemory(const std::string& bytes, fqx::CstLoadStatus* status = nullptr) {
  fqx::FqxPtr<hdx::QueryLoader> loader = fqx::FqxAdopt(hdx::CreateQueryLoader(FQX_HERE));
  loader->Load(hdxtest::MemoryStream(bytes).get());
  if (status) *status = loader->GetLoadStatus();
  // The queries are returned even when the status is not ok, so a partial load can be checked.
  return loader->GetQueries();
}

TEST(QueryFile, AwkwardTextsComeBackUnchanged) {
  const std::wstring kTexts[] = {
      L"\\r\\n",                       // the four characters, not a line break
      L"one\r\ntwo",                   // a line break
      L"a\\r\\nb\r\nc\\\r\n",          // both, and a backslash before a break
      L"lone\nfeed",
      L"lone\rreturn",
      L"\r\n\r\n",
      L"\\\\r",
      L"*\\tmp\\*",
      L"C:\\dir\\",                    // a trailing backslash
      L"\\",
      L"name = \"*.iso\"",
      L"\"quoted\"",
      L"{ a; b, c = d }",
      L"// not a comment",
      L"表示ソフト 検索",
      L"한국어 😀",
      L"\\x\\u0041\\",
  };
  for (const std::wstring& text : kTexts) {
    SCOPED_TRACE(testing::PrintToString(text));
    hdx::QueryItems saved;
    // Three queries form a chain. The text is used as a whole name and content, and again behind a
    // prefix, so it is also tested in the middle of a string.
    saved.AddQuery(L"plain", L"size > 1", 0);
    saved.AddQuery(text, text, 1);
    saved.AddQuery(L"n" + text, L"c" + text, 2);

    hdxtest::TempDir dir;
    const std::wstring path = dir.WFile("query.txt");
    ASSERT_TRUE(SaveQueries(saved, path));
    hdx::QueryItems loaded;
    hdxtest::LogCapture log;
    ASSERT_TRUE(LoadQueries(loaded, path));
    EXPECT_EQ(Dump(loaded.GetItems()), Dump(saved.GetItems()));
    // Ids are given anew from 1, so three queries leave the counter at 4.
    EXPECT_EQ(loaded.GetNextId(), 4);
    // No log line means the file loaded without error.
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST(QueryFile, WritesTheLayoutEarlierVersionsRead) {
  hdx::QueryItems items;
  // A CR LF, quotes and a backslash in one content.
  items.AddQuery(L"by \"size\"", L"size > 1\r\nAND path = \"C:\\x\"", 0);
  items.AddQuery(L"表示", L"a\\r\\nb\nc", 1);
  hdxtest::TempDir dir;
  ASSERT_TRUE(SaveQueries(items, dir.WFile("query.txt")));
  // A line break is written as earlier versions wrote it; backslashes of the
  // text itself are doubled once more than they had them.
  EXPECT_EQ(hdxtest::ReadAll(dir.File("query.txt")),
            "txt 0100txt 03  \r\n"
            "\r\n"
            "Query {\r\n"
            "\tName = \"by \\\"size\\\"\";\r\n"
            "\tContent = \"size > 1\\\\r\\\\nAND path = \\\"C:\\\\\\\\x\\\"\";\r\n"
            "\tId = \"1\";\r\n"
            "\tParentId = \"0\";\r\n"
            "\tContentEscaped = \"True\";\r\n"
            "}\r\n"
            "\r\n"
            "Query {\r\n"
            "\tName = \"\xE8\xA1\xA8\xE7\xA4\xBA\";\r\n"
            "\tContent = \"a\\\\\\\\r\\\\\\\\nb\\\\nc\";\r\n"
            "\tId = \"2\";\r\n"
            "\tParentId = \"1\";\r\n"
            "\tContentEscaped = \"True\";\r\n"
            "}\r\n");
}

// Files of earlier versions: no "ContentEscaped", backslashes of the text
// written doubled once, each CR LF as \\r\\n.
TEST(QueryFile, ReadsFilesOfEarlierVersionsAsTheyAlwaysRead) {
  // The first section has one blank line more before it than the writer puts there. The later
  // sections test what loading skips: a Preset section, an unknown field, a query with an empty
  // name, a query without content. They also cover a query without an Id, and ContentEscaped in
  // lower case.
  const std::string file =
      "txt 0100txt 03  \r\n"
      "\r\n"
      "\r\n"
      "Query {\r\n"
      "\tName = \"a\\\\b \\\"q\\\"\";\r\n"
      "\tContent = \"one\\\\r\\\\ntwo C:\\\\new\";\r\n"
      "\tId = \"2\";\r\n"
      "\tParentId = \"0\";\r\n"
      "}\r\n"
      "\r\n"
      "Query {\r\n"
      "\tName = \"child\";\r\n"
      "\tContent = \"x\";\r\n"
      "\tId = \"5\";\r\n"
      "\tParentId = \"2\";\r\n"
      "\tUnknown = \"1\";\r\n"
      "}\r\n"
      "Preset \"skipped\" { Name = \"p\"; Content = \"p\"; }\r\n"
      "Query { Name = \"\"; Content = \"no name\"; Id = \"7\"; }\r\n"
      "Query { Name = \"no content\"; Id = \"8\"; }\r\n"
      "Query { Name = \"fresh\"; Content = \"y\"; ParentId = \"5\"; }\r\n"
      "Query { Name = \"escaped\"; Content = \"\\\\r\\\\n\"; ContentEscaped = \"true\"; }\r\n";
  hdxtest::TempDir dir;
  dir.Write("query.txt", file);
  hdx::QueryItems items;
  // The query added here is gone after the load; the file's list replaces it.
  items.AddQuery(L"replaced", L"q", 0);
  hdxtest::LogCapture log;
  ASSERT_TRUE(LoadQueries(items, dir.WFile("query.txt")));
  // In the old form a doubled-backslash r n becomes CR LF, while a doubled backslash before other
  // text such as "new" leaves one backslash. "fresh" gets the next id, 3, and its parent 5 follows
  // child to 2.
  EXPECT_EQ(Dump(items.GetItems()), (std::vector<std::wstring>{
                                        L"1<0 a\\b \"q\"|one\r\ntwo C:\\new",
                                        L"2<1 child|x",
                                        L"3<2 fresh|y",
                                        L"4<0 escaped|\r\n",  // only "True" marks the new form
                                    }));
  EXPECT_EQ(items.GetNextId(), 5);
  EXPECT_TRUE(log.Lines().empty());
}

// Removing ids 1 and 4 leaves gaps, so ids 2, 3, 5, 6, 7 and 8 are saved.
TEST(QueryFile, TheTreeSurvivesWithIdsFromOne) {
  hdx::QueryItems items;
  items.AddQuery(L"gone", L"q", 0);   // 1
  items.AddQuery(L"a", L"q", 0);      // 2
  items.AddQuery(L"a1", L"q", 2);     // 3
  items.AddQuery(L"gone2", L"q", 0);  // 4
  items.AddQuery(L"a1x", L"q", 3);    // 5
  items.AddQuery(L"b", L"q", 0);      // 6
  items.AddQuery(L"b1", L"q", 6);     // 7
  items.AddQuery(L"a2", L"q", 2);     // 8
  items.RemoveQuery(1);
  items.RemoveQuery(4);
  hdxtest::TempDir dir;
  ASSERT_TRUE(SaveQueries(items, dir.WFile("query.txt")));
  hdx::QueryItems loaded;
  // After loading, the ids are 1 to 6 and parents follow: a1x's parent 3 becomes 2, and a2's
  // parent 2 becomes 1.
  ASSERT_TRUE(LoadQueries(loaded, dir.WFile("query.txt")));
  EXPECT_EQ(Dump(loaded.GetItems()), (std::vector<std::wstring>{L"1<0 a|q", L"2<1 a1|q", L"3<2 a1x|q",
                                                                 L"4<0 b|q", L"5<4 b1|q", L"6<1 a2|q"}));
  EXPECT_EQ(loaded.GetNextId(), 7);
}

TEST(QueryFile, AMissingFileChangesNothing) {
  hdxtest::TempDir dir;
  hdx::QueryItems items;
  items.AddQuery(L"kept", L"q", 0);
  hdxtest::LogCapture log;
  // A missing file returns false and leaves the list and its counter as they were, with nothing
  // logged.
  EXPECT_FALSE(LoadQueries(items, dir.WFile("query.txt")));
  EXPECT_EQ(Dump(items.GetItems()), std::vector<std::wstring>{L"1<0 kept|q"});
  EXPECT_EQ(items.GetNextId(), 2);
  EXPECT_TRUE(log.Lines().empty());
}

// A foreign header gives no queries; since the save at exit writes over the
// file, it is logged and kept.
TEST(QueryFile, AHeaderNotOursLoadsNothingAndKeepsTheFile) {
  // The body is a valid query, so an empty result can come only from the header.
  const std::string body = "\r\nQuery { Name = \"a\"; Content = \"b\"; }\r\n";
  const char* const kHeaders[] = {
      "txt 0100txt 00  ",  // the presets' encoding
      "txt 0101txt 03  ",
      "txt 0200txt 03  ",
      "tx  0100txt 03  ",
      "txt 0100TXT 03  ",
  };
  for (const char* header : kHeaders) {
    SCOPED_TRACE(header);
    hdxtest::TempDir dir;
    const std::wstring path = dir.WFile("query.txt");
    dir.Write("query.txt", header + body);
    hdx::QueryItems items;
    items.AddQuery(L"replaced", L"q", 0);
    hdxtest::LogCapture log;
    // Loading still counts as done. The list is emptied and its counter reset, even though nothing
    // was read.
    EXPECT_TRUE(LoadQueries(items, path));
    EXPECT_TRUE(items.GetItems().empty());
    EXPECT_EQ(items.GetNextId(), 1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], path + L": the header is not one this reader takes; the file is kept as " +
                                  DamagedFileCopyPath(path));
    // The copy holds the file's exact bytes.
    EXPECT_EQ(hdxtest::ReadAll(dir.File("query.txt.damaged")), header + body);
  }
}

// Every cut of a good file loads the queries closed before the cut.
TEST(QueryFile, ACutFileLoadsTheQueriesBeforeTheCut) {
  hdx::QueryItems items;
  items.AddQuery(L"one", L"a\r\nb", 0);
  items.AddQuery(L"二", L"\\r\\n \"x\"", 1);
  items.AddQuery(L"three", L"c", 2);
  hdxtest::TempDir dir;
  const std::wstring path = dir.WFile("query.txt");
  ASSERT_TRUE(SaveQueries(items, path));
  const std::string whole = hdxtest::ReadAll(dir.File("query.txt"));
  const std::vector<std::wstring> all = Dump(items.GetItems());
  // Every prefix length from 0 to the whole file, both ends included.
  for (size_t n = 0; n <= whole.size(); ++n) {
    SCOPED_TRACE("cut at " + std::to_string(n));
    const std::string cut = whole.substr(0, n);
    fqx::CstLoadStatus status;
    const std::vector<std::wstring> got = Dump(ReadFromMemory(cut, &status));
    // The saved names and contents hold no '}', so each '}' after the 16-byte header closes one
    // section. A cut inside the header gives no queries.
    const size_t closed = n < 16 ? 0 : std::count(cut.begin() + 16, cut.end(), '}');
    ASSERT_EQ(got.size(), closed);
    EXPECT_EQ(got, std::vector<std::wstring>(all.begin(), all.begin() + static_cast<ptrdiff_t>(closed)));
    // tail is where unread text starts: just past the last closed section, or the end of the
    // header or the cut, whichever comes first.
    const size_t tail = closed ? cut.rfind('}') + 1 : std::min<size_t>(n, 16);
    // The status is ok only with the whole header present and nothing but CR and LF after the last
    // closed section. A cut inside a section or inside the header is an error.
    EXPECT_EQ(status.ok(), n >= 16 && cut.find_first_not_of("\r\n", tail) == std::string::npos)
        << DescribeCstLoadStatus(status);
  }

  // Through the file: what could be read is loaded, the rest logged and kept.
  const std::string cut = whole.substr(0, whole.rfind("ParentId"));
  dir.Write("query.txt", cut);
  hdx::QueryItems loaded;
  hdxtest::LogCapture log;
  EXPECT_TRUE(LoadQueries(loaded, path));
  EXPECT_EQ(Dump(loaded.GetItems()), std::vector<std::wstring>(all.begin(), all.begin() + 2));
  ASSERT_EQ(log.Lines().size(), 1u);
  const std::wstring line = log.Lines()[0];
  // The line count of the cut plus one is the line the cut ends in, which the log reports.
  const std::wstring where = L": line " + std::to_wstring(std::count(cut.begin(), cut.end(), '\n') + 1) + L": ";
  EXPECT_EQ(line.rfind(path + where, 0), 0u) << line;
  EXPECT_NE(line.find(L"(section \"Query\")"), std::wstring::npos) << line;
  EXPECT_EQ(hdxtest::ReadAll(dir.File("query.txt.damaged")), cut);
  // The load copies the file aside and leaves the original as it was.
  EXPECT_EQ(hdxtest::ReadAll(dir.File("query.txt")), cut);
}

TEST(QueryFile, AFailedSaveLeavesThePreviousFile) {
  hdxtest::TempDir dir;
  const std::string old = "txt 0100txt 03  \r\nQuery { Name = \"old\"; Content = \"q\"; }\r\n";
  dir.Write("query.txt", old);
  hdx::QueryItems items;
  // The content is kCstMaxLineBytes characters long.
  items.AddQuery(L"new", std::wstring(fqx::kCstMaxLineBytes, L'x'), 0);  // a line the reader would refuse
  EXPECT_FALSE(SaveQueries(items, dir.WFile("query.txt")));
  // The old bytes remain after the refused save.
  EXPECT_EQ(hdxtest::ReadAll(dir.File("query.txt")), old);
  // A folder that does not exist also makes the save fail.
  EXPECT_FALSE(SaveQueries(items, dir.WFile("missing/query.txt")));
}

}  // namespace
