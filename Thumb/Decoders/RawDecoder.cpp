// Camera RAW through LibRaw (its thread-safe build), read from memory and
// developed to 8-bit RGB. A box to shrink into lets it develop at half size.
#include <libraw.h>

#include <algorithm>
#include <memory>

#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {

// Opens the bytes in LibRaw, checks both the stored raw size and the oriented picture size against
// request.maxPixels, and develops at half size when half the picture still covers the fitted box.
// It then copies the 8-bit bitmap into out. Only frame 0 exists, and any failing step returns
// false.
bool DecodeRaw(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  if (data.empty() || request.frame != 0) return false;
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  if (raw->open_buffer(const_cast<uint8_t*>(data.data()), data.size()) != LIBRAW_SUCCESS) return false;
  const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
  if (uint64_t{sizes.raw_width} * sizes.raw_height > request.maxPixels) return false;
  // When flip has bit 4 set the picture is turned a quarter, so width and height swap; e.g. a
  // 6000x4000 sensor size becomes 4000x6000.
  const bool turned = sizes.flip & 4;
  const int width = turned ? sizes.height : sizes.width;
  const int height = turned ? sizes.width : sizes.height;
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > request.maxPixels) return false;

  int fitWidth = 0;
  int fitHeight = 0;
  FittedSize(width, height, request, &fitWidth, &fitHeight);
  // Half size halves each side; e.g. 6000x4000 with FittedSize giving 160x107 has 3000 >= 160 and
  // 2000 >= 107, so half size is chosen.
  raw->imgdata.params.half_size = (width / 2 >= fitWidth && height / 2 >= fitHeight) ? 1 : 0;
  raw->imgdata.params.output_bps = 8;
  raw->imgdata.params.use_camera_wb = 1;
  if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return false;
  int error = 0;
  libraw_processed_image_t* image = raw->dcraw_make_mem_image(&error);
  if (!image) return false;
  // Frees LibRaw's memory image on every return from here on.
  std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> hold(image, LibRaw::dcraw_clear_mem);
  if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8 || (image->colors != 1 && image->colors != 3)) return false;
  // Keeps the copy below within LibRaw's buffer.
  if (uint64_t{image->data_size} < uint64_t{image->width} * image->height * image->colors) return false;
  if (!AllocatePixels(out, image->width, image->height, image->colors, request)) return false;
  std::copy(image->data, image->data + out->pixels.size(), out->pixels.begin());
  // The source size is the oriented full size, even when half size made the pixels smaller.
  out->sourceWidth = width;
  out->sourceHeight = height;
  out->bpp = image->colors * 8;
  out->frameCount = 0;
  return true;
}

}  // namespace hdx
