// Dictionary values as short texts, so expectations read as tables.
#pragma once

#include <cstdio>
#include <string>

#include "libfqx/dict/fqx_dict.h"
#include "libfqx/dict/fqx_exif_rational.h"

namespace exiftest {

enum class Kind { kEmpty, kInt32, kUInt32, kFloat, kDouble, kBool, kBytes, kRational };

inline std::string Escape(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == 0) {
      out += "\\0";
    } else if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '\\') {
      out += static_cast<char>(p[i]);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
      out += hex;
    }
  }
  return out;
}

inline std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// The value under `key` as `kind` shows it: "missing" when absent, "type N"
// when it has another type. A rational shows as "flag numerator/denominator"
// with the numbers signed when the flag says so.
inline std::string Show(const FqxDict& dict, const std::string& key, Kind kind) {
  if (!dict.Has(key)) return "missing";
  FqxValue v = dict.Get(key);
  using T = FqxValue::Type;
  T want = T::kEmpty;
  switch (kind) {
    case Kind::kEmpty: want = T::kEmpty; break;
    case Kind::kInt32: want = T::kInt32; break;
    case Kind::kUInt32: want = T::kUInt32; break;
    case Kind::kFloat: want = T::kFloat; break;
    case Kind::kDouble: want = T::kDouble; break;
    case Kind::kBool: want = T::kBool; break;
    case Kind::kBytes:
    case Kind::kRational: want = T::kBytes; break;
  }
  if (v.GetType() != want) return "type " + std::to_string(static_cast<int>(v.GetType()));
  switch (kind) {
    case Kind::kEmpty: return "empty";
    case Kind::kInt32: return std::to_string(v.ToInt32());
    case Kind::kUInt32: return std::to_string(v.ToUInt32());
    case Kind::kFloat:
    case Kind::kDouble: return Number(v.ToDouble());
    case Kind::kBool: return v.ToInt32() ? "true" : "false";
    case Kind::kBytes: return Escape(v.GetBytes(), v.GetSize());
    case Kind::kRational: {
      ExifRational r;
      if (!ExifRational::ReadFrom(v, &r)) return "size " + std::to_string(v.GetSize());
      std::string num = r.IsSigned() ? std::to_string(static_cast<int32_t>(r.numerator))
                                     : std::to_string(r.numerator);
      std::string den = r.IsSigned() ? std::to_string(static_cast<int32_t>(r.denominator))
                                     : std::to_string(r.denominator);
      return std::to_string(r.flag) + " " + num + "/" + den;
    }
  }
  return "";
}

// Every key with its type, size and exact bits or bytes, one per line.
inline std::string Dump(const FqxDict& dict) {
  std::string out;
  for (const auto& [key, value] : dict) {
    const FqxValue::Record& r = value.GetRecord();
    out += key + " type " + std::to_string(static_cast<int>(r.type)) + " size " +
           std::to_string(r.size) + " ";
    if (value.GetBytes())
      out += Escape(value.GetBytes(), value.GetSize());
    else
      out += std::to_string(r.value.bits);
    out += "\n";
  }
  return out;
}

}  // namespace exiftest
