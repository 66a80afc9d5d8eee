// Printouts drawn into PDF files, without a display (read back with
// pdftotext).
#include "Print/PdfPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../Export/ExportFixture.h"
#include "libfqx/text/fqx_format.h"
#include "Print/CairoPrintSurface.h"
#include "Print/PdfObjectCheck.h"
#include "Print/PrintJob.h"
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
  const std::unique_ptr<PrintText> fonts = MakePdfText(target);
  ASSERT_EQ(L"", fonts->Failure());
  ASSERT_TRUE(PrintDocumentToPdf(platform::DecodeOsName(pdf), *fonts, doc.doc, target, setup, &error))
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
  EXPECT_FALSE(PrintDocumentToPdf(dir.WFile("none/x.pdf"), *fonts, doc.doc, target, setup, &error));
  EXPECT_EQ(error, dir.WFile("none/x.pdf") + L": " + fqx::FormatSystemMessage(ENOENT));
  EXPECT_EQ(hdxtest::ReadAll(kept), "earlier");
}

// A catalog whose folders hold their items in the order a scan read them
// (the file system's, not by name) prints each folder's items by name as
// the exports list them: folders first, A to Z folded, each folder or
// archive followed by its contents.
TEST(PdfPrinting, EachFoldersItemsPrintByNameWhateverTheScanOrder) {
  hdxtest::ScopedTimeZone zone;
  hdxtest::TempDir dir;
  exporttest::ExportDoc doc;
  using exporttest::ExportDoc;
  auto catalog = ExportDoc::NewCatalog(L"Scanned");
  auto* root = catalog->GetRootFolder().get();
  ExportDoc::File(catalog, root, L"zeta.txt", 1);
  auto* music = ExportDoc::Folder(catalog, root, L"Music");
  ExportDoc::File(catalog, music, L"B.mp3", 2);
  ExportDoc::File(catalog, music, L"a.mp3", 3);
  ExportDoc::File(catalog, root, L"alpha.txt", 4);
  auto* bundle = ExportDoc::Folder(catalog, root, L"bundle.zip", ITEM_KIND_ARCHIVE);
  ExportDoc::File(catalog, bundle, L"two.txt", 5);
  ExportDoc::File(catalog, bundle, L"one.txt", 6);
  auto* docs = ExportDoc::Folder(catalog, root, L"docs");
  ExportDoc::File(catalog, docs, L"z.md", 7);
  ExportDoc::File(catalog, docs, L"m.md", 8);
  doc.doc.AddCatalogWithId(catalog, 9);
  OutputTarget target;
  target.catalogIds = {9};
  PrintPageSetup setup;
  setup.marginTop = setup.marginLeft = setup.marginBottom = setup.marginRight = 15;
  const std::string pdf = dir.File("scanned.pdf");
  std::wstring error;
  ASSERT_TRUE(
      PrintDocumentToPdf(platform::DecodeOsName(pdf), *MakePdfText(target), doc.doc, target, setup, &error))
      << platform::WideToUtf8Lossy(error);
  std::vector<std::string> rows;
  std::istringstream lines(PdfText(pdf));
  for (std::string line; std::getline(lines, line);) {
    const size_t start = line.find_first_not_of(" \f");
    if (start == std::string::npos) continue;
    line = line.substr(start, line.find_last_not_of(' ') + 1 - start);
    if (line != "Scanned") rows.push_back(line);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"docs", "docs/m.md", "docs/z.md", "Music", "Music/a.mp3", "Music/B.mp3",
                                            "alpha.txt", "bundle.zip", "bundle.zip/one.txt", "bundle.zip/two.txt",
                                            "zeta.txt"}));
}

