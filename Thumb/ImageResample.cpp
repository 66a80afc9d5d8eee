/*
 * Resizes 8-bit interleaved pixels in two separable passes, skipping any axis whose size does not
 * change. The horizontal pass runs over every source row into a temporary, and the vertical pass
 * runs from that into the result. Each pass uses an AxisFilter built beforehand: for each output
 * position it holds clamped source indices and 14-bit fixed-point bicubic weights. When shrinking,
 * the kernel widens by the scale so every source pixel contributes.
 */
#include "Thumb/ImageResample.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace hdx {
namespace {

// With weights summing to 16384, a channel sum is about 255*16384 plus the negative-lobe swing,
// well inside int32.
constexpr int kWeightBits = 14;
constexpr int32_t kWeightOne = 1 << kWeightBits;

// The cubic with a = -0.5: 1 at 0, 0 at every other integer, and 0 from 2 on.
double Bicubic(double x) {
  constexpr double a = -0.5;
  x = std::fabs(x);
  if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
  if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
  return 0;
}

// For each output position along one axis: `taps` source indices (edges
// repeated) and fixed-point weights summing to kWeightOne.
struct AxisFilter {
  int taps = 0;
  std::vector<int> index;
  std::vector<int32_t> weight;
};

AxisFilter MakeFilter(int sourceSize, int size) {
  AxisFilter f;
  // e.g. 1000 to 100 gives scale 10, support 20 and 41 taps; enlarging keeps support 2 and 5 taps.
  const double scale = static_cast<double>(sourceSize) / size;
  const double widen = std::max(scale, 1.0);
  const double support = 2 * widen;
  f.taps = static_cast<int>(std::ceil(support)) * 2 + 1;
  f.index.resize(static_cast<size_t>(size) * f.taps);
  f.weight.resize(static_cast<size_t>(size) * f.taps);
  std::vector<double> w(f.taps);
  for (int i = 0; i < size; ++i) {
    // Output centre i+0.5 maps to (i+0.5)*scale in source units, minus 0.5 for source pixel
    // centres; e.g. scale 10, i=0 gives 4.5, and first = floor(-15.5)+1 = -15.
    const double centre = (i + 0.5) * scale - 0.5;
    const int first = static_cast<int>(std::floor(centre - support)) + 1;
    double sum = 0;
    for (int t = 0; t < f.taps; ++t) {
      w[t] = Bicubic((first + t - centre) / widen);
      sum += w[t];
    }
    int32_t total = 0;
    int largest = 0;
    for (int t = 0; t < f.taps; ++t) {
      const size_t k = static_cast<size_t>(i) * f.taps + t;
      // Indices off either edge clamp to the edge pixel, repeating it.
      f.index[k] = std::clamp(first + t, 0, sourceSize - 1);
      // Dividing by sum keeps flat areas flat, although the kernel is sampled at only `taps`
      // points.
      f.weight[k] = static_cast<int32_t>(std::lround(w[t] / sum * kWeightOne));
      total += f.weight[k];
      if (std::abs(w[t]) > std::abs(w[largest])) largest = t;
    }
    // Rounding drift goes onto the largest weight, so each position sums to exactly kWeightOne.
    f.weight[static_cast<size_t>(i) * f.taps + largest] += kWeightOne - total;
  }
  return f;
}

// Adds half before shifting to round, then clamps, since negative lobes can push results outside
// 0..255.
uint8_t Round(int32_t fixed) {
  return static_cast<uint8_t>(std::clamp((fixed + (kWeightOne >> 1)) >> kWeightBits, 0, 255));
}

template <int kChannels>
void HorizontalRows(const uint8_t* source, int sourceWidth, int rows, const AxisFilter& f, int width, uint8_t* out) {
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = source + static_cast<size_t>(y) * sourceWidth * kChannels;
    uint8_t* dst = out + static_cast<size_t>(y) * width * kChannels;
    for (int x = 0; x < width; ++x) {
      const int* index = &f.index[static_cast<size_t>(x) * f.taps];
      const int32_t* weight = &f.weight[static_cast<size_t>(x) * f.taps];
      int32_t sum[kChannels] = {};
      for (int t = 0; t < f.taps; ++t) {
        const uint8_t* p = row + index[t] * kChannels;
        for (int c = 0; c < kChannels; ++c) sum[c] += weight[t] * p[c];
      }
      for (int c = 0; c < kChannels; ++c) dst[x * kChannels + c] = Round(sum[c]);
    }
  }
}

// A fixed channel count per instantiation gives the inner loop a constant bound.
void Horizontal(const uint8_t* source, int sourceWidth, int rows, int channels, const AxisFilter& f, int width,
                uint8_t* out) {
  switch (channels) {
    case 1:
      return HorizontalRows<1>(source, sourceWidth, rows, f, width, out);
    case 3:
      return HorizontalRows<3>(source, sourceWidth, rows, f, width, out);
    default:
      return HorizontalRows<4>(source, sourceWidth, rows, f, width, out);
  }
}

// Treats rows as flat bytes, since the vertical pass does not care about channel layout.
void Vertical(const uint8_t* source, int rowBytes, const AxisFilter& f, int height, uint8_t* out) {
  std::vector<int32_t> sum(static_cast<size_t>(rowBytes));
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    for (int t = 0; t < f.taps; ++t) {
      const int32_t w = f.weight[static_cast<size_t>(y) * f.taps + t];
      // Rows with zero weight are skipped.
      if (!w) continue;
      const uint8_t* row = source + static_cast<size_t>(f.index[static_cast<size_t>(y) * f.taps + t]) * rowBytes;
      for (int k = 0; k < rowBytes; ++k) sum[k] += w * row[k];
    }
    uint8_t* dst = out + static_cast<size_t>(y) * rowBytes;
    for (int k = 0; k < rowBytes; ++k) dst[k] = Round(sum[k]);
  }
}

}  // namespace

bool ResamplePixels(const uint8_t* source, int sourceWidth, int sourceHeight, int channels, int width, int height,
                    std::vector<uint8_t>* out) {
  if (!source || sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0 || channels < 1) return false;
  try {
    std::vector<uint8_t> across;
    const uint8_t* rows = source;
    // When the width is unchanged, rows points at the source itself and no temporary is made.
    if (width != sourceWidth) {
      across.resize(static_cast<size_t>(width) * sourceHeight * channels);
      Horizontal(source, sourceWidth, sourceHeight, channels, MakeFilter(sourceWidth, width), width, across.data());
      rows = across.data();
    }
    std::vector<uint8_t> result(static_cast<size_t>(width) * height * channels);
    if (height != sourceHeight) {
      Vertical(rows, width * channels, MakeFilter(sourceHeight, height), height, result.data());
    } else {
      // With the height unchanged, the horizontally filtered rows, or the source, are copied as
      // they are.
      std::copy(rows, rows + result.size(), result.begin());
    }
    *out = std::move(result);
  } catch (const std::bad_alloc&) {
    // Any allocation failure in either pass returns false, leaving out untouched.
    return false;
  }
  return true;
}

}  // namespace hdx
