/*
 * Checks the text form a device is recorded in and replayed from. ParseReplay turns lines such as
 * scsi, block, sector and ata into a DeviceBackend that answers from them, and refuses a bad line
 * with its line number. RecordingDeviceOpener wraps another opener and writes that text while a
 * report runs, and ReplayDeviceOpener serves such texts by path. The round-trip tests run
 * MakeDeviceReport once under a recorder, then again under a replayer fed the log, and expect the
 * same report text. DescribeOpenFailure turns an OpenFailure into the line shown for a device that
 * didn't open.
 */
#include "libfqx/devctl/fqx_devctl_replay.h"

#include <gtest/gtest.h>

#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/fqx_device_report.h"
#include "support/temp_dir.h"

namespace {

using namespace libfqx_devctl;
using hdxtest::Hex;

// Sends a CDB given as hex; a zero size sends no data with direction kNone. The call itself is
// expected to succeed whatever the status.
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
  // The two lines for this CDB answer in order, status 2 then 0, and the third send repeats the
  // last.
  EXPECT_EQ(2, Send(*device, "000000000000", nullptr, 0).status);
  EXPECT_EQ(0, Send(*device, "000000000000", nullptr, 0).status);
  EXPECT_EQ(0, Send(*device, "000000000000", nullptr, 0).status);
  uint8_t data[40];
  std::memset(data, 0xEE, sizeof data);
  const ScsiResult inquiry = Send(*device, "120000002800", data, sizeof data);
  EXPECT_EQ(0, inquiry.status);
  // "0580" is padded with zeros to the 40 bytes asked for, so byte 39 is 0, not the 0xEE fill.
  EXPECT_EQ(0x05, data[0]);
  EXPECT_EQ(0x00, data[39]);
  // A CDB the text never names gets status 2 with sense, like the fake, rather than a failed call.
  const ScsiResult unknown = Send(*device, "1A003F00FF00", data, sizeof data);
  EXPECT_EQ(2, unknown.status);
  EXPECT_EQ(5, unknown.sense[2] & 0x0F);
  EXPECT_EQ(2048u, device->Facts().sectorSize);
  uint8_t sector[2048];
  // Sector 16 of 2048 bytes starts at byte 32,768; the whole sector is returned though only seven
  // bytes were recorded.
  EXPECT_EQ(2048, device->ReadAt(16 * 2048, sector, sizeof sector));
  EXPECT_EQ(0, std::memcmp(sector, "\x01" "CD001\x01", 7));
  // Sector 0 was never recorded, so reading it fails with -1 rather than reading zeros.
  EXPECT_EQ(-1, device->ReadAt(0, sector, sizeof sector));
  uint8_t identify[512];
  EXPECT_TRUE(device->AtaRead(AtaReadKind::kIdentify, identify));
  // Only the kinds recorded can be read.
  EXPECT_FALSE(device->AtaRead(AtaReadKind::kSmartValues, identify));
}

// A record writes no data for a sector or an ATA read of zeros; earlier
// records left a blank after the line's last field.
TEST(DeviceReplay, ALineWithoutDataAnswersZeros) {
  std::string error;
  auto device = ParseReplay("block 512 4\nsector 1\nsector 2 \nata smart-values\nata identify \n", &error);
  ASSERT_TRUE(device) << error;
  uint8_t sectors[1024];
  std::memset(sectors, 0xEE, sizeof sectors);
  // 1024 bytes from offset 512 cover sectors 1 and 2, both listed without data, so everything
  // reads as zeros.
  EXPECT_EQ(1024, device->ReadAt(512, sectors, sizeof sectors));
  EXPECT_EQ(std::vector<uint8_t>(1024, 0), std::vector<uint8_t>(sectors, sectors + sizeof sectors));
  // Sector 3 is inside the 4-sector block but unlisted, so reading it fails.
  EXPECT_EQ(-1, device->ReadAt(3 * 512, sectors, 512));
  for (AtaReadKind kind : {AtaReadKind::kSmartValues, AtaReadKind::kIdentify}) {
    uint8_t data[512];
    std::memset(data, 0xEE, sizeof data);
    // Both ata lines give 512 zeros, the one with a trailing blank too.
    EXPECT_TRUE(device->AtaRead(kind, data));
    EXPECT_EQ(std::vector<uint8_t>(512, 0), std::vector<uint8_t>(data, data + sizeof data));
  }
}

