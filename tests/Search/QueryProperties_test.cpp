// Every property of catalogs and items: where it reads, when it gives
// nothing, and the table the query dialog's menu is built from.
#include "Search/QueryProperties.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Catalog/CatalogCategory.h"
#include "Catalog/HDXDoc.h"
#include "Search/QueryTestCatalog.h"

namespace {

using coltest::ExifValues;
using querytest::CatalogTarget;
using querytest::Holds;
using querytest::ItemTarget;
using querytest::TestCatalog;

// One query and its expected result on the target passed to CheckAll.
struct PropertyCase {
  const wchar_t* query;
  bool result;
};

// Runs each case against the same target, tracing the query so a failure names its row.
void CheckAll(const PropertyCase* begin, const PropertyCase* end, const QueryTarget& target) {
  for (const PropertyCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c->query)));
    EXPECT_EQ(c->result, Holds(c->query, target));
  }
}

// Deduces the array length, so fixed tables can be passed without a count.
template <size_t N>
void CheckAll(const PropertyCase (&cases)[N], const QueryTarget& target) {
  CheckAll(cases, cases + N, target);
}

// Fills each catalog field that the tests read. It adds category Travel (id 7) with child Japan
// (id 8) under the document's root and points the catalog at 8, so $.Category resolves through the
// document to Travel/Japan.
class QueryCatalogProperties : public testing::Test {
 protected:
  void SetUp() override {
    hdx::Catalog& c = *t.catalog;
    c.m_rootPath = L"pics/2010";
    c.m_comment = L"trip";
    c.m_tag = L"music 2010";
    c.m_volumeName = L"VOL";
    // The volume serial is queried in the grouped form 1234-ABCD.
    c.m_volumeSerial = 0x1234ABCD;
    c.m_diskType = hdx::DISK_TYPE_DISC;
    c.m_diskAvail = 100;
    c.m_diskTotal = 5000000000ULL;
    c.m_diskFree = 200;
    // The Time rows expect this value to read as 2010/05/01 12:00.
    c.m_time = platform::SYSTEMTIME{2010, 5, 0, 1, 12, 0, 0, 0};
    auto travel = hdx::MakeCategory(7);
    travel->m_name = L"Travel";
    auto japan = hdx::MakeCategory(8);
    japan->m_name = L"Japan";
    doc.GetRootCategory()->AddChild(travel);
    travel->AddChild(japan);
    c.m_categoryId = 8;
  }

  TestCatalog t;
  HDXDoc doc;
};

// A date alone matches a time of exactly midnight-free 12:00 only through the date-only form, and
// the minute form must match exactly. DiskSpace.Total holds 5000000000, a value above 32 bits.
// Item properties, including Path with an empty FIND, give false on a catalog target.
TEST_F(QueryCatalogProperties, EachPropertyReadsItsValue) {
  const PropertyCase cases[] = {
      {L"$.Name = \"Photos 2010\"", true},
      {L"$.Category = Travel/Japan", true},
      {L"$.Category FIND Travel", true},
      {L"$.Time = 2010/05/01", true},
      {L"$.Time = \"2010/05/01 12:00\"", true},
      {L"$.Time < \"2010/05/01 12:01\"", true},
      {L"$.Root = pics/2010", true},
      {L"$.Comment = trip", true},
      {L"$.Tag = \"music 2010\"", true},
      {L"$.Tag FIND 2010", true},
      {L"$.VolumeName = VOL", true},
      {L"$.VolumeSN = 1234-ABCD", true},
      {L"$.DiskType = 1", true},
      {L"$.DiskType != 0", true},
      {L"$.DiskSpace.Avail = 100", true},
      {L"$.DiskSpace.Total > 3000000000", true},
      {L"$.DiskSpace.Total = 5000000000", true},
      {L"$.DiskSpace.TotalFree = 200", true},
      // item properties in a catalog query
      {L"$.Size >= 0", false},
      {L"$.Type != Dir", false},
      {L"$.Path FIND \"\"", false},
      {L"$.Nothing != 1", false},
  };
  CheckAll(cases, CatalogTarget(*t.catalog, &doc));
}

