/*
 * Sends each SCSI wrapper through a fake device that records every CDB and answers through a
 * test-set handler or registered answers. The tests check the exact CDB bytes, the choice between
 * 6-, 10- and 16-byte forms, the limits of the 10-byte READ, the repeats after unit attention, and
 * how capacity answers become a count and a stored record. INQUIRY bus-list parsing and the ATA
 * reads are checked on their own. The fixture opens the fake device once and points the command
 * context at it for every TEST_F.
 */
#include "libfqx/devctl/fqx_scsi_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "libfqx/devctl/fake_device.h"

namespace {

using namespace libfqx_devctl;
using hdxtest::Bytes;
using hdxtest::Hex;

class ScsiCommandsTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT since this is a constructor; m_ctx.device must be set before any
  // wrapper runs.
  ScsiCommandsTest() : m_scope(&m_opener) {
    m_opener.state->facts = hdxtest::DiskFacts(512, 1 << 20);
    EXPECT_EQ(0, m_device.Open(L"/dev/fake", DEVICE_OPEN_READ));
    m_ctx.device = &m_device;
  }

  hdxtest::FakeOpener m_opener;
  hdxtest::ScopedOpener m_scope;
  DeviceHandle m_device;
  ScsiCommandContext m_ctx;
  uint8_t m_buffer[4096] = {};
};

struct CdbCase {
  const char* name;
  std::function<int(ScsiCommandContext&, uint8_t*)> send;
  const char* cdb;
};

TEST_F(ScsiCommandsTest, EachWrapperSendsItsCdb) {
  const CdbCase cases[] = {
      {"standard inquiry, lun 2", [](ScsiCommandContext& c, uint8_t* b) { return ScsiInquiry(c, 0, 0, 2, b, -1, 40); },
       "12 40 00 00 28 00"},
      {"VPD page 0x80", [](ScsiCommandContext& c, uint8_t* b) { return ScsiInquiry(c, 0, 0, 0, b, 0x80, 255); },
       "12 01 80 00 FF 00"},
      {"test unit ready", [](ScsiCommandContext& c, uint8_t*) { return ScsiTestUnitReady(c, 0, 0, 0); },
       "00 00 00 00 00 00"},
      {"mode sense 255", [](ScsiCommandContext& c, uint8_t* b) { return ScsiModeSense(c, 0, 0, 0, b, 255); },
       "1A 00 3F 00 FF 00"},
      {"mode sense 256", [](ScsiCommandContext& c, uint8_t* b) { return ScsiModeSense(c, 0, 0, 0, b, 256); },
       "5A 00 3F 00 00 00 00 01 00 00"},
      {"read capacity (10)", [](ScsiCommandContext& c, uint8_t* b) { return ScsiReadCapacity(c, 0, 0, 0, b, 8); },
       "25 00 00 00 00 00 00 00 00 00"},
      {"read (10)",
       [](ScsiCommandContext& c, uint8_t* b) { return static_cast<int>(ScsiRead(c, 0, 0, 0, 0x01020304, 1, 512, b)); },
       "28 00 01 02 03 04 00 00 01 00"},
      {"grown defects", [](ScsiCommandContext& c, uint8_t* b) { return ScsiReadDefectData(c, 0, 0, 0, b, 1); },
       "37 00 08 00 00 00 00 10 00 00"},
      {"primary defects", [](ScsiCommandContext& c, uint8_t* b) { return ScsiReadDefectData(c, 0, 0, 0, b, 2); },
       "37 00 10 00 00 00 00 10 00 00"},
      {"configuration", [](ScsiCommandContext& c, uint8_t* b) { return ScsiGetConfiguration(c, 0, 0, 0, b); },
       "46 00 00 00 00 00 00 10 00 00"},
      {"dvd structure",
       [](ScsiCommandContext& c, uint8_t* b) { return ScsiReadDvdStructure(c, 0, 0, 0, b, 1028, 0x10203, 0xFF); },
       "AD 00 00 01 02 03 00 FF 04 04 00 00"},
      {"toc", [](ScsiCommandContext& c, uint8_t* b) { return ScsiReadToc(c, 0, 0, 0, b); },
       "43 00 00 00 00 00 00 03 24 00"},
  };
  // LUN 2 sets 2 << 5 = 0x40 in byte 1 and 40 bytes become 0x28. A page of -1 asks for standard
  // data, while 0x80 sets byte 1 to 01 and byte 2 to the page. 255 fits MODE SENSE (6) but 256
  // moves to the 10-byte form with 0x0100 in bytes 7-8. READ (10) puts the LBA big-endian in bytes
  // 2-5, and defect kinds 1 and 2 become 0x08 and 0x10. The DVD call puts 0x10203 in bytes 2-5,
  // format 0xFF in byte 7 and 1028 = 0x0404 in bytes 8-9.
  for (const CdbCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_opener.state->cdbs.clear();
    // Every command succeeds, so each wrapper sends exactly once and its CDB can be compared.
    m_opener.state->scsi = [](const ScsiRequest&, ScsiResult* r) {
      r->status = 0;
      return true;
    };
    c.send(m_ctx, m_buffer);
    ASSERT_EQ(1u, m_opener.state->cdbs.size());
    EXPECT_EQ(Hex(c.cdb), m_opener.state->cdbs[0]);
  }
}

