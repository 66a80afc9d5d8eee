/*
 * Draws the printers' text, grey rules and black fills on a cairo context measured in twips. Every
 * drawing call does nothing while no target is set, and a font failure of the text is reported
 * ahead of the context's status.
 */
#include "Print/CairoPrintSurface.h"

#include <cairo.h>

namespace hdx {

namespace {

// The rule is a one-point grey line, as the printer draws it.
constexpr double kRuleWidth = kTwipsPerInch / 72.0;

}  // namespace

void CairoPrintSurface::DrawText(const TwipRect& box, std::wstring_view text, PrintAlign align) {
  if (!m_cr) return;
  double x = box.left;
  if (align != PrintAlign::kLeft) {
    const int width = Measure(text).width;
    // For a box from 100 to 1100 and a text 400 wide, centred gives x = 400 and right-aligned
    // gives 700.
    x = align == PrintAlign::kRight ? box.right - width : (box.left + box.right - width) / 2.0;
  }
  cairo_set_source_rgb(m_cr, 0, 0, 0);
  m_text.Draw(m_cr, m_font, x, box.top, text);
}

void CairoPrintSurface::DrawRule(int left, int y, int right) {
  if (!m_cr) return;
  cairo_set_source_rgb(m_cr, 192 / 255.0, 192 / 255.0, 192 / 255.0);
  // A point is 1/72 inch, so the line is one point wide in twips.
  cairo_set_line_width(m_cr, kRuleWidth);
  cairo_move_to(m_cr, left, y);
  cairo_line_to(m_cr, right, y);
  cairo_stroke(m_cr);
}

void CairoPrintSurface::Fill(const TwipRect& rect) {
  if (!m_cr) return;
  cairo_set_source_rgb(m_cr, 0, 0, 0);
  cairo_rectangle(m_cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  cairo_fill(m_cr);
}

std::wstring CairoPrintSurface::Failure() const {
  if (!m_text.Failure().empty()) return m_text.Failure();
  // A context that failed draws nothing more.
  if (m_cr && cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) return CairoStatusText(cairo_status(m_cr));
  return {};
}

}  // namespace hdx
