// Arbitrary bytes as an icon file, its first two entries.
#include "image_decoder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzImageDecoder(hdx::DecodeIco, data, size, 2);
}
