// Picture helpers beside the plug-in manager: the image layer's format number
// for a file name, and shrinking a size into a box.
#pragma once

#include <string>

namespace fqx {

// The image layer's format numbers, as GetImageTypeFromExtension gives them.
inline constexpr int kImageTypeNone = 0;
inline constexpr int kImageTypeBmp = 1;
inline constexpr int kImageTypeGif = 2;
inline constexpr int kImageTypeJpeg = 3;
inline constexpr int kImageTypeIco = 5;
inline constexpr int kImageTypeTiff = 6;
inline constexpr int kImageTypeTga = 7;
inline constexpr int kImageTypePcx = 8;
inline constexpr int kImageTypeWbmp = 9;
inline constexpr int kImageTypeWmf = 10;
inline constexpr int kImageTypeJp2 = 11;
inline constexpr int kImageTypeJpc = 12;
inline constexpr int kImageTypePgx = 13;
inline constexpr int kImageTypePnm = 14;
inline constexpr int kImageTypeRas = 15;

// Looks only at the last three or four characters of the whole path, in any
// case, without looking for a dot: "xjpg" is JPEG, "picture.PNG" is none.
int GetImageTypeFromExtension(const std::wstring& path);

// Shrinks width and height (never enlarges) so the size fits the box,
// keeping the aspect ratio: first to the maximum width, then to the maximum
// height. Each factor is kept in single precision and the products are
// truncated, so 300 x 400 into 200 x 200 gives 150 x 199. Note the order of
// the arguments: height first.
void FitSize(int& height, int& width, int maxWidth, int maxHeight);

// Where a picture is drawn fitted into a box: FitSize, then centred with a
// margin of 5, halves truncated.
struct FittedRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
FittedRect FitImageRect(int imageWidth, int imageHeight, int boxWidth, int boxHeight);

}  // namespace fqx
