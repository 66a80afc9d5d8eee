/*
 * Checks the device inspector's drive lines and reports. Lines are formatted from inquiry data
 * built here. Drives are probed and investigated through a fake or replayed device opener, which
 * is installed for the scope of one case. Drives are listed from mount-info text and a fake sysfs
 * tree built in a temporary folder.
 */
#include "util/DeviceInspector.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "libfqx/devctl/fake_device.h"
#include "support/temp_dir.h"

namespace {

using namespace libfqx_devctl;

// Builds receiver data the way the formatter reads it: the device type in byte 0, 0x80 in byte 1
// for removable, and 28 product bytes from offset 8, so `product28` must hold at least 28 bytes.
// It also sets the path, target and unit numbers and the flag that data arrived.
DeviceInquiryDataReceiver Inquiry(uint8_t type, bool removable, const char* product28, uint8_t path, uint8_t target,
                                  uint8_t lun) {
  DeviceInquiryDataReceiver r;
  r.m_inquiryData[0] = type;
  r.m_inquiryData[1] = removable ? 0x80 : 0;
  std::memcpy(r.m_inquiryData + 8, product28, 28);
  r.m_pathId = path, r.m_targetId = target, r.m_lun = lun;
  r.m_haveData = 1;
  return r;
}

TEST(DeviceInspector, DriveLines) {
  // Names shorter than four columns are padded on the left, and the target 0xB is shown in hex as
  // B. The expected line has spaces for the product field's dot and for its bytes above 0x7F.
  const DeviceInquiryDataReceiver dvd = Inquiry(5, true, "ACME    DVD\xC3\xA9RW         1.00", 0, 0xB, 2);
  EXPECT_EQ(" sr0 0-B-2 ACME    DVD  RW         1 00 -       CD/DVD-ROM device RMB",
            hdx::FormatDriveLine(L"sr0", &dvd));
  // A non-removable type 0 ends in FIX where the removable drive above ended in RMB, and its type
  // text ends in the same column.
  const DeviceInquiryDataReceiver disk = Inquiry(0, false, "ATA     ACME DISK       0001", 1, 0, 0);
  EXPECT_EQ("sda1 1-0-0 ATA     ACME DISK       0001 -    Direct access device FIX",
            hdx::FormatDriveLine(L"sda1", &disk));
  // A receiver without data, or no receiver at all, gives only the name, padded to four columns;
  // nvme0n1 is longer than four and is left as it is.
  DeviceInquiryDataReceiver none;
  EXPECT_EQ("nvme0n1", hdx::FormatDriveLine(L"nvme0n1", &none));
  EXPECT_EQ("  sr", hdx::FormatDriveLine(L"sr", nullptr));
}

TEST(DeviceInspector, TheReceiverKeepsTheOpenedUnit) {
  hdxtest::FakeOpener opener;
  hdxtest::ScopedOpener scope(&opener);
  // Each unit the fake opens answers the command below with these 40 bytes: spaces, with type 5
  // and the removable bit where Inquiry puts them.
  opener.state->facts = hdxtest::DiskFacts(2048, 2048 * 10);
  hdxtest::Bytes inquiry(40, ' ');
  inquiry[0] = 5;
  inquiry[1] = 0x80;
  opener.state->Answer(hdxtest::Hex("120000002800"), 0, inquiry);
  // /dev/sda fails to open with EACCES. The probe then gives only the padded name, and the
  // investigation explains the refusal, naming the group the failure carries.
  opener.refused["/dev/sda"] = OpenFailure{EACCES, "disk", ""};
  EXPECT_EQ(" sr0 0-0-0                              -       CD/DVD-ROM device RMB",
            hdx::ProbeDriveLine({L"sr0", L"/dev/sr0"}));
  EXPECT_EQ(" sda", hdx::ProbeDriveLine({L"sda", L"/dev/sda"}));
  EXPECT_EQ("sda: Permission denied (members of the group \"disk\" may open it)\n",
            hdx::InvestigateDrive({L"sda", L"/dev/sda"}));
  // The report's drive line starts with the name aligned left, unlike the probe's right-aligned
  // name.
  EXPECT_EQ(0u, hdx::InvestigateDrive({L"sr0", L"/dev/sr0"}).find("sr0    0-0-0"));
}

TEST(DeviceInspector, ARefusedPassThroughIsSaidBeforeTheReport) {
  ReplayDeviceOpener replays;
  // The sda1 replay marks a volume and a refused pass-through. Its report therefore first explains
  // the refusal for a partition and then gives the drive line. The sdb replay has no refusal, so
  // its report starts with its line.
  replays.texts["/dev/sda1"] =
      "device volume\nblock 512 2048\nrefused 25\n"
      "scsi 120000002800 00 000000021F000000" + std::string(56, '2') + "\n";
  replays.texts["/dev/sdb"] = "block 512 2048\nscsi 120000002800 00 000000021F000000\n";
  hdxtest::ScopedOpener scope(&replays);
  const std::string refused = hdx::InvestigateDrive({L"sda1", L"/dev/sda1"});
  EXPECT_EQ(0u, refused.find("sda1: SCSI pass-through refused: Inappropriate ioctl for device (the kernel takes "
                             "SCSI commands for a partition only from a process with CAP_SYS_RAWIO)\n"
                             "sda1   0-0-0"))
      << refused;
  EXPECT_EQ(0u, hdx::InvestigateDrive({L"sdb", L"/dev/sdb"}).find("sdb    0-0-0"));
}

TEST(DeviceInspector, ListsTheDrivesBlockDevicesAndEveryOpticalDrive) {
  hdxtest::TempDir sys;
  auto dir = [&](const std::string& path) { ASSERT_EQ(0, ::mkdir((sys.path() + "/" + path).c_str(), 0755)); };
  dir("block");
  dir("block/sda");
  dir("block/sda/sda1");
  dir("block/sr0");
  dir("block/sr1");
  dir("block/sdb");
  dir("block/sdb/device");
  // sdb is neither mounted nor named sr. Its type file holding 5, the type the first case shows as
  // CD/DVD-ROM, is what sets it apart from sda, which is left out.
  std::ofstream(sys.File("block/sdb/device/type")) << "5\n";
  dir("block/nvme0n1");
  dir("dev");
  dir("dev/block");
  auto link = [&](const std::string& numbers, const std::string& target) {
    ASSERT_EQ(0, ::symlink((sys.path() + "/" + target).c_str(), (sys.path() + "/dev/block/" + numbers).c_str()));
  };
  // Device numbers lead from mount info to sysfs folders: 8:1 to sda1 inside sda, 11:0 to sr0, and
  // 259:0 to nvme0n1.
  link("8:1", "block/sda/sda1");
  link("11:0", "block/sr0");
  link("259:0", "block/nvme0n1");
  dir("block/sdc");
  dir("block/sdc/sdc2");
  dir("class");
  dir("class/block");
  // sdc2 has no number link; the btrfs mount reaches it through class/block, by its source's name.
  ASSERT_EQ(0, ::symlink((sys.path() + "/block/sdc/sdc2").c_str(), (sys.path() + "/class/block/sdc2").c_str()));
  // The expected list leaves out the nfs, proc, zfs and tmpfs mounts, whose numbers have no
  // dev/block link. It also leaves out /dev/sdq9, which has no class/block entry.
  const std::string mountInfo =
      "21 1 259:0 / / rw - ext4 /dev/nvme0n1 rw\n"
      "30 21 8:1 / /mnt/usb rw - vfat /dev/sda1 rw\n"
      "31 21 11:0 / /media/disc ro - iso9660 /dev/sr0 ro\n"
      "32 21 0:40 / /mnt/share rw - nfs server:/export rw\n"
      "33 21 0:41 / /proc rw - proc proc rw\n"
      // btrfs shows numbers of its own; the device is its source.
      "34 21 0:42 /@data /data rw - btrfs /dev/sdc2 rw,subvolid=256\n"
      "35 21 0:43 / /mnt/gone rw - btrfs /dev/sdq9 rw,subvolid=5\n"
      "36 21 0:44 / /tank rw - zfs tank rw\n"
      "37 21 0:45 / /tmp rw - tmpfs tmpfs rw\n";
  const std::vector<hdx::InspectorDrive> drives = hdx::ListInspectorDrives(mountInfo, sys.path());
  std::vector<std::wstring> names, paths;
  for (const auto& d : drives) {
    names.push_back(d.name);
    paths.push_back(d.path);
  }
  // Mounted drives come in the order of their mount points (/, /data, /media/disc, /mnt/usb), then
  // the unmounted optical drives. The whole disks sda and sdc do not appear, and sr0 appears only
  // once.
  EXPECT_EQ((std::vector<std::wstring>{L"nvme0n1", L"sdc2", L"sr0", L"sda1", L"sdb", L"sr1"}), names);
  EXPECT_EQ(L"/dev/sdc2", paths[1]);
  EXPECT_EQ(L"/dev/sda1", paths[3]);
}

}  // namespace
