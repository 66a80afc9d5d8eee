// Resizing rows of 8-bit pixels with a bicubic filter.
#pragma once

#include <cstdint>
#include <vector>

namespace hdx {

// Resizes `source` (top-down, `channels` bytes a pixel, no padding) to
// width x height into `out`. The bicubic kernel (a = -0.5) is widened by the
// ratio when shrinking, so every source pixel counts; pixels beyond the
// edges repeat the edge pixels. Channels are filtered independently. False
// for an empty size or no memory.
bool ResamplePixels(const uint8_t* source, int sourceWidth, int sourceHeight, int channels, int width, int height,
                    std::vector<uint8_t>* out);

}  // namespace hdx
