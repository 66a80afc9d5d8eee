/*
 * Builds 9 by 9 boxed plus and minus bitmaps and installs them as a tree's button images. Button
 * makes the whole image transparent first, then Put paints the border and the sign, making each
 * painted pixel opaque.
 */
#include "ui/TreeButtons.h"

#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

namespace {

constexpr int kSide = 9;

void Put(wxImage& image, int x, int y, const wxColour& colour) {
  image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
  image.SetAlpha(x, y, wxIMAGE_ALPHA_OPAQUE);
}

wxBitmap Button(bool expanded, const wxColour& line, const wxColour& sign) {
  wxImage image(kSide, kSide);
  image.InitAlpha();
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) image.SetAlpha(x, y, wxIMAGE_ALPHA_TRANSPARENT);
  for (int i = 0; i < kSide; ++i) {
    Put(image, i, 0, line);
    Put(image, i, kSide - 1, line);
    Put(image, 0, i, line);
    Put(image, kSide - 1, i, line);
  }
  const int middle = kSide / 2;
  // With a middle of 4 the sign runs from 2 to 6, one pixel clear of the border; the vertical
  // stroke makes the plus of a collapsed button.
  for (int i = 2; i < kSide - 2; ++i) {
    Put(image, i, middle, sign);
    if (!expanded) Put(image, middle, i, sign);
  }
  return wxBitmap(image);
}

}  // namespace

void SetTreeButtonColours(wxTreeCtrl& tree, const wxColour& line, const wxColour& sign) {
  auto* images = new wxImageList(kSide, kSide, false, 4);
  // Collapsed, selected collapsed, expanded, selected expanded.
  for (bool expanded : {false, false, true, true}) images->Add(Button(expanded, line, sign));
  // Assigning hands the list to the tree, which frees it.
  tree.AssignButtonsImageList(images);
  tree.Refresh();
}
