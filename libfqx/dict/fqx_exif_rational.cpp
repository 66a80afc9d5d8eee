#include "libfqx/dict/fqx_exif_rational.h"

#include "libfqx/io/fqx_little_endian.h"

double ExifRational::ToDouble() const {
  if (denominator == 0) return 0.0;
  // Signed rationals read both words as int32; for example, 0xFFFFFFFE over 4 gives -0.5.
  if (IsSigned())
    return static_cast<double>(static_cast<int32_t>(numerator)) /
           static_cast<double>(static_cast<int32_t>(denominator));
  return static_cast<double>(numerator) / static_cast<double>(denominator);
}

void ExifRational::EncodeTo(uint8_t out[kSize]) const {
  fqx::PutU32(out, static_cast<uint32_t>(flag));
  fqx::PutU32(out + 4, numerator);
  fqx::PutU32(out + 8, denominator);
}

ExifRational ExifRational::DecodeFrom(const uint8_t in[kSize]) {
  ExifRational r;
  r.flag = static_cast<int32_t>(fqx::GetU32(in));
  r.numerator = fqx::GetU32(in + 4);
  r.denominator = fqx::GetU32(in + 8);
  return r;
}

void ExifRational::StoreIn(FqxValue& value) const {
  uint8_t bytes[kSize];
  EncodeTo(bytes);
  value.SetBytes(bytes, kSize);
}

bool ExifRational::ReadFrom(const FqxValue& value, ExifRational* out) {
  // Any other type, or a size other than kSize, is refused and `out` is left unchanged.
  if (value.GetType() != FqxValue::Type::kBytes || value.GetSize() != kSize) return false;
  *out = DecodeFrom(value.GetBytes());
  return true;
}
