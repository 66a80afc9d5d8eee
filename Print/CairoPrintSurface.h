// The printers' surface on a cairo context whose user units are twips (a
// PDF page, for one), with the text of PrintText. No window code.
#pragma once

#include <string>

#include "Print/PrintText.h"

namespace hdx {

class CairoPrintSurface : public PrintSurface {
 public:
  // `text` must outlive the surface.
  CairoPrintSurface(PrintText& text, TwipSize page) : m_text(text), m_page(page) {}

  // Where drawing goes; null: measuring only.
  void SetTarget(cairo_t* cr) { m_cr = cr; }

  TwipSize PageSize() override { return m_page; }
  void SelectFont(PrintFont font) override { m_font = font; }
  TwipSize Measure(std::wstring_view text) override { return m_text.Measure(m_font, text); }
  void DrawText(const TwipRect& box, std::wstring_view text, PrintAlign align) override;
  void DrawRule(int left, int y, int right) override;
  void Fill(const TwipRect& rect) override;
  bool Failed() const override { return !Failure().empty(); }
  // Why the text's fonts or the target failed; empty while neither has.
  std::wstring Failure() const;

 private:
  PrintText& m_text;
  TwipSize m_page;
  PrintFont m_font = PrintFont::kNormal;
  cairo_t* m_cr = nullptr;
};

}  // namespace hdx
