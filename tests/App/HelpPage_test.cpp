#include "App/HelpPage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/temp_dir.h"

namespace {

TEST(HelpPage, FoundOnlyAsAFileBesideTheProgram) {
  hdxtest::TempDir program;
  const std::wstring folder = program.WFile("");  // ends with "/"
  EXPECT_EQ(L"", hdx::FindHelpPage(folder));  // not made yet
  EXPECT_EQ(L"", hdx::FindHelpPage(L""));      // program folder unknown
  ASSERT_EQ(0, mkdir(program.File("Harrowdex.html").c_str(), 0700));  // a folder is no page
  EXPECT_EQ(L"", hdx::FindHelpPage(folder));
  rmdir(program.File("Harrowdex.html").c_str());
  program.Write("Harrowdex.html", "<html></html>");
  EXPECT_EQ(folder + L"Harrowdex.html", hdx::FindHelpPage(folder));
  EXPECT_EQ(L"", hdx::FindHelpPage(L"relative/"));
}

}  // namespace
