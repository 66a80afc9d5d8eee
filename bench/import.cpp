// Imports a large own CSV with the real worker, up to the end of the
// hand-over to a document, and compares with sqlite3 importing the same
// file into an in-memory table in the same run:
//   import [--rows N]   (default 1,000,000 rows: 10 catalogs, folders of
//                        100 files, Japanese names, all 17 columns, CP932)
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "Catalog/HDXDoc.h"
#include "SaveLoad/CsvFormat.h"
#include "SaveLoad/ImportCsv.h"
#include "platform/codepage.h"
#include "support/HeadlessImport.h"
#include "support/bench_tools.h"

namespace {

// Prints one result line as "figure <name> <value> <unit>"; %.6g keeps six significant digits, so
// a rate such as 1234567.8 prints as 1.23457e+06.
void Figure(const char* name, double value, const char* unit) { std::printf("figure %s %.6g %s\n", name, value, unit); }

// Writes the file; false when it could not be written.
bool WriteCsv(const std::string& path, uint64_t rows) {
  std::ofstream out(path, std::ios::binary);
  std::wstring header;
  for (int code = 1; code <= hdx::kCsvColumnCount; ++code) header += std::wstring(hdx::CsvColumnName(code)) + L',';
  out << platform::WideToCp932(header) << "\r\n";
  // Rows are split into ten catalogs; the max keeps the divisor at one or more, and an uneven
  // count makes more catalogs, e.g. 25 rows give 2 per catalog and row 24 lands in catalog 13.
  const uint64_t perCatalog = std::max<uint64_t>(rows / 10, 1);
  std::wstring folder;
  for (uint64_t row = 0; row < rows; ++row) {
    const uint64_t catalog = row / perCatalog + 1;
    const uint64_t inCatalog = row % perCatalog;
    // Every 101st row of a catalog, starting at its first, is a folder and the next 100 rows are
    // its files, which gives the folders of 100 files.
    const bool isFolder = inCatalog % 101 == 0;
    std::wstring name =
        isFolder ? L"フォルダ" + std::to_wstring(inCatalog / 101) : L"写真" + std::to_wstring(row) + L".jpg";
    // Each of the 17 fields is followed by a comma, matching the header's trailing comma; a folder
    // row has an empty first field and the folder size marker, while a file row names the last
    // folder seen and gets a size of row * 37 mod 100000.
    std::wstring line = hdx::QuoteCsvText(isFolder ? L"" : folder) + L',' + hdx::QuoteCsvText(name) + L',' +
                        (isFolder ? std::wstring(hdx::kCsvFolderSize) : std::to_wstring(row * 37 % 100000)) +
                        L",a,2010/01/02 03:04,2011/02/03 04:05,2012/03/04 05:06,0badf00d,"
                        L"0123456789abcdef0123456789abcdef,0123456789abcdef0123456789abcdef01234567,,," +
                        hdx::QuoteCsvText(L"コメント") + L',' +
                        hdx::QuoteCsvText(L"ディスク" + std::to_wstring(catalog)) + L',' +
                        hdx::QuoteCsvText(L"写真/旅行") + L',' + std::to_wstring(catalog) + L",2013/04/05 06:07,";
    // The folder is remembered only after its own line is built, so a folder row never names
    // itself as its parent.
    if (isFolder) folder = name;
    out << platform::WideToCp932(line) << "\r\n";
  }
  // The stream's fail state is sticky, so one check here covers every write above.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t rows = 1000000;
  bench::OptionParser options("import [--rows N]");
  options.Add("--rows", &rows);
  if (!options.Parse(argc, argv)) return 2;
  bench::PrintMachine();
  bench::ScratchDir scratch("hdx-bench-import");
  if (scratch.Path().empty()) return 1;
  const std::string path = scratch.Path() + "/list.txt";
  if (!WriteCsv(path, rows)) {
    std::fprintf(stderr, "import: cannot write %s\n", path.c_str());
    return 1;
  }

  // The clock starts before the document and worker exist, so their setup and the hand-over to the
  // document are both inside the time.
  double start = bench::Now();
  HDXDoc doc;
  hdxtool::HeadlessImport run;
  hdx::ImportCsvThread worker(run.Owner(), &doc, platform::DecodeOsName(path), 0);
  if (!run.Run(worker, doc)) {
    std::fprintf(stderr, "import: the import failed\n");
    return 1;
  }
  const double ours = bench::Now() - start;
  std::printf("imported %zu catalogs, %llu items, %llu lines dropped\n", run.Catalogs(),
              static_cast<unsigned long long>(hdxtool::CountItems(doc)),
              static_cast<unsigned long long>(worker.DroppedLines()));
  // The rate divides the generated rows, folder rows included, by the time; it does not use the
  // item count printed above.
  Figure("csv-import-rows-per-s", static_cast<double>(rows) / ours, "rows/s");

  // A missing sqlite3 is reported but still exits 0, since our own figure is already printed.
  if (!bench::OnPath("sqlite3")) {
    bench::ToolMissing("csv-import-vs-sqlite3", "sqlite3");
    return 0;
  }
  const double theirs =
      bench::RunTimed({"sqlite3", ":memory:", ".mode csv", ".import " + path + " t"}, "/dev/null", true);
  if (theirs <= 0) {
    std::printf("note: sqlite3 did not run\n");
    return 0;
  }
  // Below 1 means our import took less time than sqlite3's.
  Figure("csv-import-vs-sqlite3", ours / theirs, "x");
  return 0;
}
