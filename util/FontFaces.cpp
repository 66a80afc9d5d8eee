/*
 * Maps Japanese Windows face names to installed Noto CJK faces, and converts between record
 * heights and points. Face names are matched without ASCII case against fixed tables. The height
 * functions take the dpi as a parameter, so they need no display.
 */
#include "util/FontFaces.h"

#include <cmath>

#include "util/TextCompare.h"

namespace {

// The fixed-pitch gothic faces keep their columns in the monospaced face.
constexpr const wchar_t* kFixedGothicFaces[] = {L"ＭＳ ゴシック", L"MS Gothic"};
constexpr const wchar_t* kGothicFaces[] = {
    L"ＭＳ Ｐゴシック", L"MS PGothic", L"MS UI Gothic", L"メイリオ",     L"Meiryo",
    L"Meiryo UI",       L"游ゴシック", L"Yu Gothic",    L"Yu Gothic UI",
};
constexpr const wchar_t* kMinchoFaces[] = {
    L"ＭＳ 明朝", L"ＭＳ Ｐ明朝", L"MS Mincho", L"MS PMincho", L"游明朝", L"Yu Mincho",
};
constexpr const wchar_t* kDialogFaces[] = {
    L"MS Shell Dlg", L"MS Shell Dlg 2", L"MS Sans Serif", L"Tahoma", L"Segoe UI", L"System",
};

template <size_t N>
bool OneOf(std::wstring_view face, const wchar_t* const (&names)[N]) {
  for (const wchar_t* name : names) {
    if (EqualsAsciiNoCase(face, name)) return true;
  }
  return false;
}

}  // namespace

std::wstring MapWindowsFaceName(std::wstring_view face) {
  if (OneOf(face, kFixedGothicFaces)) return L"Noto Sans Mono CJK JP";
  if (OneOf(face, kGothicFaces)) return L"Noto Sans CJK JP";
  if (OneOf(face, kMinchoFaces)) return L"Noto Serif CJK JP";
  // Dialog faces give an empty name, which FontFromLogFont skips, so the desktop face stays.
  if (OneOf(face, kDialogFaces)) return std::wstring();
  return std::wstring(face);
}

int FontHeightToPointsAt(int height, int dpi) {
  if (dpi <= 0) return 0;
  // floor((-height * 72) / dpi + 1/2), in integers
  const long long twice = -2LL * height * 72 + dpi;
  const long long divisor = 2LL * dpi;
  long long q = twice / divisor;
  // Division truncates toward zero, so a negative inexact quotient is stepped down to floor it.
  // Height 16 at 96 dpi gives -2208 / 192 = -11.5, which is -11 truncated and -12 floored.
  if (twice % divisor != 0 && twice < 0) --q;
  return static_cast<int>(q);
}

// 10.5 points at 96 dpi is 14 pixels, so -14.
int FontPointsToHeightAt(double points, int dpi) { return -static_cast<int>(std::lround(points * dpi / 72.0)); }
