// The print settings dialog, the print settings command with its preview
// flag, the preview frame, and the preview's pages against a PDF's.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/cmndata.h>
#include <wx/frame.h>
#include <wx/print.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "../Export/ExportFixture.h"
#include "../Print/PageRecorder.h"
#include "Export/ExportInfoDlg.h"
#include "Main/HDXSys.h"
#include "Print/CairoPrintSurface.h"
#include "Print/FileListPrinting.h"
#include "Print/PdfPrinting.h"
#include "Print/PrintCommands.h"
#include "Print/PrintConfigDlg.h"
#include "Print/WxPrintSurface.h"
#include "platform/codepage.h"
#include "support/GuiTest.h"
#include "support/scoped_time_zone.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;

// Forwards to guitest::WhenModal. The tests register the script before calling the command that
// shows the dialog, and a script may register the next one, as the target dialog does for the
// settings dialog.
template <class T>
void WhenShown(std::function<void(T&)> script) {
  guitest::WhenModal<T>(std::move(script));
}

// SetUp saves the global margins, the page-number flag, the print fields and the shared page's
// orientation, then sets known margins of 10, 20, 30 and 40. TearDown puts all of them back and
// clears the output targets, so each test may change this global state freely.
class PrintDialogs : public testing::Test {
 protected:
  void SetUp() override {
    Options& o = GetSys().options;
    // The order is up, left, bottom, right, page number; TearDown reads m_saved by index in that
    // same order.
    m_saved = {o.MARGIN_UP, o.MARGIN_LEFT, o.MARGIN_BOTTOM, o.MARGIN_RIGHT, o.ENABLE_PAGENO};
    o.MARGIN_UP = 10;
    o.MARGIN_LEFT = 20;
    o.MARGIN_BOTTOM = 30;
    o.MARGIN_RIGHT = 40;
    o.ENABLE_PAGENO = 0;
    m_printFields = GetSys().printFields;
    m_orientation = SharedPageSetup().GetPrintData().GetOrientation();
  }
  void TearDown() override {
    // The tests create parent and preview frames with new and never delete them, so every window
    // must be gone here before the settings they use are restored.
    EXPECT_TRUE(guitest::DestroyAllWindows());
    Options& o = GetSys().options;
    o.MARGIN_UP = m_saved[0];
    o.MARGIN_LEFT = m_saved[1];
    o.MARGIN_BOTTOM = m_saved[2];
    o.MARGIN_RIGHT = m_saved[3];
    o.ENABLE_PAGENO = m_saved[4];
    GetSys().printFields = m_printFields;
    SharedPageSetup().GetPrintData().SetOrientation(m_orientation);
    GetSys().outputCatalogIds.clear();
    GetSys().outputSearchResults = 0;
  }
  // ChangeValue sets the text without sending a text-changed event, so only what the dialog reads
  // on its buttons counts.
  static void Type(wxWindow* dialog, int id, const wchar_t* text) { guitest::TextCtrl(dialog, id)->ChangeValue(text); }

  std::array<int32_t, 5> m_saved{};
  ExportSwitches m_printFields{};
  wxPrintOrientation m_orientation = wxPORTRAIT;
  hdxtest::ScopedTimeZone m_zone;
  hdxtest::TempDir m_dir;
  exporttest::ExportDoc m_doc;
  hdxtest::ScriptedPrompter m_prompter;
  ScopedPrompter m_scope{m_prompter};
};

// Empty text and text with a leading non-digit both give 0. A number past the int range clamps to
// INT32_MAX rather than wrapping.
TEST(PrintConfigText, MarginsAreDigitsClampedOrZero) {
  EXPECT_EQ(ParseMarginText(L""), 0);
  EXPECT_EQ(ParseMarginText(L"15"), 15);
  EXPECT_EQ(ParseMarginText(L"99999999999999999999"), INT32_MAX);
  EXPECT_EQ(ParseMarginText(L"x1"), 0);
}

