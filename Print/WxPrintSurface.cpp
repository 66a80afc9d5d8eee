/*
 * Adapts PrintSurface to a wx device context. Every measure comes from the PrintText member.
 * SetTarget points drawing at a context, which converts twips to its units and fits the wx fonts
 * so that drawn text matches those measures. Without a target, the drawing calls do nothing and
 * only measuring works.
 */
#include "Print/WxPrintSurface.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>

#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"
#include "util/FontConvert.h"

WxPrintSurface::WxPrintSurface(const LogFontW& record, hdx::PointRounding rounding)
    : m_text(hdx::PrintFontFromLogFont(record, rounding)) {
  m_normal = FontFromLogFont(record);
  // A font record that wx cannot turn into a font falls back to wx's normal font and is logged as
  // an error.
  if (!m_normal.IsOk()) {
    hdx::LibraryLogLine(LOG_CHANNEL_ERROR, L"フォントの作成に失敗！！");
    m_normal = *wxNORMAL_FONT;
  }
  const int points = m_text.Normal().points;
  // The wx font takes Pango's point size, so both start from the same size.
  m_normal.SetPointSize(points);
  m_title = m_normal;
  m_title.SetPointSize(points + 8);
  m_title.SetWeight(wxFONTWEIGHT_BOLD);
}

void WxPrintSurface::SetTarget(wxDC* dc, int ppi, hdx::TwipSize page) {
  m_target = dc;
  m_page = page;
  if (!dc) return;
  // A null dc keeps the previous resolution; a resolution of 0 or less is taken as 72.
  m_ppi = ppi > 0 ? ppi : 72;
  FitTargetFont();
  SelectFont(m_font);
}

// Fonts on the target as high as the measured ones, whatever scaling the
// context applies to point sizes.
void WxPrintSurface::FitTargetFont() {
  const auto fit = [this](const wxFont& measured) {
    const int wanted = ToDevice(Measure(L"8").height);
    wxFont font = measured;
    m_target->SetFont(font);
    const int got = m_target->GetTextExtent(L"8").GetHeight();
    // Scales the size by the ratio of the heights: wanted 50 units and got 40 turns 10 points into
    // 12.5.
    if (got > 0 && wanted > 0) font.SetFractionalPointSize(font.GetFractionalPointSize() * wanted / got);
    return font;
  };
  const hdx::PrintFont previous = m_font;
  // Measure uses the selected font, so each font is selected before it is fitted, and the caller's
  // font is restored afterwards.
  SelectFont(hdx::PrintFont::kNormal);
  m_targetNormal = fit(m_normal);
  SelectFont(hdx::PrintFont::kTitle);
  m_targetTitle = fit(m_title);
  SelectFont(previous);
}

void WxPrintSurface::SelectFont(hdx::PrintFont font) {
  m_font = font;
  if (m_target && m_targetNormal.IsOk())
    m_target->SetFont(font == hdx::PrintFont::kTitle ? m_targetTitle : m_targetNormal);
}

hdx::TwipSize WxPrintSurface::Measure(std::wstring_view text) { return m_text.Measure(m_font, text); }

int WxPrintSurface::ToDevice(int twips) const {
  return static_cast<int>(std::lround(static_cast<double>(twips) * m_ppi / hdx::kTwipsPerInch));
}

void WxPrintSurface::DrawText(const hdx::TwipRect& box, std::wstring_view text, hdx::PrintAlign align) {
  if (!m_target) return;
  const wxString line(text.data(), text.size());
  // Aligned by the measured width, as the layout and a PDF place it.
  const int width = ToDevice(Measure(text).width);
  int x = ToDevice(box.left);
  if (align == hdx::PrintAlign::kRight) x = ToDevice(box.right) - width;
  // For example, a box from 100 to 500 with a 200-wide text starts the text at 200.
  if (align == hdx::PrintAlign::kCentre) x = (ToDevice(box.left) + ToDevice(box.right) - width) / 2;
  m_target->SetTextForeground(*wxBLACK);
  m_target->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  m_target->DrawText(line, x, ToDevice(box.top));
}

void WxPrintSurface::DrawRule(int left, int y, int right) {
  if (!m_target) return;
  m_target->SetPen(wxPen(wxColour(192, 192, 192), 1));
  m_target->DrawLine(ToDevice(left), ToDevice(y), ToDevice(right), ToDevice(y));
}

void WxPrintSurface::Fill(const hdx::TwipRect& rect) {
  if (!m_target) return;
  m_target->SetPen(*wxTRANSPARENT_PEN);
  m_target->SetBrush(*wxBLACK_BRUSH);
  // At least one unit wide and high, so a thin bar still shows at a low resolution.
  m_target->DrawRectangle(ToDevice(rect.left), ToDevice(rect.top), std::max(1, ToDevice(rect.right) - ToDevice(rect.left)),
                          std::max(1, ToDevice(rect.bottom) - ToDevice(rect.top)));
}
