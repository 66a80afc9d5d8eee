// The computed values: sensor width in inches and millimetres, and the
// shutter and aperture numbers behind their logarithms.
#include <gtest/gtest.h>

#include <string>

#include "exif_test_blobs.h"
#include "exif_test_dump.h"
#include "libfqx/exif/fqx_exif_reader.h"

namespace {

using namespace exiftest;

double DoubleOf(const FqxDict& dict, const char* key) { return dict.Get(key).ToDouble(); }

// Builds one TIFF directory from the entries, wraps it in an Exif APP1 section of a JPEG and reads
// that from memory. IsExif true shows the Exif block itself was parsed, not only the JPEG
// sections.
void ReadEntries(ExifReader& reader, const std::vector<Entry>& entries) {
  TiffBuilder t(false);
  t.AddDirectory(entries);
  std::string jpeg = Jpeg({App1Exif(t.bytes())});
  ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
  ASSERT_EQ("true", Show(reader.GetDict(), "IsExif", Kind::kBool));
}

// Stores the rational through StoreIn, so AddDerivedValues meets a rational key without any JPEG
// being read.
void PutRationalKey(FqxDict& dict, const char* key, ExifRational r) {
  FqxValue v;
  r.StoreIn(v);
  dict.Set(key, v);
}

void PutInt(FqxDict& dict, const char* key, int32_t n) {
  FqxValue v;
  v.SetInt32(n);
  dict.Set(key, v);
}

// The largest dimension, 3000, over 2000 pixels per unit 2 gives CCDWidth 1.5 inches as a float
// during reading. AddDerivedValues then adds =CCDWidth as a double: 1.5 × 25.4 = 38.1 mm.
TEST(ExifReaderDerived, SensorWidthOfTheExample) {
  ExifReader reader;
  ReadEntries(reader, {Long(0xA002, 3000), Short(0xA003, 2000), Rational(0xA20E, 2000, 1),
                       Short(0xA210, 2)});
  const FqxDict& d = reader.GetDict();
  ASSERT_EQ(FqxValue::Type::kFloat, d.Get("CCDWidth").GetType());
  EXPECT_EQ(1.5f, d.Get("CCDWidth").ToFloat());
  reader.AddDerivedValues();
  ASSERT_EQ(FqxValue::Type::kDouble, d.Get("=CCDWidth").GetType());
  EXPECT_DOUBLE_EQ(38.1, DoubleOf(d, "=CCDWidth"));
}

// Units 1 and 2 both count as inches, 3 as centimetres, 4 as millimetres and 5 as micrometres; 0
// and 6 give zero for both values.
TEST(ExifReaderDerived, SensorWidthPerUnit) {
  struct Case {
    uint16_t unit;
    double inches;
    double millimetres;
  };
  // 1000 pixels at 1000 per unit: the width is one unit.
  const Case kCases[] = {{1, 1.0, 25.4},         {2, 1.0, 25.4},
                         {3, 0.3937007874, 10.0}, {4, 0.03937007874, 1.0},
                         {5, 0.00003937007874, 0.001}, {0, 0.0, 0.0}, {6, 0.0, 0.0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.unit);
    ExifReader reader;
    ReadEntries(reader, {Long(0xA002, 1000), Rational(0xA20E, 1000, 1), Short(0xA210, c.unit)});
    reader.AddDerivedValues();
    EXPECT_FLOAT_EQ(static_cast<float>(c.inches), reader.GetDict().Get("CCDWidth").ToFloat());
    EXPECT_DOUBLE_EQ(c.millimetres, DoubleOf(reader.GetDict(), "=CCDWidth"));
  }
}

// A zero, negative or missing resolution, or a missing unit, leaves both keys out, whereas an
// unknown unit value gives zero.
TEST(ExifReaderDerived, NoSensorWidthWithoutAResolution) {
  const std::vector<Entry> kCases[] = {
      {Long(0xA002, 1000), Rational(0xA20E, 0, 0), Short(0xA210, 2)},   // 0/0 reads as 0
      {Long(0xA002, 1000), SRational(0xA20E, -5, 1), Short(0xA210, 2)},
      {Long(0xA002, 1000), Short(0xA210, 2)},
      {Long(0xA002, 1000), Rational(0xA20E, 1000, 1)},
  };
  for (const std::vector<Entry>& entries : kCases) {
    ExifReader reader;
    ReadEntries(reader, entries);
    reader.AddDerivedValues();
    EXPECT_FALSE(reader.GetDict().Has("CCDWidth"));
    EXPECT_FALSE(reader.GetDict().Has("=CCDWidth"));
  }
}

// Shutter value Tv gives =ShutterSpeedInverse 2^Tv and =ShutterSpeed 2^-Tv, and aperture Av gives
// =ApertureFNumber 2^(Av/2). So Tv 8 gives 256 and 1/256, and Av 1 gives √2. A zero denominator
// reads as exponent 0, which gives 1.
TEST(ExifReaderDerived, ShutterAndAperture) {
  struct Case {
    Entry shutter;
    Entry aperture;
    double inverse;
    double speed;
    double fNumber;
  };
  const Case kCases[] = {
      {SRational(0x9201, 8, 1), Rational(0x9202, 4, 1), 256.0, 0.00390625, 4.0},
      {SRational(0x9201, -1, 1), Rational(0x9202, 1, 1), 0.5, 2.0, 1.4142135623730951},
      {SRational(0x9201, 7, 0), Rational(0x9202, 0, 0), 1.0, 1.0, 1.0},
  };
  for (const Case& c : kCases) {
    ExifReader reader;
    ReadEntries(reader, {c.shutter, c.aperture});
    reader.AddDerivedValues();
    const FqxDict& d = reader.GetDict();
    EXPECT_DOUBLE_EQ(c.inverse, DoubleOf(d, "=ShutterSpeedInverse"));
    EXPECT_DOUBLE_EQ(c.speed, DoubleOf(d, "=ShutterSpeed"));
    EXPECT_DOUBLE_EQ(c.fNumber, DoubleOf(d, "=ApertureFNumber"));
  }
}

// An existing =ShutterSpeed keeps its 7 although 8/1 would give 1/256, and the inverse is still
// added. Keys with no aperture or sensor source are not created.
TEST(ExifReaderDerived, PresentKeysStayAndMissingSourcesAddNothing) {
  FqxDict dict;
  PutRationalKey(dict, "ShutterSpeed", ExifRational{1, 8, 1});
  FqxValue seven;
  seven.SetDouble(7.0);
  dict.Set("=ShutterSpeed", seven);
  ExifReader reader(&dict);
  reader.AddDerivedValues();
  EXPECT_EQ(7.0, DoubleOf(dict, "=ShutterSpeed"));
  EXPECT_DOUBLE_EQ(256.0, DoubleOf(dict, "=ShutterSpeedInverse"));
  EXPECT_FALSE(dict.Has("=ApertureFNumber"));
  EXPECT_FALSE(dict.Has("=CCDWidth"));
}

// ImageWidth 3000 is the largest dimension: 3000 / 2000 = 1.5 inches, which is 38.1 mm.
TEST(ExifReaderDerived, DictionaryFromADocument) {
  // Never walked: the stored pixel sizes give the largest dimension.
  FqxDict dict;
  PutInt(dict, "ImageWidth", 3000);
  PutInt(dict, "ImageHeight", 2000);
  PutRationalKey(dict, "FocalPlaneXResolution", ExifRational{0, 2000, 1});
  PutInt(dict, "FocalPlaneUnits", 2);
  ExifReader reader(&dict);
  reader.AddDerivedValues();
  EXPECT_DOUBLE_EQ(38.1, DoubleOf(dict, "=CCDWidth"));
}

// With the first field 1, the numerator's bits read as signed, so (uint32_t)-2 gives 2^-2 = 0.25;
// a zero denominator counts as exponent 0.
TEST(ExifReaderDerived, RationalPowerOfTwo) {
  EXPECT_DOUBLE_EQ(256.0, ExifRationalPow2(ExifRational{0, 8, 1}));
  EXPECT_DOUBLE_EQ(0.25, ExifRationalPow2(ExifRational{1, static_cast<uint32_t>(-2), 1}));
  EXPECT_DOUBLE_EQ(1.0, ExifRationalPow2(ExifRational{0, 5, 0}));
}

}  // namespace
