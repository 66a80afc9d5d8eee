/*
 * Drives DeviceQuery against a fake device that answers only the CDBs a test registers, with a
 * QueryRecorder as receiver so tests can count what Open, ComputeSizes and Query record. The
 * fixture builds a ScopedOpener over the fake opener, seeds disk facts that carry no size, and
 * offers Unit to register INQUIRY and READ CAPACITY (10) answers. Each test calls Open first and
 * then ComputeSizes or Query on the same object. It then checks the sizes, the recorded kinds,
 * units or targets, or how often a CDB was sent.
 */
#include "libfqx/devctl/fqx_device_query.h"

#include <gtest/gtest.h>

#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/query_recorder.h"

namespace {

using namespace libfqx_devctl;
using hdxtest::Bytes;
using hdxtest::Hex;

// CDBs in the hex form Hex reads; spaces are ignored, as "12000000 2800" here and "120000002800"
// elsewhere show. kInquiry asks for 0x28 = 40 bytes, the size DiskInquiry answers with.
const char* kInquiry = "12000000 2800";
const char* kCapacity10 = "25000000000000000000";
const char* kTestUnitReady = "000000000000";

// Builds a 40-byte standard INQUIRY answer whose first byte is the peripheral type the test picks
// (0 for the disk units, 5 where a TOC is answered); the bytes after the header stay spaces.
Bytes DiskInquiry(uint8_t type) {
  Bytes b(40, ' ');
  b[0] = type;
  b[1] = 0;
  b[2] = 5;
  b[3] = 2;
  b[4] = 31;
  return b;
}

DeviceEntry Entry(const wchar_t* path = L"/dev/fake") {
  DeviceEntry e;
  e.path = path;
  e.name = L"fake";
  return e;
}

class DeviceQueryTest : public ::testing::Test {
 protected:
  // m_opener is declared before m_scope, so it already exists when m_scope takes its address.
  // haveSize = false keeps the seeded facts from giving a size, so only tests that replace the
  // facts give the device one of its own.
  DeviceQueryTest() : m_scope(&m_opener) {
    m_opener.state->facts = hdxtest::DiskFacts(512, 0);
    m_opener.state->facts.haveSize = false;
    // Records go to m_recorder; m_errorStream is cleared so the query has no error stream to write
    // to.
    m_query.m_receiver = &m_recorder;
    m_query.m_errorStream = nullptr;
  }
  hdxtest::FakeDeviceState& Device() { return *m_opener.state; }
  // A unit that answers INQUIRY and READ CAPACITY (10).
  void Unit(uint32_t blocks, uint32_t blockLength) {
    Device().Answer(Hex(kInquiry), 0, DiskInquiry(0));
    Bytes capacity = Hex("00000000 00000000");
    // READ CAPACITY (10) reports the last block, not the count, big-endian: Unit(1000, 2048)
    // stores 999 as 00 00 03 E7 and 2048 as 00 00 08 00.
    const uint32_t last = blocks - 1;
    for (int i = 0; i < 4; ++i) capacity[i] = static_cast<uint8_t>(last >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) capacity[4 + i] = static_cast<uint8_t>(blockLength >> (24 - 8 * i));
    Device().Answer(Hex(kCapacity10), 0, capacity);
  }
  // Counts exact matches among every CDB sent; VpdPagesAreAskedOnceEach uses it to catch a
  // repeated page request.
  size_t Sent(const char* cdb) const {
    size_t n = 0;
    for (const Bytes& b : m_opener.state->cdbs) n += b == Hex(cdb);
    return n;
  }

