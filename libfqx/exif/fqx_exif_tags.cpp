/*
 * Looks up EXIF and GPS directory tags in two constant tables sorted by tag number, using one
 * binary search shared by both. Each entry gives the dictionary key, how the value is stored and,
 * for the fixed-size kinds, the byte count. Entries without a key mark directories to descend into
 * rather than values to store.
 */
#include "libfqx/exif/fqx_exif_tags.h"

#include <algorithm>
#include <iterator>

namespace fqx {
namespace {

using K = ExifTagKind;
using G = GpsTagKind;

// Sorted by tag.
constexpr ExifTagInfo kExifTags[] = {
    {0x010F, "CameraMake", K::kBytes, 0},
    {0x0110, "CameraModel", K::kBytes, 0},
    {0x0112, "Orientation", K::kInt32, 0},
    {0x011A, "XResolution", K::kRational, 0},
    {0x011B, "YResolution", K::kRational, 0},
    {0x0128, "ResolutionUnit", K::kInt32, 0},
    {0x0131, "Software", K::kBytes, 0},
    {0x0201, "ThumbnailOffset", K::kUInt32, 0},
    {0x0202, "ThumbnailSize", K::kUInt32, 0},
    {0x8298, "Copyright", K::kBytes, 0},
    {0x829A, "ExposureTime", K::kRational, 0},
    {0x829D, "FNumber", K::kRational, 0},
    {0x8769, nullptr, K::kSubDirectory, 0},
    {0x8822, "ExposureProgram", K::kInt32, 0},
    {0x8825, nullptr, K::kGpsDirectory, 0},
    {0x8827, "ISOEquivalent", K::kIso, 0},
    {0x9000, "Version", K::kFixedBytes, 4},
    {0x9003, "DateTime", K::kFixedBytes, 20},
    {0x9102, "CompressionLevel", K::kInt32, 0},
    {0x9201, "ShutterSpeed", K::kRational, 0},
    {0x9202, "Aperture", K::kRational, 0},
    {0x9203, "Brightness", K::kRational, 0},
    {0x9204, "ExposureBias", K::kRational, 0},
    {0x9205, "MaxAperture", K::kRational, 0},
    {0x9206, "Distance", K::kRational, 0},
    {0x9207, "MeteringMode", K::kInt32, 0},
    {0x9208, "Whitebalance", K::kInt32, 0},
    {0x9209, "Flash", K::kInt32, 0},
    {0x920A, "FocalLength", K::kRational, 0},
    {0x9286, "Comment", K::kBytes, 0},
    {0xA002, "ImageWidth", K::kDimension, 0},
    {0xA003, "ImageHeight", K::kDimension, 0},
    {0xA005, nullptr, K::kSubDirectory, 0},
    {0xA20E, "FocalPlaneXResolution", K::kRational, 0},
    {0xA20F, "FocalPlaneYResolution", K::kRational, 0},
    {0xA210, "FocalPlaneUnits", K::kInt32, 0},
};

// This table is also sorted by tag, as Find's binary search requires; an entry out of order would
// make lookups miss.
constexpr GpsTagInfo kGpsTags[] = {
    {0x00, "GPS.Version", G::kVersion, 4},
    {0x01, "GPS.LatitudeRef", G::kFixedBytes, 2},
    {0x02, "GPS.Latitude", G::kCoordinate, 0},
    {0x03, "GPS.LongitudeRef", G::kFixedBytes, 2},
    {0x04, "GPS.Longitude", G::kCoordinate, 0},
    {0x05, "GPS.AltitudeRef", G::kBytes, 0},
    {0x06, "GPS.Altitude", G::kRational, 0},
    {0x07, "GPS.TimeStamp", G::kTimeStamp, 0},
    {0x10, "GPS.ImageDirectionRef", G::kBytes, 0},
    {0x11, "GPS.ImageDirection", G::kRational, 0},
    {0x12, "GPS.MapDatum", G::kBytes, 0},
};

// lower_bound finds the first entry whose tag is not below the one sought, and only an exact match
// counts. For example, 0x0111 lands on 0x0112 and gives null.
template <class Info, size_t N>
const Info* Find(const Info (&table)[N], unsigned tag) {
  const Info* it = std::lower_bound(std::begin(table), std::end(table), tag,
                                    [](const Info& info, unsigned t) { return info.tag < t; });
  return it != std::end(table) && it->tag == tag ? it : nullptr;
}

}  // namespace

const ExifTagInfo* FindExifTag(unsigned tag) { return Find(kExifTags, tag); }

// GPS tag numbers form their own range, looked up only in the GPS table, so 0x01 here has no link
// to any EXIF tag.
const GpsTagInfo* FindGpsTag(unsigned tag) { return Find(kGpsTags, tag); }

}  // namespace fqx
