/*
 * Maps file names to image type codes by a case-insensitive suffix match, and shrinks image sizes
 * to fit a box, centred with a margin.
 */
#include "libfqx/susie/fqx_image_functions.h"

#include <cwchar>

namespace fqx {
namespace {

struct Suffix {
  const wchar_t* letters;
  int type;
};

// Four-letter suffixes first, so "wbmp" wins over "bmp".
constexpr Suffix kSuffixes[] = {
    {L"wbmp", kImageTypeWbmp}, {L"jpeg", kImageTypeJpeg}, {L"tiff", kImageTypeTiff},
    {L"bmp", kImageTypeBmp},   {L"gif", kImageTypeGif},   {L"jpg", kImageTypeJpeg},
    {L"ico", kImageTypeIco},   {L"tif", kImageTypeTiff},  {L"tga", kImageTypeTga},
    {L"pcx", kImageTypePcx},   {L"wmf", kImageTypeWmf},   {L"emf", kImageTypeWmf},
    {L"j2k", kImageTypeJp2},   {L"jp2", kImageTypeJp2},   {L"j2c", kImageTypeJpc},
    {L"jpc", kImageTypeJpc},   {L"pgx", kImageTypePgx},   {L"pnm", kImageTypePnm},
    {L"pgm", kImageTypePnm},   {L"ppm", kImageTypePnm},   {L"ras", kImageTypeRas},
};

// Only ASCII A to Z are folded.
wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c + (L'a' - L'A') : c; }

// Matches the last characters with no dot required, so "photobmp" also matches "bmp"; suffix must
// be lowercase.
bool EndsWithFolded(const std::wstring& path, const wchar_t* suffix) {
  const size_t n = std::wcslen(suffix);
  if (path.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (AsciiLower(path[path.size() - n + i]) != suffix[i]) return false;
  return true;
}

// The factor in single precision, the product in double: the rounding the
// stored sizes were made with.
int Scale(int value, float factor) { return static_cast<int>(value * static_cast<double>(factor)); }

}  // namespace

// The first match in table order wins; no match gives kImageTypeNone.
int GetImageTypeFromExtension(const std::wstring& path) {
  for (const Suffix& s : kSuffixes)
    if (EndsWithFolded(path, s.letters)) return s.type;
  return kImageTypeNone;
}

// Note height comes first. Only shrinks, width first, then height again if still too tall, scaling
// both so the aspect ratio holds, with truncation. For example, 1000x500 into 300x300 uses factor
// 0.3 and gives 300x150.
void FitSize(int& height, int& width, int maxWidth, int maxHeight) {
  if (width > maxWidth) {
    const float factor = static_cast<float>(maxWidth) / static_cast<float>(width);
    width = Scale(width, factor);
    height = Scale(height, factor);
  }
  if (height > maxHeight) {
    const float factor = static_cast<float>(maxHeight) / static_cast<float>(height);
    width = Scale(width, factor);
    height = Scale(height, factor);
  }
}

FittedRect FitImageRect(int imageWidth, int imageHeight, int boxWidth, int boxHeight) {
  int width = imageWidth;
  int height = imageHeight;
  FitSize(height, width, boxWidth, boxHeight);
  FittedRect r;
  // Centres in the box, then shifts by 5 on both axes: 300x150 in a 300x300 box gives left 5, top
  // 80, right 305, bottom 230.
  r.left = (boxWidth - width) / 2 + 5;
  r.top = (boxHeight - height) / 2 + 5;
  r.right = r.left + width;
  r.bottom = r.top + height;
  return r;
}

}  // namespace fqx