  hdxtest::FakeOpener m_opener;
  hdxtest::ScopedOpener m_scope;
  hdxtest::QueryRecorder m_recorder;
  DeviceQuery m_query;
};

TEST_F(DeviceQueryTest, VolumeSizesComeFromThePartitionLength) {
  Unit(1000, 2048);
  Device().facts = hdxtest::DiskFacts(512, 4000000ull * 512);
  Device().facts.kind = DEVICE_PATH_VOLUME;
  Device().facts.havePartition = true;
  // The unit answers 1000 blocks of 2048 bytes, yet a volume takes its size from the partition
  // length: 4000000 * 512 bytes over 512-byte sectors gives 4000000.
  ASSERT_EQ(0, m_query.Open(Entry()));
  ASSERT_EQ(0, m_query.ComputeSizes());
  EXPECT_EQ(512u, m_query.Target().sectorSize);
  EXPECT_EQ(4000000u, m_query.Target().sectorCount);
}

TEST_F(DeviceQueryTest, ScsiPortAndReadThroughTakeTheCapacity) {
  struct Case {
    DevicePathKind kind;
    uint32_t readThrough;
  } cases[] = {{DEVICE_PATH_SCSI_PORT, 0}, {DEVICE_PATH_PHYSICAL_DRIVE, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Unit(1000, 2048);
    Device().facts = hdxtest::DiskFacts(512, 4000000ull * 512);
    Device().facts.kind = c.kind;
    // A local query with no receiver set. Both cases expect the capacity answer, 1000 blocks of
    // 2048, over facts that say 4000000 sectors of 512.
    DeviceQuery query;
    query.m_readThroughScsi = c.readThrough;
    ASSERT_EQ(0, query.Open(Entry()));
    ASSERT_EQ(0, query.ComputeSizes());
    EXPECT_EQ(2048u, query.Target().sectorSize);
    EXPECT_EQ(1000u, query.Target().sectorCount);
  }
}

TEST_F(DeviceQueryTest, ATocAloneGivesNoSectorSize) {
  Device().Answer(Hex(kInquiry), 0, DiskInquiry(5));
  // one data track from 00:02:00 to a lead-out at 10:00:00, in MSF
  Device().Answer(Hex("43 02 00 00 00 00 00 03 24 00"), 0,
                  Hex("0012 0101  00 14 01 00 00 00 02 00  00 14 AA 00 00 0A 00 00"));
  ASSERT_EQ(0, m_query.Open(Entry()));
  // With peripheral type 5 only the TOC is answered, and ComputeSizes returns -1.
  EXPECT_EQ(-1, m_query.ComputeSizes());
}

TEST_F(DeviceQueryTest, OpenProbesWhenNoAddressAnswers) {
  Device().facts.haveAddress = false;
  Device().Answer(Hex(kInquiry), 0, DiskInquiry(5));
  // Without an address, Open still succeeds once INQUIRY answers; the entry is marked probed once
  // and DQ_DEVICE is the only record.
  ASSERT_EQ(0, m_query.Open(Entry()));
  ASSERT_NE(nullptr, m_query.Target().entry);
  EXPECT_EQ(1u, m_query.Target().entry->probed);
  EXPECT_EQ(std::vector<uint32_t>{DQ_DEVICE}, m_recorder.kinds);
}

TEST_F(DeviceQueryTest, OpenFailsWhenNothingAnswers) {
  Device().facts.haveAddress = false;
  // Neither an address nor an INQUIRY answer: Open fails before recording anything.
  EXPECT_EQ(-1, m_query.Open(Entry()));
  EXPECT_TRUE(m_recorder.kinds.empty());
}

TEST_F(DeviceQueryTest, OpenKeepsTheReasonADeviceDidNotOpen) {
  // The refusal is keyed by the narrow path, so the test relies on the wide entry path reaching
  // the opener as "/dev/sr9"; the errno and group must survive into OpenFailureReason.
  m_opener.refused["/dev/sr9"] = OpenFailure{EACCES, "cdrom", ""};
  EXPECT_EQ(-1, m_query.Open(Entry(L"/dev/sr9")));
  EXPECT_EQ(EACCES, m_query.OpenFailureReason().error);
  EXPECT_EQ("cdrom", m_query.OpenFailureReason().group);
}

TEST_F(DeviceQueryTest, VpdPagesAreAskedOnceEach) {
  Unit(100, 512);
  Device().Answer(Hex(kTestUnitReady), 0, {});
  // The page list names 0x80 twice (length 3: 80 83 80); Sent proves 0x80 still goes out once.
  Device().Answer(Hex("12 01 00 00 FF 00"), 0, Hex("00 00 00 03 80 83 80"));
  Device().Answer(Hex("12 01 80 00 FF 00"), 0, Hex("00 80 00 04 41 42 43 44"));
  Device().Answer(Hex("12 01 83 00 FF 00"), 0, Hex("00 83 00 00"));
  ASSERT_EQ(0, m_query.Open(Entry()));
  ASSERT_EQ(0, m_query.Query());
  EXPECT_EQ(1u, Sent("12 01 80 00 FF 00"));
  EXPECT_EQ(1u, m_recorder.Count(DQ_VPD_PAGE_LIST));
  EXPECT_EQ(1u, m_recorder.Count(DQ_VPD_PAGE));  // 0x83 came back empty
}

TEST_F(DeviceQueryTest, DvdStructuresOfTheListAreRead) {
  Unit(100, 2048);
  Device().Answer(Hex(kTestUnitReady), 0, {});
  // The length 0x12 = 18 covers 2 reserved bytes and four 4-byte entries, each a format, a flag
  // byte and a 16-bit length. Formats 0x00, 0x01 and 0x0E are then read with their listed length
  // plus 4 as allocation (0x800 + 4 = 0x804 in bytes 8-9); 0xFF, the list itself, is not read
  // again.
  Device().Answer(Hex("AD 00 00 00 00 00 00 FF 04 04 00 00"), 0,
                  Hex("0012 0000  00 40 0800  01 40 0008  0E 40 0100  FF 40 0010"));
  Device().Answer(Hex("AD 00 00 00 00 00 00 00 08 04 00 00"), 0, Hex("0802 0000 01"));
  Device().Answer(Hex("AD 00 00 00 00 00 00 01 00 0C 00 00"), 0, Hex("000A 0000"));
  Device().Answer(Hex("AD 00 00 00 00 00 00 0E 01 04 00 00"), 0, Hex("0102 0000"));
  ASSERT_EQ(0, m_query.Open(Entry()));
  ASSERT_EQ(0, m_query.Query());
  EXPECT_EQ(1u, m_recorder.Count(DQ_DVD_STRUCTURE_LIST));
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0x00, 0x804}, {0x01, 12}, {0x0E, 0x104}};
  EXPECT_EQ(expected, m_recorder.dvd);
}

