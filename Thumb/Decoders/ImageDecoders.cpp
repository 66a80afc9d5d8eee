/*
 * Helpers shared by the format decoders. AllocatePixels refuses an empty size, a side above
 * INT32_MAX or more than maxPixels pixels, then zero-fills the pixel buffer and returns false when
 * memory runs out. FittedSize changes the size only when both box sides are positive.
 */
#include "Thumb/Decoders/ImageDecoders.h"

#include <new>

#include "libfqx/susie/fqx_image_functions.h"

namespace hdx {

bool AllocatePixels(DecodedImage* out, int64_t width, int64_t height, int channels, const DecodeRequest& request) {
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return false;
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > request.maxPixels) return false;
  try {
    out->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * channels, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  out->width = out->sourceWidth = static_cast<int>(width);
  out->height = out->sourceHeight = static_cast<int>(height);
  out->channels = channels;
  return true;
}

void FittedSize(int width, int height, const DecodeRequest& request, int* fitWidth, int* fitHeight) {
  *fitWidth = width;
  *fitHeight = height;
  if (request.boxWidth > 0 && request.boxHeight > 0)
    fqx::FitSize(*fitHeight, *fitWidth, request.boxWidth, request.boxHeight);
}

}  // namespace hdx
