// The EXIF block: its header, the directory walk in both byte orders, the
// value types of each key, and blocks that lie about their sizes and links.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "exif_test_blobs.h"
#include "exif_test_dump.h"
#include "libfqx/exif/fqx_exif_reader.h"

namespace {

using namespace exiftest;

// One expectation: a dictionary key, how to show its value, and the exact text Show must return.
struct Expect {
  const char* key;
  Kind kind;
  std::string shown;
};

// Builds n zero bytes in the form Escape prints them, for values the reader fills with zeros.
std::string Zeros(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\\0";
  return out;
}

const char* Order(bool motorola) { return motorola ? "Motorola" : "Intel"; }

// Reads a JPEG holding the APP1 payload; the read itself must succeed,
// whatever becomes of the EXIF block.
void ReadPayload(ExifReader& reader, const std::string& app1Payload) {
  // The JPEG has only this APP1 segment, with no frame, so every key checked comes from the EXIF
  // block.
  std::string jpeg = Jpeg({Segment(0xE1, app1Payload)});
  // ASSERT_TRUE only leaves this helper. The calling test keeps running and its later checks
  // report against an empty dictionary.
  ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
}

void ReadTiff(ExifReader& reader, const std::string& tiff) {
  ReadPayload(reader, std::string("Exif\0\0", 6) + tiff);
}

// A block whose only directory is IFD0 holding `e`, with a next link of 0.
std::string OneEntry(bool motorola, const Entry& e) {
  TiffBuilder t(motorola);
  t.AddDirectory({e});
  return t.bytes();
}

TEST(ExifReaderBlock, FullPictureInBothByteOrders) {
  const Expect kExpected[] = {
      {"Height", Kind::kInt32, "2000"},
      {"Width", Kind::kInt32, "3000"},
      {"IsColor", Kind::kInt32, "1"},
      {"Process", Kind::kInt32, "192"},
      {"IsExif", Kind::kBool, "true"},
      {"CameraMake", Kind::kBytes, "Canon\\0"},
      {"CameraModel", Kind::kBytes, "EOS 5\\0"},
      {"Orientation", Kind::kInt32, "6"},
      {"XResolution", Kind::kRational, "0 72/1"},
      {"YResolution", Kind::kRational, "0 300/1"},
      {"ResolutionUnit", Kind::kInt32, "2"},
      {"Software", Kind::kBytes, "fw 1.0\\0"},
      {"Copyright", Kind::kBytes, "(c) me\\0"},
      {"ExposureTime", Kind::kRational, "0 1/250"},
      {"FNumber", Kind::kRational, "0 28/10"},
      {"ExposureProgram", Kind::kInt32, "2"},
      {"ISOEquivalent", Kind::kInt32, "100"},
      {"Version", Kind::kBytes, "0230"},
      {"DateTime", Kind::kBytes, "2024:01:02 03:04:05\\0"},
      {"CompressionLevel", Kind::kInt32, "5"},
      {"ShutterSpeed", Kind::kRational, "1 8/1"},
      {"Aperture", Kind::kRational, "0 4/1"},
      {"Brightness", Kind::kRational, "1 -1/2"},
      {"ExposureBias", Kind::kRational, "1 0/3"},
      {"MaxAperture", Kind::kRational, "0 3/1"},
      {"Distance", Kind::kRational, "0 5/2"},
      {"Whitebalance", Kind::kInt32, "1"},
      {"Flash", Kind::kInt32, "16"},
      {"FocalLength", Kind::kRational, "0 50/1"},
      {"Comment", Kind::kBytes, "ASCII\\0\\0\\0hi"},
      {"ImageWidth", Kind::kInt32, "3000"},
      {"ImageHeight", Kind::kInt32, "2000"},
      {"FocalPlaneXResolution", Kind::kRational, "0 2000/1"},
      {"FocalPlaneYResolution", Kind::kRational, "0 2000/1"},
      {"FocalPlaneUnits", Kind::kInt32, "2"},
      {"MeteringMode", Kind::kInt32, "5"},  // from the Interop directory
      {"GPS.Version", Kind::kBytes, "\\x02\\x02\\0\\0"},
      {"GPS.LatitudeRef", Kind::kBytes, "N\\0"},
      {"GPS.Latitude.Component", Kind::kInt32, "3"},
      {"GPS.Latitude.d", Kind::kRational, "0 35/1"},
      {"GPS.Latitude.m", Kind::kRational, "0 40/1"},
      {"GPS.Latitude.s", Kind::kRational, "0 1234/100"},
      {"GPS.LongitudeRef", Kind::kBytes, "E\\0"},
      {"GPS.Longitude.Component", Kind::kInt32, "3"},
      {"GPS.Longitude.d", Kind::kRational, "0 139/1"},
      {"GPS.Longitude.m", Kind::kRational, "0 45/1"},
      {"GPS.Longitude.s", Kind::kRational, "0 3000/100"},
      {"GPS.AltitudeRef", Kind::kBytes, "\\0"},
      {"GPS.Altitude", Kind::kRational, "0 40/1"},
      {"GPS.TimeStamp.h", Kind::kRational, "0 12/1"},
      {"GPS.TimeStamp.m", Kind::kRational, "0 34/1"},
      {"GPS.TimeStamp.s", Kind::kRational, "0 56/1"},
      {"GPS.ImageDirectionRef", Kind::kBytes, "T\\0"},
      {"GPS.ImageDirection", Kind::kRational, "0 90/1"},
      {"GPS.MapDatum", Kind::kBytes, "WGS-84\\0"},
      {"ThumbnailOffset", Kind::kUInt32, "1234"},  // from the linked directory
      {"ThumbnailSize", Kind::kUInt32, "567"},
      {"CCDWidth", Kind::kFloat, "1.5"},
  };
  // Indexed by the bool, so [0] is Intel and [1] is Motorola.
  std::string dumps[2];
  for (bool motorola : {false, true}) {
    SCOPED_TRACE(Order(motorola));
    std::string jpeg = FullJpeg(motorola);
    ExifReader reader;
    ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
    // The reader's error text is a wide string, hence the L prefix.
    EXPECT_EQ(L"", reader.GetErrorText());
    std::set<std::string> expectedKeys;
    for (const Expect& e : kExpected) {
      EXPECT_EQ(e.shown, Show(reader.GetDict(), e.key, e.kind)) << e.key;
      expectedKeys.insert(e.key);
    }
    std::set<std::string> keys;
    for (const auto& item : reader.GetDict()) keys.insert(item.first);
    // Comparing key sets catches extra keys as well as missing ones.
    EXPECT_EQ(expectedKeys, keys);
    dumps[motorola] = Dump(reader.GetDict());
  }
  // Both byte orders must give identical types, sizes and bits, not just equal shown texts.
  EXPECT_EQ(dumps[0], dumps[1]);
}

struct ValueCase {
  const char* name;
  Entry entry;
  Expect expect;
};

TEST(ExifReaderBlock, ValueOfEachFormat) {
  // Worked readings: Long 4000000000 into an int32 key shows -2147483648, and 7/2 truncates to 3
  // while -7/2 gives -3. 0xFFFFFFFE/1 read as signed is -2. Double 5e9 kept to 32 bits is
  // 5000000000 - 4294967296 = 705032704. ISO values below 50 are multiplied by 200, so 6 gives
  // 1200, 49 gives 9800 and -1 gives -200, while 50 and above stay as they are.
  const ValueCase kCases[] = {
      // Integer keys take the first component as a number.
      {"byte", Number(0x0112, kByte, 200), {"Orientation", Kind::kInt32, "200"}},
      {"short", Short(0x0112, 65535), {"Orientation", Kind::kInt32, "65535"}},
      {"long", Long(0x0112, 70000), {"Orientation", Kind::kInt32, "70000"}},
      {"long beyond int32", Long(0x0112, 4000000000u), {"Orientation", Kind::kInt32, "-2147483648"}},
      {"rational", Rational(0x0112, 7, 2), {"Orientation", Kind::kInt32, "3"}},
      {"signed rational", SRational(0x0112, -7, 2), {"Orientation", Kind::kInt32, "-3"}},
      {"rational over 0", Rational(0x0112, 5, 0), {"Orientation", Kind::kInt32, "0"}},
      // Both parts of a rational are read as signed numbers.
      {"large unsigned rational", Rational(0x0112, 0xFFFFFFFE, 1), {"Orientation", Kind::kInt32, "-2"}},
      {"signed byte", Number(0x0112, kSByte, 0xFB), {"Orientation", Kind::kInt32, "-5"}},
      {"signed short", Number(0x0112, kSShort, 0xFFFB), {"Orientation", Kind::kInt32, "-5"}},
      {"signed long", Number(0x0112, kSLong, 0xFFFFFFFB), {"Orientation", Kind::kInt32, "-5"}},
      {"float", Float(0x0112, 2.75f), {"Orientation", Kind::kInt32, "2"}},
      {"double", Double(0x0112, -2.75), {"Orientation", Kind::kInt32, "-2"}},
      {"ascii", Ascii(0x0112, "7"), {"Orientation", Kind::kInt32, "0"}},
      {"undefined", Undefined(0x0112, "\x07"), {"Orientation", Kind::kInt32, "0"}},
      {"no components", Entry{0x0112, kDouble, 0, {}, {}, {}}, {"Orientation", Kind::kInt32, "0"}},
      {"format 0", Entry{0x0112, 0, 9, {}, {}, {}}, {"Orientation", Kind::kInt32, "0"}},
      {"two shorts", Entry{0x0112, kShort, 2, {3, 4}, {}, {}}, {"Orientation", Kind::kInt32, "3"}},
      // uint32 keys keep the low 32 bits of a 64-bit truncation.
      {"uint32 long", Long(0x0201, 4000000000u), {"ThumbnailOffset", Kind::kUInt32, "4000000000"}},
      {"uint32 double", Double(0x0201, 5e9), {"ThumbnailOffset", Kind::kUInt32, "705032704"}},
      {"uint32 signed long", Number(0x0201, kSLong, 0xFFFFFFFF), {"ThumbnailOffset", Kind::kUInt32, "4294967295"}},
      // Rational keys: the flag follows the format.
      {"rational key", Rational(0x011A, 3, 2), {"XResolution", Kind::kRational, "0 3/2"}},
      {"signed rational key", SRational(0x011A, -3, 2), {"XResolution", Kind::kRational, "1 -3/2"}},
      {"rational key as short", Short(0x011A, 72), {"XResolution", Kind::kRational, "0 0/0"}},
      {"rational key, no components", Entry{0x011A, kRational, 0, {}, {}, {}}, {"XResolution", Kind::kRational, "0 0/0"}},
      {"signed, no components", Entry{0x011A, kSRational, 0, {}, {}, {}}, {"XResolution", Kind::kRational, "1 0/0"}},
      {"two rationals", Rationals(0x011A, kRational, {{5, 1}, {6, 1}}), {"XResolution", Kind::kRational, "0 5/1"}},
      // Byte strings as stored; the fixed ones cut or filled with zeros.
      {"short text inline", Ascii(0x010F, "ab"), {"CameraMake", Kind::kBytes, "ab"}},
      {"bytes", Raw(0x010F, kByte, "xyz\x01"), {"CameraMake", Kind::kBytes, "xyz\\x01"}},
      {"no bytes", Entry{0x010F, kAscii, 0, {}, {}, {}}, {"CameraMake", Kind::kEmpty, "empty"}},
      {"short date", Ascii(0x9003, std::string("ab\0", 3)), {"DateTime", Kind::kBytes, "ab" + Zeros(18)}},
      {"long date", Ascii(0x9003, "2024:01:02 03:04:05+0900"), {"DateTime", Kind::kBytes, "2024:01:02 03:04:05+"}},
      {"short version", Undefined(0x9000, "01"), {"Version", Kind::kBytes, "01" + Zeros(2)}},
      {"empty version", Entry{0x9000, kUndefined, 0, {}, {}, {}}, {"Version", Kind::kBytes, Zeros(4)}},
      // Small ISO numbers are film-speed steps.
      {"iso 6", Short(0x8827, 6), {"ISOEquivalent", Kind::kInt32, "1200"}},
      {"iso 49", Short(0x8827, 49), {"ISOEquivalent", Kind::kInt32, "9800"}},
      {"iso 50", Short(0x8827, 50), {"ISOEquivalent", Kind::kInt32, "50"}},
      {"iso 100", Short(0x8827, 100), {"ISOEquivalent", Kind::kInt32, "100"}},
      {"iso 0", Short(0x8827, 0), {"ISOEquivalent", Kind::kInt32, "0"}},
      {"iso -1", Number(0x8827, kSShort, 0xFFFF), {"ISOEquivalent", Kind::kInt32, "-200"}},
  };
  // The same table is run in both byte orders.
  for (bool motorola : {false, true}) {
    for (const ValueCase& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", " + Order(motorola));
      ExifReader reader;
      ReadTiff(reader, OneEntry(motorola, c.entry));
      // None of these values makes the block fail, so IsExif must stay true.
      EXPECT_EQ("true", Show(reader.GetDict(), "IsExif", Kind::kBool));
      EXPECT_EQ(c.expect.shown, Show(reader.GetDict(), c.expect.key, c.expect.kind));
    }
  }
}