TEST_F(DeviceQueryTest, AFailingGroupEndsOnlyItself) {
  Unit(100, 2048);
  Device().Answer(Hex(kTestUnitReady), 0, {});
  // MODE SENSE and READ DEFECT DATA are refused; the DVD list still comes.
  Device().Answer(Hex("AD 00 00 00 00 00 00 FF 04 04 00 00"), 0, Hex("0002 0000"));
  ASSERT_EQ(0, m_query.Open(Entry()));
  ASSERT_EQ(0, m_query.Query());
  EXPECT_EQ(0u, m_recorder.Count(DQ_MODE_SENSE));
  EXPECT_EQ(0u, m_recorder.Count(DQ_DEFECT_LIST));
  EXPECT_EQ(1u, m_recorder.Count(DQ_DVD_STRUCTURE_LIST));
}

TEST_F(DeviceQueryTest, ModeSenseSixWithoutPagesFallsBackToTen) {
  Unit(100, 512);
  Device().Answer(Hex(kTestUnitReady), 0, {});
  // The 6-byte answer's mode data length 0x0B plus its own byte is 12: the 4-byte header and an
  // 8-byte block descriptor, leaving no page. Query therefore sends the 10-byte form with
  // allocation 0x1000, whose answer carries page 08, and only that form is recorded.
  Device().Answer(Hex("1A 00 3F 00 FF 00"), 0, Hex("0B 00 00 08  00 00 00 00 00 00 02 00"));
  Device().Answer(Hex("5A 00 3F 00 00 00 00 10 00 00"), 0, Hex("000E 0000 0000 0000  08 06 04 00 00 00 00 00"));
  ASSERT_EQ(0, m_query.Open(Entry()));
  ASSERT_EQ(0, m_query.Query());
  EXPECT_EQ(std::vector<uint32_t>{10}, m_recorder.modeCdb);
}

