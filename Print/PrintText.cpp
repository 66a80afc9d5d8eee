/*
 * Turns the list's font record into a PrintFontSpec, then measures and draws text with Pango in a
 * context set to 1440 dots per inch, so its device units are twips. PrintText reuses one layout
 * for the normal font and one for the title for every text. After each use it checks whether the
 * fonts behind the laid-out runs could be loaded, and keeps the first failure.
 */
#include "Print/PrintText.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/codepage.h"
#include "util/FontFaces.h"
#include "util/NoMemoryText.h"
#include "util/LogFont.h"

namespace hdx {

namespace {

// Font records carry pixel heights of a 96 dpi screen.
constexpr int kRecordPpi = 96;
constexpr int kDefaultPoints = 10;

void UnrefObject(void* p) { g_object_unref(p); }

PangoFontDescription* Describe(const PrintFontSpec& spec, int points, int weight) {
  PangoFontDescription* d = pango_font_description_new();
  const std::string family = spec.family.empty() ? std::string("Sans") : platform::WideToUtf8Lossy(spec.family);
  pango_font_description_set_family(d, family.c_str());
  pango_font_description_set_size(d, points * PANGO_SCALE);
  pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(d, spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

}  // namespace

PrintFontSpec PrintFontFromLogFont(const LogFontW& record, PointRounding rounding) {
  PrintFontSpec spec;
  spec.family = MapWindowsFaceName(record.lfFaceName);
  // A negative height is a character height in pixels. Truncating -13 gives 13 * 72 / 96 = 9
  // points from an exact 9.75.
  if (record.lfHeight < 0) {
    spec.points = rounding == PointRounding::kNearest ? FontHeightToPointsAt(record.lfHeight, kRecordPpi)
                                                      : -record.lfHeight * 72 / kRecordPpi;
  } else if (record.lfHeight > 0) {
    spec.points = record.lfHeight * 72 / kRecordPpi;
  } else {
    spec.points = kDefaultPoints;
  }
  // Zero, or a result below 1 point such as -1 truncated to 0, falls back to 10 points.
  if (spec.points <= 0) spec.points = kDefaultPoints;
  // A weight of 0 or less means the normal 400; other weights are kept within 100 to 1000.
  spec.weight = record.lfWeight > 0 ? std::clamp(record.lfWeight, 100, 1000) : 400;  // Pango's range
  spec.italic = record.lfItalic != 0;
  return spec;
}

// One context at 1440 dots per inch, so Pango's device units are twips, and
// a layout per font.
struct PrintText::Fonts {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  PangoLayout* normal = nullptr;
  PangoLayout* title = nullptr;

  ~Fonts() {
    // Layouts are released before the context, and the context before the map it came from.
    for (void* p : {static_cast<void*>(normal), static_cast<void*>(title), static_cast<void*>(context),
                    static_cast<void*>(map)})
      if (p) UnrefObject(p);
  }

  // Every call for a font reuses the same layout object, so the returned layout holds the latest
  // text only until the next call.
  PangoLayout* Layout(PrintFont font, std::wstring_view text) {
    PangoLayout* layout = font == PrintFont::kTitle ? title : normal;
    const std::string utf8 = platform::WideToUtf8Lossy(text);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
  }
};

PrintText::PrintText(const PrintFontSpec& normal) : m_normal(normal), m_fonts(std::make_unique<Fonts>()) {
  Fonts& f = *m_fonts;
  f.map = pango_cairo_font_map_new();
  f.context = pango_font_map_create_context(f.map);
  pango_cairo_context_set_resolution(f.context, kTwipsPerInch);
  cairo_font_options_t* options = cairo_font_options_create();
  // With hinting off and glyph positions unrounded, extents scale with the size instead of
  // snapping to whole device units.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(f.context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(f.context, FALSE);
  const auto make = [&](int points, int weight) {
    PangoLayout* layout = pango_layout_new(f.context);
    PangoFontDescription* d = Describe(m_normal, points, weight);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    return layout;
  };
  f.normal = make(m_normal.points, m_normal.weight);
  // The title is 8 points larger than the normal font and bold (700).
  f.title = make(m_normal.points + 8, 700);
}

PrintText::~PrintText() = default;

void PrintText::CheckFonts(PangoLayout* layout) {
  // Only the first failure is kept, so once one is set no layout is walked again.
  if (!m_failure.empty()) return;
  for (GSList* lines = pango_layout_get_lines_readonly(layout); lines; lines = lines->next) {
    for (GSList* runs = static_cast<PangoLayoutLine*>(lines->data)->runs; runs; runs = runs->next) {
      PangoFont* font = static_cast<PangoGlyphItem*>(runs->data)->item->analysis.font;
      // No font at all: the font system found none, or could not load its
      // list of them.
      cairo_scaled_font_t* scaled = font ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)) : nullptr;
      if (!scaled) {
        m_failure = L"no font could be loaded";
        return;
      }
      const cairo_status_t status = cairo_scaled_font_status(scaled);
      if (status != CAIRO_STATUS_SUCCESS) {
        m_failure = CairoStatusText(status);
        return;
      }
    }
  }
}

TwipSize PrintText::Measure(PrintFont font, std::wstring_view text) {
  PangoRectangle logical{};
  // An empty text would measure as nothing. "8" gives it a line's height, while its width is
  // reported as 0.
  PangoLayout* layout = m_fonts->Layout(font, text.empty() ? std::wstring_view(L"8") : text);
  pango_layout_get_extents(layout, nullptr, &logical);
  CheckFonts(layout);
  // Pango gives PANGO_SCALE units per device unit, here per twip; for example, 12902 units / 1024
  // = 12.6, which rounds to 13.
  const auto twips = [](int units) { return static_cast<int>(std::lround(static_cast<double>(units) / PANGO_SCALE)); };
  return {text.empty() ? 0 : twips(logical.width), twips(logical.height)};
}

void PrintText::Draw(cairo_t* cr, PrintFont font, double x, double y, std::wstring_view text) {
  if (!cr || text.empty()) return;
  PangoLayout* layout = m_fonts->Layout(font, text);
  // Pango draws the layout with its top left corner at the current point.
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  CheckFonts(layout);
}

std::wstring CairoStatusText(int status) {
  if (status == CAIRO_STATUS_NO_MEMORY) return kNoMemoryText;
  return platform::Utf8ToWideLossy(cairo_status_to_string(static_cast<cairo_status_t>(status)));
}

}  // namespace hdx
