// The printouts' text, measured and drawn with Pango on cairo in one way
// for every target: the preview and the printer measure with it as the PDF
// does, so a PDF made without a display has the preview's pages. Sizes in
// twips, with hinting off so measures scale with the page. One thread at a
// time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Print/PrintSurface.h"

struct LogFontW;
typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace hdx {

// How a record's pixel height becomes points: the catalog printer takes
// the nearest point, the search-result printer truncates.
enum class PointRounding { kNearest, kTruncate };

// The normal font of a printout; the title is 8 points larger and bold.
struct PrintFontSpec {
  std::wstring family;  // empty: the font system's sans serif
  int points = 10;
  int weight = 400;
  bool italic = false;
};

// The list's font record as the printouts' normal font: heights in pixels
// read at 96 pixels per inch, Windows faces mapped to the installed ones.
PrintFontSpec PrintFontFromLogFont(const LogFontW& record, PointRounding rounding);

class PrintText {
 public:
  explicit PrintText(const PrintFontSpec& normal);
  ~PrintText();
  PrintText(const PrintText&) = delete;
  PrintText& operator=(const PrintText&) = delete;

  const PrintFontSpec& Normal() const { return m_normal; }
  // One line's extent; an empty text has the height of "8".
  TwipSize Measure(PrintFont font, std::wstring_view text);
  // Draws one line in the current source colour of `cr`, its top left
  // corner at (x, y) in the user units of `cr`, which must be twips.
  void Draw(cairo_t* cr, PrintFont font, double x, double y, std::wstring_view text);
  // Empty while every text measured or drawn had fonts that could be
  // loaded; else why not (a font that failed draws no text, and trying
  // it again for each line costs seconds). It stays once set.
  const std::wstring& Failure() const { return m_failure; }

 private:
  struct Fonts;
  // Keeps the first failure of the fonts the layout was set in.
  void CheckFonts(PangoLayout* layout);

  PrintFontSpec m_normal;
  std::unique_ptr<Fonts> m_fonts;
  std::wstring m_failure;
};

// What a cairo status other than success means: kNoMemoryText for no
// memory, else cairo's own text.
std::wstring CairoStatusText(int status);

}  // namespace hdx
