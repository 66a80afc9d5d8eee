// The export commands of the main window: the output settings, the save
// prompt and the writer's own option (separator or colour scheme), the
// writer, and the outcome box. The switches become the system object's
// export switches only after a successful export. UI thread only.
#pragma once

#include <functional>
#include <string>

class HDXDoc;
class wxWindow;

namespace hdx {

enum class ExportFormat { kCsv, kHtml };

// Asks for the file to write; false when cancelled.
using ExportPathChooser = std::function<bool(std::wstring* path)>;

// True when the file was written. A cancelled step ends it silently. A file
// chosen that is the document's own file `documentPath` (empty for a
// document never saved) is refused.
bool RunExportCommand(wxWindow* parent, HDXDoc& doc, ExportFormat format, const ExportPathChooser& choosePath,
                      const std::wstring& documentPath = std::wstring());

}  // namespace hdx