TEST_F(ScsiCommandsTest, SixteenByteFormsWithALongerCdbAllowed) {
  m_opener.state->scsi = [](const ScsiRequest&, ScsiResult* r) {
    r->status = 0;
    return true;
  };
  // With 16-byte CDBs allowed, READ becomes 0x88 with the 64-bit LBA 2^32 in bytes 2-9 and count 2
  // in bytes 10-13. READ CAPACITY becomes 9E 10 with allocation 32 = 0x20 in byte 13.
  m_ctx.maxCdbLength = 16;
  ScsiRead(m_ctx, 0, 0, 0, 0x100000000ull, 2, 1024, m_buffer);
  ScsiReadCapacity(m_ctx, 0, 0, 0, m_buffer, 32);
  ASSERT_EQ(2u, m_opener.state->cdbs.size());
  EXPECT_EQ(Hex("88 00 00 00 00 01 00 00 00 00 00 00 00 02 00 00"), m_opener.state->cdbs[0]);
  EXPECT_EQ(Hex("9E 10 00 00 00 00 00 00 00 00 00 00 00 20 00 00"), m_opener.state->cdbs[1]);
}

TEST_F(ScsiCommandsTest, ReadRefusesWhatTenBytesCannotCarry) {
  // With the default context, an LBA of 2^32 needs more than 32 bits and 0x10000 blocks more than
  // 16, so both return -1 before anything is sent.
  EXPECT_EQ(-1, ScsiRead(m_ctx, 0, 0, 0, 0x100000000ull, 1, 512, m_buffer));
  EXPECT_EQ(-1, ScsiRead(m_ctx, 0, 0, 0, 0, 0x10000, 512, m_buffer));
  EXPECT_TRUE(m_opener.state->cdbs.empty());
}

struct RepeatCase {
  const char* name;
  // Written to sense byte 7, with asc going to byte 12; the wrapper's repeat decision reads both.
  uint8_t additionalLength;
  uint8_t asc;
  int attemptsBeforeGood;  // -1: never good
  int expectedResult;
  size_t expectedSends;
};

TEST_F(ScsiCommandsTest, UnitAttentionIsRepeatedAFewTimesOnly) {
  // Codes 0x28 and 0x23 are repeated and 0x29 is not, nor is a sense whose additional length is 9.
  // A unit that never recovers gets 1 + kMaxUnitAttentionRepeats sends before -1.
  const RepeatCase cases[] = {
      {"power on reset, once", 10, 0x28, 1, 0, 2},
      {"0x23, once", 10, 0x23, 1, 0, 2},
      {"another condition", 10, 0x29, 1, -1, 1},
      {"short sense", 9, 0x28, 1, -1, 1},
      {"without end", 10, 0x28, -1, -1, 1 + kMaxUnitAttentionRepeats},
  };
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_opener.state->cdbs.clear();
    int sent = 0;
    m_opener.state->scsi = [&](const ScsiRequest&, ScsiResult* r) {
      // With attemptsBeforeGood = 1, the first call sees sent 0 and returns status 2 with the
      // case's sense, and the second sees 1 and succeeds: 2 sends.
      if (c.attemptsBeforeGood >= 0 && sent++ >= c.attemptsBeforeGood) {
        r->status = 0;
        return true;
      }
      r->status = 2;
      r->sense[7] = c.additionalLength;
      r->sense[12] = c.asc;
      return true;
    };
    EXPECT_EQ(c.expectedResult, ScsiTestUnitReady(m_ctx, 0, 0, 0));
    EXPECT_EQ(c.expectedSends, m_opener.state->cdbs.size());
  }
}

