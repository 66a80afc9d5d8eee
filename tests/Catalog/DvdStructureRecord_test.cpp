// A DVD structure record of the device query carries the READ DVD
// STRUCTURE response the catalog's DVD extension records are read from.
#include <gtest/gtest.h>

#include "Catalog/CatalogExtension.h"
#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/fqx_device_query.h"

namespace {

using namespace libfqx_devctl;
using hdxtest::Hex;

// Receiver handed to DeviceQuery: it keeps only DVD structure records and parses the two formats
// this test answers, ignoring every other record.
class DvdRecords : public IDeviceQueryInfoReceiver {
 public:
  void Receive(const DeviceQueryRecord& r) override {
    if (r.kind != DQ_DVD_STRUCTURE) return;
    // r.data is read as DvdStructureData only after the kind check above, and r.size is passed on
    // as the response's length.
    const auto& d = *static_cast<const DvdStructureData*>(r.data);
    // Format 0x00 is parsed as physical format information and 0x0E as pre-recorded lead-in
    // information; each flag records whether its parse succeeded.
    if (d.format == 0x00) physicalRead = hdx::DvdPhysicalFormatInfo::FromResponse(d.response, r.size, &physical);
    if (d.format == 0x0E) leadInRead = hdx::DvdPreRecordedInfo::FromResponse(d.response, r.size, &leadIn);
  }
  // Only query groups 10, 15 and 18 are requested; any other group returns false.
  bool WantsQuery(uint32_t group) override { return group == 10 || group == 15 || group == 18; }

  // Both flags start false, so a record that never arrives or fails to parse stops the test at
  // ASSERT_TRUE instead of comparing default fields.
  bool physicalRead = false, leadInRead = false;
  hdx::DvdPhysicalFormatInfo physical;
  hdx::DvdPreRecordedInfo leadIn;
};

TEST(DvdStructureRecord, ReachesTheCatalogRecordsUnchanged) {
  hdxtest::FakeOpener opener;
  hdxtest::ScopedOpener scope(&opener);
  hdxtest::FakeDeviceState& device = *opener.state;
  device.facts = hdxtest::DiskFacts(2048, 2048 * 100);
  hdxtest::Bytes inquiry(40, ' ');
  inquiry[0] = 5;
  // Each Answer pairs a command's bytes with status 0 and the bytes the fake device returns for
  // that command.
  device.Answer(Hex("120000002800"), 0, inquiry);
  device.Answer(Hex("25000000000000000000"), 0, Hex("00000063 00000800"));
  device.Answer(Hex("000000000000"), 0, {});
  device.Answer(Hex("AD000000000000FF04040000"), 0, Hex("000A0000 00400800 0E400040"));
  device.Answer(Hex("AD0000000000000008040000"), 0,
                Hex("08020000 21 0F 31 10 00 030000 00 23FFFF 00 000000 80"));
  hdxtest::Bytes leadIn = Hex("00420000 01 07 02 001234 15 0000 09 0A 01020304");
  leadIn.resize(21, 0);  // the first manufacturer field starts at byte 21
  const hdxtest::Bytes maker = Hex("414243444546");
  // The manufacturer bytes follow the zero padding, so their first byte is the one
  // ManufacturerId[0] is compared with below.
  leadIn.insert(leadIn.end(), maker.begin(), maker.end());
  device.Answer(Hex("AD 00 00000000 00 0E 0044 00 00"), 0, leadIn);

  DvdRecords records;
  DeviceQuery query;
  query.m_errorStream = nullptr;
  query.m_receiver = &records;
  DeviceEntry entry;
  entry.path = L"/dev/sr0";
  ASSERT_EQ(0, query.Open(entry));
  ASSERT_EQ(0, query.Query());
  // The expected field values are the ones held in the canned responses above, which shows the
  // response reaches the catalog records unchanged.
  ASSERT_TRUE(records.physicalRead);
  EXPECT_EQ(2, records.physical.BookType);
  EXPECT_EQ(1, records.physical.BookVersion);
  EXPECT_EQ(0x030000u, records.physical.StartingDataSector);
  EXPECT_EQ(0x23FFFFu, records.physical.EndDataSector);
  EXPECT_EQ(1, records.physical.BCA);
  ASSERT_TRUE(records.leadInRead);
  EXPECT_EQ(0x07, records.leadIn.DiscApplicationCode);
  EXPECT_EQ(0x001234u, records.leadIn.LastAddressOfDataRecordableArea);
  EXPECT_EQ(0x01020304u, records.leadIn.WriteStrategyCode);
  EXPECT_EQ('A', records.leadIn.ManufacturerId[0]);
}

}  // namespace
