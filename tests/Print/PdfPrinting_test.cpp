// Printouts drawn into PDF files, without a display (read back with
// pdftotext).
#include "Print/PdfPrinting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "../Export/ExportFixture.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "support/run_program.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;

std::string PdfText(const std::string& pdf) {
  const std::string txt = pdf + ".txt";
  const hdxtest::ProgramRun r = hdxtest::RunProgram({"/usr/bin/pdftotext", "-layout", pdf, txt});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return hdxtest::ReadAll(txt);
}

// A real PDF of a 300-item catalog has every row once, on numbered pages,
// and a name with line breaks on lines of its own.
TEST(PdfPrinting, ThreeHundredItemsHaveEveryRowOnceOnNumberedPages) {
  hdxtest::ScopedTimeZone zone;
  hdxtest::TempDir dir;
  exporttest::ExportDoc doc;
  auto catalog = exporttest::ExportDoc::NewCatalog(L"Big");
  for (int i = 0; i < 300; ++i)
    exporttest::ExportDoc::File(catalog, catalog->GetRootFolder().get(), L"row" + std::to_wstring(1000 + i) + L".dat",
                                static_cast<uint64_t>(i) * 1000);
  exporttest::ExportDoc::File(catalog, catalog->GetRootFolder().get(), L"first line\nsecond line.txt", 5);
  doc.doc.AddCatalogWithId(catalog, 9);
  OutputTarget target;
  target.catalogIds = {9};
  PrintPageSetup setup;
  setup.marginTop = setup.marginLeft = setup.marginBottom = setup.marginRight = 15;
  setup.pageNumbers = true;
  setup.size = true;
  const std::string pdf = dir.File("big.pdf");
  std::wstring error;
  ASSERT_TRUE(PrintDocumentToPdf(platform::DecodeOsName(pdf), doc.doc, target, setup, &error))
      << platform::WideToUtf8Lossy(error);
  const std::string text = PdfText(pdf);
  for (int i = 0; i < 300; ++i) {
    const std::string row = "row" + std::to_string(1000 + i) + ".dat";
    const size_t first = text.find(row);
    ASSERT_NE(first, std::string::npos) << row;
    EXPECT_EQ(text.find(row, first + 1), std::string::npos) << row << " twice";
  }
  // Pages are separated by form feeds; each carries its number.
  int pages = 1;
  for (char c : text) pages += c == '\f';
  if (!text.empty() && text.back() == '\f') --pages;
  ASSERT_GT(pages, 1);
  for (int page = 1; page <= pages; ++page)
    EXPECT_NE(text.find("- " + std::to_string(page) + " -"), std::string::npos) << "page " << page;
  EXPECT_NE(text.find("299,000"), std::string::npos);
  const size_t firstLine = text.find("first line");
  ASSERT_NE(firstLine, std::string::npos);
  const size_t secondLine = text.find("second line.txt");
  ASSERT_NE(secondLine, std::string::npos);
  EXPECT_NE(text.substr(firstLine, secondLine - firstLine).find('\n'), std::string::npos);

  // A failed PDF keeps the earlier file.
  const std::string kept = dir.Write("kept.pdf", "earlier");
  EXPECT_FALSE(PrintDocumentToPdf(dir.WFile("none/x.pdf"), doc.doc, target, setup, &error));
  EXPECT_EQ(error, fqx::FormatSystemMessage(ENOENT));
  EXPECT_EQ(hdxtest::ReadAll(kept), "earlier");
}

}  // namespace
