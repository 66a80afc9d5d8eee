// Values computed from the EXIF keys: the sensor width and the shutter and
// aperture numbers behind their APEX logarithms.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "libfqx/exif/fqx_exif_dict_put.h"
#include "libfqx/exif/fqx_exif_reader.h"

namespace {

// Length of one focal-plane resolution unit (1 none, 2 inch, 3 cm, 4 mm,
// 5 micrometre) in inches and in millimetres.
double UnitInInches(int32_t unit) {
  switch (unit) {
    case 1:
    case 2: return 1.0;
    case 3: return 0.3937007874;
    case 4: return 0.03937007874;
    case 5: return 0.00003937007874;
    default: return 0.0;
  }
}

double UnitInMillimetres(int32_t unit) {
  switch (unit) {
    case 1:
    case 2: return 25.4;
    case 3: return 10.0;
    case 4: return 1.0;
    case 5: return 0.001;
    default: return 0.0;
  }
}

double Pow2(double x) { return std::exp(std::numbers::ln2 * x); }

// The sensor width in the unit `unitLength` gives, or false when the keys
// are missing. A resolution of 0 (a zero denominator) would give infinity.
bool CcdWidth(const FqxDict& dict, int32_t largestDimension, double (*unitLength)(int32_t),
              double* width) {
  if (!dict.Has("FocalPlaneXResolution") || !dict.Has("FocalPlaneUnits")) return false;
  double resolution = fqx::RationalValue(dict, "FocalPlaneXResolution");
  if (!(resolution > 0.0)) return false;
  int32_t unit = dict.Get("FocalPlaneUnits").ToInt32();
  *width = largestDimension * unitLength(unit) / resolution;
  return true;
}

int32_t DictInt32(const FqxDict& dict, const char* key) {
  return dict.Has(key) ? dict.Get(key).ToInt32() : 0;
}

}  // namespace

double ExifRationalPow2(const ExifRational& r) { return Pow2(r.ToDouble()); }

void ExifReader::StoreCcdWidthInches() {
  double width;
  if (CcdWidth(*m_dict, m_largestDimension, UnitInInches, &width))
    fqx::PutFloat(*m_dict, "CCDWidth", static_cast<float>(width));
}

void ExifReader::AddDerivedValues() {
  FqxDict& dict = *m_dict;
  if (!dict.Has("=CCDWidth")) {
    // A dictionary loaded from a document was never walked: its stored
    // pixel sizes stand in for the largest dimension seen.
    int32_t largest = std::max({m_largestDimension, DictInt32(dict, "ImageWidth"),
                                DictInt32(dict, "ImageHeight")});
    double width;
    if (CcdWidth(dict, largest, UnitInMillimetres, &width)) fqx::PutDouble(dict, "=CCDWidth", width);
  }
  if (dict.Has("ShutterSpeed")) {
    double speed = Pow2(fqx::RationalValue(dict, "ShutterSpeed"));
    if (!dict.Has("=ShutterSpeedInverse")) fqx::PutDouble(dict, "=ShutterSpeedInverse", speed);
    if (!dict.Has("=ShutterSpeed")) fqx::PutDouble(dict, "=ShutterSpeed", 1.0 / speed);
  }
  if (dict.Has("Aperture") && !dict.Has("=ApertureFNumber"))
    fqx::PutDouble(dict, "=ApertureFNumber", Pow2(fqx::RationalValue(dict, "Aperture") / 2.0));
}