// The size column is as wide as the largest size of what is printed, a
// catalog's or a search result's: side margins that leave a line room
// beside "<DIR>" may leave none beside the largest size. A PDF refused
// for that writes nothing and keeps the earlier file.
TEST(PdfPrinting, MarginsWithoutRoomForALineWriteNothing) {
  hdxtest::TempDir dir;
  exporttest::ExportDoc doc;
  auto catalog = exporttest::ExportDoc::NewCatalog(L"Sizes");
  const CatalogItem* small = exporttest::ExportDoc::File(catalog, catalog->GetRootFolder().get(), L"small", 1);
  const CatalogItem* huge = exporttest::ExportDoc::File(catalog, catalog->GetRootFolder().get(), L"huge", UINT64_MAX);
  doc.doc.AddCatalogWithId(catalog, 9);
  OutputTarget catalogs, hugeHit, smallHit;
  catalogs.catalogIds = {9};
  hugeHit.searchResults = smallHit.searchResults = true;
  hugeHit.itemHits = {huge};
  smallHit.itemHits = {small};
  const std::unique_ptr<PrintText> catalogText = MakePdfText(catalogs);
  const std::unique_ptr<PrintText> hitText = MakePdfText(hugeHit);
  PrintPageSetup setup;
  setup.size = true;
  const auto room = [&](const OutputTarget& target, int sides) {
    setup.marginLeft = setup.marginRight = sides;
    CairoPrintSurface a4(target.searchResults ? *hitText : *catalogText, kA4Page);
    return PrintJob(doc.doc, target, setup).HasRoom(a4);
  };
  // The narrowest side margins that leave the largest size no room.
  int sides = 0;
  while (sides < 105 && room(hugeHit, sides)) ++sides;
  ASSERT_LT(sides, 105);
  ASSERT_GT(sides, 0);
  EXPECT_FALSE(room(catalogs, sides));
  EXPECT_TRUE(room(smallHit, sides));
  EXPECT_TRUE(room(catalogs, sides - 1));

  const std::string kept = dir.Write("kept.pdf", "earlier");
  std::wstring error;
  setup.marginLeft = setup.marginRight = sides;
  EXPECT_FALSE(PrintDocumentToPdf(platform::DecodeOsName(kept), *catalogText, doc.doc, catalogs, setup, &error));
  EXPECT_EQ(error, kPrintNoRoomText);
  EXPECT_EQ(hdxtest::ReadAll(kept), "earlier");
  setup.marginLeft = setup.marginRight = sides - 1;
  ASSERT_TRUE(PrintDocumentToPdf(platform::DecodeOsName(kept), *catalogText, doc.doc, catalogs, setup, &error))
      << platform::WideToUtf8Lossy(error);
  EXPECT_NE(PdfText(kept).find("18,446,744,073,709,551,615"), std::string::npos);
}

// A PDF that an older or newer cairo wrote: hdx-export pdf of a document
// with one empty catalog, under cairo 1.16 and 1.18.
std::string CairoFixture(const char* name) {
  const char* data = std::getenv("HDX_TEST_DATA");
  EXPECT_NE(data, nullptr) << "HDX_TEST_DATA not set";
  const std::string bytes = data ? hdxtest::ReadAll(std::string(data) + "/Print/" + name) : "";
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// The check of a PDF's objects reads cairo's bytes however its writes split
// them, from the cairo linked in and from cairo 1.16 and 1.18: a whole PDF
// has every object; one with an object header missing, without its trailer
// or cut anywhere has not.
TEST(PdfPrinting, TheObjectCheckFindsAMissingObjectWhereverTheWritesSplit) {
  hdxtest::TempDir dir;
  exporttest::ExportDoc doc;
  OutputTarget target;
  target.catalogIds = {1, 2};
  std::wstring error;
  ASSERT_TRUE(PrintDocumentToPdf(dir.WFile("whole.pdf"), *MakePdfText(target), doc.doc, target, PrintPageSetup{},
                                 &error))
      << platform::WideToUtf8Lossy(error);
  const struct {
    const char* writer;
    std::string whole;
  } kWritten[] = {
      {"the cairo linked in", hdxtest::ReadAll(dir.File("whole.pdf"))},
      {"cairo 1.16", CairoFixture("cairo-1.16.pdf")},
      {"cairo 1.18", CairoFixture("cairo-1.18.pdf")},
  };
  for (const auto& written : kWritten) {
    SCOPED_TRACE(written.writer);
    const std::string& whole = written.whole;
    // Pinned: cairo 1.18 writes object streams from 1.5 on.
    EXPECT_EQ(whole.substr(0, 9), "%PDF-1.4\n");
    std::string withoutObject = whole;
    const size_t header = withoutObject.find("\n3 0 obj\n");
    ASSERT_NE(header, std::string::npos);
    withoutObject[header + 3] = 'x';
    const size_t trailer = whole.rfind("trailer\n");
    ASSERT_NE(trailer, std::string::npos);
    const struct {
      const char* name;
      std::string bytes;
      bool complete;
    } kCases[] = {
        {"whole", whole, true},
        {"an object missing", withoutObject, false},
        {"no trailer", whole.substr(0, trailer), false},
    };
    for (const auto& c : kCases) {
      for (size_t chunk : {size_t{1}, size_t{7}, size_t{4096}, c.bytes.size()}) {
        SCOPED_TRACE(std::string(c.name) + " in writes of " + std::to_string(chunk));
        PdfObjectCheck check;
        for (size_t at = 0; at < c.bytes.size(); at += chunk) {
          const size_t length = std::min(chunk, c.bytes.size() - at);
          check.Add(reinterpret_cast<const unsigned char*>(c.bytes.data() + at), length);
        }
        EXPECT_EQ(c.complete, check.Complete());
      }
    }
    // Asked after each byte: only the last one completes the file.
    PdfObjectCheck check;
    for (size_t at = 0; at < whole.size(); ++at) {
      ASSERT_FALSE(check.Complete()) << "cut at " << at;
      check.Add(reinterpret_cast<const unsigned char*>(whole.data() + at), 1);
    }
    EXPECT_TRUE(check.Complete());
  }
}

}  // namespace
