/*
 * Draws the comparison dialogs' 16 by 16 pictures in memory and appends them to image lists in a
 * fixed order that callers use as image indexes. Each picture is drawn on a kMask background.
 * AddBitmap keeps the transparency of a bitmap that already has a mask or alpha and hands any
 * other bitmap to AddMaskedBitmap. The folder picture prefers the theme's small folder icon when
 * it is exactly 16 by 16. File states are a page with a coloured disc or a cross.
 */
#include "Compare/CompareIcons.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>

#include "View/AppHelpers.h"

namespace hdx {
namespace {

constexpr int kSize = 16;
const wxColour kMask(255, 0, 255);

// A picture drawn by `draw` on the masked background.
template <class Draw>
wxBitmap Drawn(Draw draw) {
  // A 24-bit bitmap with no mask set, so AddBitmap sends each drawn picture to AddMaskedBitmap.
  wxBitmap bitmap(kSize, kSize, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(kMask));
  dc.Clear();
  draw(dc);
  // Deselected before returning, since wx does not let a bitmap still selected into a DC be used
  // elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// A page with a folded corner, the file every state starts from.
void Page(wxDC& dc) {
  dc.SetPen(wxPen(wxColour(96, 96, 96)));
  dc.SetBrush(*wxWHITE_BRUSH);
  // The five points leave out the top right corner, cut diagonally from (10,1) to (13,4) to make
  // the fold.
  const wxPoint outline[] = {{2, 1}, {10, 1}, {13, 4}, {13, 14}, {2, 14}};
  dc.DrawPolygon(5, outline);
}

wxBitmap FileWithMark(const wxColour& mark, bool cross) {
  return Drawn([&](wxDC& dc) {
    Page(dc);
    dc.SetPen(wxPen(mark, 2));
    if (cross) {
      dc.DrawLine(6, 8, 14, 15);
      dc.DrawLine(14, 8, 6, 15);
    } else {
      dc.SetBrush(wxBrush(mark));
      dc.DrawCircle(10, 11, 4);
    }
  });
}

wxBitmap FolderBitmap() {
  const wxIcon theme = GetFolderSmallIcon();
  if (theme.IsOk()) {
    wxBitmap bitmap;
    // The theme icon is used only when it copies and is exactly kSize square; any other icon falls
    // back to the drawn folder, so every image in the list keeps one size.
    if (bitmap.CopyFromIcon(theme) && bitmap.GetWidth() == kSize && bitmap.GetHeight() == kSize) return bitmap;
  }
  return Drawn([](wxDC& dc) {
    dc.SetPen(wxPen(wxColour(160, 120, 20)));
    dc.SetBrush(wxBrush(wxColour(240, 200, 80)));
    dc.DrawRectangle(1, 4, 14, 10);
    dc.DrawRectangle(1, 2, 6, 3);
  });
}

void AddBitmap(wxImageList& list, const wxBitmap& bitmap) {
  if (bitmap.GetMask() || bitmap.HasAlpha())
    list.Add(bitmap);
  else
    AddMaskedBitmap(list, bitmap);
}

}  // namespace

// The order is the image index: 0 folder, 1 green disc (found by content), 2 red cross (not
// found), 3 orange disc (found by name only).
void AddCompareStatusImages(wxImageList& list) {
  AddBitmap(list, FolderBitmap());
  AddBitmap(list, FileWithMark(wxColour(30, 150, 40), false));
  AddBitmap(list, FileWithMark(wxColour(200, 30, 30), true));
  AddBitmap(list, FileWithMark(wxColour(230, 160, 0), false));
}

// Appended in index order 0 to 6; callers pick the icons by these positions.
void AddCompareSimpleImages(wxImageList& list) {
  const wxColour ink(64, 64, 64);
  // Disc, hard disk, network, removable.
  AddBitmap(list, Drawn([&](wxDC& dc) {
              dc.SetPen(wxPen(ink));
              dc.SetBrush(wxBrush(wxColour(200, 200, 230)));
              dc.DrawCircle(8, 8, 7);
              dc.SetBrush(*wxWHITE_BRUSH);
              dc.DrawCircle(8, 8, 2);
            }));
  AddBitmap(list, Drawn([&](wxDC& dc) {
              dc.SetPen(wxPen(ink));
              dc.SetBrush(wxBrush(wxColour(180, 180, 180)));
              dc.DrawRectangle(1, 5, 14, 7);
              dc.SetBrush(wxBrush(wxColour(40, 200, 40)));
              dc.DrawRectangle(11, 8, 2, 2);
            }));
  AddBitmap(list, Drawn([&](wxDC& dc) {
              dc.SetPen(wxPen(ink));
              dc.SetBrush(wxBrush(wxColour(150, 190, 230)));
              dc.DrawRectangle(2, 1, 12, 9);
              dc.DrawLine(8, 10, 8, 14);
              dc.DrawLine(2, 14, 14, 14);
            }));
  AddBitmap(list, Drawn([&](wxDC& dc) {
              dc.SetPen(wxPen(ink));
              dc.SetBrush(wxBrush(wxColour(120, 120, 200)));
              dc.DrawRectangle(4, 5, 8, 10);
              dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
              dc.DrawRectangle(6, 1, 4, 4);
            }));
  // File, folder, archive.
  AddBitmap(list, Drawn([](wxDC& dc) { Page(dc); }));
  AddBitmap(list, FolderBitmap());
  AddBitmap(list, Drawn([&](wxDC& dc) {
              dc.SetPen(wxPen(ink));
              dc.SetBrush(wxBrush(wxColour(210, 170, 110)));
              dc.DrawRectangle(2, 3, 12, 11);
              dc.DrawLine(8, 3, 8, 14);
              dc.DrawLine(6, 6, 10, 6);
              dc.DrawLine(6, 9, 10, 9);
            }));
}

}  // namespace hdx