// The builder always puts the directory at 8; only the header's offset changes.
TEST(ExifReaderBlock, FirstDirectoryIsReadAtEight) {
  struct Case {
    uint32_t offset;
    bool accepted;
  };
  // The stated offsets 8, 12 and 16 must be accepted with the directory still read at 8.
  // Everything outside that range, including 7, 17 and the all-ones value, must be refused.
  const Case kCases[] = {{8, true}, {12, true}, {16, true}, {7, false},
                         {17, false}, {20, false}, {0xFFFFFFFF, false}};
  for (bool motorola : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(c.offset) + ", " + Order(motorola));
      TiffBuilder t(motorola, c.offset);
      t.AddDirectory({Short(0x0112, 3)});
      ExifReader reader;
      ReadTiff(reader, t.bytes());
      EXPECT_EQ(c.accepted ? "true" : "false", Show(reader.GetDict(), "IsExif", Kind::kBool));
      // A refused offset sets this exact text and leaves no Orientation key.
      EXPECT_EQ(c.accepted ? L"" : L"Suspicious offset of first IFD value", reader.GetErrorText());
      EXPECT_EQ(c.accepted ? "3" : "missing", Show(reader.GetDict(), "Orientation", Kind::kInt32));
    }
  }
}

// A block of IFD0 {CameraMake "ok", `bad`}.
std::string WithBadEntry(bool motorola, Entry bad) {
  // CameraMake comes first, so a value of "ok" after the read shows whether entries read before
  // the bad one are kept.
  TiffBuilder t(motorola);
  t.AddDirectory({Ascii(0x010F, "ok"), bad});
  return std::string("Exif\0\0", 6) + t.bytes();
}