// Without a document the category cannot be resolved. Id 0 and the unknown id 99 also give false,
// even under !=. Id 7 is a top category, so its path is just Travel.
TEST_F(QueryCatalogProperties, TheCategoryComesFromTheGivenDocument) {
  EXPECT_FALSE(Holds(L"$.Category != x", CatalogTarget(*t.catalog)));
  t.catalog->m_categoryId = 0;
  EXPECT_FALSE(Holds(L"$.Category != x", CatalogTarget(*t.catalog, &doc)));
  t.catalog->m_categoryId = 99;
  EXPECT_FALSE(Holds(L"$.Category != x", CatalogTarget(*t.catalog, &doc)));
  t.catalog->m_categoryId = 7;
  EXPECT_TRUE(Holds(L"$.Category = Travel", CatalogTarget(*t.catalog, &doc)));
}

// Each row resets to the default properties, so only the one cleared bit differs from a true
// result. The single FREE_SPACE bit governs all three disk-space properties.
TEST_F(QueryCatalogProperties, ClearedPresenceBitsGiveFalse) {
  struct BitCase {
    uint32_t bit;
    const wchar_t* query;
  };
  const BitCase cases[] = {
      {hdx::CATALOG_PROP_NAME, L"$.Name != x"},
      {hdx::CATALOG_PROP_CATEGORY, L"$.Category != x"},
      {hdx::CATALOG_PROP_TIME, L"$.Time != 2000/01/01"},
      {hdx::CATALOG_PROP_ROOT, L"$.Root != x"},
      {hdx::CATALOG_PROP_COMMENT, L"$.Comment != x"},
      {hdx::CATALOG_PROP_TAG, L"$.Tag != x"},
      {hdx::CATALOG_PROP_VOLUME_NAME, L"$.VolumeName != x"},
      {hdx::CATALOG_PROP_VOLUME_SN, L"$.VolumeSN != x"},
      {hdx::CATALOG_PROP_FREE_SPACE, L"$.DiskSpace.Avail != 1"},
      {hdx::CATALOG_PROP_FREE_SPACE, L"$.DiskSpace.Total != 1"},
      {hdx::CATALOG_PROP_FREE_SPACE, L"$.DiskSpace.TotalFree != 1"},
  };
  for (const BitCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
    t.catalog->m_properties = hdx::kDefaultCatalogProperties;
    EXPECT_TRUE(Holds(c.query, CatalogTarget(*t.catalog, &doc)));
    t.catalog->m_properties &= ~c.bit;
    EXPECT_FALSE(Holds(c.query, CatalogTarget(*t.catalog, &doc)));
  }
  // The disk type has no presence bit.
  t.catalog->m_properties = 0;
  EXPECT_TRUE(Holds(L"$.DiskType = 1", CatalogTarget(*t.catalog, &doc)));
}

