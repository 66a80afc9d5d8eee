// The page layout shared by the catalog and search-result printers. Each
// group prints as a centred bold title over a 1 mm black bar, then one row
// per item: its path below the catalog root, word-wrapped in the name
// column (at most ten lines), optionally its size right-aligned and its
// update time centred, with a grey rule under the row; 20 mm separate the
// groups, and "- n -" may sit on the bottom line of each page. A row that
// does not fit moves whole to the next page.
//
// Counting the pages records where each page begins, so drawing page p
// starts there instead of laying out pages 1 to p again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Print/PrintSurface.h"

namespace hdx {

class CatalogItem;

struct PrintPageSetup {
  int marginTop = 0;  // millimetres
  int marginLeft = 0;
  int marginBottom = 0;
  int marginRight = 0;
  bool pageNumbers = false;
  // Columns besides the name.
  bool size = false;
  bool updateTime = false;
  bool dateOnly = false;
};

struct PrintGroup {
  std::wstring title;
  std::vector<const CatalogItem*> items;
};

constexpr int kPrintMaxRowLines = 10;
constexpr int kPrintColumnGapMm = 2;
constexpr int kPrintRowGapMm = 1;
constexpr int kPrintGroupGapMm = 20;
constexpr int kPrintPageNumberGapMm = 5;

// The texts of a row's columns.
std::wstring PrintSizeText(const CatalogItem& item);
// Local time as the file list shows it (members of archives as listed);
// "-" without one.
std::wstring PrintTimeText(const CatalogItem& item, bool dateOnly);

// Whether a page of `surface` between the margins of `setup` has room for
// a line of the listing: a group's title over its bar and one row of one
// line under it, above the page number if there is one; the row's name
// column at least a figure wide beside the size column (as wide as
// `maxSize` grouped or "<DIR>") and the time column. Without it every
// page would be blank or the names cut into single characters.
bool PrintPageHasRoom(PrintSurface& surface, const PrintPageSetup& setup, uint64_t maxSize);

// Why a printout is refused when PrintPageHasRoom is false.
extern const wchar_t kPrintNoRoomText[];

class PrintLayout {
 public:
  // Measures the columns (the size column as wide as `maxSize` grouped or
  // "<DIR>") and counts the pages; a surface that failed (Failed) stops
  // the count, and the drawing of a page, at the next row. A page without
  // room for a line (PrintPageHasRoom) gets no page at all.
  void Begin(PrintSurface& surface, const PrintPageSetup& setup, std::vector<PrintGroup> groups, uint64_t maxSize);
  // At least 1 after Begin, unless the page had no room for a line.
  int PageCount() const { return static_cast<int>(m_pageStarts.size()); }
  // Draws page `page` (from 1); nothing for a page beyond the count.
  void DrawPage(PrintSurface& surface, int page) const;
  // The same page laid out from page 1 (how the layout was first done);
  // for checking that resumed pages are equal.
  void DrawPageFromFirst(PrintSurface& surface, int page) const;

  struct Columns {
    int left = 0, top = 0, width = 0, height = 0;  // the printable area
    int name = 0, size = 0, date = 0;              // column widths
    int columnGap = 0, rowGap = 0, groupGap = 0;
    int normalHeight = 0, titleHeight = 0;
  };
  const Columns& Geometry() const { return m_geometry; }

 private:
  // Where a page begins: a group and an element of it (0 the title,
  // 1..n the items, n + 1 the gap after the group).
  struct Position {
    size_t group = 0;
    size_t element = 0;
  };
  // Lays out from `start` on page `page`; draws page `target` (0: none) and
  // stops after it; while counting records the starts of later pages.
  void Run(PrintSurface& surface, Position start, int page, int target, std::vector<Position>* starts) const;
  int BottomLimit(PrintSurface& surface, int page) const;

  PrintPageSetup m_setup;
  std::vector<PrintGroup> m_groups;
  Columns m_geometry;
  std::vector<Position> m_pageStarts;
};

}  // namespace hdx
