#include "Catalog/Task/ReadFileLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

// Splits on \n only, so each line keeps its trailing \r; hence the \r in the expectations.
std::vector<std::string> FileLines(const std::string& path) {
  std::istringstream in(hdxtest::ReadAll(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ReadFileLog, AppendsStampedLinesInTheTextLogsForm) {
  hdxtest::TempDir dir;
  const std::string path = dir.Write("HDX.log", "Jan 01 00:00:00> earlier line\r\n");
  {
    ReadFileLog log(platform::DecodeOsName(path));
    log.AddLine(L"ReadFile: /media/disc/写真.jpg");
    log.AddLine(L"ReadFile: /media/disc/odd\nname");
    for (int i = 0; i < 5000; ++i) log.AddLine(L"ReadFile: /media/disc/file" + std::to_wstring(i));
  }
  const std::vector<std::string> lines = FileLines(path);
  // One earlier line, two named lines and 5000 numbered ones make 5003.
  ASSERT_EQ(5003u, lines.size());
  EXPECT_EQ("Jan 01 00:00:00> earlier line\r", lines[0]);
  // The stamp is a three-letter month with a capital first letter, a two-digit day and the time,
  // then "> " and the text, with \r at the end.
  const std::regex stamped("[A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}> (.*)\r");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[1], m, stamped)) << lines[1];
  EXPECT_EQ("ReadFile: /media/disc/写真.jpg", m[1].str());
  // A line break in a name cannot start a line of its own.
  ASSERT_TRUE(std::regex_match(lines[2], m, stamped)) << lines[2];
  EXPECT_EQ("ReadFile: /media/disc/odd\\u000Aname", m[1].str());
  ASSERT_TRUE(std::regex_match(lines.back(), m, stamped));
  EXPECT_EQ("ReadFile: /media/disc/file4999", m[1].str());
}

TEST(ReadFileLog, WithoutAPathLinesAreDropped) {
  // From an empty working folder: a file opened by a relative name, such as
  // the text log's own, would appear in it.
  hdxtest::TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  // The empty temp folder becomes the working folder, so a file made by a relative name would land
  // there. The old folder is restored before the check.
  std::filesystem::current_path(dir.path());
  {
    ReadFileLog log(L"");
    log.AddLine(L"ReadFile: nowhere");
    // Flushing with no path must not create a file either.
    log.Flush();
    log.AddLine(L"ReadFile: still nowhere");
  }
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace hdx::MakeCatalog
