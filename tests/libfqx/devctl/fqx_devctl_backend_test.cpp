// What the device backends answer at the edge to the kernel: the SAT
// command that reads ATA data, and a partition whose SCSI commands the
// kernel refuses, reported from what its block device tells.
#include "libfqx/devctl/fqx_devctl_backend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/fqx_device_report.h"

namespace {

using namespace libfqx_devctl;
using hdxtest::Bytes;
using hdxtest::Hex;

TEST(SatAtaPassThrough, CommandBytes) {
  const struct {
    AtaReadKind kind;
    const char* cdb;
  } cases[] = {
      // opcode, PIO data-in, in:blocks:sector count, features, count 1, lba, device, command
      {AtaReadKind::kIdentify, "85 08 0E 00 00 00 01 00 00 00 00 00 00 A0 EC 00"},
      {AtaReadKind::kSmartValues, "85 08 0E 00 D0 00 01 00 01 00 4F 00 C2 A0 B0 00"},
      {AtaReadKind::kSmartThresholds, "85 08 0E 00 D1 00 01 00 01 00 4F 00 C2 A0 B0 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cdb);
    uint8_t cdb[16];
    // Filled with 0xEE so any byte the builder leaves unset shows up in the comparison of all 16
    // bytes.
    std::memset(cdb, 0xEE, sizeof cdb);
    BuildSatAtaReadCdb(c.kind, cdb);
    EXPECT_EQ(Hex(c.cdb), Bytes(cdb, cdb + 16));
  }
}

// Opens the fake devices as the system opener opens device nodes.
class KernelOpener : public DeviceOpener {
 public:
  // A failed open passes through with its failure untouched; an opened one is wrapped by
  // SimulateUnitWhenRefused.
  std::unique_ptr<DeviceBackend> Open(const std::string& path, bool write, OpenFailure* failure) override {
    auto inner = fakes.Open(path, write, failure);
    return inner ? SimulateUnitWhenRefused(std::move(inner)) : nullptr;
  }
  hdxtest::FakeOpener fakes;
};

// sda1: a FAT32 volume of 2048 sectors at 1 MiB on its disk, whose
// pass-through the kernel answers with `error`.
std::shared_ptr<hdxtest::FakeDeviceState> Partition(int error) {
  // The scsi hook below takes every command, so no answers are set: each SCSI command is recorded,
  // then fails with `error`.
  auto p = std::make_shared<hdxtest::FakeDeviceState>();
  p->facts = hdxtest::DiskFacts(512, 2048 * 512);
  p->facts.kind = DEVICE_PATH_VOLUME;
  p->facts.havePartition = true;
  p->facts.partitionNumber = 1;
  // 1 << 20 = 1,048,576 bytes, the partition's first byte on its disk.
  p->facts.partitionStart = 1 << 20;
  p->facts.partitionType = 0x0C;
  p->facts.host = 3, p->facts.target = 2;
  p->facts.vendor = "ATA";
  p->facts.product = "ACME SSD 860";
  p->facts.revision = "1B6Q";
  p->haveUnits = true;
  // One host unit at channel 0, target 2, LUN 0, claimed, with 36 bytes of inquiry data.
  p->units = {{0, 2, 0, true, std::string(36, 'x')}};
  p->ata[AtaReadKind::kIdentify] = Hex("4000");
  p->scsi = [error](const ScsiRequest&, ScsiResult* result) {
    result->error = error;
    return false;
  };
  // 2048 sectors of 512 bytes, matching byteSize; only the boot sector is filled in.
  p->media.assign(2048 * 512, 0);
  uint8_t* s = p->media.data();
  s[0] = 0xEB, s[1] = 0x58, s[2] = 0x90;
  std::memcpy(s + 3, "mkfs.fat", 8);
  s[12] = 2;  // 512 bytes a sector
  s[13] = 8;
  s[16] = 2;
  std::memcpy(s + 82, "FAT32   ", 8);
  s[510] = 0x55, s[511] = 0xAA;
  return p;
}

TEST(RefusedPassThrough, APartitionIsReportedFromItsBlockDevice) {
  KernelOpener opener;
  opener.fakes.state = Partition(ENOTTY);
  hdxtest::ScopedOpener scope(&opener);
  DeviceEntry entry;
  entry.path = L"/dev/sda1";
  entry.name = L"sda1";
  const DeviceReport report = MakeDeviceReport(entry);
  // The refused pass-through doesn't stop the open; the report keeps the errno.
  ASSERT_TRUE(report.opened);
  EXPECT_EQ(ENOTTY, report.passThroughRefused);
  const std::string& t = report.text;
  // Named before its sizes are worked out.
  EXPECT_EQ(0u, t.find("sda1   0-0-0 ATA     ACME SSD 860    1B6Q - Direct access device    FIX        \n")) << t;
  EXPECT_NE(std::string::npos, t.find("    Disk Partition Information")) << t;
  EXPECT_NE(std::string::npos, t.find("  IBM FLOPPY-DISK FORMAT  (     512)       2048 sectors")) << t;
  EXPECT_NE(std::string::npos, t.find("FAT32   \n")) << t;
  // What the unit would have told through pass-through is not there.
  EXPECT_EQ(std::string::npos, t.find("S.M.A.R.T.")) << t;
  EXPECT_EQ(std::string::npos, t.find("refused")) << t;
  EXPECT_EQ(
      "sda1: SCSI pass-through refused: Inappropriate ioctl for device (the kernel takes SCSI commands for a "
      "partition only from a process with CAP_SYS_RAWIO)",
      DescribePassThroughRefusal("sda1", report));

  // A recording keeps the refusal, so its replay says it too.
  std::string log;
  // The recorder wraps the same KernelOpener, so the log is taken from the wrapped backend,
  // refusal included.
  RecordingDeviceOpener recorder(opener, &log);
  DeviceReport recorded;
  {
    hdxtest::ScopedOpener recording(&recorder);
    recorded = MakeDeviceReport(entry);
  }
  EXPECT_NE(std::string::npos, log.find("refused " + std::to_string(ENOTTY) + "\n")) << log;
  ReplayDeviceOpener replays;
  // Texts are keyed by the path the report opens.
  replays.texts["/dev/sda1"] = log;
  hdxtest::ScopedOpener replaying(&replays);
  const DeviceReport replayed = MakeDeviceReport(entry);
  EXPECT_EQ(recorded.text, replayed.text);
  // Compares against the first, unrecorded report, so the refusal message must survive both
  // recording and replay.
  EXPECT_EQ(DescribePassThroughRefusal("sda1", report), DescribePassThroughRefusal("sda1", replayed));
}

TEST(RefusedPassThrough, OnlyARefusalFallsBack) {
  const struct {
    int error;
    bool refused;
  } cases[] = {{EPERM, true}, {EACCES, true}, {ENOTTY, true}, {EIO, false}, {0, false}};
  // EPERM, EACCES and ENOTTY count as a refusal; EIO, and a failure with no errno, leave the
  // backend passing commands through.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto state = Partition(c.error);
    hdxtest::FakeOpener fakes;
    fakes.state = state;
    std::unique_ptr<DeviceBackend> backend = SimulateUnitWhenRefused(fakes.Open("/dev/sda1", false, nullptr));
    ASSERT_TRUE(backend);
    EXPECT_EQ(c.refused ? c.error : 0, backend->Facts().passThroughRefused);
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t data[36] = {};
    ScsiRequest request{cdb, sizeof cdb, ScsiDirection::kFromDevice, data, sizeof data, 1000};
    ScsiResult result;
    // Taken after wrapping, so whatever the wrapping sent is left out and only the INQUIRY below
    // is counted.
    const size_t sentBefore = state->cdbs.size();
    // A refused backend answers the command itself and returns true; otherwise the fake's hook is
    // reached and returns false.
    EXPECT_EQ(c.refused, backend->ScsiCommand(request, &result));
    // A refused device is no longer asked; any other still is.
    EXPECT_EQ(c.refused ? sentBefore : sentBefore + 1, state->cdbs.size());
    uint8_t identify[512];
    // For a refused device ATA reads and the host unit list fail too; otherwise both reach the
    // fake, which has an identify answer and units.
    EXPECT_EQ(!c.refused, backend->AtaRead(AtaReadKind::kIdentify, identify));
    std::vector<HostUnit> units;
    EXPECT_EQ(!c.refused, backend->ListHostUnits(&units));
  }
}

TEST(SimulatedUnit, AVendorGivenAsAPciNumberIsNoName) {
  const struct {
    const char* vendor;
    const char* shown;
  } cases[] = {{"0x1af4", "        "}, {"ATA", "ATA     "}, {"0xFUJI", "0xFUJI  "}, {"0x", "0x      "}};
  // Only "0x" followed by hex digits is taken as a number and blanked; "0xFUJI" and a bare "0x"
  // are shown as given, padded to eight.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendor);
    auto state = Partition(EPERM);
    state->facts.vendor = c.vendor;
    hdxtest::FakeOpener fakes;
    fakes.state = state;
    std::unique_ptr<DeviceBackend> backend = SimulateUnitWhenRefused(fakes.Open("/dev/vda", false, nullptr));
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t data[36] = {};
    ScsiRequest request{cdb, sizeof cdb, ScsiDirection::kFromDevice, data, sizeof data, 1000};
    ScsiResult result;
    ASSERT_TRUE(backend->ScsiCommand(request, &result));
    // Bytes 8 to 15 of the simulated INQUIRY data hold the vendor field.
    EXPECT_EQ(c.shown, std::string(reinterpret_cast<const char*>(data + 8), 8));
  }
}

}  // namespace
