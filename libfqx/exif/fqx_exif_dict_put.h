// Setting typed values in the EXIF dictionary, one call per key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "libfqx/dict/fqx_dict.h"
#include "libfqx/dict/fqx_exif_rational.h"

namespace fqx {

void PutInt32(FqxDict& dict, const std::string& key, int32_t v);
void PutUInt32(FqxDict& dict, const std::string& key, uint32_t v);
void PutFloat(FqxDict& dict, const std::string& key, float v);
void PutDouble(FqxDict& dict, const std::string& key, double v);
void PutBool(FqxDict& dict, const std::string& key, bool v);
// A byte string; no bytes store an empty value.
void PutBytes(FqxDict& dict, const std::string& key, const void* data, size_t size);
void PutRational(FqxDict& dict, const std::string& key, const ExifRational& r);

// The rational stored under `key` as a number; 0 when it is missing or not
// a rational.
double RationalValue(const FqxDict& dict, const std::string& key);

}  // namespace fqx
