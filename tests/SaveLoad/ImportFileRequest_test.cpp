// The import file chooser's filters and the extension a bare name gets.
#include "SaveLoad/ImportFileRequest.h"

#include <gtest/gtest.h>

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

TEST(ImportFileRequest, ANameWithoutExtensionGetsTheKinds) {
  const struct {
    ImportFileKind kind;
    const wchar_t* chosen;
    const wchar_t* expected;
  } cases[] = {
      {ImportFileKind::kCsv, L"/tmp/list", L"/tmp/list.csv"},
      {ImportFileKind::kOtherProgram, L"/tmp/list", L"/tmp/list.csv"},
      {ImportFileKind::kHtml, L"/tmp/page", L"/tmp/page.html"},
      {ImportFileKind::kCsv, L"/tmp/list.txt", L"/tmp/list.txt"},
      {ImportFileKind::kHtml, L"/tmp/page.htm", L"/tmp/page.htm"},
      // A dot in a folder name is not the file's extension.
      {ImportFileKind::kCsv, L"/tmp/dir.d/list", L"/tmp/dir.d/list.csv"},
      {ImportFileKind::kCsv, L"list", L"list.csv"},
      // A folder is left to the importer to refuse.
      {ImportFileKind::kCsv, L"/tmp/", L"/tmp/"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, hdx::WithImportExtension(c.kind, c.chosen)) << c.chosen;
}

}  // namespace
