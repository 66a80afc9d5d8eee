// Telling, from an H.264 packet's NAL unit headers alone, that it holds a
// picture no other picture refers to. A decoder told to leave such pictures
// out still takes the packet, and with frame threads the packet holds a
// thread until the ones before it are done; a packet never sent costs
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace framepick {

// The length of the size prefix of each NAL unit (1, 2 or 4) when
// `extradata` is an H.264 decoder configuration record, as MP4 and Matroska
// carry it; 0 otherwise (start codes, or not H.264).
int AvcLengthSize(const uint8_t* extradata, size_t size);

// True when the packet, NAL units each behind a big-endian size of
// `lengthSize` bytes, holds a coded slice and every NAL unit in it is one
// that FFmpeg's H.264 decoder, leaving out unreferenced pictures, drops
// before it changes any state: nal_ref_idc 0 and no SEI. False for
// anything else, malformed packets included.
bool IsUnreferencedPicture(const uint8_t* data, size_t size, int lengthSize);

}  // namespace framepick
