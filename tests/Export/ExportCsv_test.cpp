// The CSV export: golden bytes of a small document, the targets, the
// encoding, failures, and a round trip through the CSV import.
#include "Export/ExportCsv.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "../SaveLoad/ImportTestSupport.h"
#include "ExportFixture.h"
#include "SaveLoad/ImportCsv.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;
using exporttest::ExportDoc;

// Every column is on except date-only, so times keep their hours and minutes. The option picks the
// separator: 0 and -1 give a comma, and 1 and 2 give a TAB, as the cases below show.
ExportSettings AllButDateOnly(int separator = 0) {
  ExportSettings s;
  s.fields = AllExportSwitches();
  s.fields[EXPORT_DATE_ONLY] = 0;
  s.option = separator;
  return s;
}

// A target of catalogs by id; searchResults stays false.
OutputTarget Catalogs(std::vector<uint32_t> ids) {
  OutputTarget t;
  t.catalogIds = std::move(ids);
  return t;
}

// Expected file bytes: each line ends in CR LF, and the whole text is in CP932, which the export
// uses when every text fits it.
std::string Lines(std::initializer_list<const wchar_t*> lines) {
  std::wstring text;
  for (const wchar_t* line : lines) text += std::wstring(line) + L"\r\n";
  return platform::WideToCp932(text);
}

class ExportCsvTest : public ::testing::Test {
 protected:
  // Each call writes out.csv anew and returns its bytes. Any error text goes into the failure
  // message.
  std::string Export(const ExportSettings& settings, const OutputTarget& target) {
    std::wstring error;
    EXPECT_TRUE(ExportCsv(m_dir.WFile("out.csv"), m_doc.doc, settings, target, &error)) << platform::WideToUtf8Lossy(error);
    return hdxtest::ReadAll(m_dir.File("out.csv"));
  }

  hdxtest::ScopedTimeZone m_zone;
  hdxtest::TempDir m_dir;
  ExportDoc m_doc;
};

TEST_F(ExportCsvTest, GoldenBytesOfEveryColumn) {
  // The ids out of order and repeated: each catalog once, in the document's order.
  EXPECT_EQ(Export(AllButDateOnly(), Catalogs({2, 1, 1})),
            Lines({
                L"Dir,Name,Size,Attr,Create Time,Update Time,Access Time,CRC32,MD5,SHA1,SHA2-256,SHA2-512,Comment,"
                L"Catalog,Category,CatalogID,Catalog Time,",
                L"\"\",\"docs\",<DIR>,,,2011/03/04 14:06,,,,,,,,\"Disc,1\",\"Media/Music\",1,2012/05/06 07:08,",
                L"\"docs\",\"a&b <1>.txt\",100,ar,,2011/03/05 00:30,,3610a686,,,,,\"say \"\"hi\"\"\\\\now\\nnext\","
                L"\"Disc,1\",\"Media/Music\",1,2012/05/06 07:08,",
                L"\"\",\"bundle.zip\",300,,,,,,,,,,,\"Disc,1\",\"Media/Music\",1,2012/05/06 07:08,",
                L"\"bundle.zip\",\"inner.txt\",7,,,2010/01/02 03:04,,,,,,,,\"Disc,1\",\"Media/Music\",1,2012/05/06 07:08,",
                L"\"\",\"readme\",10,-,,,,,,,,,,\"Disc,1\",\"Media/Music\",1,2012/05/06 07:08,",
                L"\"\",\"x\",1,-,,,,,,,,,,\"Second\",\"\",2,2013/01/01 00:00,",
            }));
}

TEST_F(ExportCsvTest, SwitchesSeparatorsAndTargets) {
  ExportSettings none;
  // With every switch off, the Dir column is still written.
  none.fields.fill(0);
  ExportSettings dates = AllButDateOnly();
  dates.fields.fill(0);
  dates.fields[EXPORT_UPDATE_TIME] = 1;
  // Date-only cuts Update Time down to the date.
  dates.fields[EXPORT_DATE_ONLY] = 1;
  ExportSettings tab = none;
  tab.fields[EXPORT_NAME] = 1;
  tab.option = 1;
  ExportSettings tab2 = tab;
  tab2.option = 2;
  ExportSettings comma = tab;
  comma.option = -1;

  OutputTarget hits;
  hits.searchResults = true;
  hits.catalogIds = {1};  // not used while the search result is the target
  hits.itemHits = {m_doc.x, m_doc.inner};
  OutputTarget noHits;
  noHits.searchResults = true;

  const struct {
    const char* name;
    ExportSettings settings;
    OutputTarget target;
    std::string expected;
  } kCases[] = {
      {"every switch off", none, Catalogs({2}), Lines({L"Dir,", L"\"\","})},
      {"date only", dates, Catalogs({1}),
       Lines({L"Dir,Update Time,", L"\"\",2011/03/04,", L"\"docs\",2011/03/05,", L"\"\",,", L"\"bundle.zip\",2010/01/02,",
              L"\"\",,"})},
      {"TAB", tab, Catalogs({2}), Lines({L"Dir\tName\t", L"\"\"\t\"x\"\t"})},
      {"index 2 is a TAB too", tab2, Catalogs({2}), Lines({L"Dir\tName\t", L"\"\"\t\"x\"\t"})},
      {"index -1 is a comma", comma, Catalogs({2}), Lines({L"Dir,Name,", L"\"\",\"x\","})},
      {"nothing chosen", tab, Catalogs({}), Lines({L"Dir\tName\t"})},
      {"an id no catalog has", tab, Catalogs({99}), Lines({L"Dir\tName\t"})},
      {"hits in their order", comma, hits, Lines({L"Dir,Name,", L"\"\",\"x\",", L"\"bundle.zip\",\"inner.txt\","})},
      {"no item hits (after a catalog search)", comma, noHits, Lines({L"Dir,Name,"})},
  };
  // Each case writes out.csv over the previous one.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Export(c.settings, c.target), c.expected);
  }
}

