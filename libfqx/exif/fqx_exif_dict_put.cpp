/*
 * Each typed value is wrapped in a fresh FqxValue and stored under its key, replacing whatever the
 * dictionary held there. RationalValue reads a stored rational back as a double.
 */
#include "libfqx/exif/fqx_exif_dict_put.h"

namespace fqx {

void PutInt32(FqxDict& dict, const std::string& key, int32_t v) {
  FqxValue value;
  value.SetInt32(v);
  dict.Set(key, value);
}

void PutUInt32(FqxDict& dict, const std::string& key, uint32_t v) {
  FqxValue value;
  value.SetUInt32(v);
  dict.Set(key, value);
}

void PutFloat(FqxDict& dict, const std::string& key, float v) {
  FqxValue value;
  value.SetFloat(v);
  dict.Set(key, value);
}

void PutDouble(FqxDict& dict, const std::string& key, double v) {
  FqxValue value;
  value.SetDouble(v);
  dict.Set(key, value);
}

void PutBool(FqxDict& dict, const std::string& key, bool v) {
  FqxValue value;
  value.SetBool(v);
  dict.Set(key, value);
}

void PutBytes(FqxDict& dict, const std::string& key, const void* data, size_t size) {
  FqxValue value;
  // With a size of 0, SetBytes is not called, so the key gets a default-constructed value.
  if (size > 0) value.SetBytes(data, static_cast<unsigned>(size));
  dict.Set(key, value);
}

void PutRational(FqxDict& dict, const std::string& key, const ExifRational& r) {
  FqxValue value;
  r.StoreIn(value);
  dict.Set(key, value);
}

double RationalValue(const FqxDict& dict, const std::string& key) {
  if (!dict.Has(key)) return 0.0;
  ExifRational r;
  // A key that is present but whose value does not parse as a rational also gives 0.
  if (!ExifRational::ReadFrom(dict.Get(key), &r)) return 0.0;
  return r.ToDouble();
}

}  // namespace fqx
