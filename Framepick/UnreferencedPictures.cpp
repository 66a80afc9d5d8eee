#include "Framepick/UnreferencedPictures.h"

namespace framepick {
namespace {

constexpr int kNalSlice = 1;
constexpr int kNalSei = 6;

}  // namespace

int AvcLengthSize(const uint8_t* extradata, size_t size) {
  // configurationVersion 1; the low two bits of byte 4 are the size less one.
  if (!extradata || size < 7 || extradata[0] != 1) return 0;
  const int length = (extradata[4] & 3) + 1;
  return length == 3 ? 0 : length;
}

bool IsUnreferencedPicture(const uint8_t* data, size_t size, int lengthSize) {
  if (!data || (lengthSize != 1 && lengthSize != 2 && lengthSize != 4)) return false;
  // A packet starting with a 4-byte size of 1 may be taken for start codes.
  if (lengthSize == 4 && size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1) return false;
  bool slice = false;
  size_t at = 0;
  while (at < size) {
    if (size - at < static_cast<size_t>(lengthSize)) return false;
    size_t length = 0;
    for (int i = 0; i < lengthSize; ++i) length = length << 8 | data[at++];
    if (length == 0 || length > size - at) return false;
    const uint8_t header = data[at];
    // forbidden_zero_bit, nal_ref_idc and nal_unit_type.
    if (header & 0xE0) return false;
    const int type = header & 0x1F;
    if (type == kNalSei) return false;
    if (type == kNalSlice) slice = true;
    at += length;
  }
  return slice;
}

}  // namespace framepick