// The first dialog lives in its own block, so it is destroyed before the second one opens. Cancel
// drops the typed 77. Preview stores 77, the emptied right margin as 0, and the checked
// page-number box as 1.
TEST_F(PrintDialogs, CancelKeepsTheMarginsAndThePreviewStoresThem) {
  Options& o = GetSys().options;
  {
    CPrintConfigDlg dialog(nullptr, o, m_doc.doc);
    EXPECT_EQ(guitest::TextCtrl(&dialog, CPrintConfigDlg::IDC_MARGIN_LEFT)->GetValue(), L"20");
    EXPECT_EQ(guitest::TextCtrl(&dialog, CPrintConfigDlg::IDC_MARGIN_UP)->GetValue(), L"10");
    EXPECT_EQ(guitest::RunModal(dialog,
                                [&] {
                                  Type(&dialog, CPrintConfigDlg::IDC_MARGIN_UP, L"77");
                                  guitest::Click(&dialog, wxID_CANCEL);
                                }),
              wxID_CANCEL);
    EXPECT_EQ(o.MARGIN_UP, 10);
  }
  CPrintConfigDlg dialog(nullptr, o, m_doc.doc);
  EXPECT_EQ(guitest::RunModal(dialog,
                              [&] {
                                Type(&dialog, CPrintConfigDlg::IDC_MARGIN_UP, L"77");
                                Type(&dialog, CPrintConfigDlg::IDC_MARGIN_RIGHT, L"");
                                wxDynamicCast(dialog.FindWindow(CPrintConfigDlg::IDC_PAGENO), wxCheckBox)->SetValue(true);
                                guitest::Click(&dialog, CPrintConfigDlg::IDC_PREVIEW);
                              }),
            CPrintConfigDlg::kPreviewResult);
  EXPECT_EQ(o.MARGIN_UP, 77);
  EXPECT_EQ(o.MARGIN_RIGHT, 0);
  EXPECT_EQ(o.ENABLE_PAGENO, 1);
}

// OK sends a wxID_PRINT menu command to the parent frame, which counts it, and stores the typed
// left margin.
TEST_F(PrintDialogs, PrintSendsThePrintCommandToTheParent) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, L"parent");
  int printed = 0;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++printed; }, wxID_PRINT);
  CPrintConfigDlg dialog(frame, GetSys().options, m_doc.doc);
  EXPECT_EQ(guitest::RunModal(dialog,
                              [&] {
                                Type(&dialog, CPrintConfigDlg::IDC_MARGIN_LEFT, L"5");
                                guitest::Click(&dialog, wxID_OK);
                              }),
            wxID_OK);
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(GetSys().options.MARGIN_LEFT, 5);
}

// The first run shows the target dialog and then the settings dialog; Preview there gives
// kPreview, sets the flag to 1 and keeps the chosen fields and catalogs. With the flag at 1, the
// second run opens the settings dialog directly, and its Cancel resets the flag to 0. With the
// flag at 0, the third run shows the target dialog again.
TEST_F(PrintDialogs, APendingPreviewSkipsTheTargetDialog) {
  int flag = 0;
  WhenShown<CExportInfoDlg>([](CExportInfoDlg& target) {
    EXPECT_EQ(target.SwitchBox(EXPORT_COMMENT), nullptr);  // the print template
    target.SwitchBox(EXPORT_SIZE)->SetValue(false);
    guitest::Click(&target, wxID_OK);
    WhenShown<CPrintConfigDlg>([](CPrintConfigDlg& config) { guitest::Click(&config, CPrintConfigDlg::IDC_PREVIEW); });
  });
  EXPECT_EQ(RunPrintSettingCommand(nullptr, m_doc.doc, &flag), PrintSettingOutcome::kPreview);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(GetSys().printFields[EXPORT_SIZE], 0);
  EXPECT_EQ(GetSys().outputCatalogIds, (std::vector<uint32_t>{1, 2}));

  // Straight to the settings, which end without the preview.
  WhenShown<CPrintConfigDlg>([](CPrintConfigDlg& config) { guitest::Click(&config, wxID_CANCEL); });
  EXPECT_EQ(RunPrintSettingCommand(nullptr, m_doc.doc, &flag), PrintSettingOutcome::kCancelled);
  EXPECT_EQ(flag, 0);

  // A cancelled target dialog ends the command.
  WhenShown<CExportInfoDlg>([](CExportInfoDlg& target) { guitest::Click(&target, wxID_CANCEL); });
  EXPECT_EQ(RunPrintSettingCommand(nullptr, m_doc.doc, &flag), PrintSettingOutcome::kCancelled);
}

// Whether the shared page with `setup` has room for a line of the current
// print target of `doc`, without asking anything.
bool RoomOnSharedPage(const HDXDoc& doc, const PrintPageSetup& setup) {
  // Builds a surface with the file list font and the rounding of the target, sized to the shared
  // page. It then asks the print job whether one line fits inside the setup's margins.
  const OutputTarget target = CurrentOutputTarget();
  WxPrintSurface surface(GetSys().options.FontFileListPane, PrintJob::RoundingFor(target));
  surface.SetTarget(nullptr, 0, SharedPageSize());
  return PrintJob(doc, target, setup).HasRoom(surface);
}

