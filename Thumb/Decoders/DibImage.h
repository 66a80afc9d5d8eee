// Moves the base library's DIB pixels into a decoded image.
#pragma once

#include <utility>

#include "Thumb/Decoders/ImageDecoders.h"
#include "libfqx/susie/fqx_dib.h"

namespace hdx {

inline void TakeDibPixels(fqx::FqxDibPixels&& dib, DecodedImage* out) {
  out->width = out->sourceWidth = dib.m_width;
  out->height = out->sourceHeight = dib.m_height;
  out->channels = dib.m_channels;
  out->bpp = dib.m_bpp;
  out->frameCount = 0;
  out->pixels = std::move(dib.m_pixels);
}

}  // namespace hdx
