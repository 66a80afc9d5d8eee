// The CSV export of a large document, compared with sqlite3 writing an
// equal table (made beforehand from the same rows) as CSV in the same run,
// and the time to draw the last page of a printout after its pages were
// counted:
//   export [--items N]   (default 1,000,000 items: 10 catalogs, folders of
//                         100 files, Japanese names, every switch on)
// The printout is laid out on a surface with fixed text metrics, so the
// figure is the layout's own cost and needs no display.
#include <cstdio>
#include <memory>
#include <string>

#include "Catalog/HDXDoc.h"
#include "Print/CatalogPrinters.h"
#include "Export/ExportCsv.h"
#include "Print/LineBreaker.h"
#include "platform/codepage.h"
#include "support/bench_tools.h"

namespace {

void Figure(const char* name, double value, const char* unit) { std::printf("figure %s %.6g %s\n", name, value, unit); }

hdx::CatalogPtr MakeCatalog(HDXDoc& doc, int number, uint64_t items, uint64_t* made) {
  auto catalog = std::make_shared<hdx::Catalog>();
  catalog->ResetRootFolder();
  catalog->m_name = L"ディスク" + std::to_wstring(number);
  catalog->m_time = {2013, 4, 0, 5, 6, 7, 0, 0};
  catalog->GetRootFolder()->m_catalog = catalog.get();
  hdx::CatalogFolder* folder = nullptr;
  for (uint64_t i = 0; i < items; ++i) {
    if (i % 101 == 0) {
      auto f = std::make_shared<hdx::CatalogFolder>();
      f->SetName(L"フォルダ" + std::to_wstring(i / 101));
      f->m_updateTime = 130000000000000000ULL + i * 10000000ULL;
      catalog->GetRootFolder()->AddChild(f, catalog->NewItemId());
      folder = f.get();
    } else {
      auto item = std::make_shared<hdx::CatalogItem>();
      item->SetName(L"写真" + std::to_wstring(*made + i) + L".jpg");
      item->m_size = (i * 37) % 100000;
      item->m_attributes = 0x20;
      item->m_createTime = item->m_accessTime = item->m_updateTime = 130000000000000000ULL + i * 10000000ULL;
      item->SetCrc32(L"0badf00d");
      item->SetMd5(L"0123456789abcdef0123456789abcdef");
      folder->AddChild(item, catalog->NewItemId());
    }
  }
  *made += items;
  doc.AddCatalogWithId(catalog, static_cast<uint32_t>(number));
  return catalog;
}

// Fixed metrics, nothing drawn: every character 100 twips wide (CJK 200),
// lines 200 twips high.
class MetricSurface : public hdx::PrintSurface {
 public:
  hdx::TwipSize PageSize() override { return {11906, 16838}; }
  void SelectFont(hdx::PrintFont font) override { m_title = font == hdx::PrintFont::kTitle; }
  hdx::TwipSize Measure(std::wstring_view text) override {
    int width = 0;
    for (wchar_t c : text) width += hdx::IsCjkCharacter(c) ? 200 : 100;
    return {width, m_title ? 360 : 200};
  }
  void DrawText(const hdx::TwipRect&, std::wstring_view, hdx::PrintAlign) override { ++drawn; }
  void DrawRule(int, int, int) override {}
  void Fill(const hdx::TwipRect&) override {}
  uint64_t drawn = 0;

 private:
  bool m_title = false;
};

}  // namespace

int main(int argc, char** argv) {
  uint64_t items = 1000000;
  bench::OptionParser options("export [--items N]");
  options.Add("--items", &items);
  if (!options.Parse(argc, argv)) return 2;
  bench::PrintMachine();
  bench::ScratchDir scratch("hdx-bench-export");
  if (scratch.Path().empty()) return 1;

  HDXDoc doc;
  uint64_t made = 0;
  std::vector<uint32_t> ids;
  for (int c = 1; c <= 10; ++c) {
    MakeCatalog(doc, c, items / 10, &made);
    ids.push_back(static_cast<uint32_t>(c));
  }
  hdx::ExportSettings settings;
  settings.fields = hdx::AllExportSwitches();
  hdx::OutputTarget target;
  target.catalogIds = ids;

  const std::string csv = scratch.Path() + "/out.csv";
  std::wstring error;
  double start = bench::Now();
  if (!hdx::ExportCsv(platform::DecodeOsName(csv), doc, settings, target, &error)) {
    std::fprintf(stderr, "export: %s\n", platform::WideToUtf8Lossy(error).c_str());
    return 1;
  }
  const double ours = bench::Now() - start;
  Figure("csv-export-items-per-s", static_cast<double>(made) / ours, "items/s");

  if (!bench::OnPath("sqlite3")) {
    bench::ToolMissing("csv-export-vs-sqlite3", "sqlite3");
  } else {
    // The same rows as a table first, then the timed CSV output.
    const std::string db = scratch.Path() + "/rows.db";
    if (bench::RunTimed({"sqlite3", db, ".mode csv", ".import " + csv + " t"}, "/dev/null", true) <= 0) {
      std::printf("note: sqlite3 could not make the table\n");
    } else {
      const double theirs = bench::RunTimed({"sqlite3", "-csv", db, "select * from t"}, scratch.Path() + "/t.csv", true);
      if (theirs > 0) Figure("csv-export-vs-sqlite3", ours / theirs, "x");
    }
  }

  // One catalog of `items` items, printed with sizes and times.
  HDXDoc printed;
  uint64_t printedMade = 0;
  MakeCatalog(printed, 1, items, &printedMade);
  MetricSurface surface;
  hdx::PrintPageSetup setup;
  setup.marginTop = setup.marginLeft = setup.marginBottom = setup.marginRight = 15;
  setup.pageNumbers = true;
  setup.size = setup.updateTime = true;
  hdx::CatalogTrvPrinter printer;
  start = bench::Now();
  printer.BeginPrinting(surface, printed, {1}, setup);
  const double counted = bench::Now() - start;
  start = bench::Now();
  printer.PrintPages(surface, printer.PageCount());
  const double lastPage = bench::Now() - start;
  std::printf("pages %d counted in %.3f s\n", printer.PageCount(), counted);
  Figure("print-last-page-s", lastPage, "s");
  return surface.drawn > 0 ? 0 : 1;
}