// The tallest top margin that leaves the shared page room for a line.
int TallestTopMargin(const HDXDoc& doc) {
  // Other margins and page numbers are zeroed, so only the top margin limits the room. The loop
  // stops at the first top margin with no room, or at 1000; for example, if 250 fits and 251 does
  // not, it returns 250. If even 0 leaves no room, the result is -1.
  PrintPageSetup setup = CurrentPrintPageSetup();
  setup.marginLeft = setup.marginBottom = setup.marginRight = 0;
  setup.pageNumbers = false;
  setup.marginTop = 0;
  while (setup.marginTop < 1000 && RoomOnSharedPage(doc, setup)) ++setup.marginTop;
  return setup.marginTop - 1;
}

// Margins that leave the page no room for a line of the print target are
// refused with a message: the dialog stays open with what was typed,
// stores nothing and sends no print command. The page number's room
// counts as checked, not as stored; the page is the page setup's, turned
// as it prints.
TEST_F(PrintDialogs, MarginsWithoutRoomForALineAreRefused) {
  // Gives the print target two catalogs, so there are lines to find room for.
  GetSys().outputCatalogIds = {1, 2};
  const int top = TallestTopMargin(m_doc.doc);
  ASSERT_GT(top, 200);
  const std::wstring justTop = std::to_wstring(top);
  auto* frame = new wxFrame(nullptr, wxID_ANY, L"parent");
  int printed = 0;
  frame->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++printed; }, wxID_PRINT);
  // Fills the four margins in the order up, left, bottom, right, then sets the page-number box.
  const auto type = [](wxWindow* dialog, const std::array<std::wstring, 4>& margins, bool pageNo) {
    Type(dialog, CPrintConfigDlg::IDC_MARGIN_UP, margins[0].c_str());
    Type(dialog, CPrintConfigDlg::IDC_MARGIN_LEFT, margins[1].c_str());
    Type(dialog, CPrintConfigDlg::IDC_MARGIN_BOTTOM, margins[2].c_str());
    Type(dialog, CPrintConfigDlg::IDC_MARGIN_RIGHT, margins[3].c_str());
    guitest::SetCheck(dialog, CPrintConfigDlg::IDC_PAGENO, pageNo);
  };
  // Every case is refused. The "page number's room" case uses the tallest top margin that fits
  // without page numbers, so only the page number's room tips it over. The "page turned" case uses
  // the same margin in landscape, where the page is shorter.
  const struct {
    const char* what;
    std::array<std::wstring, 4> margins;
    bool pageNo;
    bool landscape;
    int button;
  } kCases[] = {
      {"a top margin past the page", {L"300", L"0", L"0", L"0"}, false, false, wxID_OK},
      {"side margins past the page", {L"10", L"150", L"10", L"150"}, false, false, CPrintConfigDlg::IDC_PREVIEW},
      {"a margin past what an int holds", {L"99999999999999999999", L"0", L"0", L"0"}, false, false, wxID_OK},
      {"a millimetre too tall", {std::to_wstring(top + 1), L"0", L"0", L"0"}, false, false, wxID_OK},
      {"the page number's room", {justTop, L"0", L"0", L"0"}, true, false, CPrintConfigDlg::IDC_PREVIEW},
      {"the page turned", {justTop, L"0", L"0", L"0"}, false, true, wxID_OK},
  };
  size_t asked = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SharedPageSetup().GetPrintData().SetOrientation(c.landscape ? wxLANDSCAPE : wxPORTRAIT);
    // One Ok answer per case, because each case raises exactly one warning.
    m_prompter.AnswerMessage(MessageAnswer::Ok);
    CPrintConfigDlg dialog(frame, GetSys().options, m_doc.doc);
    bool stayed = false;
    wxString typedTop;
    EXPECT_EQ(guitest::RunModal(dialog,
                                [&] {
                                  type(&dialog, c.margins, c.pageNo);
                                  guitest::Click(&dialog, c.button);
                                  stayed = dialog.IsModal();
                                  typedTop = guitest::TextCtrl(&dialog, CPrintConfigDlg::IDC_MARGIN_UP)->GetValue();
                                  // Cancel ends the run, so the modal result is wxID_CANCEL even
                                  // though OK or Preview was clicked first.
                                  guitest::Click(&dialog, wxID_CANCEL);
                                }),
              wxID_CANCEL);
    // Orientation is restored after each case, so the next case and the final check start from the
    // saved one.
    SharedPageSetup().GetPrintData().SetOrientation(m_orientation);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(typedTop, c.margins[0]);
    ASSERT_EQ(m_prompter.asked().size(), ++asked);
    EXPECT_EQ(m_prompter.asked().back().text, kPrintNoRoomText);
    EXPECT_EQ(m_prompter.asked().back().icon, MessageIcon::Warning);
    const Options& o = GetSys().options;
    // The stored options are still SetUp's values, so a refused dialog wrote nothing back.
    EXPECT_EQ((std::array<int32_t, 5>{o.MARGIN_UP, o.MARGIN_LEFT, o.MARGIN_BOTTOM, o.MARGIN_RIGHT, o.ENABLE_PAGENO}),
              (std::array<int32_t, 5>{10, 20, 30, 40, 0}));
    EXPECT_EQ(printed, 0);
  }

  // Just room for a line: printed and stored.
  CPrintConfigDlg dialog(frame, GetSys().options, m_doc.doc);
  EXPECT_EQ(guitest::RunModal(dialog,
                              [&] {
                                type(&dialog, {justTop, L"0", L"0", L"0"}, false);
                                guitest::Click(&dialog, wxID_OK);
                              }),
            wxID_OK);
  EXPECT_EQ(m_prompter.asked().size(), asked);
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(GetSys().options.MARGIN_UP, top);
  EXPECT_EQ(GetSys().options.MARGIN_LEFT, 0);
}

