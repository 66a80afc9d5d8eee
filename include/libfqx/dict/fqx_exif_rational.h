// An EXIF rational as the typed values carry it: a 12-byte byte string of
// three little-endian 32-bit fields, the signed flag (only its lowest byte
// counts), the numerator and the denominator.
#pragma once

#include <cstdint>

#include "libfqx/dict/fqx_value.h"

struct ExifRational {
  static constexpr unsigned kSize = 12;

  int32_t flag = 0;  // not 0 in its lowest byte: the fields are signed
  uint32_t numerator = 0;
  uint32_t denominator = 0;

  bool IsSigned() const { return (flag & 0xFF) != 0; }
  // numerator / denominator, as signed or unsigned 32-bit numbers by the
  // flag; 0 when the denominator is 0.
  double ToDouble() const;

  void EncodeTo(uint8_t out[kSize]) const;
  static ExifRational DecodeFrom(const uint8_t in[kSize]);

  // Stores the 12 bytes as a byte string; throws std::bad_alloc as the
  // setters do.
  void StoreIn(FqxValue& value) const;
  // False unless `value` is a byte string of exactly 12 bytes.
  static bool ReadFrom(const FqxValue& value, ExifRational* out);
};
