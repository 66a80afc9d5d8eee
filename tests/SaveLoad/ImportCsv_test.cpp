// The own CSV import, on files the tests write in CP932 and UTF-8.
#include "SaveLoad/ImportCsv.h"

#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "SaveLoad/CsvFormat.h"
#include "support/log_capture.h"
#include "support/scoped_time_zone.h"

namespace {

using namespace hdx;
using namespace hdxtest;

struct Imported {
  std::unique_ptr<ImportCsvThread> worker;
  std::string dump;
};

Imported Import(const std::string& bytes, int separator = 0) {
  Imported r;
  r.worker = std::make_unique<ImportCsvThread>(ImportOwner{}, nullptr, L"", separator);
  RunImport(*r.worker, bytes);
  r.dump = DumpCatalogs(*r.worker);
  return r;
}

const std::wstring kTree =
    L"Dir,Name,Size,Catalog,\r\n"
    L"\"\",\"写真\",<DIR>,\"ディスク\",\r\n"
    L"\"写真\",\"海.jpg\",120,\"ディスク\",\r\n"
    L"\"写真\",\"山.jpg\",5000000000,\"ディスク\",\r\n"
    L"\"\",\"メモ.txt\",3,\"ディスク\",\r\n";
const char kTreeDump[] = "[ディスク]\n  写真/\n    海.jpg 120\n    山.jpg 5000000000\n  メモ.txt 3\n";

TEST(ImportCsv, RebuildsAFolderWithItsFilesInEveryEncoding) {
  const struct {
    const char* name;
    std::string bytes;
    int separator;
  } kCases[] = {
      {"CP932", Cp932(kTree), 0},
      {"UTF-8", Utf8(kTree), 0},
      {"UTF-8 with mark", kUtf8ByteOrderMark + Utf8(kTree), 0},
      {"TAB", Cp932([] {
         std::wstring t = kTree;
         for (wchar_t& c : t)
           if (c == L',') c = L'\t';
         return t;
       }()),
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Imported r = Import(c.bytes, c.separator);
    EXPECT_EQ(r.worker->m_success, 1);
    EXPECT_EQ(r.dump, kTreeDump);
    EXPECT_EQ(r.worker->DroppedLines(), 0u);
  }
}

TEST(ImportCsv, LineEndsAndAMissingFinalEnd) {
  for (const char* end : {"\n", "\r", "\r\n"}) {
    std::string bytes = std::string("Name,Size,") + end + "a,1," + end + "b,2,";
    Imported r = Import(bytes);
    EXPECT_EQ(r.dump, "[]\n  a 1\n  b 2\n") << "end " << int(end[0]);
  }
}

TEST(ImportCsv, HeaderFaultsFailTheWholeImport) {
  const struct {
    const char* name;
    std::string bytes;
    int separator;
  } kCases[] = {
      {"no known name", "Foo,Bar,\na,b,\n", 0},
      {"the other separator", "Dir\tName\tSize\t\nx\ty\t1\t\n", 0},
      {"more than 18 names",
       "Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,\n", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Imported r = Import(c.bytes, c.separator);
    EXPECT_EQ(r.worker->m_success, 0);
    EXPECT_EQ(r.worker->Status().fault, ImportFault::kFormat);
    EXPECT_EQ(r.worker->Status().line, 1u);
    EXPECT_TRUE(r.worker->m_importedCatalogs.empty());
  }
  // Exactly 18 is still a header.
  Imported r = Import("Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,Name,\n");
  EXPECT_EQ(r.worker->m_success, 1);
}

TEST(ImportCsv, ShortLinesAreDroppedAndCounted) {
  LogCapture log;
  Imported r = Import("Dir,Name,Size,\n,a,1,\n,b\n\n,c,3,\n,d");
  EXPECT_EQ(r.worker->m_success, 1);
  EXPECT_EQ(r.dump, "[]\n  a 1\n  c 3\n");
  EXPECT_EQ(r.worker->DroppedLines(), 3u);  // "b", the empty line, the cut last line
  EXPECT_EQ(r.worker->FirstDroppedLine(), 3u);
  EXPECT_EQ(log.Errors(), (std::vector<std::wstring>{
                              L"カラム情報が足りません (2/3)", L"3 行目を読み込めませんでした。",
                              L"カラム情報が足りません (1/3)", L"4 行目を読み込めませんでした。",
                              L"カラム情報が足りません (2/3)", L"6 行目を読み込めませんでした。"}));
}

TEST(ImportCsv, AnUnknownHeaderNameTakesNoPlace) {
  Imported r = Import("Name,Foo,Size,\na,7,x,\n");
  // "Foo" is skipped: the second value is the size, the third is beyond.
  EXPECT_EQ(r.dump, "[]\n  a 7\n");
}

TEST(ImportCsv, QuotesSeparatorsAndEscapes) {
  std::wstring text =
      L"Name,Comment,Catalog,Category,\r\n"
      L"\"a,\"\"b\"\"\",\"行1\\r\\n行2 C:\\\\dir\",\"Cat \"\"1\"\"\",\"\",\r\n"
      L"\"c\",,\"Cat \"\"1\"\"\",\"x\\\\y/z\",\r\n";
  Imported r = Import(Cp932(text));
  ASSERT_EQ(r.worker->m_importedCatalogs.size(), 1u);
  const Catalog& cat = *r.worker->m_importedCatalogs[0];
  EXPECT_EQ(cat.m_name, L"Cat \"1\"");
  EXPECT_EQ(cat.m_categoryId, 0u);  // the line that made it had no category
  const CatalogItem& a = *cat.GetRootFolder()->Children()[0];
  EXPECT_EQ(a.m_name, L"a,\"b\"");
  EXPECT_EQ(a.GetComment(), L"行1\r\n行2 C:\\dir");
  const CatalogItem& c = *cat.GetRootFolder()->Children()[1];
  EXPECT_FALSE(c.m_properties & ITEM_PROP_COMMENT);
}

// A file name may hold line breaks: its quoted Dir or Name value goes on
// over the following lines, with their ends as they were.
TEST(ImportCsv, LineBreaksInsideAQuotedDirOrName) {
  const struct {
    const char* name;
    std::wstring folder, file;
  } kCases[] = {
      {"LF", L"dir", L"a\nb"},
      {"CR LF", L"dir", L"a\r\nb"},
      {"CR", L"dir", L"a\rb"},
      {"ends and an empty line", L"dir", L"\r\n\nx\r"},
      {"in the folder too", L"d\n\ri,r", L"\"q\",\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int separator : {0, 1}) {
      const std::wstring sep(1, CsvSeparator(separator));
      const std::wstring text = L"Dir" + sep + L"Name" + sep + L"Size" + sep + L"\r\n" +  //
                                L"\"\"" + sep + QuoteCsvText(c.folder) + sep + L"<DIR>" + sep + L"\r\n" +
                                QuoteCsvText(c.folder) + sep + QuoteCsvText(c.file) + sep + L"7" + sep + L"\r\n" +
                                L"\"\"" + sep + L"\"after\"" + sep + L"1" + sep + L"\r\n";
      Imported r = Import(Utf8(text), separator);
      EXPECT_EQ(r.worker->m_success, 1);
      EXPECT_EQ(r.worker->DroppedLines(), 0u);
      ASSERT_EQ(r.worker->m_importedCatalogs.size(), 1u);
      const Catalog& cat = *r.worker->m_importedCatalogs[0];
      const CatalogItem* file = ItemAt(cat, c.folder + L"/" + c.file);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(file->m_size, 7u);
      ASSERT_EQ(cat.GetRootFolder()->Children().size(), 2u);
      EXPECT_EQ(cat.GetRootFolder()->Children()[1]->m_name, L"after");
    }
  }
}

TEST(ImportCsv, OnlyDirAndNameGoOnOverLines) {
  LogCapture log;
  // The older writer left quotes inside a comment single: that item reads
  // as before, and the next line is an item of its own.
  Imported r = Import("Name,Comment,\n\"a\",\"say \"hi\",\n\"b\",,\n");
  EXPECT_EQ(r.dump, "[]\n  a 0\n  b 0\n");
  // An item of two lines with too few values loses both lines; one cut
  // short inside its name loses its first line, and the next one read on
  // its own has too few values.
  r = Import("Name,Size,Attr,\n\"a\nb\",1\n\"c\",2,a,\n\"d\ne");
  EXPECT_EQ(r.dump, "[]\n  c 2\n");
  EXPECT_EQ(r.worker->DroppedLines(), 4u);
  EXPECT_EQ(r.worker->FirstDroppedLine(), 2u);
}

// A value still open when the item would outgrow the bound on a line costs
// its first line; the lines it took on are read again on their own.
TEST(ImportCsv, AnItemOverTheLineBoundCostsItsFirstLine) {
  std::string bytes = "Name,Size,\nok,1,\n\"open";
  const size_t filler = ImportInput::kMaxLineBytes / 1000 + 1;
  for (size_t n = 0; n < filler; ++n) bytes += "\n" + std::string(999, 'x');
  bytes += "\nlast,2,\n";
  Imported r = Import(bytes);
  EXPECT_EQ(r.worker->m_success, 1);
  EXPECT_EQ(r.dump, "[]\n  ok 1\n  last 2\n");
  EXPECT_EQ(r.worker->DroppedLines(), 1 + filler);  // the open line and every line of x alone
  EXPECT_EQ(r.worker->FirstDroppedLine(), 3u);
}

// A stray quote in a Dir or Name, in any of its forms, costs its own line:
// the lines after it are items as before, a name with a line break among
// them included. Each dropped line is logged with its number.
TEST(ImportCsv, AStrayQuoteCostsOnlyItsOwnLine) {
  const struct {
    const char* name;
    std::wstring line;
  } kCases[] = {
      {"name never closed", L"\"\",\"abc,1,"},
      {"name never closed, nothing after it", L"\"\",\"abc"},
      {"a single quote inside a quoted name", L"\"\",\"na\"me.txt\",1,"},
      {"a quote inside a plain name", L"\"\",ab\"c.txt,1,"},
      {"folder never closed", L"\"dir,\"x.txt\",1,"},
      {"a quote after the closing one", L"\"\",\"x.txt\"\",1,"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int separator : {0, 1}) {
      SCOPED_TRACE(separator);
      std::wstring text = L"Dir,Name,Size,\r\n"
                          L"\"\",\"before\",1,\r\n" +
                          c.line +
                          L"\r\n"
                          L"\"\",\"b.txt\",2,\r\n"
                          L"\"\",c.txt,3,\r\n"
                          L"\"\",\"two\nlines\",4,\r\n"
                          L"\"\",\"d.txt\",5,\r\n";
      if (separator == 1)
        for (wchar_t& ch : text)
          if (ch == L',') ch = L'\t';
      LogCapture log;
      Imported r = Import(Utf8(text), separator);
      EXPECT_EQ(r.worker->m_success, 1);
      EXPECT_EQ(r.dump, "[]\n  before 1\n  b.txt 2\n  c.txt 3\n  two\nlines 4\n  d.txt 5\n");
      EXPECT_EQ(r.worker->DroppedLines(), 1u);
      EXPECT_EQ(r.worker->FirstDroppedLine(), 3u);
      EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"3 行目を読み込めませんでした。"});
    }
  }
}

// A file cut inside the quoted name of its last line, with Name the line's
// last column and no trailing separator: that line is dropped, not imported
// with a stray quote in its name.
TEST(ImportCsv, AFileCutInsideAQuotedLastNameDropsThatLine) {
  for (const char* bytes : {"Dir,Name\r\n\"\",\"a.txt\"\r\n\"\",\"cu", "Dir,Name\r\n\"\",\"a.txt\"\r\n\"\",\"cu\r\n",
                            "Dir\tName\r\n\"\"\t\"a.txt\"\r\n\"\"\t\"cu"}) {
    SCOPED_TRACE(bytes);
    Imported r = Import(bytes, std::string(bytes).find('\t') == std::string::npos ? 0 : 1);
    EXPECT_EQ(r.worker->m_success, 1);
    EXPECT_EQ(r.dump, "[]\n  a.txt 0\n");
    EXPECT_EQ(r.worker->DroppedLines(), 1u);
    EXPECT_EQ(r.worker->FirstDroppedLine(), 3u);
  }
}

// A name part after a line break is taken on unless it reads as a whole
// line of values of its own (too few values, or a quote as the writer
// never puts one): that line is then an item, and the open one is dropped.
TEST(ImportCsv, ANamePartThatIsAWholeLineIsALineOfItsOwn) {
  Imported r = Import(
      "Dir,Name,Size,\n"
      "\"\",\"a\n\"\"x\"\",\n,\nb\",1,\n"  // the parts \"x\", and , are taken on
      "\"\",\"c\n\"\",\"\",9,\n");         // "","",9, is a line of its own
  EXPECT_EQ(r.dump, "[]\n  a\n\"x\",\n,\nb 1\n   9\n");
  EXPECT_EQ(r.worker->DroppedLines(), 1u);
  EXPECT_EQ(r.worker->FirstDroppedLine(), 6u);
}

TEST(ImportCsv, OpenQuotedFieldFollowsTheSplitter) {
  const struct {
    const wchar_t* line;
    std::ptrdiff_t before, open;
  } kCases[] = {
      {L"", -1, -1},
      {L"a,b,", -1, -1},
      {L"\"a\",\"b", -1, 1},
      {L"\"a,\"\"b", -1, 0},
      {L"x\",\"\",", -1, 0},
      {L"tail\",next,", 1, -1},
      {L"tail\",next,\"x", 1, 3},
      {L"still inside, here", 2, 2},
      {L"\"", 0, -1},
  };
  for (const auto& c : kCases) EXPECT_EQ(OpenQuotedField(c.line, L',', c.before), c.open) << Utf8(c.line);
  EXPECT_EQ(OpenQuotedField(L"a\t\"b,c", L'\t'), 1);
}

TEST(ImportCsv, OlderFilesWithoutDoubledQuotesReadAsBefore) {
  Imported r = Import("Name,Comment,\n\"x\",\"C:\\\\a\\\\b\",\n");
  const CatalogItem& x = *r.worker->m_importedCatalogs[0]->GetRootFolder()->Children()[0];
  EXPECT_EQ(x.m_name, L"x");
  EXPECT_EQ(x.GetComment(), L"C:\\a\\b");
}

TEST(ImportCsv, DigestsOfTheirExactLengthOnly) {
  const struct {
    const char* column;
    size_t digits;
    DigestKind kind;
  } kCases[] = {{"CRC32", 8, DigestKind::Crc32},
                {"MD5", 32, DigestKind::Md5},
                {"SHA1", 40, DigestKind::Sha1},
                {"SHA2-256", 64, DigestKind::Sha256},
                {"SHA2-512", 128, DigestKind::Sha512}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.column);
    std::string right(c.digits, 'a'), wrong(c.digits - 1, 'a');
    Imported r = Import(std::string("Name,") + c.column + ",\nok," + right + ",\nshort," + wrong + ",\nnone,,\n");
    const auto& items = r.worker->m_importedCatalogs[0]->GetRootFolder()->Children();
    EXPECT_EQ(items[0]->GetDigest(c.kind), std::wstring(c.digits, L'a'));
    EXPECT_EQ(items[1]->GetDigest(c.kind), L"");
    EXPECT_FALSE(items[2]->m_properties & DigestProperty(c.kind));
  }
}

