// Windows bitmap files: a 14-byte file header, then a DIB, whose pixels the
// base library's DIB reader turns into rows.
#include "Thumb/Decoders/ByteCursor.h"
#include "Thumb/Decoders/DibImage.h"
#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

constexpr size_t kFileHeaderSize = 14;

}  // namespace

bool DecodeBmp(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  ByteCursor header(data);
  const uint16_t magic = header.Le16();
  header.Skip(8);  // file size and two reserved words: often wrong, never needed
  const uint32_t bitsOffset = header.Le32();
  if (!header.Ok() || magic != 0x4D42 || request.frame != 0) return false;
  if (bitsOffset <= kFileHeaderSize || bitsOffset > data.size()) return false;
  fqx::FqxDibPixels dib;
  if (!fqx::DibToPixels(data.data() + kFileHeaderSize, data.size() - kFileHeaderSize, data.data() + bitsOffset,
                        data.size() - bitsOffset, request.maxPixels, &dib))
    return false;
  TakeDibPixels(std::move(dib), out);
  return true;
}

}  // namespace hdx
