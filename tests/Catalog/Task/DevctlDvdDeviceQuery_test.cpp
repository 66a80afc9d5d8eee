// The DVD information task's device query over the device layer: a device
// that does not open is refused with its reason, and nothing is queried; a
// replayed DVD-R drive's structures reach the catalog's DVD records.
#include "Catalog/Task/DevctlDvdDeviceQuery.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/ReadDvdInfoTask.h"
#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/fqx_devctl_replay.h"
#include "support/hex_text.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx::MakeCatalog;
using hdxtest::HexText;

class CountingReceiver : public DeviceQueryInfoReceiver {
 public:
  void Receive(const DeviceQueryRecord&) override { ++records; }
  bool WantsQuery(int) override { return true; }
  int records = 0;
};

TEST(DevctlDvdDeviceQuery, AMissingDeviceIsRefusedWithItsReason) {
  hdxtest::TempDir dir;
  std::unique_ptr<DvdDeviceQuery> query = MakeDevctlDvdDeviceQuery();
  ASSERT_NE(nullptr, query);
  EXPECT_EQ(ENOENT, query->Open(dir.WFile("no-such-device")));
  EXPECT_NE(0, query->Open(L""));
  CountingReceiver receiver;
  query->Query(receiver);
  query->Close();
  EXPECT_EQ(0, receiver.records);
}

// A replay line answering `cdb` with status 0 and `data` (hexadecimal,
// blanks between the fields for the reader's sake).
std::string Answer(const std::string& cdb, std::string data) {
  std::erase(data, ' ');
  return "scsi " + cdb + " 00 " + data + "\n";
}

// A DVD-R drive with a recordable disc: its structure list names formats
// 00h and 0Eh; each READ DVD STRUCTURE asks for the listed length plus 4.
std::string DvdRecorderReplay() {
  std::string r = "block 2048 1000\n";
  r += Answer("120000002800", "05 80 05 02 1F 000000" + HexText("ACME    DVD-RW DRIVE    1.00"));
  r += Answer("25000000000000000000", "000003E7 00000800");
  r += "scsi 000000000000 00\n";
  r += Answer("AD000000000000FF04040000", "000A 0000  00 00 0804  0E 00 0044");
  // Book type 2 (DVD-R), part version 1; 120mm, rate 15; layer type 2;
  // densities 0; data area 030000h to 22FFFFh; no layer 0 end; BCA.
  r += Answer("AD0000000000000008080000", "0802 0000  21 0F 02 00 00 030000 00 22FFFF 00 000000 80");
  r += Answer("AD0000000000000E00480000", "0046 0000  01 0A 0B 012345 21 00  02 05 06 11223344 00  03" +
                                              HexText("ACMEDV") + "00 04" + HexText("D-R 16") + "00 05" + HexText("X00001"));
  return r;
}

TEST(DevctlDvdDeviceQuery, AReplayedDriveFillsTheCatalogsDvdRecords) {
  libfqx_devctl::ReplayDeviceOpener replays;
  replays.texts["/dev/sr0"] = DvdRecorderReplay();
  hdxtest::ScopedOpener scope(&replays);
  auto catalog = std::make_shared<hdx::Catalog>();
  std::unique_ptr<DvdDeviceQuery> query = MakeDevctlDvdDeviceQuery();
  ASSERT_EQ(0, query->Open(L"/dev/sr0"));
  DvdInfoReceiver receiver(catalog);
  query->Query(receiver);
  query->Close();

  auto physical = std::dynamic_pointer_cast<hdx::CatalogExtensionDvdPhysicalFormatInfo>(
      catalog->FindExtension(L"DvdPhysicalFormatInformation"));
  ASSERT_NE(nullptr, physical);
  const hdx::DvdPhysicalFormatInfo p = hdx::DvdPhysicalFormatInfo::Unpack(physical->m_block);
  EXPECT_EQ(2, p.BookType);
  EXPECT_EQ(1, p.BookVersion);
  EXPECT_EQ(15, p.MaximumRate);
  EXPECT_EQ(2, p.LayerType);
  EXPECT_EQ(0x030000u, p.StartingDataSector);
  EXPECT_EQ(0x22FFFFu, p.EndDataSector);
  EXPECT_EQ(1, p.BCA);

  auto leadIn = std::dynamic_pointer_cast<hdx::CatalogExtensionDvdPreRecordedInfoInLeadIn>(
      catalog->FindExtension(L"DvdPreRecordedInformationInLeadIn"));
  ASSERT_NE(nullptr, leadIn);
  // The response's byte 10 holds the part version in its high nibble and
  // the extension code in its low one; the record keeps them so.
  EXPECT_EQ(0x21, leadIn->m_block[6]);
  const hdx::DvdPreRecordedInfo l = hdx::DvdPreRecordedInfo::Unpack(leadIn->m_block);
  EXPECT_EQ(0x0A, l.DiscApplicationCode);
  EXPECT_EQ(0x0B, l.DiscPhysicalCode);
  EXPECT_EQ(0x012345u, l.LastAddressOfDataRecordableArea);
  EXPECT_EQ(1, l.ExtensionCode);
  EXPECT_EQ(2, l.PartVersion);
  EXPECT_EQ(5, l.OpcSuggestedCode);
  EXPECT_EQ(6, l.WavelengthCode);
  EXPECT_EQ(0x11223344u, l.WriteStrategyCode);
  EXPECT_EQ("ACMEDVD-R 16X00001", std::string(l.ManufacturerId.begin(), l.ManufacturerId.end()));
}

}  // namespace
