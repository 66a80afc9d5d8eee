// A printout drawn into a PDF file: the pages the preview shows, on A4,
// without a display.
#pragma once

#include <memory>
#include <string>

#include "Export/OutputTarget.h"
#include "Print/PrintLayout.h"
#include "Print/PrintText.h"

class HDXDoc;

namespace hdx {

// A4 in twips.
constexpr TwipSize kA4Page{MmToTwips(210), MmToTwips(297)};

// The text a PDF of `target` is drawn with: the file list's font of the
// settings, rounded as the job of `target` rounds it, its fonts loaded at
// once (Failure() tells when they could not be). Made before a large
// document is read, the font system sets itself up (its configuration,
// caches and thread, whose failed allocations end the process) while
// memory is plentiful.
std::unique_ptr<PrintText> MakePdfText(const OutputTarget& target);

// Draws every page of the job for `target` on A4 into a PDF file at `path`
// with `text` (MakePdfText). A file is replaced only when every page was
// drawn whole, with its text; a FIFO or device is written into directly
// (platform::WriteOutputFile). False with the reason in `*error`:
// OutputFailureReason for a failed write, kNoMemoryText when memory ran
// out (a PDF missing an object, its fonts' that cairo could not embed,
// is told so too), kPrintNoRoomText for margins that leave no room for a
// line (nothing is written then), else why the fonts or cairo failed. It
// stops at the first failure.
bool PrintDocumentToPdf(const std::wstring& path, PrintText& text, const HDXDoc& doc, const OutputTarget& target,
                        const PrintPageSetup& setup, std::wstring* error);

}  // namespace hdx
