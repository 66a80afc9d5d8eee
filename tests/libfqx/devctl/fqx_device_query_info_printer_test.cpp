// Report sections over hand-made records; the expected texts are written
// from the report's format strings.
#include "libfqx/devctl/fqx_device_query_info_printer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "libfqx/devctl/fake_device.h"

namespace {

using namespace libfqx_devctl;
using hdxtest::Bytes;
using hdxtest::Hex;

// n blanks, to spell out padding in expected lines.
std::string Blanks(size_t n) { return std::string(n, ' '); }

class PrinterTest : public ::testing::Test {
 protected:
  // Every record points at one target whose unit has 40 bytes of zero inquiry data; tests change
  // these fields before printing.
  PrinterTest() : m_printer(&m_out) {
    m_printer.UseInspectorSettings();
    m_unit.inquiryData = Bytes(40, 0);
    m_unit.inquiryLength = 40;
    m_target.entry = &m_unit;
  }
  // Clears the stream first so each call returns only this record's text; withEntry false sends
  // the record with no device entry.
  std::string Print(uint32_t kind, const void* data, size_t size, bool withEntry = true) {
    m_out.Clear();
    DeviceQueryRecord r;
    r.kind = kind;
    r.entry = withEntry ? &m_entry : nullptr;
    r.target = &m_target;
    r.data = data;
    r.size = size;
    m_printer.Receive(r);
    return m_out.Text();
  }

