/*
 * Connects the file list's print job to wxWidgets printing and preview. One process-wide page
 * setup is shared by the page setup dialog, printing and the room check, and CurrentPrintPageSetup
 * copies the margins and print switches from the system object on each call. CFileListPrintout
 * wraps a PrintJob: Prepare builds a measuring surface and counts the pages, and each page is then
 * drawn by pointing that surface at the DC and detaching it afterwards. PrintDocument and
 * PreviewDocument both stop when CheckPrintRoom refuses. The preview frame posts its close
 * callback, which BindFileListPrinting turns into a queued command to the list's top-level window.
 */
#include "Print/FileListPrinting.h"

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/printdlg.h>
#include <wx/weakref.h>

#include <utility>

#include "Export/ExportSettings.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/Prompter.h"
#include "Print/PdfPrinting.h"
#include "Print/WxPrintSurface.h"
#include "libfqx/log/fqx_logging.h"
#include "ui/WhenShown.h"

namespace {

// Writes one line to the library log's info channel, which traces the printing callbacks.
void Log(const wchar_t* line) { hdx::LibraryLogLine(LOG_CHANNEL_INFO, line); }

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
        // The lambda captures the copy rather than this, because the frame and its member are
        // destroyed before CallAfter runs the callback.
        wxTheApp->CallAfter([onClosed] { onClosed(); });
      }
      Log(L"OnEndPrintPreview exit");
      // Skipping lets wxPreviewFrame's own close handling still run and destroy the frame.
      event.Skip();
    });
  }

  // The null check covers a frame whose preview canvas has not been created.
  void TakeKeyboard() {
    Raise();
    if (m_previewCanvas) m_previewCanvas->SetFocus();
  }

 private:
  std::function<void()> m_onClosed;
};

}  // namespace

// A function-local static, so one page setup lives for the whole process and is created on first
// use.
wxPageSetupDialogData& SharedPageSetup() {
  static wxPageSetupDialogData data;
  return data;
}

hdx::TwipSize SharedPageSize() {
  wxSize mm = SharedPageSetup().GetPaperSize();
  // A setup with no paper chosen reports zero, which falls back to A4, 210 by 297 mm.
  if (mm.x <= 0 || mm.y <= 0) mm = wxSize(210, 297);
  // In landscape, A4's 210 by 297 becomes 297 by 210 before conversion to twips, while a paper
  // already wider than tall is left as it is.
  if (SharedPageSetup().GetPrintData().GetOrientation() == wxLANDSCAPE && mm.x < mm.y) std::swap(mm.x, mm.y);
  return {hdx::MmToTwips(mm.x), hdx::MmToTwips(mm.y)};
}

hdx::PrintPageSetup CurrentPrintPageSetup() {
  const VantrelSys& sys = GetSys();
  hdx::PrintPageSetup setup;
  setup.marginTop = sys.options.MARGIN_UP;
  setup.marginLeft = sys.options.MARGIN_LEFT;
  setup.marginBottom = sys.options.MARGIN_BOTTOM;
  setup.marginRight = sys.options.MARGIN_RIGHT;
  setup.pageNumbers = sys.options.ENABLE_PAGENO != 0;
  // Each print switch is on when its field in printFields is nonzero.
  setup.size = sys.printFields[hdx::EXPORT_SIZE] != 0;
  setup.updateTime = sys.printFields[hdx::EXPORT_UPDATE_TIME] != 0;
  setup.dateOnly = sys.printFields[hdx::EXPORT_DATE_ONLY] != 0;
  return setup;
}

CFileListPrintout::CFileListPrintout(const HDXDoc& doc, hdx::OutputTarget target, const hdx::PrintPageSetup& setup)
    : wxPrintout(L"Harrowdex"), m_job(doc, std::move(target), setup) {}

CFileListPrintout::~CFileListPrintout() = default;

// Must run before PageCount, HasPage or DrawPage mean anything, and DrawPage does nothing until it
// has. Each call replaces the surface and counts the pages again for `page`.
void CFileListPrintout::Prepare(hdx::TwipSize page) {
  m_surface = std::make_unique<WxPrintSurface>(GetSys().options.FontFileListPane, m_job.Rounding());
  m_surface->SetTarget(nullptr, 0, page);
  m_job.Prepare(*m_surface);
}