TEST(DeviceReplay, RefusesLinesItCannotRead) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"scsi 0 00\n", "line 1: expected: scsi CDB STATUS [DATA]"},
      {"\nblock 0 10\n", "line 2: expected: block SECTOR-SIZE SECTOR-COUNT"},
      {"sector x 00\n", "line 1: expected: sector LBA [DATA]"},
      {"sector 1 00 00\n", "line 1: expected: sector LBA [DATA]"},
      {"ata firmware 00\n", "line 1: expected: ata identify|smart-values|smart-thresholds [DATA]"},
      {"ata\n", "line 1: expected: ata identify|smart-values|smart-thresholds [DATA]"},
      {"eject\n", "line 1: unknown answer \"eject\""},
      {"device disk\n", "line 1: expected: device drive|volume|port|other [removable] [optical]"},
      {"device port spinning\n", "line 1: expected: device drive|volume|port|other [removable] [optical]"},
      {"address 0 0 0\n", "line 1: expected: address HOST CHANNEL TARGET LUN"},
      {"address 0 0 256 0\n", "line 1: expected: address HOST CHANNEL TARGET LUN"},
      {"geometry 10 0 63\n", "line 1: expected: geometry CYLINDERS HEADS SECTORS-PER-TRACK"},
      {"partition 1 1048576 256\n", "line 1: expected: partition NUMBER START-BYTE TYPE"},
      {"capabilities 1 2 3 2\n", "line 1: expected: capabilities MAX-TRANSFER-BYTES SEGMENTS ALIGNMENT-MASK TAGGED"},
      {"refused 0\n", "line 1: expected: refused ERRNO"},
      {"unit 0 1 0\n", "line 1: expected: unit CHANNEL TARGET LUN CLAIMED [INQUIRY]"},
      {"unit 0 1 0 2\n", "line 1: expected: unit CHANNEL TARGET LUN CLAIMED [INQUIRY]"},
      {"unit 0 1 0 1 0G\n", "line 1: expected: unit CHANNEL TARGET LUN CLAIMED [INQUIRY]"},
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
  // A 64-sector image with a partition table, which the report shows as IBM HARD-DISK FORMAT.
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

  // The recording reads the real file through the system opener.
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
  // The log holds the block size and count (512 bytes, 64 sectors) and the sector the report read.
  EXPECT_NE(std::string::npos, log.find("block 512 64\n"));
  EXPECT_NE(std::string::npos, log.find("sector 0 "));

  ReplayDeviceOpener replays;
  // Keyed by the narrow path of the file, the one the report opens.
  replays.texts[path] = log;
  hdxtest::ScopedOpener scope(&replays);
  const DeviceReport replayed = MakeDeviceReport(entry);
  ASSERT_TRUE(replayed.opened);
  EXPECT_EQ(recorded.text, replayed.text);
}

