// One print job of the document: the catalog printer or the search-result
// printer, picked by the target, its pages counted once on a surface and
// then drawn one by one on any surface that measures alike (the printer's,
// the preview's, a PDF's). No window code, so a PDF needs no display.
#pragma once

#include <memory>

#include "Export/OutputTarget.h"
#include "Print/CatalogPrinters.h"
#include "Print/PrintText.h"

class HDXDoc;

namespace hdx {

class PrintJob {
 public:
  PrintJob(const HDXDoc& doc, OutputTarget target, const PrintPageSetup& setup);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // How the list's font record becomes points for the printer of a job
  // for `target`, and for this job's.
  static PointRounding RoundingFor(const OutputTarget& target) {
    return target.searchResults ? PointRounding::kTruncate : PointRounding::kNearest;
  }
  PointRounding Rounding() const { return RoundingFor(m_target); }
  // Whether a page of `surface` has room for a line of this job's listing
  // (PrintPageHasRoom); measures without laying out.
  bool HasRoom(PrintSurface& surface) const;
  // Makes the printer anew and counts the pages on `surface`.
  void Prepare(PrintSurface& surface);
  // At least 1 once prepared on a page with room for a line; else 0.
  int PageCount() const;
  // Page `page` (from 1); nothing before Prepare or beyond the count.
  void DrawPage(PrintSurface& surface, int page) const;

 private:
  const HDXDoc& m_doc;
  OutputTarget m_target;
  PrintPageSetup m_setup;
  std::unique_ptr<CatalogTrvPrinter> m_catalogPrinter;
  std::unique_ptr<SearchResultPrinter> m_resultPrinter;
};

}  // namespace hdx
