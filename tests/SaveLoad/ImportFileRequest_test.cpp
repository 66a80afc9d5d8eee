// The import file chooser's filters, and which file a chosen name reads.
#include "SaveLoad/ImportFileRequest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace {

using hdx::ImportFileKind;

TEST(ImportFileRequest, EachKindHasItsFilterThenAll) {
  const struct {
    ImportFileKind kind;
    const wchar_t* filter;
  } cases[] = {
      {ImportFileKind::kCsv, L"csv(.txt)|*.txt|all(*.*)|*.*"},
      {ImportFileKind::kOtherProgram, L"text file(*.csv;*.txt)|*.txt;*.csv|all(*.*)|*.*"},
      {ImportFileKind::kHtml, L"html(.html)|*.html|all(*.*)|*.*"},
  };
  for (const auto& c : cases) {
    const hdx::FileChooserRequest request = hdx::ImportFileRequest(c.kind);
    EXPECT_FALSE(request.save);
    EXPECT_EQ(L"インポートするファイルを選んでください", request.title);
    EXPECT_EQ(c.filter, request.filter);
  }
}

// The open dialog returns files that exist: those are read as chosen, an
// extension or not. Only a typed name that names nothing is completed.
TEST(ImportFileRequest, AnExistingFileIsReadAsChosenATypedNameIsCompleted) {
  hdxtest::TempDir dir;
  dir.Write("LIST", "Name,\r\n");
  dir.Write("LIST.csv", "Name,\r\n");
  dir.Write("page.htm", "<table></table>");
  ASSERT_EQ(0, ::mkdir(dir.File("dir.d").c_str(), 0700));
  const auto file = [&](const char* name) { return dir.WFile(name); };
  const struct {
    ImportFileKind kind;
    std::wstring chosen;
    std::wstring expected;
  } cases[] = {
      {ImportFileKind::kCsv, file("LIST"), file("LIST")},
      {ImportFileKind::kOtherProgram, file("LIST"), file("LIST")},
      {ImportFileKind::kHtml, file("LIST"), file("LIST")},
      {ImportFileKind::kHtml, file("page.htm"), file("page.htm")},
      {ImportFileKind::kCsv, file("list"), file("list.csv")},
      {ImportFileKind::kOtherProgram, file("list"), file("list.csv")},
      {ImportFileKind::kHtml, file("page"), file("page.html")},
      {ImportFileKind::kCsv, file("list.txt"), file("list.txt")},
      // A dot in a folder name is not the file's extension.
      {ImportFileKind::kCsv, file("dir.d/list"), file("dir.d/list.csv")},
      // A folder is left to the importer to refuse.
      {ImportFileKind::kCsv, file("dir.d") + L"/", file("dir.d") + L"/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, hdx::ImportPathForChosen(c.kind, c.chosen)) << platform::EncodeOsName(c.chosen);
}

// The save dialog of the exports completes every name without an extension.
TEST(ImportFileRequest, WithImportExtensionCompletesANameWithoutOne) {
  const struct {
    ImportFileKind kind;
    const wchar_t* chosen;
    const wchar_t* expected;
  } cases[] = {
      {ImportFileKind::kCsv, L"/tmp/list", L"/tmp/list.csv"},
      {ImportFileKind::kHtml, L"/tmp/page", L"/tmp/page.html"},
      {ImportFileKind::kHtml, L"/tmp/page.htm", L"/tmp/page.htm"},
      {ImportFileKind::kCsv, L"/tmp/dir.d/list", L"/tmp/dir.d/list.csv"},
      {ImportFileKind::kCsv, L"list", L"list.csv"},
      {ImportFileKind::kCsv, L"/tmp/", L"/tmp/"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, hdx::WithImportExtension(c.kind, c.chosen)) << c.chosen;
}

}  // namespace
