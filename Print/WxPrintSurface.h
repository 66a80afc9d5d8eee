// The printers' surface on a wx device context. Text is measured by
// PrintText, as a PDF measures it, so counting the pages and drawing them
// (on a printer or a preview, whatever their resolution, or into a PDF) lay
// out alike; drawing maps twips to the target's units and sizes the fonts
// to the heights measured. UI thread only.
#pragma once

#include <wx/font.h>

#include "Print/PrintText.h"

class wxDC;
struct LogFontW;

class WxPrintSurface : public hdx::PrintSurface {
 public:
  // `font` is the list's font record; the title is 8 points larger and bold.
  WxPrintSurface(const LogFontW& font, hdx::PointRounding rounding);

  // Where drawing goes: `dc` with `ppi` units per inch, on a page `page`
  // twips big. Null: measuring only.
  void SetTarget(wxDC* dc, int ppi, hdx::TwipSize page);

  hdx::TwipSize PageSize() override { return m_page; }
  void SelectFont(hdx::PrintFont font) override;
  hdx::TwipSize Measure(std::wstring_view text) override;
  void DrawText(const hdx::TwipRect& box, std::wstring_view text, hdx::PrintAlign align) override;
  void DrawRule(int left, int y, int right) override;
  void Fill(const hdx::TwipRect& rect) override;

  int NormalPoints() const { return m_text.Normal().points; }

 private:
  int ToDevice(int twips) const;
  void FitTargetFont();

  hdx::PrintText m_text;
  wxFont m_normal;
  wxFont m_title;
  hdx::PrintFont m_font = hdx::PrintFont::kNormal;
  wxDC* m_target = nullptr;
  int m_ppi = 1440;
  hdx::TwipSize m_page{11906, 16838};  // A4
  wxFont m_targetNormal;
  wxFont m_targetTitle;
};
