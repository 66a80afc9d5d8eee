// JPEG through libjpeg-turbo: decoding (with DCT scaling when the caller
// only wants a shrunk picture) lives with the other decoders; this is the
// encoder.
#pragma once

#include <cstdint>
#include <vector>

namespace hdx {

// Encodes rows of 8-bit pixels, top row first: one channel as a grey-scale
// JPEG, three as colour; a fourth (alpha) is left out. Quality 1 to 100.
// False when libjpeg fails or memory runs out.
bool EncodeJpeg(const uint8_t* pixels, int width, int height, int channels, int quality, std::vector<uint8_t>* out);

}  // namespace hdx
