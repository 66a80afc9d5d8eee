#include "libfqx/devctl/fqx_devctl_replay.h"

#include <gtest/gtest.h>

#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/fqx_device_report.h"
#include "support/temp_dir.h"

namespace {

using namespace libfqx_devctl;
using hdxtest::Hex;

ScsiResult Send(DeviceBackend& device, const std::string& cdbHex, uint8_t* data, size_t size) {
  const hdxtest::Bytes cdb = Hex(cdbHex);
  ScsiRequest request{cdb.data(), cdb.size(), size ? ScsiDirection::kFromDevice : ScsiDirection::kNone, data, size,
                      1000};
  ScsiResult result;
  EXPECT_TRUE(device.ScsiCommand(request, &result));
  return result;
}

TEST(DeviceReplay, AnswersInTurnThenRepeatsTheLast) {
  std::string error;
  auto device = ParseReplay("# two answers\n"
                            "scsi 000000000000 02 700006000000000A000000002800\n"
                            "scsi 000000000000 00\n"
                            "scsi 120000002800 00 0580  # padded\n"
                            "block 2048 10\n"
                            "sector 16 01434430303101\n"
                            "ata identify 4000\n",
                            &error);
  ASSERT_TRUE(device) << error;
  EXPECT_EQ(2, Send(*device, "000000000000", nullptr, 0).status);
  EXPECT_EQ(0, Send(*device, "000000000000", nullptr, 0).status);
  EXPECT_EQ(0, Send(*device, "000000000000", nullptr, 0).status);
  uint8_t data[40];
  std::memset(data, 0xEE, sizeof data);
  const ScsiResult inquiry = Send(*device, "120000002800", data, sizeof data);
  EXPECT_EQ(0, inquiry.status);
  EXPECT_EQ(0x05, data[0]);
  EXPECT_EQ(0x00, data[39]);
  const ScsiResult unknown = Send(*device, "1A003F00FF00", data, sizeof data);
  EXPECT_EQ(2, unknown.status);
  EXPECT_EQ(5, unknown.sense[2] & 0x0F);
  EXPECT_EQ(2048u, device->Facts().sectorSize);
  uint8_t sector[2048];
  EXPECT_EQ(2048, device->ReadAt(16 * 2048, sector, sizeof sector));
  EXPECT_EQ(0, std::memcmp(sector, "\x01" "CD001\x01", 7));
  EXPECT_EQ(-1, device->ReadAt(0, sector, sizeof sector));
  uint8_t identify[512];
  EXPECT_TRUE(device->AtaRead(AtaReadKind::kIdentify, identify));
  EXPECT_FALSE(device->AtaRead(AtaReadKind::kSmartValues, identify));
}

TEST(DeviceReplay, RefusesLinesItCannotRead) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"scsi 0 00\n", "line 1: expected: scsi CDB STATUS [DATA]"},
      {"\nblock 0 10\n", "line 2: expected: block SECTOR-SIZE SECTOR-COUNT"},
      {"sector x 00\n", "line 1: expected: sector LBA DATA"},
      {"ata firmware 00\n", "line 1: expected: ata identify|smart-values|smart-thresholds DATA"},
      {"eject\n", "line 1: unknown answer \"eject\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseReplay(c.text, &error));
    EXPECT_EQ(c.error, error);
  }
}

TEST(DeviceReplay, ARecordReplaysToTheSameReport) {
  hdxtest::TempDir dir;
  std::string image(64 * 512, '\0');
  image[510] = '\x55';
  image[511] = '\xAA';
  image[446 + 4] = '\x83';
  image[446 + 8] = 2;
  image[446 + 12] = 10;
  const std::string path = dir.Write("disk.img", image);
  DeviceEntry entry;
  entry.path = dir.WFile("disk.img");
  entry.name = L"disk";

  SystemDeviceOpener system;
  std::string log;
  RecordingDeviceOpener recorder(system, &log);
  DeviceReport recorded;
  {
    hdxtest::ScopedOpener scope(&recorder);
    recorded = MakeDeviceReport(entry);
  }
  ASSERT_TRUE(recorded.opened);
  EXPECT_NE(std::string::npos, recorded.text.find("IBM HARD-DISK FORMAT"));
  EXPECT_NE(std::string::npos, log.find("block 512 64\n"));
  EXPECT_NE(std::string::npos, log.find("sector 0 "));

  ReplayDeviceOpener replays;
  replays.texts[path] = log;
  hdxtest::ScopedOpener scope(&replays);
  const DeviceReport replayed = MakeDeviceReport(entry);
  ASSERT_TRUE(replayed.opened);
  EXPECT_EQ(recorded.text, replayed.text);
}

TEST(DeviceReplay, AnUnopenedDeviceIsNamedWithItsReason) {
  EXPECT_EQ("sr0: Permission denied (members of the group \"cdrom\" may open it)",
            DescribeOpenFailure("sr0", OpenFailure{EACCES, "cdrom", ""}));
  EXPECT_EQ("x.replay: line 3: unknown answer \"eject\"",
            DescribeOpenFailure("x.replay", OpenFailure{EINVAL, "", "line 3: unknown answer \"eject\""}));
}

}  // namespace
