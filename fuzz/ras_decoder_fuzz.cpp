// Arbitrary bytes as a Sun raster file.
#include "image_decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzImageDecoder(hdx::DecodeRas, data, size);
}
