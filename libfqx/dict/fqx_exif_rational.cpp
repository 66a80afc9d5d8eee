#include "libfqx/dict/fqx_exif_rational.h"

namespace {

void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t Get32(const uint8_t* p) {
  return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

double ExifRational::ToDouble() const {
  if (denominator == 0) return 0.0;
  if (IsSigned())
    return static_cast<double>(static_cast<int32_t>(numerator)) /
           static_cast<double>(static_cast<int32_t>(denominator));
  return static_cast<double>(numerator) / static_cast<double>(denominator);
}

void ExifRational::EncodeTo(uint8_t out[kSize]) const {
  Put32(out, static_cast<uint32_t>(flag));
  Put32(out + 4, numerator);
  Put32(out + 8, denominator);
}

ExifRational ExifRational::DecodeFrom(const uint8_t in[kSize]) {
  ExifRational r;
  r.flag = static_cast<int32_t>(Get32(in));
  r.numerator = Get32(in + 4);
  r.denominator = Get32(in + 8);
  return r;
}

void ExifRational::StoreIn(FqxValue& value) const {
  uint8_t bytes[kSize];
  EncodeTo(bytes);
  value.SetBytes(bytes, kSize);
}

bool ExifRational::ReadFrom(const FqxValue& value, ExifRational* out) {
  if (value.GetType() != FqxValue::Type::kBytes || value.GetSize() != kSize) return false;
  *out = DecodeFrom(value.GetBytes());
  return true;
}