std::string Payload(const std::string& tiff) { return std::string("Exif\0\0", 6) + tiff; }

// A payload builder that gets the byte order, the exact error text expected, and whether
// CameraMake "ok" survives the failure.
struct Rejection {
  const char* name;
  std::string (*payload)(bool motorola);
  const wchar_t* error;
  bool keepsEarlierValues;
};

TEST(ExifReaderBlock, Rejections) {
  const Rejection kRejections[] = {
      {"header without two zeros", [](bool m) { return std::string("Exif\0\1", 6) + TiffBuilder(m).bytes(); },
       L"Incorrect Exif header", false},
      {"just Exif", [](bool) { return std::string("Exif"); }, L"Incorrect Exif header", false},
      {"Exif and one zero", [](bool) { return std::string("Exif\0", 5); },
       L"Incorrect Exif header", false},
      {"no byte order", [](bool) { return std::string("Exif\0\0", 6); },
       L"Invalid Exif alignment marker.", false},
      {"half a byte order", [](bool) { return std::string("Exif\0\0I", 7); },
       L"Invalid Exif alignment marker.", false},
      {"mixed byte order", [](bool) { return std::string("Exif\0\0IM\x2A\0\x08\0\0\0", 14); },
       L"Invalid Exif alignment marker.", false},
      {"byte order only", [](bool m) { return Payload(m ? "MM" : "II"); },
       L"Invalid Exif start (1)", false},
      {"cut header", [](bool m) { return Payload(TiffBuilder(m).bytes().substr(0, 7)); },
       L"Invalid Exif start (1)", false},
      {"not 42", [](bool m) {
         TiffBuilder t(m);
         // Overwrites the 42 at offset 2 of the header with 43.
         t.Put(2, 43, 2);
         t.AddDirectory({});
         return Payload(t.bytes());
       }, L"Invalid Exif start (1)", false},
      {"no directory", [](bool m) { return Payload(TiffBuilder(m).bytes()); },
       L"Illegally sized directory", false},
      {"half a count", [](bool m) { return Payload(TiffBuilder(m).bytes() + "\x01"); },
       L"Illegally sized directory", false},
      {"count beyond the block", [](bool m) {
         TiffBuilder t(m);
         t.AddDirectory({Short(0x0112, 1)});
         // Raises IFD0's count to 5 while only one entry exists. Five entries need bytes up to 8 +
         // 2 + 60 = 70, but the block is only 26 bytes long.
         t.Put(8, 5, 2);
         return Payload(t.bytes());
       }, L"Illegally sized directory", false},
      {"format 13", [](bool m) { return WithBadEntry(m, Entry{0x0112, 13, 1, {1}, {}, {}}); },
       L"Illegal format code in EXIF dir", true},
      {"value past the end", [](bool m) {
         Entry e = Ascii(0x0131, "software");
         // "software" is 8 bytes, so the value field is an offset, here pointing well past the
         // block.
         e.offset = 0x1000;
         return WithBadEntry(m, e);
       }, L"Illegal pointer offset value in EXIF.", true},
      {"value one byte over the end", [](bool m) {
         Entry e = Ascii(0x0131, "software");
         // Two entries end the directory at 38. The 8 bytes of "software" fill 38 to 46, which is
         // where the block ends, so starting at 39 runs one byte over.
         e.offset = 8 + 2 + 2 * 12 + 4 + 1;  // right after the directory, one late
         return WithBadEntry(m, e);
       }, L"Illegal pointer offset value in EXIF.", true},
      // 0x20000000 rationals make 2^32 bytes: 0 in 32 bits.
      {"rational count wraps", [](bool m) {
         // 0x20000000 rationals of 8 bytes are 2^32 bytes, which is 0 in 32 bits. A reader
         // computing the size in 32 bits would take the value as inline, yet the expected result
         // is a rejection.
         return WithBadEntry(m, Entry{0x011A, kRational, 0x20000000, {}, {}, {}});
       }, L"Illegal pointer offset value in EXIF.", true},
      {"long count wraps", [](bool m) {
         // 0x40000001 longs of 4 bytes are 2^32 + 4, which wraps to 4 and would look like an
         // inline value.
         return WithBadEntry(m, Entry{0x0112, kLong, 0x40000001, {}, {}, {}});
       }, L"Illegal pointer offset value in EXIF.", true},
      {"skipped tag, bad offset", [](bool m) {
         Entry e = Ascii(0x9999, "unknown text");
         // The tag 0x9999 leads to no key in any expectation, yet its bad offset must still fail
         // the block.
         e.offset = 0xFFFF0000;
         return WithBadEntry(m, e);
       }, L"Illegal pointer offset value in EXIF.", true},
      {"sub-directory past the end", [](bool m) { return WithBadEntry(m, Link(0x8769, 0x10000)); },
       L"Illegal subdirectory link", true},
      {"sub-directory before the block", [](bool m) { return WithBadEntry(m, Link(0xA005, 0xFFFFFFF0)); },
       L"Illegal subdirectory link", true},
      {"next directory past the end", [](bool m) {
         TiffBuilder t(m);
         // The next link points far past the end of a small block.
         t.AddDirectory({Ascii(0x010F, "ok")}, 0x7FFFFFFF);
         return Payload(t.bytes());
       }, L"Illegal subdirectory link", true},
      {"next directory at the end", [](bool m) {
         TiffBuilder t(m);
         uint32_t dir = t.AddDirectory({Ascii(0x010F, "ok")});
         // The next link points exactly at the end, where not even a count fits.
         t.SetNext(dir, t.size());
         return Payload(t.bytes());
       }, L"Illegal subdirectory link", true},
  };
  for (bool motorola : {false, true}) {
    for (const Rejection& r : kRejections) {
      SCOPED_TRACE(std::string(r.name) + ", " + Order(motorola));
      ExifReader reader;
      ReadPayload(reader, r.payload(motorola));
      // In every rejection IsExif reads false, whether or not earlier values are kept.
      EXPECT_EQ("false", Show(reader.GetDict(), "IsExif", Kind::kBool));
      EXPECT_EQ(r.error, reader.GetErrorText());
      EXPECT_EQ(r.keepsEarlierValues ? "ok" : "missing",
                Show(reader.GetDict(), "CameraMake", Kind::kBytes));
    }
  }
}