TEST(ImportCsv, DatesThatFormNoTimeLeaveItAbsent) {
  ScopedTimeZone zone;
  Imported r = Import(
      "Name,Update Time,Create Time,\n"
      "good,2009/05/06 07:08,2009/05/06,\n"
      "bad,2009/13/40 10:00,2009/0x/01,\n"
      "short,2009/5/6,,\n");
  const auto& items = r.worker->m_importedCatalogs[0]->GetRootFolder()->Children();
  EXPECT_TRUE(items[0]->m_properties & ITEM_PROP_UPDATE_TIME);
  EXPECT_TRUE(items[0]->m_properties & ITEM_PROP_CREATE_TIME);
  for (int i = 1; i < 3; ++i) {
    EXPECT_FALSE(items[i]->m_properties & ITEM_PROP_UPDATE_TIME) << i;
    EXPECT_FALSE(items[i]->m_properties & ITEM_PROP_CREATE_TIME) << i;
  }
}

TEST(ImportCsv, CatalogIdsSeparateCatalogsAndBringTheirTimesBack) {
  Imported r = Import(
      "Name,Catalog,CatalogID,Catalog Time,\n"
      "a,\"Same\",1,2001/02/03 04:05,\n"
      "b,\"Same\",2,2002/03/04 05:06,\n"
      "c,\"Same\",2,2003/01/01 00:00,\n"
      "d,\"Other\",2,2004/01/01 00:00,\n");
  EXPECT_EQ(r.dump, "[Same]\n  a 0\n[Same]\n  b 0\n  c 0\n[Other]\n  d 0\n");
  const auto& cats = r.worker->m_importedCatalogs;
  EXPECT_EQ(cats[0]->m_time.wYear, 2001);
  EXPECT_EQ(cats[0]->m_time.wMinute, 5);
  EXPECT_EQ(cats[1]->m_time.wYear, 2002);
}

