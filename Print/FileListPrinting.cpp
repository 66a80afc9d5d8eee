#include "Print/FileListPrinting.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/printdlg.h>
#include <wx/weakref.h>

#include <cerrno>

#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Export/ExportSettings.h"
#include "Print/WxPrintSurface.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

namespace {

void Log(const wchar_t* line) { hdx::LibraryLogLine(LOG_CHANNEL_INFO, line); }


// A4 in twips.
constexpr hdx::TwipSize kA4{hdx::MmToTwips(210), hdx::MmToTwips(297)};

// The preview's frame: its closing reopens the print settings.
class CFileListPreviewFrame : public wxPreviewFrame {
 public:
  CFileListPreviewFrame(wxPrintPreview* preview, wxWindow* parent, std::function<void()> onClosed)
      : wxPreviewFrame(preview, parent, L"印刷プレビュー", wxDefaultPosition, wxSize(800, 700)),
        m_onClosed(std::move(onClosed)) {
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      Log(L"OnEndPrintPreview");
      if (m_onClosed) {
        // After the frame is gone, not while it closes.
        auto onClosed = m_onClosed;
        wxTheApp->CallAfter([onClosed] { onClosed(); });
      }
      Log(L"OnEndPrintPreview exit");
      event.Skip();
    });
  }

 private:
  std::function<void()> m_onClosed;
};

}  // namespace

wxPageSetupDialogData& SharedPageSetup() {
  static wxPageSetupDialogData data;
  return data;
}

hdx::PrintPageSetup CurrentPrintPageSetup() {
  const VantrelSys& sys = GetSys();
  hdx::PrintPageSetup setup;
  setup.marginTop = sys.options.MARGIN_UP;
  setup.marginLeft = sys.options.MARGIN_LEFT;
  setup.marginBottom = sys.options.MARGIN_BOTTOM;
  setup.marginRight = sys.options.MARGIN_RIGHT;
  setup.pageNumbers = sys.options.ENABLE_PAGENO != 0;
  setup.size = sys.printFields[hdx::EXPORT_SIZE] != 0;
  setup.updateTime = sys.printFields[hdx::EXPORT_UPDATE_TIME] != 0;
  setup.dateOnly = sys.printFields[hdx::EXPORT_DATE_ONLY] != 0;
  return setup;
}

CFileListPrintout::CFileListPrintout(const HDXDoc& doc, hdx::OutputTarget target, const hdx::PrintPageSetup& setup)
    : wxPrintout(L"Harrowdex"), m_doc(doc), m_target(std::move(target)), m_setup(setup) {}

CFileListPrintout::~CFileListPrintout() {
  if (m_catalogPrinter) Log(L"Delete Printer.");
  if (m_resultPrinter) Log(L"Delete SearchResultPrinter.");
}

void CFileListPrintout::Prepare(hdx::TwipSize page) {
  const LogFontW& font = GetSys().options.FontFileListPane;
  m_catalogPrinter.reset();
  m_resultPrinter.reset();
  if (m_target.searchResults) {
    Log(L"Create SearchResultPrinter.");
    m_surface = std::make_unique<WxPrintSurface>(font, WxPrintSurface::PointRounding::kTruncate);
    m_resultPrinter = std::make_unique<hdx::SearchResultPrinter>();
  } else {
    Log(L"Create Printer.");
    m_surface = std::make_unique<WxPrintSurface>(font, WxPrintSurface::PointRounding::kNearest);
    m_catalogPrinter = std::make_unique<hdx::CatalogTrvPrinter>();
  }
  m_surface->SetTarget(nullptr, 0, page);
  if (m_resultPrinter)
    m_resultPrinter->BeginPrinting(*m_surface, m_target.itemHits, m_setup);
  else
    m_catalogPrinter->BeginPrinting(*m_surface, m_doc, m_target.catalogIds, m_setup);
}

void CFileListPrintout::OnPreparePrinting() {
  int w = 0, h = 0;
  GetPageSizeMM(&w, &h);
  Prepare(w > 0 && h > 0 ? hdx::TwipSize{hdx::MmToTwips(w), hdx::MmToTwips(h)} : kA4);
}

void CFileListPrintout::OnBeginPrinting() {
  Log(L"OnBeginPrinting");
  wxPrintout::OnBeginPrinting();
  Log(L"OnBeginPrinting exit");
}

void CFileListPrintout::OnEndPrinting() {
  Log(L"OnEndPrinting");
  wxPrintout::OnEndPrinting();
  Log(L"OnEndPrinting exit");
}

int CFileListPrintout::PageCount() const {
  if (m_resultPrinter) return m_resultPrinter->PageCount();
  if (m_catalogPrinter) return m_catalogPrinter->PageCount();
  return 0;
}

void CFileListPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) {
  *minPage = *selPageFrom = 1;
  *maxPage = *selPageTo = std::max(1, PageCount());
}

bool CFileListPrintout::HasPage(int page) { return page >= 1 && page <= PageCount(); }

void CFileListPrintout::DrawPage(wxDC& dc, int ppi, int page) {
  if (!m_surface) return;
  m_surface->SetTarget(&dc, ppi, m_surface->PageSize());
  if (m_resultPrinter)
    m_resultPrinter->PrintPages(*m_surface, page);
  else if (m_catalogPrinter)
    m_catalogPrinter->PrintPages(*m_surface, page);
  m_surface->SetTarget(nullptr, 0, m_surface->PageSize());
}

bool CFileListPrintout::OnPrintPage(int page) {
  Log(L"OnDraw");
  wxDC* dc = GetDC();
  if (dc) {
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    // The preview's page is a bitmap of screen size, not the printer's
    // page: scale the printer's units down to it.
    int pageWidth = 0, pageHeight = 0, dcWidth = 0, dcHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    dc->GetSize(&dcWidth, &dcHeight);
    if (pageWidth > 0 && dcWidth > 0 && dcWidth != pageWidth) {
      const double scale = static_cast<double>(dcWidth) / pageWidth;
      dc->SetUserScale(scale, scale);
    }
    DrawPage(*dc, ppiY, page);
  }
  Log(L"OnDraw exit");
  return dc != nullptr;
}

bool PrintDocument(wxWindow* parent, const HDXDoc& doc) {
  wxPrintDialogData data(SharedPageSetup().GetPrintData());
  wxPrinter printer(&data);
  CFileListPrintout printout(doc, hdx::CurrentOutputTarget(), CurrentPrintPageSetup());
  const bool printed = printer.Print(parent, &printout, true);
  if (printed) SharedPageSetup().SetPrintData(printer.GetPrintDialogData().GetPrintData());
  return printed;
}

bool PreviewDocument(wxWindow* parent, const HDXDoc& doc, std::function<void()> onClosed) {
  wxPrintDialogData data(SharedPageSetup().GetPrintData());
  const hdx::OutputTarget target = hdx::CurrentOutputTarget();
  const hdx::PrintPageSetup setup = CurrentPrintPageSetup();
  auto* preview =
      new wxPrintPreview(new CFileListPrintout(doc, target, setup), new CFileListPrintout(doc, target, setup), &data);
  if (!preview->IsOk()) {
    delete preview;
    return false;
  }
  auto* frame = new CFileListPreviewFrame(preview, parent, std::move(onClosed));
  frame->Initialize();
  frame->Show();
  return true;
}

bool PrintDocumentToPdf(const std::wstring& path, const HDXDoc& doc, const hdx::OutputTarget& target,
                        const hdx::PrintPageSetup& setup, std::wstring* error) {
  CFileListPrintout printout(doc, target, setup);
  printout.Prepare(kA4);
  // cairo writes the PDF into the temporary file of an atomic save.
  const bool ok = platform::SaveFileAtomically(path, [&](platform::PosixFile& file) {
    const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
      auto* f = static_cast<platform::PosixFile*>(closure);
      return f->Write(data, length) == static_cast<int64_t>(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    };
    // Points: 72 per inch.
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(write, &file, kA4.width / 20.0, kA4.height / 20.0);
    cairo_t* cr = cairo_create(pdf);
    {
      wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
      wxGCDC dc(renderer ? renderer->CreateContextFromNativeContext(cr) : nullptr);
      for (int page = 1; page <= printout.PageCount(); ++page) {
        printout.DrawPage(dc, 72, page);
        dc.GetGraphicsContext()->Flush();
        cairo_show_page(cr);
      }
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const bool written = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return written && file.LastError() == 0;
  });
  if (!ok && error) *error = fqx::FormatSystemMessage(static_cast<unsigned>(errno));
  return ok;
}

void BindFileListPrinting(wxWindow* list, const HDXDoc& doc, int reopenCommand) {
  const HDXDoc* d = &doc;
  list->Bind(wxEVT_MENU, [list, d](wxCommandEvent&) { PrintDocument(wxGetTopLevelParent(list), *d); }, wxID_PRINT);
  list->Bind(
      wxEVT_MENU,
      [list, d, reopenCommand](wxCommandEvent&) {
        wxWindow* top = wxGetTopLevelParent(list);
        wxWeakRef<wxWindow> owner(top);
        PreviewDocument(top, *d, [owner, reopenCommand] {
          if (owner) wxQueueEvent(owner.get(), new wxCommandEvent(wxEVT_MENU, reopenCommand));
        });
      },
      wxID_PREVIEW);
  list->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, wxID_PRINT);
  list->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, wxID_PREVIEW);
}