// A SCSI disk at 2:0:1:0 of a host with three units: the kernel's list
// names them all, the node answers for its own.
std::shared_ptr<hdxtest::FakeDeviceState> ScsiDiskOfAHost() {
  // The facts put the node at host 2, target 1; the host's unit list holds three units, the node's
  // own being the one at target 1.
  auto disk = std::make_shared<hdxtest::FakeDeviceState>();
  disk->facts = hdxtest::DiskFacts(512, 64 * 512);
  disk->facts.host = 2, disk->facts.target = 1;
  disk->facts.haveGeometry = true;
  disk->facts.cylinders = 1, disk->facts.heads = 4, disk->facts.sectorsPerTrack = 16;
  disk->facts.haveCapabilities = true;
  disk->facts.maxTransferBytes = 1 << 20, disk->facts.maxSegments = 128, disk->facts.alignmentMask = 511;
  disk->facts.taggedQueuing = true;
  disk->haveUnits = true;
  // 36 bytes of inquiry data: the device type in byte 0, fixed bytes 1 to 4, and the 28 letters of
  // vendor, product and revision from byte 8.
  auto inquiry = [](const char* product, uint8_t type) {
    std::string b(36, ' ');
    b[0] = static_cast<char>(type), b[1] = 0, b[2] = 5, b[3] = 2, b[4] = 31;
    b.replace(8, 28, product);
    return b;
  };
  disk->units = {{0, 0, 0, true, inquiry("ACME    BOOT DISK       0001", 0)},
                 {0, 1, 0, true, inquiry("ACME    DATA DISK       0002", 0)},
                 {0, 2, 0, false, inquiry("ACME    DVD WRITER      0003", 5)}};
  disk->Answer(Hex("25000000000000000000"), 0, Hex("0000003F 00000200"));
  disk->Answer(Hex("000000000000"), 0, {});
  disk->Answer(Hex("1A003F00FF00"), 0, Hex("0B000000 0806 0000000000000000"));
  disk->ata[AtaReadKind::kIdentify] = Hex("4000");
  disk->media.assign(64 * 512, 0);
  disk->media[510] = 0x55, disk->media[511] = 0xAA;
  disk->media[446 + 4] = 0x83, disk->media[446 + 8] = 2, disk->media[446 + 12] = 10;
  return disk;
}

TEST(DeviceReplay, AUnitWithAHostListReplaysToTheSameReport) {
  hdxtest::FakeOpener device;
  device.state = ScsiDiskOfAHost();
  DeviceEntry entry;
  entry.path = L"/dev/sdb";
  entry.name = L"sdb";
  std::string log;
  RecordingDeviceOpener recorder(device, &log);
  DeviceReport recorded;
  {
    hdxtest::ScopedOpener scope(&recorder);
    recorded = MakeDeviceReport(entry);
  }
  ASSERT_TRUE(recorded.opened);
  // The report names the node by the unit at its own target, DATA DISK, and leaves the host's
  // other units out of its first line.
  EXPECT_EQ(0u, recorded.text.find("sdb    0-1-0 ACME    DATA DISK       0002 - Direct access device")) << recorded.text;
  EXPECT_EQ(std::string::npos, recorded.text.find("BOOT DISK")) << recorded.text;
  EXPECT_NE(std::string::npos, recorded.text.find("Cylinder/Track/Sector:Size")) << recorded.text;
  EXPECT_NE(std::string::npos, recorded.text.find("Tagged Queuing")) << recorded.text;
  // The facts are logged as host 2, channel 0, target 1, LUN 0, then 1 cylinder, 4 heads and 16
  // sectors a track.
  EXPECT_NE(std::string::npos, log.find("device drive\naddress 2 0 1 0\ngeometry 1 4 16\n")) << log;
  EXPECT_NE(std::string::npos, log.find("capabilities 1048576 128 511 1\n")) << log;
  // The unclaimed DVD writer is recorded with claimed 0 and its inquiry bytes.
  EXPECT_NE(std::string::npos, log.find("unit 0 2 0 0 05000502")) << log;
  // The first unit's line appears once, so the host's list is written once.
  EXPECT_EQ(log.find("unit 0 0 0 1 "), log.rfind("unit 0 0 0 1 ")) << "the host's list once: " << log;

  ReplayDeviceOpener replays;
  replays.texts["/dev/sdb"] = log;
  hdxtest::ScopedOpener scope(&replays);
  const DeviceReport replayed = MakeDeviceReport(entry);
  // On failure, the message tells why the replay didn't open.
  ASSERT_TRUE(replayed.opened) << DescribeOpenFailure("sdb", replayed.failure);
  EXPECT_EQ(recorded.text, replayed.text);
}

TEST(DeviceReplay, AnUnopenedDeviceIsNamedWithItsReason) {
  // With a group name, the errno's text is followed by the group that may open the device; with a
  // message, the message stands in for the errno's text.
  EXPECT_EQ("sr0: Permission denied (members of the group \"cdrom\" may open it)",
            DescribeOpenFailure("sr0", OpenFailure{EACCES, "cdrom", ""}));
  EXPECT_EQ("x.replay: line 3: unknown answer \"eject\"",
            DescribeOpenFailure("x.replay", OpenFailure{EINVAL, "", "line 3: unknown answer \"eject\""}));
}

}  // namespace
