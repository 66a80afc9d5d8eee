#include "Print/PdfPrinting.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <new>

#include "Export/ExportFile.h"
#include "Main/HDXSys.h"
#include "Print/CairoPrintSurface.h"
#include "Print/PdfObjectCheck.h"
#include "Print/PrintJob.h"
#include "platform/posix_file.h"
#include "util/NoMemoryText.h"

namespace hdx {

std::unique_ptr<PrintText> MakePdfText(const OutputTarget& target) {
  auto text = std::make_unique<PrintText>(
      PrintFontFromLogFont(GetSys().options.FontFileListPane, PrintJob::RoundingFor(target)));
  // A character no font has sends the font system through its whole sorted
  // list of fonts, which it sorts on a thread of its own while the caller
  // goes on: measured here, the sorting is over before the document is
  // read, and does not run short of memory beside it.
  for (PrintFont font : {PrintFont::kNormal, PrintFont::kTitle}) text->Measure(font, L"8\x0378");
  return text;
}

bool PrintDocumentToPdf(const std::wstring& path, PrintText& text, const HDXDoc& doc, const OutputTarget& target,
                        const PrintPageSetup& setup, std::wstring* error) {
  std::wstring failure;
  bool ok = false;
  try {
    failure = text.Failure();
    PrintJob job(doc, target, setup);
    CairoPrintSurface surface(text, kA4Page);
    if (failure.empty()) job.Prepare(surface);
    if (failure.empty()) failure = surface.Failure();
    // A page without room for a line lays out no page at all.
    if (failure.empty() && job.PageCount() == 0) failure = kPrintNoRoomText;
    // cairo writes the PDF into the new file of an atomic save, or into a
    // FIFO or device directly.
    if (failure.empty()) ok = platform::WriteOutputFile(path, [&](platform::PosixFile& file, platform::OutputWay) {
      struct Output {
        platform::PosixFile& file;
        PdfObjectCheck check;
      } output{file, {}};
      const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<Output*>(closure);
        try {
          out->check.Add(data, length);
        } catch (const std::bad_alloc&) {
          return CAIRO_STATUS_NO_MEMORY;
        }
        return out->file.Write(data, length) == static_cast<int64_t>(length) ? CAIRO_STATUS_SUCCESS
                                                                              : CAIRO_STATUS_WRITE_ERROR;
      };
      // Points, 72 per inch; drawn in twips.
      constexpr double kTwipsPerPoint = kTwipsPerInch / 72.0;
      cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(write, &output, kA4Page.width / kTwipsPerPoint,
                                                                 kA4Page.height / kTwipsPerPoint);
      // The check follows PDF 1.4's layout, which every cairo writes; from
      // 1.5 on, cairo 1.18 packs most objects into compressed streams.
      cairo_pdf_surface_restrict_to_version(pdf, CAIRO_PDF_VERSION_1_4);
      cairo_t* cr = cairo_create(pdf);
      cairo_scale(cr, 1 / kTwipsPerPoint, 1 / kTwipsPerPoint);
      surface.SetTarget(cr);
      // A failed page would leave the rest blank or without text: the first
      // one ends the PDF.
      for (int page = 1; page <= job.PageCount() && failure.empty(); ++page) {
        job.DrawPage(surface, page);
        cairo_show_page(cr);
        failure = surface.Failure();
      }
      surface.SetTarget(nullptr);
      cairo_destroy(cr);
      cairo_surface_finish(pdf);
      const cairo_status_t status = cairo_surface_status(pdf);
      cairo_surface_destroy(pdf);
      // A failed write is told by its error number.
      if (file.LastError() != 0) {
        failure.clear();
        return false;
      }
      if (failure.empty() && status != CAIRO_STATUS_SUCCESS) failure = CairoStatusText(status);
      // An object missing is a font whose embedding cairo could not
      // allocate (see PdfObjectCheck): the drawing had loaded its glyphs.
      if (failure.empty() && !output.check.Complete()) failure = kNoMemoryText;
      return failure.empty();
    });
  } catch (const std::bad_alloc&) {
    failure = kNoMemoryText;
    ok = false;
  }
  if (!ok && error) *error = failure.empty() ? OutputFailureReason(path, errno) : failure;
  return ok;
}

}  // namespace hdx
