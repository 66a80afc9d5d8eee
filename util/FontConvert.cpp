/*
 * Converts between the settings' font records and wx fonts. FontFromLogFont and LogFontFromFont
 * translate each way, fall back on the desktop GUI font, and convert points to pixels with the
 * display's vertical dots per inch. ChosenLogFont runs both directions so that values the chooser
 * showed unchanged keep their stored form.
 */
#include "util/FontConvert.h"

#include <wx/fontenum.h>
#include <wx/gdicmn.h>
#include <wx/settings.h>

#include <cmath>
#include <cstdlib>

#include "util/FontFaces.h"

wxFont FontFromLogFont(const LogFontW& record) {
  const wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // A negative height is used as its magnitude in pixels: -20 gives 20.
  int pixels = std::abs(record.lfHeight);
  if (record.lfHeight > 0) {
    // A cell height holds the internal leading too: about a fifth of it.
    pixels = static_cast<int>(std::lround(record.lfHeight * 0.8));
  }
  // A height of 0 keeps the desktop font's point size.
  wxFontInfo info = pixels > 0 ? wxFontInfo(wxSize(0, pixels)) : wxFontInfo(base.GetFractionalPointSize());
  const std::wstring face = MapWindowsFaceName(record.lfFaceName);
  if (!face.empty() && wxFontEnumerator::IsValidFacename(face)) info.FaceName(face);
  // A weight of 0 leaves the weight at the wxFontInfo default.
  if (record.lfWeight > 0) info.Weight(record.lfWeight);
  info.Italic(record.lfItalic != 0).Underlined(record.lfUnderline != 0).Strikethrough(record.lfStrikeOut != 0);
  wxFont font(info);
  // A font the toolkit cannot build gives the desktop font instead.
  return font.IsOk() ? font : base;
}

LogFontW LogFontFromFont(const wxFont& font) {
  int pixels = font.GetPixelSize().y;
  // Without a pixel size the points are scaled: 9 points at 96 dpi is 12 pixels.
  if (pixels <= 0) pixels = static_cast<int>(std::lround(font.GetFractionalPointSize() * wxGetDisplayPPI().y / 72.0));
  LogFontW record = MakeSettingsFont(-pixels, font.GetFaceName().ToStdWstring());
  record.lfWeight = font.GetNumericWeight();
  record.lfItalic = font.GetStyle() != wxFONTSTYLE_NORMAL ? 1 : 0;
  record.lfUnderline = font.GetUnderlined() ? 1 : 0;
  record.lfStrikeOut = font.GetStrikethrough() ? 1 : 0;
  return record;
}

LogFontW ChosenLogFont(const LogFontW& stored, const wxFont& chosen) {
  LogFontW record = LogFontFromFont(chosen);
  // The faces are compared without case against the face the stored record opened as; a match
  // keeps the stored name, even a Windows face that mapped to another.
  if (chosen.GetFaceName().IsSameAs(FontFromLogFont(stored).GetFaceName(), false))
    record.lfFaceName = stored.lfFaceName;
  const int32_t height = LogFontHeightOfPoints(chosen.GetFractionalPointSize());
  // A stored cell height of 16 shows as 12 points at 96 dpi, which maps back to -16. A chosen 12
  // points also gives -16, so the stored 16 is kept.
  record.lfHeight = height == LogFontHeightOfPoints(LogFontPoints(stored)) ? stored.lfHeight : height;
  return record;
}

int FontHeightToPoints(int height) { return FontHeightToPointsAt(height, wxGetDisplayPPI().y); }

int LogFontPoints(const LogFontW& record) { return FontHeightToPoints(-std::abs(record.lfHeight)); }

int32_t LogFontHeightOfPoints(double points) { return FontPointsToHeightAt(points, wxGetDisplayPPI().y); }
