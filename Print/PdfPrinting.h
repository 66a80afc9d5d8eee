// A printout drawn into a PDF file: the pages the preview shows, on A4,
// without a display.
#pragma once

#include <string>

#include "Export/OutputTarget.h"
#include "Print/PrintLayout.h"

class HDXDoc;

namespace hdx {

// A4 in twips.
constexpr TwipSize kA4Page{MmToTwips(210), MmToTwips(297)};

// Draws every page of the job for `target` on A4 into a PDF file at `path`,
// with the file list's font of the settings. A file is replaced only when
// it was written whole; a FIFO or device is written into directly
// (platform::WriteOutputFile). False with the reason in `*error`.
bool PrintDocumentToPdf(const std::wstring& path, const HDXDoc& doc, const OutputTarget& target,
                        const PrintPageSetup& setup, std::wstring* error);

}  // namespace hdx