// Before the DVD records are attached, their properties give false even under !=. The DVD rows
// need no document, so CatalogTarget is called without one.
TEST_F(QueryCatalogProperties, DvdRecords) {
  const PropertyCase anyName[] = {
      {L"$.DvdPhysicalFormatInformation.BookType != 99", false},
      {L"$.DvdPreRecordedInformationInLeadIn.PartVersion != 99", false},
  };
  CheckAll(anyName, CatalogTarget(*t.catalog));

  hdx::DvdPhysicalFormatInfo pfi;
  pfi.BookVersion = 1;
  pfi.BookType = 6;
  pfi.MaximumRate = 2;
  pfi.DiskSize = 1;
  pfi.TrackPath = 1;
  pfi.NumberOfLayers = 1;
  pfi.TrackDensity = 0;
  pfi.LinearDensity = 1;
  pfi.StartingDataSector = 0x30000;
  pfi.EndDataSector = 0xFD0000;
  pfi.EndLayerZeroSector = 0x200000;
  pfi.BCA = 1;
  auto physical = std::make_shared<hdx::CatalogExtensionDvdPhysicalFormatInfo>();
  physical->m_block = pfi.Pack();
  t.catalog->AddExtension(physical);

  hdx::DvdPreRecordedInfo pri;
  pri.DiscApplicationCode = 3;
  pri.DiscPhysicalCode = 4;
  pri.LastAddressOfDataRecordableArea = 0x26053F;
  pri.ExtensionCode = 5;
  pri.PartVersion = 9;
  pri.OpcSuggestedCode = 7;
  pri.WavelengthCode = 8;
  pri.WriteStrategyCode = 0x11223344;
  // sizeof id - 1 drops only the literal's final nul, so 13 characters are copied, including the
  // inner nul. The ManufacturerId row expects only the text before that inner nul.
  const char id[] = "FERNDISC\0JUNK";
  std::copy(id, id + sizeof id - 1, pri.ManufacturerId.begin());
  auto preRecorded = std::make_shared<hdx::CatalogExtensionDvdPreRecordedInfoInLeadIn>();
  preRecorded->m_block = pri.Pack();
  t.catalog->AddExtension(preRecorded);

  const PropertyCase cases[] = {
      {L"$.DvdPhysicalFormatInformation.BookVersion = 1", true},
      {L"$.DvdPhysicalFormatInformation.BookType = 6", true},
      {L"$.DvdPhysicalFormatInformation.MaximumRate = 2", true},
      {L"$.DvdPhysicalFormatInformation.DiskSize = 1", true},
      {L"$.DvdPhysicalFormatInformation.TrackPath = 1", true},
      {L"$.DvdPhysicalFormatInformation.NumberOfLayers = 1", true},
      {L"$.DvdPhysicalFormatInformation.TrackDensity = 0", true},
      {L"$.DvdPhysicalFormatInformation.LinearDensity = 1", true},
      {L"$.DvdPhysicalFormatInformation.StartingDataSector = 0x30000", true},
      {L"$.DvdPhysicalFormatInformation.EndDataSector = 0xFD0000", true},
      {L"$.DvdPhysicalFormatInformation.EndLayerZeroSector = 0x200000", true},
      {L"$.DvdPhysicalFormatInformation.BCA = 1", true},
      {L"$.DvdPhysicalFormatInformation.Nothing != 1", false},
      {L"$.DvdPhysicalFormatInformation != 1", false},
      {L"$.DvdPreRecordedInformationInLeadIn.DiscApplicationCode = 3", true},
      {L"$.DvdPreRecordedInformationInLeadIn.DiscPhysicalCode = 4", true},
      {L"$.DvdPreRecordedInformationInLeadIn.LastAddressOfDataRecordableArea = 0x26053F", true},
      {L"$.DvdPreRecordedInformationInLeadIn.ExtensionCode = 5", true},
      {L"$.DvdPreRecordedInformationInLeadIn.PartVersion = 9", true},
      {L"$.DvdPreRecordedInformationInLeadIn.OpcSuggestedCode = 7", true},
      {L"$.DvdPreRecordedInformationInLeadIn.WavelengthCode = 8", true},
      {L"$.DvdPreRecordedInformationInLeadIn.WriteStrategyCode = 0x11223344", true},
      {L"$.DvdPreRecordedInformationInLeadIn.ManufacturerId = \"FERNDISC\"", true},
      {L"$.DvdPreRecordedInformationInLeadIn.ManufacturerId > A", false},
  };
  // A name inside a DVD group that the table lacks, or a group name alone, gives false. Ordering
  // operators on ManufacturerId never hold.
  CheckAll(cases, CatalogTarget(*t.catalog));
  // On items the DVD names are unknown.
  EXPECT_FALSE(Holds(L"$.DvdPhysicalFormatInformation.BookType = 6", ItemTarget(*t.file)));
}