TEST(ImportCsv, ArchivesComeBackThroughTheirMembers) {
  Imported r = Import(
      "Dir,Name,Size,\n"
      ",\"a.zip\",100,\n"
      "\"a.zip\",\"in.txt\",5,\n"
      ",\"empty.zip\",0,\n"
      "\"empty.zip\",\"x\",1,\n"
      ",\"lone.zip\",9,\n"
      "\"gone\",\"y\",1,\n");
  EXPECT_EQ(r.dump, "[]\n  a.zip# 100\n    in.txt 5\n  empty.zip/\n    x 1\n  lone.zip 9\n");
  EXPECT_EQ(r.worker->DroppedLines(), 1u);
  EXPECT_EQ(r.worker->FirstDroppedLine(), 7u);
}

TEST(ImportCsv, FormatHelpersRoundTrip) {
  for (const wchar_t* text : {L"plain", L"\"quoted\"", L"a\"b", L"", L"\""})
    EXPECT_EQ(UnquoteCsvText(QuoteCsvText(text)), text);
  for (const wchar_t* text : {L"C:\\x", L"a\r\nb", L"\\r literal", L"\\\\n"})
    EXPECT_EQ(UnescapeCsvBackslashes(EscapeCsvBackslashes(text)), text);
  for (int code = 1; code <= kCsvColumnCount; ++code) EXPECT_EQ(CsvColumnCode(CsvColumnName(code)), code);
  EXPECT_EQ(CsvColumnCode(L"name"), 0);
  EXPECT_EQ(CsvSeparator(0), L',');
  EXPECT_EQ(CsvSeparator(5), L'\t');
  EXPECT_EQ(FormatCsvAttributes(0x27), L"ahrs");
  EXPECT_FALSE(CsvTextNeedsUtf8(L"日本語"));
  EXPECT_TRUE(CsvTextNeedsUtf8(L"한국어"));
}

}  // namespace