// A damaged block that must still count as EXIF. `error` is the text left behind, and `expect`
// lists values that must or must not appear.
struct Hostile {
  const char* name;
  std::string (*tiff)(bool motorola);
  const wchar_t* error;  // left by a failure that does not fail the block
  std::vector<Expect> expect;
};

// Bad links and bad sub-directories end only their own part of the walk. The block must still be
// marked EXIF, and the values read elsewhere must stay.
TEST(ExifReaderBlock, HostileLinksEndTheWalkOnly) {
  const Hostile kCases[] = {
      {"sub-directory links to itself", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Link(0x8769), Short(0x0112, 3)});
         uint32_t exif = t.AddDirectory({Short(0x8827, 100), Link(0x8769)});
         t.SetValue(ifd0, 0, exif);
         // The Exif directory's own 0x8769 entry points back at itself. The expected result is no
         // error and each value read once.
         t.SetValue(exif, 1, exif);
         return t.bytes();
       }, L"", {{"ISOEquivalent", Kind::kInt32, "100"}, {"Orientation", Kind::kInt32, "3"}}},
      {"sub-directory links back to the first", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Link(0x8769), Short(0x0112, 3)});
         // The 0xA005 link inside the Exif directory points back to IFD0 at 8.
         uint32_t exif = t.AddDirectory({Link(0xA005, 8), Short(0x8827, 100)});
         t.SetValue(ifd0, 0, exif);
         return t.bytes();
       }, L"", {{"ISOEquivalent", Kind::kInt32, "100"}, {"Orientation", Kind::kInt32, "3"}}},
      {"first directory links to itself", [](bool m) {
         TiffBuilder t(m);
         // IFD0's next link is 8, its own offset.
         t.AddDirectory({Short(0x0112, 3)}, 8);
         return t.bytes();
       }, L"", {{"Orientation", Kind::kInt32, "3"}}},
      {"two directories link each other", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Short(0x0112, 3)});
         uint32_t ifd1 = t.AddDirectory({Long(0x0201, 99)}, ifd0);
         // IFD0 and IFD1 name each other as their next directory, forming a two-step loop.
         t.SetNext(ifd0, ifd1);
         return t.bytes();
       }, L"", {{"Orientation", Kind::kInt32, "3"}, {"ThumbnailOffset", Kind::kUInt32, "99"}}},
      {"sub-directory one byte before the end", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Link(0x8769), Short(0x0112, 3)});
         // Only one byte remains at the target, too few for the 2-byte count.
         t.SetValue(ifd0, 0, t.size() - 1);
         return t.bytes();
       }, L"Illegally sized directory", {{"Orientation", Kind::kInt32, "3"}}},
      {"sub-directory at the end", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Link(0x8769), Short(0x0112, 3)});
         // The target is the block's length, so zero bytes remain.
         t.SetValue(ifd0, 0, t.size());
         return t.bytes();
       }, L"Illegally sized directory", {{"Orientation", Kind::kInt32, "3"}}},
      {"next directory does not fit", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Short(0x0112, 3)});
         t.Append(3, 2);  // a count of 3 entries with no entries behind it
         // The count of 3 sits in the last two bytes. Three entries would need 36 more bytes plus
         // a link.
         t.SetNext(ifd0, t.size() - 2);
         return t.bytes();
       }, L"Illegally sized directory", {{"Orientation", Kind::kInt32, "3"}}},
      {"failure in a sub-directory", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Link(0x8769), Short(0x0112, 3)});
         // The format-13 entry sits between two valid ones. MeteringMode after it must be missing,
         // while IFD0's Orientation after the link must still be read.
         uint32_t exif = t.AddDirectory({Short(0x8827, 100), Entry{0x9209, 13, 1, {1}, {}, {}},
                                         Short(0x9207, 2)});
         t.SetValue(ifd0, 0, exif);
         return t.bytes();
       }, L"Illegal format code in EXIF dir",
       {{"ISOEquivalent", Kind::kInt32, "100"}, {"MeteringMode", Kind::kInt32, "missing"},
        {"Orientation", Kind::kInt32, "3"}}},
      {"GPS directory past the end", [](bool m) {
         TiffBuilder t(m);
         // A bad GPS link is expected to leave no error text, unlike the same fault in the Exif
         // link among the rejections.
         t.AddDirectory({Link(0x8825, 0xFFFF), Short(0x0112, 3)});
         return t.bytes();
       }, L"", {{"Orientation", Kind::kInt32, "3"}}},
      {"GPS entries past the end", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Link(0x8825), Short(0x0112, 3)});
         uint32_t gps = t.AddDirectory({Ascii(0x0001, "N")});
         // Raises the GPS count to 2 although the directory holds one entry and ends the block.
         t.Put(gps, 2, 2);
         t.SetValue(ifd0, 0, gps);
         return t.bytes();
       }, L"", {{"Orientation", Kind::kInt32, "3"}, {"GPS.LatitudeRef", Kind::kBytes, "missing"}}},
      {"bad GPS entries are skipped", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Link(0x8825)});
         Entry far = Rationals(0x0002, kRational, {{1, 1}, {2, 1}, {3, 1}});
         far.offset = 0xFFFFFF00;
         // The first entry has an illegal format and the second points far past the end. Both must
         // be skipped without ending the GPS walk, so the third is still read.
         uint32_t gps = t.AddDirectory({Entry{0x0001, 13, 2, {}, "N", {}}, far, Ascii(0x0003, "E")});
         t.SetValue(ifd0, 0, gps);
         return t.bytes();
       }, L"", {{"GPS.LatitudeRef", Kind::kBytes, "missing"},
                {"GPS.Latitude.Component", Kind::kInt32, "missing"},
                {"GPS.LongitudeRef", Kind::kBytes, "E\\0"}}},
      {"short GPS values", [](bool m) {
         TiffBuilder t(m);
         uint32_t ifd0 = t.AddDirectory({Link(0x8825)});
         // Each entry is shorter or of another format than a full GPS value, to show how missing
         // components are filled: a 2-byte version padded with zeros, one latitude rational,
         // shorts in place of rationals, and two signed time rationals.
         uint32_t gps = t.AddDirectory({
             Raw(0x0000, kByte, "\x02\x03"),
             Rationals(0x0002, kRational, {{35, 1}}),
             Entry{0x0004, kShort, 3, {1, 2, 3}, {}, {}},
             Rationals(0x0007, kSRational, {{12, 1}, {-1, 1}}),
         });
         t.SetValue(ifd0, 0, gps);
         return t.bytes();
       }, L"", {{"GPS.Version", Kind::kBytes, "\\x02\\x03" + Zeros(2)},
                {"GPS.Latitude.Component", Kind::kInt32, "1"},
                {"GPS.Latitude.d", Kind::kRational, "0 35/1"},
                {"GPS.Latitude.m", Kind::kRational, "0 0/0"},
                {"GPS.Latitude.s", Kind::kRational, "missing"},
                {"GPS.Longitude.Component", Kind::kInt32, "3"},
                {"GPS.Longitude.d", Kind::kRational, "0 0/0"},
                {"GPS.Longitude.s", Kind::kRational, "0 0/0"},
                {"GPS.TimeStamp.h", Kind::kRational, "1 12/1"},
                {"GPS.TimeStamp.m", Kind::kRational, "1 -1/1"},
                {"GPS.TimeStamp.s", Kind::kRational, "1 0/0"}}},
  };
  for (bool motorola : {false, true}) {
    for (const Hostile& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + ", " + Order(motorola));
      ExifReader reader;
      ReadTiff(reader, c.tiff(motorola));
      EXPECT_EQ("true", Show(reader.GetDict(), "IsExif", Kind::kBool));
      // The text left by an inner failure is compared exactly, and an empty string where no
      // failure is expected.
      EXPECT_EQ(c.error, reader.GetErrorText());
      for (const Expect& e : c.expect) EXPECT_EQ(e.shown, Show(reader.GetDict(), e.key, e.kind)) << e.key;
    }
  }
}