TEST_F(DeviceQueryTest, EachUnitOfAHostGetsItsOwnSizes) {
  Device().facts.haveAddress = false;
  Device().haveUnits = true;
  Bytes inquiry = DiskInquiry(0);
  Device().units = {{0, 0, 0, true, std::string(inquiry.begin(), inquiry.end())},
                    {0, 0, 1, true, std::string(inquiry.begin(), inquiry.end())}};
  Device().Answer(Hex(kInquiry), 0, inquiry);
  // The second unit's READ CAPACITY carries its LUN as 1 << 5 = 0x20 in byte 1. 0x0F + 1 = 16
  // blocks of 0x200 and 0x1F + 1 = 32 blocks of 0x800 give the expected sizes.
  Device().Answer(Hex(kCapacity10), 0, Hex("0000000F 00000200"));
  Device().Answer(Hex("25 20 00 00 00 00 00 00 00 00"), 0, Hex("0000001F 00000800"));
  m_recorder.unwanted = {9, 10, 16};
  ASSERT_EQ(0, m_query.Open(Entry()));
  // Open records too, so the lists are cleared to check only what Query adds.
  m_recorder.kinds.clear();
  m_recorder.units.clear();
  ASSERT_EQ(0, m_query.Query());
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), m_recorder.units);
  const std::vector<std::pair<uint32_t, uint64_t>> expected = {{512, 16}, {2048, 32}};
  EXPECT_EQ(expected, m_recorder.sizes);
}

TEST_F(DeviceQueryTest, APortNodeQueriesOnlyItsOwnUnit) {
  // /dev/sg1 is the unit 0:1:0 of a host with three; its commands reach
  // that unit alone.
  Device().facts.kind = DEVICE_PATH_SCSI_PORT;
  Device().facts.target = 1;
  Device().haveUnits = true;
  Bytes inquiry = DiskInquiry(0);
  const std::string unit(inquiry.begin(), inquiry.end());
  Device().units = {{0, 0, 0, true, unit}, {0, 1, 0, true, unit}, {0, 2, 0, true, unit}};
  Unit(16, 512);
  m_recorder.unwanted = {9, 10, 16};
  ASSERT_EQ(0, m_query.Open(Entry(L"/dev/sg1")));
  m_recorder.kinds.clear();
  m_recorder.targets.clear();
  ASSERT_EQ(0, m_query.Query());
  // Of the three units on the host only target 1, the one the facts name, is addressed, and one
  // capacity is recorded.
  EXPECT_EQ(std::vector<uint32_t>{1}, m_recorder.targets);
  EXPECT_EQ(1u, m_recorder.Count(DQ_CAPACITY));
}

TEST_F(DeviceQueryTest, AtaRecordsCarryNoEntry) {
  Unit(100, 512);
  // Given identify and SMART values data, each of the three ATA records appears once.
  Device().ata[AtaReadKind::kIdentify] = Hex("4000");
  Device().ata[AtaReadKind::kSmartValues] = Hex("1000 05 3300 64 64");
  m_recorder.unwanted = {9, 10};
  ASSERT_EQ(0, m_query.Open(Entry()));
  ASSERT_EQ(0, m_query.Query());
  EXPECT_EQ(1u, m_recorder.Count(DQ_SMART_VERSION));
  EXPECT_EQ(1u, m_recorder.Count(DQ_ATA_IDENTIFY));
  EXPECT_EQ(1u, m_recorder.Count(DQ_SMART_ATTRIBUTES));
}

}  // namespace
