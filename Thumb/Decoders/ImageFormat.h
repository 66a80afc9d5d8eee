// The image layer's format numbers and telling a format from a file's first
// bytes.
#pragma once

#include "Thumb/Decoders/ImageDecoders.h"
#include "libfqx/susie/fqx_image_functions.h"

namespace hdx {

// Numbers 1 to 15 are those of fqx::GetImageTypeFromExtension (kImageType*);
// these are the layer's own.
inline constexpr int kImageFormatUnknown = 0;  // tell from the bytes
inline constexpr int kImageFormatMng = 16;
inline constexpr int kImageFormatRaw = 17;

using ImageDecoder = bool (*)(ImageBytes, const DecodeRequest&, DecodedImage*);

// The decoder of a format number; null for none (0, WMF, anything unknown).
ImageDecoder DecoderFor(int format);

// The format whose signature the bytes start with, or kImageFormatUnknown.
// TGA and WBMP have no signature and are tried last by their headers; a
// camera RAW is recognised by LibRaw when nothing else matched.
int DetectImageFormat(ImageBytes bytes);

}  // namespace hdx
