// The document file stores EXIF values by their index in its key table, so
// the reader's key names and value types must match that table exactly.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exif_test_blobs.h"
#include "libfqx/dict/fqx_exif_rational.h"
#include "libfqx/exif/fqx_exif_reader.h"

namespace {

// The document's key table: index order, name, stored value type (1 text,
// 6 int32, 12 unsigned and 13 signed rational).
struct DocumentKey {
  const char* name;
  int type;
};

// Reordering or inserting entries shifts every later index, yet the test below checks only names
// and types, not their order.
const DocumentKey kDocumentKeys[48] = {
    {"Version", 1},
    {"CameraMake", 1},
    {"CameraModel", 1},
    {"DateTime", 1},
    {"Software", 1},
    {"Copyright", 1},
    {"Height", 6},
    {"Width", 6},
    {"ImageHeight", 6},
    {"ImageWidth", 6},
    {"Orientation", 6},
    {"Flash", 6},
    {"FocalLength", 12},
    {"ExposureTime", 12},
    {"FNumber", 12},
    {"Aperture", 12},
    {"ShutterSpeed", 13},
    {"Distance", 13},
    {"ExposureBias", 13},
    {"Whitebalance", 6},
    {"MeteringMode", 6},
    {"ExposureProgram", 6},
    {"ISOEquivalent", 6},
    {"CompressionLevel", 6},
    {"XResolution", 12},
    {"YResolution", 12},
    {"ResolutionUnit", 6},
    {"Brightness", 13},
    {"Comment", 1},
    {"GPS.Version", 1},
    {"GPS.Latitude.Component", 6},
    {"GPS.LatitudeRef", 1},
    {"GPS.Latitude.d", 12},
    {"GPS.Latitude.m", 12},
    {"GPS.Latitude.s", 12},
    {"GPS.Longitude.Component", 6},
    {"GPS.LongitudeRef", 1},
    {"GPS.Longitude.d", 12},
    {"GPS.Longitude.m", 12},
    {"GPS.Longitude.s", 12},
    {"GPS.AltitudeRef", 1},
    {"GPS.Altitude", 12},
    {"GPS.TimeStamp.h", 12},
    {"GPS.TimeStamp.m", 12},
    {"GPS.TimeStamp.s", 12},
    {"GPS.ImageDirectionRef", 1},
    {"GPS.ImageDirection", 12},
    {"GPS.MapDatum", 1},
};

// Keys the reader makes that the document does not keep.
const std::set<std::string> kReaderOnlyKeys = {
    "IsColor", "Process", "IsExif", "ThumbnailOffset", "ThumbnailSize", "MaxAperture",
    "FocalPlaneXResolution", "FocalPlaneYResolution", "FocalPlaneUnits", "CCDWidth"};

// Reads the full sample JPEG, which must yield every document key. Type 1 must be bytes and type 6
// int32, while 12 and 13 both pass whenever ExifRational::ReadFrom accepts the value, so
// signedness is not told apart.
TEST(ExifReaderKeys, MatchTheDocumentKeyTable) {
  std::string jpeg = exiftest::FullJpeg(false);
  ExifReader reader;
  ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
  const FqxDict& dict = reader.GetDict();

  std::set<std::string> documentKeys;
  for (const DocumentKey& key : kDocumentKeys) {
    SCOPED_TRACE(key.name);
    documentKeys.insert(key.name);
    // ASSERT stops at the first absent key, and SCOPED_TRACE names it.
    ASSERT_TRUE(dict.Has(key.name));
    FqxValue v = dict.Get(key.name);
    switch (key.type) {
      case 1:
        EXPECT_EQ(FqxValue::Type::kBytes, v.GetType());
        break;
      case 6:
        EXPECT_EQ(FqxValue::Type::kInt32, v.GetType());
        break;
      default: {
        ExifRational r;
        EXPECT_TRUE(ExifRational::ReadFrom(v, &r));
      }
    }
  }
  // 48 distinct names means the table holds no duplicate.
  EXPECT_EQ(48u, documentKeys.size());

  // The reverse check: any new key the reader produces fails here until it is added to the table
  // or to kReaderOnlyKeys.
  for (const auto& item : dict) {
    EXPECT_TRUE(documentKeys.count(item.first) || kReaderOnlyKeys.count(item.first))
        << "not in the document's table: " << item.first;
  }
}

}  // namespace