// MatchCatalogProperty returns whether it knows the name, and the comparison goes into result. A
// name inside a DVD group counts as known even when the field is not. $.Size is unknown, and
// result stays false. A known name on an item target is known but false. For items,
// $.Exif.GPS.Altitude is known but false without Exif values, and neither $.Root nor the group
// name $.Mp3Tag is known.
TEST_F(QueryCatalogProperties, MatchByNameTellsWhichNamesItKnows) {
  QueryValue value;
  ASSERT_TRUE(ParseQueryValue(L"x", &value));
  bool result = true;
  QueryTarget catalog = CatalogTarget(*t.catalog, &doc);
  EXPECT_TRUE(MatchCatalogProperty(L"$.Name", QueryOperator::NotEqual, value, catalog, &result));
  EXPECT_TRUE(result);
  EXPECT_TRUE(MatchCatalogProperty(L"$.DvdPhysicalFormatInformation.Nothing", QueryOperator::NotEqual, value,
                                   catalog, &result));
  EXPECT_FALSE(result);
  EXPECT_FALSE(MatchCatalogProperty(L"$.Size", QueryOperator::NotEqual, value, catalog, &result));
  EXPECT_FALSE(result);
  // Known for catalogs, but the target is an item.
  EXPECT_TRUE(MatchCatalogProperty(L"$.Name", QueryOperator::NotEqual, value, ItemTarget(*t.file), &result));
  EXPECT_FALSE(result);

  EXPECT_TRUE(MatchItemProperty(L"$.Exif.GPS.Altitude", QueryOperator::NotEqual, value, ItemTarget(*t.file), &result));
  EXPECT_FALSE(result);
  EXPECT_TRUE(MatchItemProperty(L"$.Name", QueryOperator::NotEqual, value, ItemTarget(*t.file), &result));
  EXPECT_TRUE(result);
  EXPECT_FALSE(MatchItemProperty(L"$.Root", QueryOperator::NotEqual, value, ItemTarget(*t.file), &result));
  EXPECT_FALSE(MatchItemProperty(L"$.Mp3Tag", QueryOperator::NotEqual, value, ItemTarget(*t.file), &result));
}

class QueryItemProperties : public testing::Test {
 protected:
  TestCatalog t;
};

// Without an MP3 tag, thumbnails or codec text, even != rows give false. Thumb.Count counts the
// AddThumb calls, so it is 2 here.
TEST_F(QueryItemProperties, Mp3ThumbAndCodecRecords) {
  const PropertyCase without[] = {
      {L"$.Mp3Tag.BitRate != 1", false},  {L"$.Mp3Tag.Artist != x", false}, {L"$.Thumb.Count != 1", false},
      {L"$.VideoCodec != x", false},
  };
  CheckAll(without, ItemTarget(*t.file));

  auto tag = coltest::AttachMp3Tag(*t.file);
  tag->Channels = 2;
  tag->BitRate = 320;
  tag->SampleRate = 44100;
  tag->Length = 215;
  tag->Year = 2010;
  tag->TrackNo = 7;
  tag->SetTrack(L"Song");
  tag->SetArtist(L"Singer");
  tag->SetAlbum(L"Album");
  tag->SetComment(L"nice");
  tag->SetGenre(L"Pop");
  auto thumbs = std::make_shared<hdx::CatalogExtensionThumb>();
  thumbs->AddThumb(0);
  thumbs->AddThumb(100);
  t.file->AddExtension(thumbs);
  auto codec = std::make_shared<hdx::CatalogExtensionVideoCodec>();
  codec->SetText(L"H.264 1920x1080");
  t.file->AddExtension(codec);

  const PropertyCase cases[] = {
      {L"$.Mp3Tag.Channels = 2", true},
      {L"$.Mp3Tag.BitRate = 320", true},
      {L"$.Mp3Tag.SampleRate = 44100", true},
      {L"$.Mp3Tag.Length > 200", true},
      {L"$.Mp3Tag.Track = Song", true},
      {L"$.Mp3Tag.Artist = Singer", true},
      {L"$.Mp3Tag.Album = \"Album\"", true},
      {L"$.Mp3Tag.Year = 2010", true},
      {L"$.Mp3Tag.Comment = nice", true},
      {L"$.Mp3Tag.Genre = Pop", true},
      {L"$.Mp3Tag.TrackNo = 7", true},
      {L"$.Thumb.Count = 2", true},
      {L"$.VideoCodec FIND 1920", true},
      {L"$.VideoCodec = \"H.264 1920x1080\"", true},
  };
  CheckAll(cases, ItemTarget(*t.file));
}