// Settings stored with margins that leave no room for a line (as an older
// profile may hold them) open no preview, which would show blank pages,
// but say why; once they leave room the preview opens.
TEST_F(PrintDialogs, ThePreviewRefusesStoredMarginsWithoutRoomForALine) {
  GetSys().outputCatalogIds = {1, 2};
  auto* frame = new wxFrame(nullptr, wxID_ANY, L"Harrowdex", wxDefaultPosition, wxSize(400, 300));
  frame->Show();
  const auto previews = [] {
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows) count += dynamic_cast<wxPreviewFrame*>(window) != nullptr;
    return count;
  };
  Options& o = GetSys().options;
  // Side margins of 150 each leave no width for a line. PreviewDocument returns false after one
  // warning and opens no preview frame.
  o.MARGIN_LEFT = o.MARGIN_RIGHT = 150;
  m_prompter.AnswerMessage(MessageAnswer::Ok);
  EXPECT_FALSE(PreviewDocument(frame, m_doc.doc, [] {}));
  ASSERT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(m_prompter.asked()[0].text, kPrintNoRoomText);
  EXPECT_EQ(previews(), 0);

  o.MARGIN_LEFT = o.MARGIN_RIGHT = 20;
  EXPECT_TRUE(PreviewDocument(frame, m_doc.doc, [] {}));
  EXPECT_EQ(m_prompter.asked().size(), 1u);
  EXPECT_EQ(previews(), 1);
  // Closed as the user closes it: it gives back the windows it disabled.
  std::vector<wxPreviewFrame*> open;
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* preview = dynamic_cast<wxPreviewFrame*>(window)) open.push_back(preview);
  for (wxPreviewFrame* preview : open) preview->Close();
  guitest::Pump(10);
  EXPECT_EQ(previews(), 0);
}

// Counts taken from a grab of the preview canvas by InkOnPage.
struct PageInk {
  int paperWidth = 0;
  int darkPixels = 0;
  int inkedLines = 0;  // pixel rows with something dark on them
};

