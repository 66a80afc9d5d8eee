// Printing the file list's document: the job picks the catalog printer or
// the search-result printer by the print target, counts the pages once and
// draws each page it is asked for. Printing goes through GTK's print dialog
// (a printer or a file), the preview through wx's preview frame, and a PDF
// can be drawn directly on a cairo PDF surface. UI thread only.
#pragma once

#include <wx/print.h>

#include <functional>
#include <memory>
#include <string>

#include "Print/CatalogPrinters.h"
#include "Export/OutputTarget.h"

class HDXDoc;
class WxPrintSurface;
class wxPageSetupDialogData;

// The page setup shared by the printer setup, printing and the preview.
wxPageSetupDialogData& SharedPageSetup();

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

  int PageCount() const;
  // Counts the pages for a page of `page` twips without any context.
  void Prepare(hdx::TwipSize page);
  // Draws page `page` on `dc`, which has `ppi` units per inch.
  void DrawPage(wxDC& dc, int ppi, int page);

 private:
  const HDXDoc& m_doc;
  hdx::OutputTarget m_target;
  hdx::PrintPageSetup m_setup;
  std::unique_ptr<WxPrintSurface> m_surface;
  std::unique_ptr<hdx::CatalogTrvPrinter> m_catalogPrinter;
  std::unique_ptr<hdx::SearchResultPrinter> m_resultPrinter;
};

// Prints with the print dialog; false when cancelled or failed.
bool PrintDocument(wxWindow* parent, const HDXDoc& doc);
// Opens the preview frame; `onClosed` runs when the frame closes.
bool PreviewDocument(wxWindow* parent, const HDXDoc& doc, std::function<void()> onClosed);
// Draws every page on A4 into a PDF file at `path` through cairo; false
// with the reason in `*error`.
bool PrintDocumentToPdf(const std::wstring& path, const HDXDoc& doc, const hdx::OutputTarget& target,
                        const hdx::PrintPageSetup& setup, std::wstring* error);

// Makes `list` carry out ID_FILE_PRINT and ID_FILE_PRINT_PREVIEW (wx's
// print and preview ids) for `doc`; closing a preview sends the command
// `reopenCommand` to the list's top-level window.
void BindFileListPrinting(wxWindow* list, const HDXDoc& doc, int reopenCommand);