TEST_F(ScsiCommandsTest, ReadCapacityStoresACount) {
  // The last block 0x1FFFF gives a count of 0x20000 = 131072; the record holds the count as 8
  // bytes big-endian, then the 4-byte length.
  m_opener.state->Answer(Hex("25000000000000000000"), 0, Hex("0001FFFF 00000800"));
  ScsiInquiryEntry unit;
  std::unique_ptr<CapacityRecord> slot;
  uint64_t count = 0;
  uint32_t length = 0;
  ASSERT_EQ(0, ReadCapacityInto(unit, &slot, m_ctx, &count, &length));
  EXPECT_EQ(131072u, count);
  EXPECT_EQ(2048u, length);
  ASSERT_TRUE(slot);
  EXPECT_EQ(Hex("00000000 00020000 00000800"), Bytes(slot->begin(), slot->begin() + 12));
}

TEST_F(ScsiCommandsTest, ReadCapacitySixteenCarriesThroughEveryByte) {
  m_opener.state->Answer(Hex("9E100000000000000000000000200000"), 0, Hex("00000000FFFFFFFF 00000200"));
  m_ctx.maxCdbLength = 16;
  ScsiInquiryEntry unit;
  std::unique_ptr<CapacityRecord> slot;
  uint64_t count = 0;
  // A last block of 0xFFFFFFFF plus one must carry into bit 32: 0x100000000. A null length pointer
  // is accepted.
  ASSERT_EQ(0, ReadCapacityInto(unit, &slot, m_ctx, &count, nullptr));
  EXPECT_EQ(0x100000000ull, count);
}

TEST_F(ScsiCommandsTest, ReadCapacityTenTooSmallGoesOnWithSixteen) {
  // An FFFFFFFF answer makes the default context send the 16-byte form as well, whose last block
  // 0x123456789 gives 0x12345678A.
  m_opener.state->Answer(Hex("25000000000000000000"), 0, Hex("FFFFFFFF 00000200"));
  m_opener.state->Answer(Hex("9E100000000000000000000000200000"), 0, Hex("0000000123456789 00000200"));
  ScsiInquiryEntry unit;
  std::unique_ptr<CapacityRecord> slot;
  uint64_t count = 0;
  ASSERT_EQ(0, ReadCapacityInto(unit, &slot, m_ctx, &count, nullptr));
  EXPECT_EQ(0x12345678Aull, count);
}

TEST_F(ScsiCommandsTest, FailedReadCapacityFreesTheRecord) {
  ScsiInquiryEntry unit;
  auto slot = std::make_unique<CapacityRecord>();
  uint64_t count = 7;
  uint32_t length = 7;
  // No answer is registered, so the command fails: the record is freed and both outputs drop from
  // 7 to 0.
  EXPECT_EQ(-1, ReadCapacityInto(unit, &slot, m_ctx, &count, &length));
  EXPECT_FALSE(slot);
  EXPECT_EQ(0u, count);
  EXPECT_EQ(0u, length);
}

TEST_F(ScsiCommandsTest, BuffersAreClearedBeforeAnswers) {
  m_opener.state->Answer(Hex("120000002800"), 0, Hex("05 80"));
  std::memset(m_buffer, 0xEE, sizeof m_buffer);
  // Only the 40 requested bytes are cleared before the 2-byte answer lands; byte 40 keeps 0xEE.
  ASSERT_EQ(0, ScsiInquiry(m_ctx, 0, 0, 0, m_buffer, -1, 40));
  EXPECT_EQ(0x05, m_buffer[0]);
  EXPECT_EQ(0x00, m_buffer[39]);
  EXPECT_EQ(0xEE, m_buffer[40]);
}

