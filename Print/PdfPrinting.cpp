#include "Print/PdfPrinting.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>

#include "Export/ExportFile.h"
#include "Main/HDXSys.h"
#include "Print/CairoPrintSurface.h"
#include "Print/PrintJob.h"
#include "platform/posix_file.h"

namespace hdx {

bool PrintDocumentToPdf(const std::wstring& path, const HDXDoc& doc, const OutputTarget& target,
                        const PrintPageSetup& setup, std::wstring* error) {
  PrintJob job(doc, target, setup);
  PrintText text(PrintFontFromLogFont(GetSys().options.FontFileListPane, job.Rounding()));
  CairoPrintSurface surface(text, kA4Page);
  job.Prepare(surface);
  // cairo writes the PDF into the new file of an atomic save, or into a
  // FIFO or device directly.
  const bool ok = platform::WriteOutputFile(path, [&](platform::PosixFile& file, platform::OutputWay) {
    const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
      auto* f = static_cast<platform::PosixFile*>(closure);
      return f->Write(data, length) == static_cast<int64_t>(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    };
    // Points, 72 per inch; drawn in twips.
    constexpr double kTwipsPerPoint = kTwipsPerInch / 72.0;
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(write, &file, kA4Page.width / kTwipsPerPoint,
                                                               kA4Page.height / kTwipsPerPoint);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, 1 / kTwipsPerPoint, 1 / kTwipsPerPoint);
    surface.SetTarget(cr);
    for (int page = 1; page <= job.PageCount(); ++page) {
      job.DrawPage(surface, page);
      cairo_show_page(cr);
    }
    surface.SetTarget(nullptr);
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const bool written = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return written && file.LastError() == 0;
  });
  if (!ok && error) *error = OutputFailureReason(path, errno);
  return ok;
}

}  // namespace hdx