TEST_F(ExportCsvTest, TextsThatWouldNotComeBackInCp932MakeTheFileUtf8) {
  ExportSettings names;
  names.fields.fill(0);
  names.fields[EXPORT_NAME] = 1;
  m_doc.x->SetName(L"表");  // CP932 holds it
  // Every character round-trips through CP932, so no UTF-8 byte order mark is written.
  EXPECT_EQ(Export(names, Catalogs({2})), platform::WideToCp932(L"Dir,Name,\r\n\"\",\"表\",\r\n"));
  m_doc.x->SetName(L"한글 ü");
  // Any character CP932 cannot hold makes the whole file UTF-8 with a byte order mark.
  EXPECT_EQ(Export(names, Catalogs({2})), "\xEF\xBB\xBF" + platform::WideToUtf8Lossy(L"Dir,Name,\r\n\"\",\"한글 ü\",\r\n"));
  // Characters CP932 has bytes for that decode as other characters.
  m_doc.x->SetName(L"wave\u301Cdash.txt");
  EXPECT_EQ(Export(names, Catalogs({2})),
            "\xEF\xBB\xBF" + platform::WideToUtf8Lossy(L"Dir,Name,\r\n\"\",\"wave\u301Cdash.txt\",\r\n"));
  m_doc.x->SetName(L"wave\uFF5Edash.txt");
  // U+FF5E comes back from CP932 unchanged, so the file stays CP932.
  EXPECT_EQ(Export(names, Catalogs({2})), platform::WideToCp932(L"Dir,Name,\r\n\"\",\"wave\uFF5Edash.txt\",\r\n"));
  // CP932 bytes that are also UTF-8: the import would read them as that.
  m_doc.x->SetName(L"凜ア.txt");
  EXPECT_EQ(Export(names, Catalogs({2})),
            "\xEF\xBB\xBF" + platform::WideToUtf8Lossy(L"Dir,Name,\r\n\"\",\"凜ア.txt\",\r\n"));
}

// The format has no escape for a spreadsheet's formulas: a name that looks
// like one is written as it is (the README says so).
TEST_F(ExportCsvTest, FormulaLikeNamesAreWrittenAsTheyAre) {
  ExportSettings names;
  names.fields.fill(0);
  names.fields[EXPORT_NAME] = 1;
  // Each name starts with a character a spreadsheet takes as the start of a formula. Each is still
  // quoted like any other name.
  for (const wchar_t* name : {L"=1+1", L"+A1", L"-2", L"@SUM(A1)"}) {
    SCOPED_TRACE(platform::WideToUtf8Lossy(name));
    m_doc.x->SetName(name);
    const std::string bytes = Export(names, Catalogs({2}));
    EXPECT_EQ(bytes, platform::WideToCp932(L"Dir,Name,\r\n\"\",\"" + std::wstring(name) + L"\",\r\n"));
  }
}

TEST_F(ExportCsvTest, AFailureKeepsTheEarlierFileAndSaysWhy) {
  const std::string earlier = m_dir.Write("kept.csv", "earlier");
  // A file size limit: every write fails, in a child so the limit stays there.
  const auto exportOverTheLimit = [&] {
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The header line alone is longer than 16 bytes, so the export cannot complete.
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::wstring error;
    const bool ok = ExportCsv(m_dir.WFile("kept.csv"), m_doc.doc, AllButDateOnly(), Catalogs({1, 2}), &error);
    // The child exits with 0 only when the export failed and the error is the path, ": " and the
    // system text for EFBIG.
    std::exit(!ok && error == m_dir.WFile("kept.csv") + L": " + fqx::FormatSystemMessage(EFBIG) ? 0 : 1);
  };
  EXPECT_EXIT(exportOverTheLimit(), ::testing::ExitedWithCode(0), "");
  // In the parent, the earlier file still holds its bytes after the failed export.
  EXPECT_EQ(hdxtest::ReadAll(earlier), "earlier");

  // A folder that does not exist.
  std::wstring error;
  EXPECT_FALSE(ExportCsv(m_dir.WFile("none/out.csv"), m_doc.doc, AllButDateOnly(), Catalogs({1}), &error));
  EXPECT_EQ(error, m_dir.WFile("none/out.csv") + L": " + fqx::FormatSystemMessage(ENOENT));
}