TEST_F(QueryItemProperties, ExifValues) {
  ExifValues()
      .Bytes("Version", "0220")
      .Bytes("CameraMake", std::string("Fern\xC3\xA9\0\0", 8))
      .Bytes("CameraModel", "FX-10")
      .Bytes("DateTime", std::string("2010:05:01 12:34:56\0", 20))
      .Bytes("Software", "Ver 1.0")
      .Bytes("Copyright", "me")
      .Int("Height", 480)
      .Int("Width", 640)
      .Int("ImageHeight", 3000)
      .Int("ImageWidth", 4000)
      .Int("Orientation", 6)
      .Int("Flash", 1)
      .Rational("FocalLength", 55, 10)
      .Rational("ExposureTime", 1, 4)
      .Rational("FNumber", 28, 10)
      .Double("=ApertureFNumber", 2.8)
      .Double("=ShutterSpeed", 0.004)
      .Rational("Distance", 3, 2)
      .Rational("ExposureBias", static_cast<uint32_t>(-1), 3, true)
      .Int("Whitebalance", 0)
      .Int("MeteringMode", 5)
      .Int("ExposureProgram", 2)
      .Int("ISOEquivalent", 200)
      .Int("CompressionLevel", 3)
      .Rational("XResolution", 72, 1)
      .Rational("YResolution", 72, 1)
      .Int("ResolutionUnit", 2)
      .Rational("Brightness", 7, 2)
      .Bytes("Comment", "caf\xC3\xA9")
      .Bytes("GPS.Version", std::string("\2\3\0\0", 4))
      .Int("GPS.Latitude.Component", 3)
      .Rational("GPS.Latitude.d", 35, 1)
      .Rational("GPS.Latitude.m", 41, 1)
      .Rational("GPS.Latitude.s", 229, 10)
      .Bytes("GPS.LatitudeRef", std::string("N\0", 2))
      .Int("GPS.Longitude.Component", 3)
      .Rational("GPS.Longitude.d", 139, 1)
      .Rational("GPS.Longitude.m", 45, 1)
      .Rational("GPS.Longitude.s", 30, 1)
      .Bytes("GPS.LongitudeRef", "E")
      .Rational("GPS.Altitude", 1234, 10)
      .Rational("GPS.TimeStamp.h", 13, 1)
      .Rational("GPS.TimeStamp.m", 5, 1)
      .Rational("GPS.TimeStamp.s", 99, 10)
      .Rational("GPS.ImageDirection", 2705, 10)
      .Bytes("GPS.MapDatum", "WGS-84")
      .AttachTo(*t.file);

  // The DateTime with 56 seconds matches the date alone and is at or after 12:34, but it does not
  // equal 12:34.
  const PropertyCase cases[] = {
      {L"$.Exif.Version = \"0.2.2.0\"", true},
      {L"$.Exif.CameraMake = \"Fern\x00E9\"", true},
      {L"$.Exif.CameraModel = \"FX-10\"", true},
      {L"$.Exif.DateTime = 2010/05/01", true},
      {L"$.Exif.DateTime >= \"2010/05/01 12:34\"", true},
      {L"$.Exif.DateTime = \"2010/05/01 12:34\"", false},  // 56 seconds
      {L"$.Exif.Software = \"Ver 1.0\"", true},
      {L"$.Exif.Copyright = me", true},
      {L"$.Exif.Height = 480", true},
      {L"$.Exif.Width = 640", true},
      {L"$.Exif.ImageHeight = 3000", true},
      {L"$.Exif.ImageWidth = 4000", true},
      {L"$.Exif.Orientation = 6", true},
      {L"$.Exif.Flash = 1", true},
      {L"$.Exif.FocalLength = 5.5", true},
      {L"$.Exif.ExposureTime = 0.25", true},
      {L"$.Exif.FNumber = 2.8", true},
      {L"$.Exif.Aperture = 2.8", true},
      {L"$.Exif.ShutterSpeed = 0.004", true},
      {L"$.Exif.Distance = 1.5", true},
      {L"$.Exif.ExposureBias < 0", true},
      {L"$.Exif.Whitebalance = 0", true},
      {L"$.Exif.MeteringMode = 5", true},
      {L"$.Exif.ExposureProgram = 2", true},
      {L"$.Exif.ISOEquivalent >= 200", true},
      {L"$.Exif.CompressionLevel = 3", true},
      {L"$.Exif.XResolution = 72", true},
      {L"$.Exif.YResolution = 72", true},
      {L"$.Exif.ResolutionUnit = 2", true},
      {L"$.Exif.Brightness = 3.5", true},
      {L"$.Exif.Comment = caf\x00E9", true},
      {L"$.Exif.GPS.Version = \"2.3.0.0\"", true},
      {L"$.Exif.GPS.Latitude = \"35 41 22 N\"", true},
      {L"$.Exif.GPS.Longitude = \"139 45 30 E\"", true},
      {L"$.Exif.GPS.Altitude = 123.4", true},
      {L"$.Exif.GPS.TimeStamp = 47109", true},  // 13 * 3600 + 5 * 60 + 9
      {L"$.Exif.GPS.ImageDirection = 270.5", true},
      {L"$.Exif.GPS.MapDatum = WGS-84", true},
      {L"$.Exif.Nothing != 1", false},
      {L"$.Exif.GPS.Nothing != 1", false},
  };
  CheckAll(cases, ItemTarget(*t.file));
}

