/*
 * Lays out groups of catalog items in pages. MeasureColumns fixes the sizes that do not depend on
 * the margins, and HasRoomFor refuses a page that cannot take a title and one row. Begin then adds
 * the printable area and the name column, and a counting pass of Run records where each page
 * starts. DrawPage replays Run from a recorded start with the same geometry, so the surface must
 * measure alike on every call.
 */
#include "Print/PrintLayout.h"

#include <algorithm>

#include "Catalog/Catalog.h"
#include "Export/ExportCells.h"
#include "Print/LineBreaker.h"

namespace hdx {

namespace {

constexpr wchar_t kDirText[] = L"<DIR>";
// What a line's height, and the narrowest name column, are measured by.
constexpr wchar_t kLineSample[] = L"8";

std::wstring PageNumberText(int page) { return L"- " + std::to_wstring(page) + L" -"; }

// The room the page number takes at the bottom of page `page`.
int FooterHeight(PrintSurface& surface, const PrintPageSetup& setup, int page) {
  // Measured per page because the number's text changes with the page; the footer is the number's
  // height plus the 5 mm gap above it.
  if (!setup.pageNumbers) return 0;
  surface.SelectFont(PrintFont::kNormal);
  return surface.Measure(PageNumberText(page)).height + MmToTwips(kPrintPageNumberGapMm);
}

// The measures the margins do not change: the gaps, the heights of the
// lines and the columns beside the name.
PrintLayout::Columns MeasureColumns(PrintSurface& surface, const PrintPageSetup& setup, uint64_t maxSize) {
  PrintLayout::Columns g;
  g.columnGap = MmToTwips(kPrintColumnGapMm);
  g.rowGap = MmToTwips(kPrintRowGapMm);
  g.groupGap = MmToTwips(kPrintGroupGapMm);
  surface.SelectFont(PrintFont::kTitle);
  g.titleHeight = surface.Measure(kLineSample).height;
  surface.SelectFont(PrintFont::kNormal);
  g.normalHeight = surface.Measure(kLineSample).height;
  // As wide as the wider of the largest size grouped and "<DIR>", so every row's size or folder
  // mark fits; it stays 0 when the column is off.
  if (setup.size)
    g.size = std::max(surface.Measure(FormatGroupedNumber(maxSize)).width, surface.Measure(kDirText).width);
  // Measured from a sample in the printed format's shape, with or without the minutes.
  if (setup.updateTime) g.date = surface.Measure(setup.dateOnly ? L"8888/88/88" : L"8888/88/88 88:88").width;
  return g;
}

// PrintPageHasRoom, given the columns measured for it.
bool HasRoomFor(PrintSurface& surface, const PrintPageSetup& setup, const PrintLayout::Columns& g) {
  const TwipSize page = surface.PageSize();
  // Two margins, each as wide as an int holds, overflow an int.
  const long long width =
      static_cast<long long>(page.width) - MmToTwips(setup.marginLeft) - MmToTwips(setup.marginRight);
  const long long height =
      static_cast<long long>(page.height) - MmToTwips(setup.marginTop) - MmToTwips(setup.marginBottom);
  surface.SelectFont(PrintFont::kNormal);
  long long row = surface.Measure(kLineSample).width;
  if (g.size > 0) row += g.columnGap + g.size;
  if (g.date > 0) row += g.columnGap + g.date;
  // Matches what Run spends before a group's first row ends: the title, a gap holding the bar,
  // another gap, then one line and its row gap.
  const long long lines = g.titleHeight + 2LL * g.rowGap + g.normalHeight + g.rowGap;
  return width >= row && height - FooterHeight(surface, setup, 1) >= lines;
}

}  // namespace

const wchar_t kPrintNoRoomText[] = L"余白が大きすぎて1行も印刷出来ません。余白を小さくしてください";

bool PrintPageHasRoom(PrintSurface& surface, const PrintPageSetup& setup, uint64_t maxSize) {
  return HasRoomFor(surface, setup, MeasureColumns(surface, setup, maxSize));
}

std::wstring PrintSizeText(const CatalogItem& item) {
  return item.m_kind == ITEM_KIND_FOLDER ? std::wstring(kDirText) : FormatGroupedNumber(item.GetSize());
}

std::wstring PrintTimeText(const CatalogItem& item, bool dateOnly) {
  if (!(item.m_properties & ITEM_PROP_UPDATE_TIME)) return L"-";
  platform::FILETIME shown = item.m_updateTime;
  // Times of items under an archive are shown as stored; all others are converted to local time.
  if (!item.HasArchiveAncestor()) platform::FileTimeToLocalFileTime(item.m_updateTime, &shown);
  return dateOnly ? FormatDateOnly(shown) : FormatDateTimeMinutes(shown);
}

void PrintLayout::Begin(PrintSurface& surface, const PrintPageSetup& setup, std::vector<PrintGroup> groups,
                        uint64_t maxSize) {
  m_setup = setup;
  m_groups = std::move(groups);
  m_pageStarts.clear();
  m_geometry = MeasureColumns(surface, setup, maxSize);
  // On a page without room the geometry is cleared and m_pageStarts stays empty, so PageCount is 0
  // and DrawPage draws nothing.
  if (!HasRoomFor(surface, setup, m_geometry)) {
    m_geometry = Columns();
    return;
  }
  Columns& g = m_geometry;
  const TwipSize page = surface.PageSize();
  g.left = MmToTwips(setup.marginLeft);
  g.top = MmToTwips(setup.marginTop);
  g.width = page.width - g.left - MmToTwips(setup.marginRight);
  g.height = page.height - g.top - MmToTwips(setup.marginBottom);
  // Example: a width of 10000 twips with a 1200 size column, a 1500 date column and 113-twip gaps
  // (2 mm) leaves 10000 - 1313 - 1613 = 7074 for names.
  g.name = g.width;
  if (g.size > 0) g.name -= g.size + g.columnGap;
  if (g.date > 0) g.name -= g.date + g.columnGap;

  // Page 1 starts at the first group's title. Counting runs with target 0, so nothing is drawn and
  // every page break pushes the next page's start.
  m_pageStarts.assign(1, Position());
  Run(surface, Position(), 1, 0, &m_pageStarts);
}

int PrintLayout::BottomLimit(PrintSurface& surface, int page) const {
  return m_geometry.height - FooterHeight(surface, m_setup, page);
}

void PrintLayout::DrawPage(PrintSurface& surface, int page) const {
  if (page < 1 || page > PageCount()) return;
  Run(surface, m_pageStarts[static_cast<size_t>(page - 1)], page, page, nullptr);
}

void PrintLayout::DrawPageFromFirst(PrintSurface& surface, int page) const {
  if (page < 1 || page > PageCount()) return;
  Run(surface, Position(), 1, page, nullptr);
}

void PrintLayout::Run(PrintSurface& surface, Position pos, int page, int target, std::vector<Position>* starts) const {
  const Columns& g = m_geometry;
  int y = 0;
  // y counts from the top margin; limit is the last y a row may reach on this page, above its
  // footer.
  int limit = BottomLimit(surface, page);
  const auto endPage = [&]() {
    // Only the page being drawn gets its number, centred on the bottom line of the printable area.
    if (m_setup.pageNumbers && page == target) {
      surface.SelectFont(PrintFont::kNormal);
      const std::wstring number = PageNumberText(page);
      const int h = surface.Measure(number).height;
      surface.DrawText({g.left, g.top + g.height - h, g.left + g.width, g.top + g.height}, number, PrintAlign::kCentre);
    }
  };
  // Ends the page and starts the next; false when the drawn page is done.
  const auto nextPage = [&]() {
    endPage();
    // When drawing, the target page ends here. When counting, target 0 never matches, so the
    // layout goes on and records pos, the element that did not fit, as the next page's start.
    if (page == target) return false;
    ++page;
    y = 0;
    limit = BottomLimit(surface, page);
    if (starts) starts->push_back(pos);
    return true;
  };

  std::vector<std::wstring> lines;
  while (pos.group < m_groups.size()) {
    if (surface.Failed()) return;
    const PrintGroup& group = m_groups[pos.group];
    if (pos.element == 0) {
      // A page that is still empty takes what comes, however tall.
      if (y > 0 && y + g.titleHeight > limit && !nextPage()) return;
      if (page == target) {
        surface.SelectFont(PrintFont::kTitle);
        surface.DrawText({g.left, g.top + y, g.left + g.width, g.top + y + g.titleHeight}, group.title,
                         PrintAlign::kCentre);
      }
      y += g.titleHeight + g.rowGap;
      // The black bar fills the first row gap under the title, so it is rowGap high.
      if (page == target) surface.Fill({g.left, g.top + y - g.rowGap, g.left + g.width, g.top + y});
      y += g.rowGap;
      ++pos.element;
      continue;
    }
    if (pos.element <= group.items.size()) {
      const CatalogItem& item = *group.items[pos.element - 1];
      surface.SelectFont(PrintFont::kNormal);
      lines = BreakLines(surface, item.GetPath(L'/'), g.name);
      // A path is cut to its first ten lines, so no row is taller than ten lines.
      if (lines.size() > kPrintMaxRowLines) lines.resize(kPrintMaxRowLines);
      const int h = static_cast<int>(lines.size()) * g.normalHeight;
      if (y > 0 && y + h + g.rowGap > limit && !nextPage()) return;
      if (page == target) {
        const int top = g.top + y;
        for (size_t i = 0; i < lines.size(); ++i) {
          const int lineTop = top + static_cast<int>(i) * g.normalHeight;
          surface.DrawText({g.left, lineTop, g.left + g.name, lineTop + g.normalHeight}, lines[i], PrintAlign::kLeft);
        }
        int x = g.left + g.name;
        if (g.size > 0) {
          x += g.columnGap;
          surface.DrawText({x, top, x + g.size, top + g.normalHeight}, PrintSizeText(item), PrintAlign::kRight);
          x += g.size;
        }
        if (g.date > 0) {
          x += g.columnGap;
          surface.DrawText({x, top, x + g.date, top + g.normalHeight}, PrintTimeText(item, m_setup.dateOnly),
                           PrintAlign::kCentre);
        }
        surface.DrawRule(g.left, top + h, g.left + g.width);
      }
      y += h + g.rowGap;
      ++pos.element;
      continue;
    }
    // No gap after the last group: it would only make a blank last page.
    if (pos.group + 1 < m_groups.size() && y > 0 && y + g.groupGap > limit && !nextPage()) return;
    y += g.groupGap;
    ++pos.group;
    pos.element = 0;
  }
  // The last page gets its number here, since no break ends it.
  endPage();
}

}  // namespace hdx