// What is drawn on the white paper the preview canvas shows (its frame and
// shadow left out).
PageInk InkOnPage(const wxImage& canvas) {
  const auto pixel = [&](int x, int y, int most) {
    return canvas.GetRed(x, y) <= most && canvas.GetGreen(x, y) <= most && canvas.GetBlue(x, y) <= most;
  };
  const auto white = [&](int x, int y) {
    return canvas.GetRed(x, y) == 255 && canvas.GetGreen(x, y) == 255 && canvas.GetBlue(x, y) == 255;
  };
  int left = canvas.GetWidth(), top = canvas.GetHeight(), right = -1, bottom = -1;
  for (int y = 0; y < canvas.GetHeight(); ++y)
    for (int x = 0; x < canvas.GetWidth(); ++x)
      if (white(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  PageInk ink;
  if (right < left) return ink;
  ink.paperWidth = right - left + 1;
  for (int y = top + 2; y <= bottom - 2; ++y) {
    int dark = 0;
    for (int x = left + 2; x <= right - 2; ++x) dark += pixel(x, y, 96);
    ink.darkPixels += dark;
    ink.inkedLines += dark > 0;
  }
  return ink;
}

// Page numbers are on. The closure passed to PreviewDocument runs once when the preview is closed,
// as counted at the end.
TEST_F(PrintDialogs, ThePreviewShowsThePagesAndItsClosingReopensTheSettings) {
  GetSys().outputCatalogIds = {1, 2};
  GetSys().options.ENABLE_PAGENO = 1;
  auto* frame = new wxFrame(nullptr, wxID_ANY, L"Harrowdex", wxDefaultPosition, wxSize(400, 300));
  frame->Show();
  int closed = 0;
  ASSERT_TRUE(PreviewDocument(frame, m_doc.doc, [&] { ++closed; }));
  wxPreviewFrame* preview = nullptr;
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* p = dynamic_cast<wxPreviewFrame*>(window)) preview = p;
  ASSERT_NE(preview, nullptr);
  // The size, paint and repaints with pumping in between let the canvas draw the page before it is
  // grabbed.
  preview->SetSize(wxSize(820, 760));
  guitest::ShowAndPaint(preview);
  guitest::Pump(30);
  for (wxWindow* child : preview->GetChildren()) guitest::Repaint(child);
  guitest::Pump(30);
  CFileListPrintout counted(m_doc.doc, CurrentOutputTarget(), CurrentPrintPageSetup());
  // A4 as 210 by 297 mm in twips; the two catalogs fit on one page.
  counted.Prepare({MmToTwips(210), MmToTwips(297)});
  EXPECT_EQ(counted.PageCount(), 1);
  // The page on the canvas carries the titles, their bars and the rows, not
  // just white paper.
  wxPreviewCanvas* canvas = nullptr;
  for (wxWindow* child : preview->GetChildren())
    if (auto* c = dynamic_cast<wxPreviewCanvas*>(child)) canvas = c;
  ASSERT_NE(canvas, nullptr);
  const PageInk ink = InkOnPage(guitest::Grab(canvas));
  EXPECT_GT(ink.paperWidth, 100);
  EXPECT_GT(ink.inkedLines, 20) << "paper " << ink.paperWidth << " wide, " << ink.darkPixels << " dark pixels";
  EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(preview), "print-preview").empty());
  preview->Close();
  guitest::Pump(10);
  EXPECT_EQ(closed, 1);
}

// The preview lays out with the text measures of a PDF made without a
// display, so its pages are the PDF's: the same texts at the same places.
TEST_F(PrintDialogs, ThePreviewsPagesAreThoseOfAPdf) {
  // 120 files whose names grow by 0 to 56 w's in steps of 7 (i % 9 * 7). Every tenth name holds a
  // line break, so rows differ in width and height and the pages break in several places.
  auto catalog = exporttest::ExportDoc::NewCatalog(L"Big");
  for (int i = 0; i < 120; ++i)
    exporttest::ExportDoc::File(catalog, catalog->GetRootFolder().get(),
                                L"row" + std::to_wstring(1000 + i) + std::wstring(static_cast<size_t>(i % 9) * 7, L'w') +
                                    (i % 10 == 0 ? L"\n改行" : L""),
                                static_cast<uint64_t>(i) * 1000);
  m_doc.doc.AddCatalogWithId(catalog, 9);
  OutputTarget target;
  // The new catalog with id 9 sits between the fixture's catalogs 1 and 2.
  target.catalogIds = {1, 9, 2};
  PrintPageSetup setup;
  setup.marginTop = setup.marginLeft = setup.marginBottom = setup.marginRight = 15;
  setup.pageNumbers = setup.size = setup.updateTime = true;
  for (bool results : {false, true}) {
    SCOPED_TRACE(results ? "search result" : "catalogs");
    // The second pass prints as a search result: every new file plus the fixture's item m_doc.x.
    if (results) {
      target.searchResults = true;
      target.itemHits.clear();
      for (const auto& child : catalog->GetRootFolder()->Children()) target.itemHits.push_back(child.get());
      target.itemHits.push_back(m_doc.x);
    }
    CFileListPrintout preview(m_doc.doc, target, setup);
    preview.Prepare(kA4Page);
    ASSERT_NE(preview.Surface(), nullptr);
    const auto previewPages = printtest::Pages(preview.Job(), *preview.Surface());

    PrintJob pdf(m_doc.doc, target, setup);
    // Uses the same font and rounding as the preview's job, so the only difference left is the
    // surface that measures the text.
    PrintText text(PrintFontFromLogFont(GetSys().options.FontFileListPane, pdf.Rounding()));
    CairoPrintSurface pdfSurface(text, kA4Page);
    pdf.Prepare(pdfSurface);
    EXPECT_GT(previewPages.size(), 1u);
    // More than one page is required, so page breaks are compared as well as the texts and their
    // places.
    EXPECT_EQ(printtest::Pages(pdf, pdfSurface), previewPages);
  }
}

}  // namespace