// Values from image files and documents may be short or of another type:
// nothing beyond a stored value is read, and such a value tests false.
TEST_F(QueryItemProperties, ShortOrMistypedExifValuesTestFalse) {
  // Each value is too short or of the wrong type for its property: a 3-byte version, integers
  // where bytes are expected and bytes where numbers are expected, a 2-byte GPS version, and a
  // 1-byte timestamp second. GPS.Latitude is never set at all.
  ExifValues()
      .Bytes("Version", "022")
      .Int("CameraMake", 5)
      .Int("DateTime", 20100501)
      .Bytes("Height", "\1\2\3\4")
      .Bytes("FocalLength", std::string(11, '\1'))
      .Bytes("=ApertureFNumber", "28")
      .Bytes("GPS.Version", "\2\2")
      .Rational("GPS.TimeStamp.h", 13, 1)
      .Rational("GPS.TimeStamp.m", 5, 1)
      .Bytes("GPS.TimeStamp.s", "\1")
      .Int("GPS.Altitude", 5)
      .AttachTo(*t.file);
  const wchar_t* const kQueries[] = {
      L"$.Exif.Version != x",      L"$.Exif.Version = \"\"",   L"$.Exif.CameraMake != x",
      L"$.Exif.DateTime != 2000/01/01", L"$.Exif.Height != 1", L"$.Exif.FocalLength != 1",
      L"$.Exif.Aperture != 1",     L"$.Exif.GPS.Version != x", L"$.Exif.GPS.TimeStamp != 1",
      L"$.Exif.GPS.Altitude != 1", L"$.Exif.GPS.Latitude != x",
  };
  for (const wchar_t* query : kQueries) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(query)));
    EXPECT_FALSE(Holds(query, ItemTarget(*t.file)));
  }
}

// With h = 0 and m = -7/2 = -3 (truncated), s = INT32_MIN / -1 must come out as 2147483648. The
// sum 0 * 3600 + -3 * 60 + 2147483648 = 2147483468 shows the arithmetic runs wider than 32 bits.
TEST_F(QueryItemProperties, GpsTimeStampQuotients) {
  ExifValues()
      .Rational("GPS.TimeStamp.h", 1, 0)  // no denominator: 0
      .Rational("GPS.TimeStamp.m", static_cast<uint32_t>(-7), 2, true)
      .Rational("GPS.TimeStamp.s", 0x80000000u, static_cast<uint32_t>(-1), true)
      .AttachTo(*t.file);
  // -3 minutes, and INT32_MIN / -1 without overflow.
  EXPECT_TRUE(Holds(L"$.Exif.GPS.TimeStamp = 2147483468", ItemTarget(*t.file)));
}

