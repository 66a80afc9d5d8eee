// Printing the file list's document: the job picks the catalog printer or
// the search-result printer by the print target, counts the pages once and
// draws each page it is asked for. Printing goes through GTK's print dialog
// (a printer or a file), the preview through wx's preview frame; a PDF is
// drawn without them (Print/PdfPrinting.h). UI thread only.
#pragma once

#include <wx/print.h>

#include <functional>
#include <memory>
#include <string>

#include "Export/OutputTarget.h"
#include "Print/PrintJob.h"

class HDXDoc;
class WxPrintSurface;
class wxPageSetupDialogData;

// The page setup shared by the printer setup, printing and the preview.
wxPageSetupDialogData& SharedPageSetup();
// Its paper in twips, turned as it is printed; A4 while it names none.
hdx::TwipSize SharedPageSize();

// The margins and page-number switch of the options and the print
// switches of the system object.
hdx::PrintPageSetup CurrentPrintPageSetup();

class CFileListPrintout : public wxPrintout {
 public:
  CFileListPrintout(const HDXDoc& doc, hdx::OutputTarget target, const hdx::PrintPageSetup& setup);
  ~CFileListPrintout() override;

  void OnPreparePrinting() override;
  void OnBeginPrinting() override;
  void OnEndPrinting() override;
  void GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) override;
  bool HasPage(int page) override;
  bool OnPrintPage(int page) override;

  int PageCount() const { return m_job.PageCount(); }
  // Counts the pages for a page of `page` twips without any context.
  void Prepare(hdx::TwipSize page);
  // Draws page `page` on `dc`, which has `ppi` units per inch.
  void DrawPage(wxDC& dc, int ppi, int page);
  // The job and the surface it measures on (for checks of the layout).
  const hdx::PrintJob& Job() const { return m_job; }
  WxPrintSurface* Surface() { return m_surface.get(); }

 private:
  hdx::PrintJob m_job;
  std::unique_ptr<WxPrintSurface> m_surface;
};

// Whether the shared page has room for a line of the current print
// target of `doc` with `setup` (PrintJob::HasRoom); says why not when it
// has none.
bool CheckPrintRoom(const HDXDoc& doc, const hdx::PrintPageSetup& setup);

// Prints with the print dialog; false when cancelled or failed, or refused
// by CheckPrintRoom.
bool PrintDocument(wxWindow* parent, const HDXDoc& doc);
// Opens the preview frame, unless CheckPrintRoom refuses; `onClosed` runs
// when the frame closes.
bool PreviewDocument(wxWindow* parent, const HDXDoc& doc, std::function<void()> onClosed);
// Makes `list` carry out ID_FILE_PRINT and ID_FILE_PRINT_PREVIEW (wx's
// print and preview ids) for `doc`; closing a preview sends the command
// `reopenCommand` to the list's top-level window.
void BindFileListPrinting(wxWindow* list, const HDXDoc& doc, int reopenCommand);
