// The conversions between the value types, one rule per column of types:
// integers convert as their sign- or zero-extended number cut to the target
// width, floating values truncated toward zero through a 32-bit integer
// (64-bit for ToUInt32 and ToInt64), bool as 0 or 1.
#include <cstdint>
#include <cstring>
#include <limits>

#include "libfqx/dict/fqx_value.h"

namespace {

using Type = FqxValue::Type;
using Record = FqxValue::Record;

enum class Kind { kNone, kInteger, kFloating };

Kind KindOf(Type type) {
  switch (type) {
    case Type::kInt8:
    case Type::kUInt8:
    case Type::kInt16:
    case Type::kUInt16:
    case Type::kInt32:
    case Type::kUInt32:
    case Type::kInt64:
    case Type::kUInt64:
    case Type::kBool:
      return Kind::kInteger;
    case Type::kFloat:
    case Type::kDouble:
      return Kind::kFloating;
    default:
      return Kind::kNone;
  }
}

// The stored number of an integer type, extended to 64 bits.
int64_t IntegerOf(const Record& r) {
  uint64_t bits = r.value.bits;
  switch (r.type) {
    case Type::kInt8: return static_cast<int8_t>(bits);
    case Type::kUInt8: return static_cast<uint8_t>(bits);
    case Type::kInt16: return static_cast<int16_t>(bits);
    case Type::kUInt16: return static_cast<uint16_t>(bits);
    case Type::kInt32: return static_cast<int32_t>(bits);
    case Type::kUInt32: return static_cast<uint32_t>(bits);
    case Type::kBool: return (bits & 0xFF) != 0 ? 1 : 0;
    default: return static_cast<int64_t>(bits);
  }
}

double FloatingOf(const Record& r) {
  if (r.type == Type::kFloat) {
    uint32_t bits = static_cast<uint32_t>(r.value.bits);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  double d;
  std::memcpy(&d, &r.value.bits, sizeof d);
  return d;
}

// Truncation toward zero is undefined in C++ for NaN and out-of-range
// values, which come from picture files here; these give what the x86
// truncating conversion gives, the "integer indefinite" lowest value.
int32_t Truncate32(double x) {
  if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int32_t>(x);
  return std::numeric_limits<int32_t>::min();
}

int64_t Truncate64(double x) {
  if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return static_cast<int64_t>(x);
  return std::numeric_limits<int64_t>::min();
}

// Integer targets up to 32 bits that truncate floating values through 32.
template <class T>
T NarrowInteger(const Record& r) {
  switch (KindOf(r.type)) {
    case Kind::kInteger: return static_cast<T>(IntegerOf(r));
    case Kind::kFloating: return static_cast<T>(Truncate32(FloatingOf(r)));
    default: return 0;
  }
}

template <class T>
T ToFloating(const Record& r) {
  switch (KindOf(r.type)) {
    case Kind::kInteger:
      if (r.type == Type::kUInt64) return static_cast<T>(r.value.bits);
      return static_cast<T>(IntegerOf(r));
    case Kind::kFloating:
      return static_cast<T>(FloatingOf(r));
    default:
      return 0;
  }
}

}  // namespace

int8_t FqxValue::ToInt8() const { return NarrowInteger<int8_t>(*m_rec); }
uint8_t FqxValue::ToUInt8() const { return NarrowInteger<uint8_t>(*m_rec); }
int16_t FqxValue::ToInt16() const { return NarrowInteger<int16_t>(*m_rec); }
uint16_t FqxValue::ToUInt16() const { return NarrowInteger<uint16_t>(*m_rec); }
int32_t FqxValue::ToInt32() const { return NarrowInteger<int32_t>(*m_rec); }

uint32_t FqxValue::ToUInt32() const {
  if (KindOf(m_rec->type) == Kind::kFloating)
    return static_cast<uint32_t>(Truncate64(FloatingOf(*m_rec)));
  return NarrowInteger<uint32_t>(*m_rec);
}

int64_t FqxValue::ToInt64() const {
  switch (KindOf(m_rec->type)) {
    case Kind::kInteger: return IntegerOf(*m_rec);
    case Kind::kFloating: return Truncate64(FloatingOf(*m_rec));
    default: return 0;
  }
}

float FqxValue::ToFloat() const { return ToFloating<float>(*m_rec); }
double FqxValue::ToDouble() const { return ToFloating<double>(*m_rec); }
