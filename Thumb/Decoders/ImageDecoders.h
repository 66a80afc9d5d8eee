// The image layer's decoders, one per format, each over the whole file in
// memory. Inputs are untrusted: every decoder checks lengths and offsets
// against the data, refuses pictures of more than `maxPixels` pixels before
// allocating, and fails cleanly (false) on anything it cannot take.
// Reentrant: several threads may decode at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace hdx {

using ImageBytes = std::span<const uint8_t>;

// A picture of at most this many pixels is decoded (16384 x 16384).
inline constexpr uint64_t kImageMaxPixels = uint64_t{1} << 28;

struct DecodeRequest {
  int frame = 0;  // page, image or icon to decode
  // When set, the caller only wants the picture shrunk into this box, and
  // decoders that can decode smaller (JPEG, JPEG 2000, camera RAW) may
  // return fewer pixels, never fewer than the shrunk size.
  int boxWidth = 0;
  int boxHeight = 0;
  uint64_t maxPixels = kImageMaxPixels;
};

// Pixels top row first, 8 bits per channel, no row padding.
struct DecodedImage {
  int width = 0;
  int height = 0;
  int channels = 0;  // 1 grey, 3 RGB, 4 RGBA
  int bpp = 0;       // bits per pixel of the picture as stored
  int frameCount = 0;  // 0 for formats without frames
  int sourceWidth = 0;  // size of the picture in the file
  int sourceHeight = 0;
  std::vector<uint8_t> pixels;
};

// Sizes `out` for width x height x channels and the source size to match.
// False for an empty size, more than request.maxPixels pixels, or no memory.
bool AllocatePixels(DecodedImage* out, int64_t width, int64_t height, int channels, const DecodeRequest& request);

// The shrunk size a box asks for (the full size without a box).
void FittedSize(int width, int height, const DecodeRequest& request, int* fitWidth, int* fitHeight);

bool DecodeBmp(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeIco(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeTga(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodePcx(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeWbmp(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodePnm(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodePgx(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeRas(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeJpeg(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeTiff(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeGif(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeJpeg2000(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeMng(ImageBytes data, const DecodeRequest& request, DecodedImage* out);
bool DecodeRaw(ImageBytes data, const DecodeRequest& request, DecodedImage* out);

}  // namespace hdx
