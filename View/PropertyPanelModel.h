// The property panel without the window: the label and value rows of a
// catalog or an item, and where pictures, the icon and the rows go on the
// panel. UI thread only (the rows read the model).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "View/PixelRect.h"

class HDXDoc;

namespace hdx {

class Catalog;
class CatalogItem;

using PropertyRow = std::pair<std::wstring, std::wstring>;

// Name, times and sizes, category (when filed under one that exists), root, volume, comment and
// tag, then the DVD records the catalog has. `doc` may be null.
std::vector<PropertyRow> CatalogPropertyRows(const Catalog& catalog, const HDXDoc* doc);
// Name, size, attributes, update time and comment always; the digests
// present, in order; codec, tag and EXIF rows that are not empty.
std::vector<PropertyRow> ItemPropertyRows(const CatalogItem& item);

// What the layout needs to know of the content.
struct PropertyLayoutInput {
  int clientWidth = 0;
  int clientHeight = 0;
  // Each picture's size; 0 x 0 for a slot without a picture.
  std::vector<std::pair<int, int>> pictures;
  bool icon = false;  // no pictures and a known type icon
  int rowHeight = 16;
  // Widths of each row's label and value texts.
  std::vector<std::pair<int, int>> textWidths;
};

struct PropertyLayout {
  struct Picture {
    PixelRect box;
    PixelRect picture;  // fitted into the box, centred
    PixelRect hit;      // the picture grown by 4; empty without a picture
  };
  std::vector<Picture> pictures;
  PixelRect iconSquare;  // empty without an icon
  struct Row {
    PixelRect label;
    PixelRect value;
    PixelRect hit;
  };
  std::vector<Row> rows;
  // The width the content needs; the scroll bar is on when the client is
  // narrower.
  int contentWidth = 0;
  bool scroll = false;
};
PropertyLayout LayOutProperties(const PropertyLayoutInput& input);

// The index of the rectangle of `rects` holding the point; -1 for none.
int HitIndex(const std::vector<PixelRect>& rects, int x, int y);

}  // namespace hdx
