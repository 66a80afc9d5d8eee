/*
 * Builds the label and value rows for a catalog or catalog item, and lays them out in pixels from
 * measured sizes without touching any window. Catalog and item rows start with fixed entries, then
 * add optional ones, such as DVD records, digests, codec, tag and EXIF, only when present.
 * LayOutProperties places the picture boxes left to right, or an icon square when there are none,
 * then the rows in columns that flow to the right. The rows go beside the pictures, or below them
 * when less than 100 pixels remain. It reports the width the content needs and whether the window
 * must scroll.
 */
#include "View/PropertyPanelModel.h"

#include <algorithm>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Columns/ColumnText.h"
#include "libfqx/susie/fqx_image_functions.h"
#include "libfqx/text/fqx_format.h"

namespace hdx {

namespace {

// The tag and EXIF rows: the whole of each group of kinds.
constexpr ColumnKind kFirstTagKind = 25, kLastTagKind = 35;
constexpr ColumnKind kFirstExifKind = 38, kLastExifKind = 73;

// For example, 26 becomes "1ah".
std::wstring Hex(unsigned value) { return fqx::FormatString(L"%xh", value); }

// Each of the two DVD extensions adds its rows only when the catalog has it, decoding the stored
// block first.
void AddDvdRows(const Catalog& catalog, std::vector<PropertyRow>* rows) {
  if (const auto ext =
          std::dynamic_pointer_cast<CatalogExtensionDvdPhysicalFormatInfo>(catalog.FindExtension(
              L"DvdPhysicalFormatInformation"))) {
    const DvdPhysicalFormatInfo d = DvdPhysicalFormatInfo::Unpack(ext->m_block);
    rows->push_back({L"Book Verseion", Hex(d.BookVersion)});
    rows->push_back({L"Book Type", Hex(d.BookType)});
    rows->push_back({L"Maximum Rate", Hex(d.MaximumRate)});
    rows->push_back({L"Disk Size", Hex(d.DiskSize)});
    rows->push_back({L"Layer Type", Hex(d.LayerType)});
    rows->push_back({L"Track Path", Hex(d.TrackPath)});
    rows->push_back({L"Number Of Layers", Hex(d.NumberOfLayers)});
    rows->push_back({L"Track Density", Hex(d.TrackDensity)});
    rows->push_back({L"Linear Density", Hex(d.LinearDensity)});
    rows->push_back({L"Starting Data Sector", Hex(d.StartingDataSector)});
    rows->push_back({L"End Data Sector", Hex(d.EndDataSector)});
    rows->push_back({L"End Layer Zero Sector", Hex(d.EndLayerZeroSector)});
    rows->push_back({L"BCA", Hex(d.BCA ? 1 : 0)});
  }
  if (const auto ext = std::dynamic_pointer_cast<CatalogExtensionDvdPreRecordedInfoInLeadIn>(
          catalog.FindExtension(L"DvdPreRecordedInformationInLeadIn"))) {
    const DvdPreRecordedInfo d = DvdPreRecordedInfo::Unpack(ext->m_block);
    rows->push_back({L"Disc Application Code", Hex(d.DiscApplicationCode)});
    rows->push_back({L"Disc Physical Code", Hex(d.DiscPhysicalCode)});
    rows->push_back({L"Last Address Of Data Recordable Area", Hex(d.LastAddressOfDataRecordableArea)});
    rows->push_back({L"Extension Code", Hex(d.ExtensionCode)});
    rows->push_back({L"PartVersion", Hex(d.PartVersion)});
    rows->push_back({L"Opc Suggested Code", Hex(d.OpcSuggestedCode)});
    rows->push_back({L"Wavelength Code", Hex(d.WavelengthCode)});
    rows->push_back({L"Write Strategy Code", Hex(d.WriteStrategyCode)});
    std::wstring id;
    // Bytes are taken up to the first zero, each widened to a wchar_t unchanged; with no zero, the
    // whole array is used.
    for (uint8_t byte : d.ManufacturerId) {
      if (byte == 0) break;
      id.push_back(static_cast<wchar_t>(byte));
    }
    rows->push_back({L"Manufacturer ID", id});
  }
}

}  // namespace

std::vector<PropertyRow> CatalogPropertyRows(const Catalog& catalog, const HDXDoc* doc) {
  std::vector<PropertyRow> rows;
  // These rows are always present, even when their text is empty.
  rows.push_back({L"Name", catalog.m_name});
  rows.push_back({L"Time", catalog.GetTimeText()});
  rows.push_back({L"Capacity", catalog.GetCapacityText()});
  rows.push_back({L"Free Space", catalog.GetFreeSpaceText()});
  // Id 0 files the catalog under no category.
  if (doc && catalog.m_categoryId != 0) {
    // A category id that the document cannot find adds no row.
    if (const CatalogCategoryPtr category = doc->FindCategory(catalog.m_categoryId)) {
      rows.push_back({L"Category", category->GetPath()});
    }
  }
  rows.push_back({L"Root", catalog.m_rootPath});
  rows.push_back({L"Volume Label", catalog.m_volumeName});
  rows.push_back({L"Volume SN", catalog.GetVolumeSerialText()});
  rows.push_back({L"Comment", catalog.m_comment});
  rows.push_back({L"Tag", catalog.m_tag});
  AddDvdRows(catalog, &rows);
  return rows;
}

std::vector<PropertyRow> ItemPropertyRows(const CatalogItem& item) {
  std::vector<PropertyRow> rows;
  rows.push_back({L"Name", item.GetName()});
  rows.push_back({L"Size", GetItemSizeText(&item)});
  rows.push_back({L"Attr", GetItemAttributeText(&item)});
  rows.push_back({L"Update Time", GetItemUpdateTimeText(&item)});
  rows.push_back({L"Comment", item.GetComment()});
  // Rows follow this table's order; each digest appears only when the item's property bits include
  // it.
  static const struct {
    uint32_t bit;
    const wchar_t* label;
    ColumnKind kind;
  } kDigests[] = {{ITEM_PROP_MD5, L"MD5", COL_MD5},
                  {ITEM_PROP_CRC32, L"CRC32", COL_CRC32},
                  {ITEM_PROP_SHA1, L"SHA1", COL_SHA1},
                  {ITEM_PROP_SHA256, L"SHA2-256", COL_SHA2_256},
                  {ITEM_PROP_SHA512, L"SHA2-512", COL_SHA2_512}};
  for (const auto& d : kDigests) {
    if (item.m_properties & d.bit) rows.push_back({d.label, ColumnText(&item, d.kind)});
  }
  auto addIfAny = [&](const wchar_t* label, const std::wstring& value) {
    if (!value.empty()) rows.push_back({label, value});
  };
  addIfAny(L"VideoCodec", ColumnTextCodec(&item));
  addIfAny(L"Codec.Container", ColumnTextCodec_Container(&item));
  addIfAny(L"Codec.Video", ColumnTextCodec_Video(&item));
  addIfAny(L"Codec.Audio", ColumnTextCodec_Audio(&item));
  addIfAny(L"Codec.Extra", ColumnTextCodec_Extra(&item));
  // Every kind in the inclusive range is tried, labelled from the column table and kept only when
  // it has text.
  for (ColumnKind kind = kFirstTagKind; kind <= kLastTagKind; ++kind) {
    addIfAny(ColumnDefinitionTable[kind].m_label, ColumnText(&item, kind));
  }
  for (ColumnKind kind = kFirstExifKind; kind <= kLastExifKind; ++kind) {
    addIfAny(ColumnDefinitionTable[kind].m_label, ColumnText(&item, kind));
  }
  return rows;
}

PropertyLayout LayOutProperties(const PropertyLayoutInput& in) {
  PropertyLayout out;
  const int areaLeft = 4, areaTop = 4;
  const int areaRight = in.clientWidth - 4, areaBottom = in.clientHeight - 4;
  int x = areaLeft;
  int tallest = 0;
  for (const auto& [w, h] : in.pictures) {
    PropertyLayout::Picture p;
    // The box is the picture's larger side capped at 150; 400 by 300 gives 150, and an empty 0 by
    // 0 slot gives 0.
    const int side = std::min(std::max(w, h), 150);
    p.box = {x + 4, areaTop + 4, side, side};
    if (w > 0 && h > 0) {
      int fw = w, fh = h;
      fqx::FitSize(fh, fw, side, side);
      // Centred in the box; for example, a 150 by 112 fit sits 19 pixels down.
      p.picture = {p.box.x + (side - fw) / 2, p.box.y + (side - fh) / 2, fw, fh};
      // Grown by 4 on each side; an empty slot keeps an empty hit, which click and hit tests skip.
      p.hit = {p.picture.x - 4, p.picture.y - 4, fw + 8, fh + 8};
    }
    out.pictures.push_back(p);
    // Even an empty slot advances x by 12.
    x += side + 12;
    tallest = std::max(tallest, side);
  }
  if (!in.pictures.empty()) x += 4;
  if (in.pictures.empty() && in.icon) {
    // The smaller of the area's width and height, clamped to 32 through 64; an area 200 wide and
    // 40 high gives 40.
    const int side = std::clamp(std::min(areaRight - areaLeft, areaBottom - areaTop), 32, 64);
    out.iconSquare = {x, areaTop, side, side};
    x += side + 8;
  }
  int rowsLeft = x, rowsTop = areaTop;
  // With under 100 pixels left beside the pictures, the rows start at the left edge below the
  // tallest picture, 8 pixels under it.
  if (areaRight - x < 100) {
    rowsLeft = areaLeft;
    rowsTop = areaTop + tallest + (tallest > 0 ? 8 : 0);
  }
  const int rowHeight = std::max(1, in.rowHeight);
  // At least one row per column; for example, bottom 196, top 4 and 19-pixel rows give 10 rows.
  const int perColumn = std::max(1, (areaBottom - rowsTop) / rowHeight);
  const size_t n = in.textWidths.size();
  int columnLeft = rowsLeft + 4;
  int needed = 4;
  // Each column is as wide as its widest label plus 16 and its widest value plus 16, followed by a
  // 4-pixel gap.
  for (size_t first = 0; first < n; first += static_cast<size_t>(perColumn)) {
    const size_t last = std::min(n, first + static_cast<size_t>(perColumn));
    int labelWidth = 0, valueWidth = 0;
    for (size_t i = first; i < last; ++i) {
      labelWidth = std::max(labelWidth, in.textWidths[i].first);
      valueWidth = std::max(valueWidth, in.textWidths[i].second);
    }
    labelWidth += 16;
    valueWidth += 16;
    for (size_t i = first; i < last; ++i) {
      const int y = rowsTop + static_cast<int>(i - first) * rowHeight;
      PropertyLayout::Row row;
      row.label = {columnLeft, y, labelWidth, rowHeight};
      row.value = {columnLeft + labelWidth, y, valueWidth, rowHeight};
      row.hit = {columnLeft, y, labelWidth + valueWidth, rowHeight};
      out.rows.push_back(row);
    }
    columnLeft += labelWidth + valueWidth + 4;
    needed += labelWidth + valueWidth + 4;
  }
  // needed starts at 4 for the first column's inset. One column of a 60-pixel label and a
  // 120-pixel value at rowsLeft 4 gives 4 + 184 = 188 and a width of 192, so a 150-pixel client
  // scrolls.
  out.contentWidth = needed + rowsLeft;
  out.scroll = in.clientWidth < out.contentWidth;
  return out;
}

int HitIndex(const std::vector<PixelRect>& rects, int x, int y) {
  for (size_t i = 0; i < rects.size(); ++i) {
    // The first match wins; zero-width rectangles never match.
    if (rects[i].width > 0 && rects[i].Contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace hdx