TEST(ExifReaderBlock, TheThumbnailDirectoryNeverReplacesThePhotosValues) {
  // As cameras write it: the photo at 300 dpi upright, its thumbnail at 72
  // dpi turned; the thumbnail's directory links to one more.
  const Expect kExpected[] = {
      {"Orientation", Kind::kInt32, "1"},
      {"XResolution", Kind::kRational, "0 300/1"},
      {"YResolution", Kind::kRational, "0 300/1"},
      {"ResolutionUnit", Kind::kInt32, "2"},
      {"ImageWidth", Kind::kInt32, "3000"},
      {"CCDWidth", Kind::kFloat, "1.5"},  // from the photo's width, not the thumbnail's
      // Keys only the linked directories have are still read.
      {"ThumbnailOffset", Kind::kUInt32, "1234"},
      {"ThumbnailSize", Kind::kUInt32, "567"},
      {"Software", Kind::kBytes, "thumb\\0"},
      {"GPS.LatitudeRef", Kind::kBytes, "S\\0"},
      {"Copyright", Kind::kBytes, "third\\0"},
  };
  for (bool motorola : {false, true}) {
    SCOPED_TRACE(Order(motorola));
    // IFD0 holds the photo's values, IFD1 the thumbnail's with a GPS link, and IFD2 follows
    // through IFD1's next link.
    TiffBuilder t(motorola);
    const uint32_t ifd0 = t.AddDirectory({Short(0x0112, 1), Rational(0x011A, 300, 1), Rational(0x011B, 300, 1),
                                          Short(0x0128, 2), Link(0x8769)});
    const uint32_t exif = t.AddDirectory({Long(0xA002, 3000), Rational(0xA20E, 2000, 1), Short(0xA210, 2)});
    const uint32_t ifd1 = t.AddDirectory({Short(0x0103, 6), Short(0x0112, 8), Rational(0x011A, 72, 1),
                                          Rational(0x011B, 72, 1), Short(0x0128, 3),
                                          Ascii(0x0131, std::string("thumb\0", 6)), Long(0x0201, 1234),
                                          Long(0x0202, 567), Long(0xA002, 160), Link(0x8825)});
    const uint32_t gps = t.AddDirectory({Ascii(0x0001, std::string("S\0", 2))});
    const uint32_t ifd2 = t.AddDirectory({Short(0x0112, 3), Long(0x0201, 9), Ascii(0x8298, std::string("third\0", 6))});
    // Index 4 is IFD0's 0x8769 link and index 9 is IFD1's 0x8825 link.
    t.SetValue(ifd0, 4, exif);
    t.SetValue(ifd1, 9, gps);
    t.SetNext(ifd0, ifd1);
    // The next links chain IFD0 to IFD1 to IFD2, so both later directories are reached only
    // through them.
    t.SetNext(ifd1, ifd2);
    ExifReader reader;
    ReadTiff(reader, t.bytes());
    // Values that are kept over instead of replaced are not an error.
    EXPECT_EQ(L"", reader.GetErrorText());
    for (const Expect& e : kExpected) EXPECT_EQ(e.shown, Show(reader.GetDict(), e.key, e.kind)) << e.key;
  }
}

TEST(ExifReaderBlock, LargestDimensionStartsAgainWithEachBlock) {
  // The second block's CCDWidth uses its own pixel size, not the first one's.
  auto block = [](uint32_t width) {
    TiffBuilder t(false);
    // The directory sits at 8 with no links. CCDWidth is expected as width over
    // FocalPlaneXResolution, as 3000 / 2000 = 1.5 in the full picture.
    t.AddDirectory({Long(0xA002, width), Rational(0xA20E, 1000, 1), Short(0xA210, 2)});
    return App1Exif(t.bytes());
  };
  // Two APP1 blocks in one file, read in order, with the second one's values written last.
  std::string jpeg = Jpeg({block(4000), block(1000)});
  ExifReader reader;
  ASSERT_TRUE(reader.ReadJpegMemory(jpeg.data(), jpeg.size()));
  // 1000 / 1000 = 1. A width carried over from the first block would give 4000 / 1000 = 4.
  EXPECT_EQ("1", Show(reader.GetDict(), "CCDWidth", Kind::kFloat));
}

}  // namespace