void CFileListPrintout::OnPreparePrinting() {
  int w = 0, h = 0;
  // wx fills in the printer's page in millimetres; a zero or negative size falls back to kA4Page.
  GetPageSizeMM(&w, &h);
  Prepare(w > 0 && h > 0 ? hdx::TwipSize{hdx::MmToTwips(w), hdx::MmToTwips(h)} : hdx::kA4Page);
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

// A job with no pages still reports 1 as the maximum, so the dialog gets a valid range, and
// HasPage then refuses page 1.
void CFileListPrintout::GetPageInfo(int* minPage, int* maxPage, int* selPageFrom, int* selPageTo) {
  *minPage = *selPageFrom = 1;
  *maxPage = *selPageTo = std::max(1, PageCount());
}

bool CFileListPrintout::HasPage(int page) { return page >= 1 && page <= PageCount(); }

void CFileListPrintout::DrawPage(wxDC& dc, int ppi, int page) {
  if (!m_surface) return;
  // The page size from Prepare is kept. The surface is detached after drawing, so it never holds a
  // DC beyond this call.
  m_surface->SetTarget(&dc, ppi, m_surface->PageSize());
  m_job.DrawPage(*m_surface, page);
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
    // For example, a printer page 4960 pixels wide drawn into an 800-pixel preview bitmap gets a
    // scale of 800/4960, about 0.161, on both axes. When printing directly, the sizes match and no
    // scale is set.
    if (pageWidth > 0 && dcWidth > 0 && dcWidth != pageWidth) {
      const double scale = static_cast<double>(dcWidth) / pageWidth;
      dc->SetUserScale(scale, scale);
    }
    // Only the vertical resolution is passed as the units per inch.
    DrawPage(*dc, ppiY, page);
  }
  Log(L"OnDraw exit");
  // Returning false when wx gave no DC makes wx stop the print job.
  return dc != nullptr;
}

// The check uses a temporary surface on the shared page size with the current output target, so it
// can run before any printout exists.
bool CheckPrintRoom(const HDXDoc& doc, const hdx::PrintPageSetup& setup) {
  const hdx::OutputTarget target = hdx::CurrentOutputTarget();
  WxPrintSurface surface(GetSys().options.FontFileListPane, hdx::PrintJob::RoundingFor(target));
  surface.SetTarget(nullptr, 0, SharedPageSize());
  if (hdx::PrintJob(doc, target, setup).HasRoom(surface)) return true;
  hdx::GetPrompter().Message(hdx::kPrintNoRoomText, L"Warning", hdx::MessageButtons::Ok, hdx::MessageIcon::Warning);
  return false;
}

bool PrintDocument(wxWindow* parent, const HDXDoc& doc) {
  const hdx::PrintPageSetup setup = CurrentPrintPageSetup();
  if (!CheckPrintRoom(doc, setup)) return false;
  // The dialog works on a copy, so a cancelled print leaves the shared setup unchanged; only a
  // successful print writes the printer's choices back.
  wxPrintDialogData data(SharedPageSetup().GetPrintData());
  wxPrinter printer(&data);
  CFileListPrintout printout(doc, hdx::CurrentOutputTarget(), setup);
  const bool printed = printer.Print(parent, &printout, true);
  if (printed) SharedPageSetup().SetPrintData(printer.GetPrintDialogData().GetPrintData());
  return printed;
}

bool PreviewDocument(wxWindow* parent, const HDXDoc& doc, std::function<void()> onClosed) {
  const hdx::PrintPageSetup setup = CurrentPrintPageSetup();
  if (!CheckPrintRoom(doc, setup)) return false;
  wxPrintDialogData data(SharedPageSetup().GetPrintData());
  const hdx::OutputTarget target = hdx::CurrentOutputTarget();
  auto* preview =
      new wxPrintPreview(new CFileListPrintout(doc, target, setup), new CFileListPrintout(doc, target, setup), &data);
  if (!preview->IsOk()) {
    // Deleting the preview also deletes both printouts.
    delete preview;
    return false;
  }
  // The frame takes the preview and is destroyed by wx when it closes, so it is never deleted
  // here.
  auto* frame = new CFileListPreviewFrame(preview, parent, std::move(onClosed));
  frame->Initialize();
  frame->Show();
  // The window manager leaves the keyboard with the window the print
  // settings closed back to, which the preview has just disabled; the
  // preview asks for it once it is on the screen.
  hdx::CallWhenShown(frame, [frame] { frame->TakeKeyboard(); });
  return true;
}

void BindFileListPrinting(wxWindow* list, const HDXDoc& doc, int reopenCommand) {
  // The handlers keep only this pointer, so `doc` must outlive the list's bindings.
  const HDXDoc* d = &doc;
  list->Bind(wxEVT_MENU, [list, d](wxCommandEvent&) { PrintDocument(wxGetTopLevelParent(list), *d); }, wxID_PRINT);
  list->Bind(
      wxEVT_MENU,
      [list, d, reopenCommand](wxCommandEvent&) {
        wxWindow* top = wxGetTopLevelParent(list);
        // The top-level window may be gone before the preview closes; the weak reference then
        // reads null and the reopen command is dropped.
        wxWeakRef<wxWindow> owner(top);
        PreviewDocument(top, *d, [owner, reopenCommand] {
          if (owner) wxQueueEvent(owner.get(), new wxCommandEvent(wxEVT_MENU, reopenCommand));
        });
      },
      wxID_PREVIEW);
  // Both commands stay enabled whatever the list's state.
  list->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, wxID_PRINT);
  list->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, wxID_PREVIEW);
}