TEST(ScsiInquiryList, WalksEachBusChain) {
  Bytes b(256, 0);
  // Byte 0 is the bus count, and each bus has an 8-byte header from offset 4 with the initiator id
  // at +1 and its first entry's offset at +4. Each entry has the path id at +0, target at +1,
  // inquiry length at +4, next offset at +8 (0 ends the chain) and inquiry bytes from +12.
  b[0] = 2;
  // bus 0: units at 24 and 48; bus 1: one at 80
  b[4] = 2, b[5] = 7, b[8] = 24;
  b[12] = 1, b[16] = 80;
  auto unit = [&](size_t at, uint8_t target, uint32_t next, const char* inquiry) {
    b[at + 1] = target;
    b[at + 4] = static_cast<uint8_t>(std::strlen(inquiry));
    b[at + 8] = static_cast<uint8_t>(next);
    std::memcpy(&b[at + 12], inquiry, std::strlen(inquiry));
  };
  unit(24, 0, 48, "A");
  unit(48, 1, 0, "BB");
  unit(80, 3, 0, "CCC");
  // The bus 1 entry carries path id 1 in its first byte.
  b[80] = 1;
  auto list = ParseScsiInquiryList(b.data(), b.size());
  ASSERT_TRUE(list);
  ASSERT_EQ(2u, list->buses.size());
  ASSERT_EQ(2u, list->buses[0].entries.size());
  EXPECT_EQ(7u, list->buses[0].initiatorBusId);
  EXPECT_EQ(1u, list->buses[0].entries[1].targetId);
  EXPECT_EQ("BB", std::string(list->buses[0].entries[1].inquiryData.begin(), list->buses[0].entries[1].inquiryData.end()));
  ASSERT_EQ(1u, list->buses[1].entries.size());
  EXPECT_EQ(1u, list->buses[1].entries[0].pathId);
}

TEST(ScsiInquiryList, BadOffsetsEndTheWalk) {
  Bytes b(64, 0);
  b[0] = 1;
  b[8] = 16;
  b[16 + 4] = 200;  // claims more inquiry bytes than there are
  b[16 + 8] = 16;   // and links to itself
  auto list = ParseScsiInquiryList(b.data(), b.size());
  ASSERT_TRUE(list);
  ASSERT_EQ(1u, list->buses[0].entries.size());
  // The length is cut to what follows the entry's 12-byte header: 64 - 16 - 12 = 36. The self-link
  // ends the walk after one entry.
  EXPECT_EQ(64u - 16 - 12, list->buses[0].entries[0].inquiryLength);

  b[16 + 8] = 60;  // a next record that would run past the end
  list = ParseScsiInquiryList(b.data(), b.size());
  EXPECT_EQ(1u, list->buses[0].entries.size());
  // 60 + 12 would pass 64, so only the first entry is kept; a 3-byte buffer gives no list at all.
  EXPECT_FALSE(ParseScsiInquiryList(b.data(), 3));
}

TEST_F(ScsiCommandsTest, AtaReadsLeaveTheBufferAloneOnFailure) {
  std::memset(m_buffer, 0x5A, 512);
  // No ATA data is set, so identify fails and leaves the 0x5A fill. The 3 bytes of SMART data land
  // at the start, and the rest of the 512 is zeroed.
  EXPECT_EQ(-1, AtaIdentify(m_device, m_buffer));
  EXPECT_EQ(0x5A, m_buffer[0]);
  m_opener.state->ata[AtaReadKind::kSmartValues] = Hex("0100 01");
  EXPECT_EQ(0, AtaSmartReadValues(m_device, m_buffer));
  EXPECT_EQ(0x01, m_buffer[0]);
  EXPECT_EQ(0x00, m_buffer[511]);
}

}  // namespace
