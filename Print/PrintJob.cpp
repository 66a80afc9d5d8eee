/*
 * Owns at most one printer at a time, either the search-result printer or the catalog printer, as
 * the target's searchResults flag picks. Prepare must run before PageCount and DrawPage give
 * anything, and each Prepare drops the previous printer first. HasRoom needs neither printer: it
 * measures from the largest size that the chosen printer's class finds for the target.
 */
#include "Print/PrintJob.h"

#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx {

namespace {

void Log(const wchar_t* line) { LibraryLogLine(LOG_CHANNEL_INFO, line); }

}  // namespace

PrintJob::PrintJob(const HDXDoc& doc, OutputTarget target, const PrintPageSetup& setup)
    : m_doc(doc), m_target(std::move(target)), m_setup(setup) {}

PrintJob::~PrintJob() {
  // The destructor only logs; the unique_ptr members free the printers.
  if (m_catalogPrinter) Log(L"Delete Printer.");
  if (m_resultPrinter) Log(L"Delete SearchResultPrinter.");
}

bool PrintJob::HasRoom(PrintSurface& surface) const {
  uint64_t maxSize = 0;
  // Without a size column the largest size does not matter, so 0 spares grouping the hits or
  // walking the catalog.
  if (m_setup.size)
    maxSize = m_target.searchResults
                  ? SearchResultPrinter::FindMaxSize(SearchResultPrinter::GroupHits(m_target.itemHits))
                  : CatalogTrvPrinter::FindMaxSize(m_doc, m_target.catalogIds);
  return PrintPageHasRoom(surface, m_setup, maxSize);
}

void PrintJob::Prepare(PrintSurface& surface) {
  m_catalogPrinter.reset();
  m_resultPrinter.reset();
  if (m_target.searchResults) {
    Log(L"Create SearchResultPrinter.");
    m_resultPrinter = std::make_unique<SearchResultPrinter>();
    m_resultPrinter->BeginPrinting(surface, m_target.itemHits, m_setup);
  } else {
    Log(L"Create Printer.");
    m_catalogPrinter = std::make_unique<CatalogTrvPrinter>();
    m_catalogPrinter->BeginPrinting(surface, m_doc, m_target.catalogIds, m_setup);
  }
}

int PrintJob::PageCount() const {
  // With neither printer, as before Prepare, the count is 0, and DrawPage then draws nothing.
  if (m_resultPrinter) return m_resultPrinter->PageCount();
  if (m_catalogPrinter) return m_catalogPrinter->PageCount();
  return 0;
}

void PrintJob::DrawPage(PrintSurface& surface, int page) const {
  if (m_resultPrinter)
    m_resultPrinter->PrintPages(surface, page);
  else if (m_catalogPrinter)
    m_catalogPrinter->PrintPages(surface, page);
}

}  // namespace hdx