  StringTextStream m_out;
  DeviceQueryInfoPrinter m_printer;
  DeviceEntry m_entry;
  ScsiInquiryEntry m_unit;
  DeviceTarget m_target;
};

TEST_F(PrinterTest, DriveLine) {
  const char* product = "ACME    DVDRAM GH24NSB0\xE9LK01";
  std::memcpy(m_unit.inquiryData.data() + 8, product, 28);
  m_unit.inquiryData[0] = 5;
  m_unit.inquiryData[1] = 0x80;
  m_unit.pathId = 1, m_unit.targetId = 0xA, m_unit.lun = 3;
  m_target.sizesKnown = 1;
  m_target.sectorSize = 2048;
  m_target.sectorCount = 1000;
  m_entry.name = L"sdcard0x";
  // 0x80 in inquiry byte 1 shows RMB; the 0xE9 byte in the product prints as a blank, the address
  // 1-A-3 prints its numbers in hex, and 2048 × 1000 = 2,048,000 bytes shows as 2.0M.
  EXPECT_EQ("card0x 1-A-3 ACME    DVDRAM GH24NSB0 LK01 - CD/DVD-ROM device" + Blanks(6) + " RMB    2.0M\n",
            Print(DQ_DEVICE, nullptr, 0));
  m_entry.name = L"sr";
  m_unit.inquiryData[1] = 0;
  // With byte 1 zero the drive shows FIX, and without known sizes the size column is left blank.
  m_target.sizesKnown = 0;
  EXPECT_EQ("sr     1-A-3 ACME    DVDRAM GH24NSB0 LK01 - CD/DVD-ROM device" + Blanks(6) + " FIX" + Blanks(8) + "\n",
            Print(DQ_DEVICE, nullptr, 0));
}

TEST_F(PrinterTest, PartitionEntries) {
  m_target.sectorSize = 512;
  m_target.sectorCount = 2000;
  // Boot flag 0x80 gives the leading '*'; start 63 and count 0x03E8 = 1000 sectors, 1000 × 512 =
  // 512,000 bytes shown as 512.0k.
  uint8_t entry[16] = {0x80, 1, 1, 0, 0x07, 0xFE, 0xFF, 0xFF, 63, 0, 0, 0, 0xE8, 0x03, 0, 0};
  PartitionEntryData data{0, entry, 0, 0, 0};
  EXPECT_EQ("*1  [000 01 01-3FF FE 3F]         63       1000 07:NTFS" + Blanks(16) + "  512.0k\n",
            Print(DQ_PARTITION_ENTRY, &data, 16));
  entry[0] = 0;
  data.depth = 3;
  data.tableSector = 100;
  // At depth 3 the start is counted from the table's sector: 63 + 100 = 163.
  EXPECT_EQ(" e3 [000 01 01-3FF FE 3F]        163       1000 07:NTFS" + Blanks(16) + "  512.0k\n",
            Print(DQ_PARTITION_ENTRY, &data, 16));
  data.depth = 9;
  data.tableSector = 1500;  // runs past the disk's end
  // 1563 + 1000 passes the 2000-sector disk, so the type shows Error with the table sector in the
  // name column.
  EXPECT_EQ("  9 [000 01 01-3FF FE 3F]       1563       1000 07:Error           1500  512.0k\n",
            Print(DQ_PARTITION_ENTRY, &data, 16));
  entry[4] = 0x0F;
  data.depth = 2;
  // An entry of type 0x0F at depth 2 prints nothing.
  EXPECT_EQ("", Print(DQ_PARTITION_ENTRY, &data, 16));
  entry[4] = 0x83;
  data.depth = 0;
  data.tableSector = 0;
  EXPECT_NE(std::string::npos, Print(DQ_PARTITION_ENTRY, &data, 16).find("83:Linix native"));
}

TEST_F(PrinterTest, FormatHeaders) {
  m_target.sectorSize = 512;
  m_target.sectorCount = 4000000;
  const uint32_t mbr = kFormatMasterBootRecord;
  // 512 × 4,000,000 = 2,048,000,000 bytes, written with thousands separators; the master boot
  // record format adds the two heading lines of the partition table.
  EXPECT_EQ("  IBM HARD-DISK FORMAT    (     512)    4000000 sectors   " + Blanks(7) +
                "2,048,000,000B\n"
                "No  [Start CHS- End  CHS]   StartSec  SectorNum HH:Partition Type          SIZE\n"
                "--- --------------------- ---------- ---------- --:-------------------- -------\n",
            Print(DQ_SECTOR0_FORMAT, &mbr, 4));
  m_target.sectorSize = 2048;
  m_target.sectorCount = 1000;
  VolumeDescriptorList list;
  EXPECT_EQ("  CD/DVD DISC FORMAT      (    2048)       1000 sectors   " + Blanks(11) + "2,048,000B\n",
            Print(DQ_DISC_FORMAT, &list, 0, false));
}

TEST_F(PrinterTest, TocOfOneDataTrack) {
  m_target.sizesKnown = 1;
  m_target.sectorSize = 2048;
  Bytes toc(804, 0);
  const Bytes head = Hex("0012 0101  00 14 01 00 00000000  00 14 AA 00 00001000");
  std::copy(head.begin(), head.end(), toc.begin());
  // Track size = (0x1000 − 0) × 2048 = 8,388,608 bytes: the distance to the lead-out times the
  // sector size.
  EXPECT_EQ("CD/DVD TOC DATA" + Blanks(17) + "Start:1" + Blanks(9) + "End:1\n"
            "   TrackNo TrackType          StartAddr     TrackSize Pre-emphasis DigitCopy\n"
            "   [ 1]  0 Data track    " +
                Blanks(13) + "0       8388608          OFF" + Blanks(10) + "\n",
            Print(DQ_TOC, toc.data(), toc.size()));
}

TEST_F(PrinterTest, AFullTocStaysWithinItsBytes) {
  Bytes toc(804, 0);
  toc[0] = 0xFF, toc[1] = 0xFF;  // claims far more than there is
  const std::string text = Print(DQ_TOC, toc.data(), toc.size());
  size_t rows = 0;
  for (size_t at = text.find("   ["); at != std::string::npos; at = text.find("   [", at + 1)) ++rows;
  // The length claims 0xFFFF bytes, but rows stop at the buffer: (804 − 4 − 16) / 8 + 1 = 99.
  EXPECT_EQ((804u - 4 - 16) / 8 + 1, rows);
}

TEST_F(PrinterTest, SmartAttributes) {
  Bytes values(512, 0), thresholds(512, 0);
  auto attribute = [&](int i, uint8_t id, uint16_t flags, uint8_t value, uint8_t worst, uint64_t raw) {
    // Attribute i is 12 bytes at 2 + 12i: id, two flag bytes low first, value, worst, then six raw
    // bytes low first.
    uint8_t* a = &values[2 + 12 * i];
    a[0] = id;
    a[1] = static_cast<uint8_t>(flags);
    a[2] = static_cast<uint8_t>(flags >> 8);
    a[3] = value;
    a[4] = worst;
    for (int b = 0; b < 6; ++b) a[5 + b] = static_cast<uint8_t>(raw >> (8 * b));
  };
  attribute(0, 250, 0x13, 100, 99, 0x010203040506ull);
  attribute(1, 0, 0, 0, 0, 0);
  attribute(2, 100, 0, 1, 2, 0);
  thresholds[2] = 250;
  thresholds[3] = 51;
  SmartAttributesData data{0, values.data(), thresholds.data()};
  const std::string line1 = "    250 Read Error Retry Rate";
  const std::string line2 = "    100 Unknown ID#100 (64H)";
  // Raw 0x010203040506 prints as 1108152157446; the attribute with id 0 prints no line, and an
  // unknown id shows in decimal and hex.
  EXPECT_EQ("    ID# S.M.A.R.T. Attribute          Val Wst Ths Flags" + Blanks(15) + "RAW Value\n" + line1 +
                Blanks(38 - line1.size()) + "100  99  51 -1--OP" + Blanks(79 - 56 - 14) + "1108152157446 \n" + line2 +
                Blanks(38 - line2.size()) + "  1   2 ??? ------" + Blanks(79 - 56 - 2) + "0 \n",
            Print(DQ_SMART_ATTRIBUTES, &data, 512, false));
}

TEST_F(PrinterTest, IdentifyCapacityAndUltraDma) {
  Bytes id(512, 0);
  // Words are little-endian: word w sits at bytes 2w and 2w + 1.
  auto word = [&](int w, uint16_t v) {
    id[2 * w] = static_cast<uint8_t>(v);
    id[2 * w + 1] = static_cast<uint8_t>(v >> 8);
  };
  word(49, 0x0200);
  word(60, 1000);
  // With 0x203F the report shows Mode 5 Active and support lines for modes 5 down to 2, with
  // speeds for all but mode 3, and no mode 6.
  word(88, 0x203F);
  const std::string text = Print(DQ_ATA_IDENTIFY, id.data(), 512, false);
  const std::string capacity = "        Capacity (LBA)";
  // Word 60 = 1000 sectors, shown as 1,000 and 512.0k.
  EXPECT_NE(std::string::npos,
            text.find(capacity + Blanks(39 - capacity.size()) + Blanks(15) + "1,000 ( 512.0k)\n"));
  const std::string active = "            Current" + Blanks(59 - 19 - 6) + "Mode 5 Active\n";
  EXPECT_NE(std::string::npos, text.find(active)) << text;
  EXPECT_NE(std::string::npos, text.find(Blanks(53) + "Mode 5 Support 100\n"));
  EXPECT_NE(std::string::npos, text.find(Blanks(53) + "Mode 4 Support 66\n"));
  EXPECT_NE(std::string::npos, text.find(Blanks(53) + "Mode 3 Support\n"));
  EXPECT_NE(std::string::npos, text.find(Blanks(53) + "Mode 2 Support 33\n"));
  EXPECT_EQ(std::string::npos, text.find("Mode 6"));

  // With word 49 cleared the capacity shows 0, though word 60 still holds 1000.
  word(49, 0);
  const std::string none = Print(DQ_ATA_IDENTIFY, id.data(), 512, false);
  EXPECT_NE(std::string::npos, none.find(capacity + Blanks(39 - capacity.size()) + Blanks(19) + "0 (   0.0B)\n"));
}

TEST_F(PrinterTest, ConfigurationProfiles) {
  Bytes c(4096, 0);
  const Bytes head = Hex("00000010 0000 0010  0000 03 08  0010 0100 0008 0000");
  std::copy(head.begin(), head.end(), c.begin());
  // The header's profile 0010H comes first, then the profile list feature's two 4-byte
  // descriptors, each with its name.
  EXPECT_EQ("    Configuration (length:16) : Profile 0010H DVD-ROM\n"
            "      FeatureCode 0000H (length   8) : Profile List Feature\n"
            "               Profile Number 0010H DVD-ROM\n"
            "               Profile Number 0008H CD-ROM\n",
            Print(DQ_CONFIGURATION, c.data(), c.size()));
}

TEST_F(PrinterTest, DefectListsSixToALine) {
  Bytes d(4096, 0);
  d[1] = 0x08;  // grown list, block addresses
  d[3] = 7 * 4;
  // Seven 4-byte big-endian entries holding 1 to 7; d[3] gives the list length, 28 bytes.
  for (int i = 0; i < 7; ++i) d[4 + 4 * i + 3] = static_cast<uint8_t>(i + 1);
  std::string expected = "    Defect List (Block Address)" + Blanks(43 - 27) + " G List\n";
  for (int i = 1; i <= 6; ++i) expected += "    0000000" + std::to_string(i);
  // Six entries fill a line, so the seventh starts a new one.
  expected += "\n    00000007\n";
  EXPECT_EQ(expected, Print(DQ_DEFECT_LIST, d.data(), d.size()));
  // An empty list prints "nothing".
  d[3] = 0;
  EXPECT_EQ("    Defect List (Block Address)" + Blanks(16) + " G List\n        nothing\n",
            Print(DQ_DEFECT_LIST, d.data(), d.size()));
}

TEST_F(PrinterTest, ModePageDecodedOnlyWhenLongEnough) {
  m_unit.inquiryData[1] = 0x01;  // no write-protect lines then
  Bytes m(255, 0);
  const Bytes head = Hex("0D 00 00 00  01 08 C0 05 00 00 00 00 00 00");
  std::copy(head.begin(), head.end(), m.begin());
  ModeSenseData data{6, m.data(), 13, 0};
  const std::string title = "modeSense: pagecode 01H size:  8";
  // With page size 8 the page is shown as a hex dump of its 10 bytes, header included, eight to a
  // row with an ASCII column.
  EXPECT_EQ("    " + title + Blanks(33 - title.size()) + "  0000: 01 08 C0 05 00 00 00 00  ........\n" +
                "    " + Blanks(33) + "  0008: 00 00" + Blanks(18) + "  ..\n",
            Print(DQ_MODE_SENSE, &data, m.size()));
  m[0] = 15;
  m[5] = 10;
  data.length = 15;
  const std::string text = Print(DQ_MODE_SENSE, &data, m.size());
  const std::string decodedTitle = "modeSense: pagecode 01H size: 10";
  // With size 10 the page is decoded under its name: byte 2 (C0) turns Automatic Write
  // Reallocation ON, and byte 3 (05) is the read retry count.
  EXPECT_EQ(0u, text.find("    " + decodedTitle + Blanks(33 - decodedTitle.size()) +
                          " - Read/Write Error Recovery Parameter\n"
                          "               Automatic Write Reallocation Enabled" +
                          Blanks(59 - 15 - 36 - 2) + "ON\n"));
  EXPECT_NE(std::string::npos, text.find("               Read Retry Count" + Blanks(59 - 31 - 1) + "5\n"));
}

TEST_F(PrinterTest, DvdPhysicalFormat) {
  Bytes r(4096, 0);
  const Bytes head = Hex("0802 0000  10 02 01 0F 00 03 00 00 00 FF FF FF 00 00 00 00 00");
  std::copy(head.begin(), head.end(), r.begin());
  DvdStructureData data{0, 0x00, 0, 0x804, r.data()};
  // Book type byte 0x10 shows its high nibble as 1H DVD-RAM; the bytes 00 03 00 00 give the data
  // area's start, 030000H.
  const std::string text = Print(DQ_DVD_STRUCTURE, &data, 0x804);
  EXPECT_EQ(0u, text.find("    Read DVD Structure\n"
                          "      Format:00H Layer:0  Address:----  size:2048 : Physical Format Information\n"
                          "               Book Type" +
                          Blanks(58 - 24) + "1H DVD-RAM\n"));
  EXPECT_NE(std::string::npos, text.find("Linear Density" + Blanks(58 - 29) + "0H 0.267um/bit\n"));
  EXPECT_NE(std::string::npos, text.find("Starting Phy. Sector # of Data Area" + Blanks(53 - 50) + "030000H\n"));
  data.format = 0x10;
  // The name of format 10H doesn't fit after the title, so it goes on its own line ending at
  // column 79: 25 blanks, then its 54 letters.
  EXPECT_EQ(0u, Print(DQ_DVD_STRUCTURE, &data, 0x804)
                    .find("    Read DVD Structure\n      Format:10H Layer:0  Address:----  size:2048 :\n" +
                          Blanks(79 - 54) + "Format Information of Control Data Zone in the Lead-in\n"));
}

TEST_F(PrinterTest, DvdSpareAreasEndWhereTheOtherValuesEnd) {
  Bytes r(4096, 0);
  const Bytes head = Hex("000E 0000  00000010 00000200 00000400");
  std::copy(head.begin(), head.end(), r.begin());
  // Spare counts 0x10 = 16, 0x200 = 512 and 0x400 = 1024 blocks; 16 shows as 32.7k, 16 × 2048 =
  // 32,768 bytes cut, not rounded, to one decimal.
  DvdStructureData data{0, 0x0A, 0, 16, r.data()};
  const std::string text = Print(DQ_DVD_STRUCTURE, &data, 16);
  // "%9u (%8s)" is twenty characters, placed at 39 to end at 59 as a
  // "%10u" value at 49 does; these labels reach past that column, so the
  // value follows the label.
  EXPECT_NE(std::string::npos, text.find("               Unused Primary Spare blocks       16 (   32.7k)\n")) << text;
  EXPECT_NE(std::string::npos, text.find("               Allocated Supplemntary Spare blocks     1024 (    2.0M)\n"))
      << text;
}

TEST_F(PrinterTest, LeadInRecordTakesTheExtensionCodeFromTheLowNibble) {
  Bytes r(4096, 0);
  Bytes head = Hex("0042 0000  01 0A 0B 012345 21");
  std::copy(head.begin(), head.end(), r.begin());
  DvdStructureData data{0, 0x0E, 0, 0x44, r.data()};
  const std::string text = Print(DQ_DVD_STRUCTURE, &data, 0x44);
  // The record's byte 0x21 gives extension code 1, its low nibble, not 2.
  EXPECT_NE(std::string::npos, text.find("               Extension code" + Blanks(49 - 29) + "         1\n"))
      << text;
}

TEST_F(PrinterTest, BootSectorValuesEndAtTheirColumnWhateverTheirLastLetter) {
  m_target.sectorSize = 512;
  Bytes s(512, 0);
  s[0] = 0xEB, s[1] = 0x3C, s[2] = 0x90;
  std::memcpy(&s[3], "BOOTEACH", 8);
  s[12] = 2;
  s[16] = 2;
  s[17] = 0x00, s[18] = 0x02;  // root entries: FAT16
  s[21] = 0xF8;
  std::memcpy(&s[43], "PHOTOS MATH", 11);
  std::memcpy(&s[54], "FAT16   ", 8);
  BootSectorData data{s.data(), s.data() + 11};
  const std::string text = Print(DQ_FAT_BOOT_SECTOR, &data, 512);
  const struct {
    const char* label;
    const char* value;
    int end;
  } lines[] = {
      {"OEM ID", "BOOTEACH", 48},
      {"Volume Label", "PHOTOS MATH", 48},
      {"File System", "FAT16   ", 48},
      {"Media Descriptor", "F8H", 49},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.label);
    // Each value ends at its column, e.g. "OEM ID": 4 + 6 + 30 blanks + 8 = 48; values ending in
    // blanks, like "FAT16   ", still end there.
    const std::string line = "    " + std::string(l.label) +
                             Blanks(l.end - 4 - std::strlen(l.label) - std::strlen(l.value)) + l.value + "\n";
    EXPECT_NE(std::string::npos, text.find(line)) << text;
  }
}

TEST_F(PrinterTest, InspectorSettingsSkipOnlyTheVpdPages) {
  for (uint32_t group = 9; group <= 18; ++group) {
    SCOPED_TRACE(group);
    // Of groups 9 to 18, only 11 is declined.
    EXPECT_EQ(group != 11, m_printer.WantsQuery(group));
  }
}

}  // namespace
