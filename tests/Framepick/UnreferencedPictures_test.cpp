/*
 * Checks IsUnreferencedPicture and AvcLengthSize against hand-built H.264 data. Packet joins NAL
 * units, each behind a big-endian size. Unit builds a header byte from nal_ref_idc and type,
 * followed by three payload bytes. Each table row pairs a named input with its expected answer,
 * and a failure reports that name.
 */
#include "Framepick/UnreferencedPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace framepick {
namespace {

using Bytes = std::vector<uint8_t>;

// NAL units, each behind a size of `lengthSize` bytes.
Bytes Packet(int lengthSize, const std::vector<Bytes>& units) {
  Bytes out;
  for (const Bytes& u : units) {
    // Sizes are big-endian and cut to their low bytes: lengthSize 2 with a 4-byte unit gives 00
    // 04.
    for (int i = lengthSize - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(u.size() >> (8 * i)));
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

// A NAL unit of `type` with nal_ref_idc `ref` and a few payload bytes.
Bytes Unit(int ref, int type) { return {static_cast<uint8_t>(ref << 5 | type), 0x9A, 0x12, 0x34}; }

// By these cases, true needs every unit to be a delimiter (type 9) or a non-IDR slice (type 1)
// with ref 0, at least one slice, and sizes that tile the packet exactly. lengthSize 0 or 3 always
// gives false.
TEST(FramepickUnreferencedPictures, OnlyPacketsTheDecoderDropsWhole) {
  const Bytes audUnit = Unit(0, 9);
  const struct {
    const char* name;
    Bytes packet;
    int lengthSize;
    bool unreferenced;
  } kCases[] = {
      {"one unreferenced slice", Packet(4, {Unit(0, 1)}), 4, true},
      {"with 2-byte sizes", Packet(2, {Unit(0, 1)}), 2, true},
      {"with 1-byte sizes", Packet(1, {Unit(0, 1)}), 1, true},
      {"access unit delimiter and two slices", Packet(4, {audUnit, Unit(0, 1), Unit(0, 1)}), 4, true},
      {"a referenced slice", Packet(4, {Unit(2, 1)}), 4, false},
      {"one slice of two referenced", Packet(4, {Unit(0, 1), Unit(1, 1)}), 4, false},
      {"an IDR slice", Packet(4, {Unit(3, 5)}), 4, false},
      // The decoder reads SEI even from pictures it leaves out.
      {"SEI before the slice", Packet(4, {Unit(0, 6), Unit(0, 1)}), 4, false},
      {"no slice at all", Packet(4, {audUnit}), 4, false},
      {"forbidden bit set", Packet(4, {{0x81, 0x9A}}), 4, false},
      {"a size past the end", [] { Bytes p = Packet(4, {Unit(0, 1)}); p[3] = 9; return p; }(), 4, false},
      {"a size of zero", Bytes{0, 0, 0, 0}, 4, false},
      {"a cut size at the end", [] { Bytes p = Packet(4, {Unit(0, 1)}); p.push_back(0); return p; }(), 4, false},
      // Looks like a start code: the decoder may take the packet for one.
      {"a first size of 1", Packet(4, {{0x01}, Unit(0, 1)}), 4, false},
      {"empty", Bytes{}, 4, false},
      {"no sizes known", Packet(4, {Unit(0, 1)}), 0, false},
      {"3-byte sizes", Packet(3, {Unit(0, 1)}), 3, false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.unreferenced, IsUnreferencedPicture(c.packet.data(), c.packet.size(), c.lengthSize)) << c.name;
}

// The cases read the size length from the low two bits of the fifth byte, plus one: 0xFF gives 4,
// 0xFD gives 2 and 0xFC gives 1. They expect 0 when that sum is 3, when the first byte is not 1,
// or for the five-byte record.
TEST(FramepickUnreferencedPictures, SizeLengthComesFromAConfigurationRecord) {
  const struct {
    const char* name;
    Bytes extradata;
    int lengthSize;
  } kCases[] = {
      {"4-byte sizes", {1, 0x64, 0, 0x28, 0xFF, 0xE1, 0}, 4},
      {"2-byte sizes", {1, 0x64, 0, 0x28, 0xFD, 0xE1, 0}, 2},
      {"1-byte sizes", {1, 0x64, 0, 0x28, 0xFC, 0xE1, 0}, 1},
      {"3-byte sizes are not handled", {1, 0x64, 0, 0x28, 0xFE, 0xE1, 0}, 0},
      {"start codes", {0, 0, 0, 1, 0x67, 0x64, 0}, 0},
      {"too short", {1, 0x64, 0, 0x28, 0xFF}, 0},
      {"none", {}, 0},
  };
  // An empty record goes in as a null pointer with size 0.
  for (const auto& c : kCases)
    EXPECT_EQ(c.lengthSize, AvcLengthSize(c.extradata.empty() ? nullptr : c.extradata.data(), c.extradata.size()))
        << c.name;
}

}  // namespace
}  // namespace framepick