TEST(QueryPropertyTable, MenuListsInOrder) {
  const QueryPropertyTable& table = GetQueryPropertyTable();
  // Walks until an entry whose name is empty, so each list ends with such an entry.
  auto count = [](const QueryPropertyDef* list) {
    size_t n = 0;
    while (list[n].name[0]) ++n;
    return n;
  };
  EXPECT_EQ(1u, count(table.options));
  EXPECT_STREQ(L"CATALOG", table.options[0].name);
  EXPECT_STREQ(L"カタログを対象", table.options[0].label);
  ASSERT_EQ(19u, count(table.operators));
  EXPECT_STREQ(L"IREGEXP", table.operators[15].name);
  EXPECT_STREQ(L"文字列正規表現（小文字大文字を無視）", table.operators[15].label);
  EXPECT_STREQ(L"OR", table.operators[18].name);
  EXPECT_STREQ(L"論理和", table.operators[18].label);
  EXPECT_EQ(14u, count(table.catalogProperties));
  EXPECT_EQ(12u, count(table.dvdPhysicalFormat));
  EXPECT_EQ(9u, count(table.dvdPreRecorded));
  EXPECT_EQ(20u, count(table.itemProperties));
  EXPECT_EQ(11u, count(table.mp3Tag));
  EXPECT_EQ(1u, count(table.thumb));
  EXPECT_EQ(29u, count(table.exif));
  EXPECT_EQ(7u, count(table.exifGps));
  EXPECT_STREQ(L"DVD Pre Recorded Information In Lead-In", table.catalogProperties[13].label);
  EXPECT_STREQ(L"ManufacturerId : String", table.dvdPreRecorded[8].label);
  EXPECT_STREQ(L"サムネイル数 : uint32", table.thumb[0].label);
  EXPECT_STREQ(L"GPS 時間 : int32", table.exifGps[4].label);

  // Every property of a sub-list carries its group's name and a point.
  const struct {
    const QueryPropertyDef* list;
    const wchar_t* group;
  } groups[] = {{table.dvdPhysicalFormat, L"$.DvdPhysicalFormatInformation."},
                {table.dvdPreRecorded, L"$.DvdPreRecordedInformationInLeadIn."},
                {table.mp3Tag, L"$.Mp3Tag."},
                {table.thumb, L"$.Thumb."},
                {table.exif, L"$.Exif."},
                {table.exifGps, L"$.Exif.GPS."}};
  // rfind(g.group, 0) == 0 is a starts-with test. Every sub-list entry must carry its group
  // prefix, a read function, and a " : " separating name and type in its label.
  for (const auto& g : groups)
    for (const QueryPropertyDef* p = g.list; p->name[0]; ++p) {
      EXPECT_EQ(0, std::wstring(p->name).rfind(g.group, 0)) << testing::PrintToString(std::wstring(p->name));
      EXPECT_NE(nullptr, p->read);
      EXPECT_NE(std::wstring::npos, std::wstring(p->label).find(L" : "));
    }
}

// The catalog top level has 14 entries (indices 0 to 13) and the item top level has 20, so any
// index outside those ranges, including -1, gives an empty name.
TEST(QueryPropertyTable, TopLevelNamesByIndex) {
  EXPECT_EQ(L"$.Name", GetQueryCatalogPropertyName(0));
  EXPECT_EQ(L"$.DiskSpace.TotalFree", GetQueryCatalogPropertyName(11));
  EXPECT_EQ(L"$.DvdPreRecordedInformationInLeadIn", GetQueryCatalogPropertyName(13));
  EXPECT_EQ(L"", GetQueryCatalogPropertyName(14));
  EXPECT_EQ(L"", GetQueryCatalogPropertyName(-1));
  EXPECT_EQ(L"$.Path", GetQueryItemPropertyName(14));
  EXPECT_EQ(L"$.VideoCodec", GetQueryItemPropertyName(17));
  EXPECT_EQ(L"$.Exif.GPS", GetQueryItemPropertyName(19));
  EXPECT_EQ(L"", GetQueryItemPropertyName(20));
}

// Names must be unique within the catalog lists and within the item lists, though one name may
// appear in both. Every item entry with a read function must be found by its own name. Group
// entries such as $.Exif and $.DvdPhysicalFormatInformation are not found.
TEST(QueryPropertyTable, NamesAreUniquePerTargetKind) {
  const QueryPropertyTable& table = GetQueryPropertyTable();
  std::set<std::wstring> catalog, item;
  for (const QueryPropertyDef* list : {table.catalogProperties, table.dvdPhysicalFormat, table.dvdPreRecorded})
    for (const QueryPropertyDef* p = list; p->name[0]; ++p) EXPECT_TRUE(catalog.insert(p->name).second);
  for (const QueryPropertyDef* list : {table.itemProperties, table.mp3Tag, table.thumb, table.exif, table.exifGps})
    for (const QueryPropertyDef* p = list; p->name[0]; ++p) {
      EXPECT_TRUE(item.insert(p->name).second);
      if (p->read) {
        EXPECT_EQ(p, FindQueryItemProperty(p->name));
      }
    }
  EXPECT_EQ(nullptr, FindQueryItemProperty(L"$.Exif"));
  EXPECT_EQ(nullptr, FindQueryCatalogProperty(L"$.DvdPhysicalFormatInformation"));
}

}  // namespace
