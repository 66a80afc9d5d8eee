// The body shared by the harnesses of our own image decoders: decode the
// bytes under a small pixel limit (so runs stay quick) and check that a
// picture the decoder accepts is whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Thumb/Decoders/ImageDecoders.h"

inline int FuzzImageDecoder(bool (*decode)(hdx::ImageBytes, const hdx::DecodeRequest&, hdx::DecodedImage*),
                            const uint8_t* data, size_t size, int frames = 1) {
  for (int frame = 0; frame < frames; ++frame) {
    hdx::DecodeRequest request;
    request.frame = frame;
    request.maxPixels = uint64_t{1} << 22;
    hdx::DecodedImage out;
    if (!decode(hdx::ImageBytes(data, size), request, &out)) continue;
    const uint64_t expected = uint64_t(out.width) * uint64_t(out.height) * uint64_t(out.channels);
    if (out.width <= 0 || out.height <= 0 || out.pixels.size() != expected) __builtin_trap();
    if (out.channels != 1 && out.channels != 3 && out.channels != 4) __builtin_trap();
  }
  return 0;
}