// Export, then import: the catalogs come back as they were, names with
// quotes, separators and line breaks included.
TEST_F(ExportCsvTest, RoundTripThroughTheImport) {
  const struct {
    const char* name;
    const wchar_t* folder;  // for "docs"
    const wchar_t* file;    // for "a&b <1>.txt"
    const wchar_t* x;
    const wchar_t* catalog;
  } kNames[] = {
      {"quotes, separators and a backslash", L"docs", L"q\"uo,te\\back\t한", L"\"quoted\"", L"Disc \"1\", ü"},
      {"line breaks", L"do\r\ncs\n", L"a\nb, \"c\"\r\rd\r", L"\r\n", L"Disc \"1\", ü"},
      {"line breaks in CP932", L"写\n真", L"\n海\r\n.jpg", L"\"\n\"", L"ディスク"},
      {"characters CP932 turns into others", L"wave\u301Cdash", L"\u00A2\u00A3\u00A5\u00AC\u2014\u2016\u203E\u2212.txt",
       L"wave\u301Cdash.txt", L"Disc \u2212 1"},
      {"several line breaks around separators", L"d,o\tc\ns", L"a\n,\"x\",\n\tb\r\n", L"\n,\n\t\n", L"Disc"},
  };
  // The first child of "docs", the file whose name each case replaces.
  CatalogItem* a = m_doc.docs->Children()[0].get();
  // A comment with CR LF, quotes, a comma and backslashes.
  a->SetComment(L"line1\r\nline2 \"x\", \\y\\");
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.name);
    m_doc.docs->SetName(n.folder);
    a->SetName(n.file);
    m_doc.x->SetName(n.x);
    m_doc.first->m_name = n.catalog;
    // Both catalogs share a name, so the import must keep them apart as two catalogs.
    m_doc.second->m_name = m_doc.first->m_name;  // same name, another id
    // Separator 0 is a comma and 1 is a TAB; the import is told the same index.
    for (int separator : {0, 1}) {
      SCOPED_TRACE(separator);
      const std::string bytes = Export(AllButDateOnly(separator), Catalogs({1, 2}));
      ImportCsvThread worker(ImportOwner{}, nullptr, L"", separator);
      hdxtest::RunImport(worker, bytes);
      ASSERT_EQ(worker.m_success, 1);
      EXPECT_EQ(worker.DroppedLines(), 0u);
      // Catalogs 1 and 2 were exported, so two come back.
      ASSERT_EQ(worker.m_importedCatalogs.size(), 2u);
      for (size_t i = 0; i < 2; ++i) {
        std::string items, expected;
        hdxtest::DumpItems(*worker.m_importedCatalogs[i]->GetRootFolder(), 1, &items);
        hdxtest::DumpItems(*(i == 0 ? m_doc.first : m_doc.second)->GetRootFolder(), 1, &expected);
        EXPECT_EQ(items, expected);
      }
      const Catalog& back = *worker.m_importedCatalogs[0];
      EXPECT_EQ(back.m_name, m_doc.first->m_name);
      EXPECT_EQ(back.m_time.wYear, 2012);
      EXPECT_EQ(back.m_time.wMinute, 8);
      // Both catalogs are imported, but the categories come only from the first: Media/Music,
      // created with its parent Media.
      ASSERT_EQ(worker.m_createdCategories.size(), 2u);  // Media and Media/Music
      // A catalog's categoryId counts from 1 into the created categories.
      EXPECT_EQ(worker.m_createdCategories[back.m_categoryId - 1]->GetPath(), L"Media/Music");
      // The second catalog had an empty category, which imports as 0.
      EXPECT_EQ(worker.m_importedCatalogs[1]->m_categoryId, 0u);
      const CatalogItem* aBack = hdxtest::ItemAt(back, std::wstring(n.folder) + L"/" + a->m_name);
      ASSERT_NE(aBack, nullptr);
      EXPECT_EQ(aBack->GetComment(), a->GetComment());
      EXPECT_EQ(aBack->GetCrc32(), a->GetCrc32());
      EXPECT_EQ(aBack->GetAttributes(), a->GetAttributes());
      // Imported times are local times; the import's end turns them to UTC.
      platform::FILETIME local = 0;
      platform::FileTimeToLocalFileTime(a->m_updateTime, &local);
      EXPECT_EQ(aBack->GetUpdateTime(), local);
      const CatalogItem* innerBack = hdxtest::ItemAt(back, L"bundle.zip/inner.txt");
      ASSERT_NE(innerBack, nullptr);
      EXPECT_EQ(innerBack->GetUpdateTime(), m_doc.inner->m_updateTime);  // archive members as listed
      // The archive keeps its kind, not just its name.
      EXPECT_EQ(hdxtest::ItemAt(back, L"bundle.zip")->m_kind, ITEM_KIND_ARCHIVE);
      EXPECT_EQ(worker.m_importedCatalogs[1]->GetRootFolder()->Children()[0]->m_name, n.x);
    }
  }
}

}  // namespace
