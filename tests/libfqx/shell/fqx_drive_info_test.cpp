#include "libfqx/shell/fqx_drive_info.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cctype>
#include <cwchar>
#include <string>
#include <vector>

#include "fake_volume_system.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "libfqx/shell/fqx_volume_serial.h"
#include "platform/codepage.h"

namespace {

using fqx::FqxDriveInfo;

// Every kind of line a desktop system shows, plus the broken ones.
constexpr const char* kMountInfo =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "22 27 0:21 / /sys rw,nosuid - sysfs sysfs rw\n"
    "23 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw,errors=remount-ro\n"
    "24 23 259:3 / /home rw,relatime shared:2 - ext4 /dev/nvme0n1p3 rw\n"
    "25 23 0:30 / /run rw,nosuid - tmpfs tmpfs rw,size=1624k\n"
    "26 23 7:1 / /snap/core/123 ro,nodev shared:9 - squashfs /dev/loop1 ro\n"
    "27 23 11:0 / /media/u/MY\\040DISC ro,nosuid shared:4 - iso9660 /dev/sr0 ro,uid=1000\n"
    "28 23 8:17 / /media/u/STICK rw,nosuid shared:5 master:3 - vfat /dev/sdb1 rw,fmask=0022\n"
    "29 23 8:33 / /media/u/Backup rw,nosuid - ntfs3 /dev/sdc1 rw\n"
    "30 23 0:45 / /mnt/nfs rw - nfs4 server:/export rw,vers=4.2\n"
    "31 23 0:46 / /mnt/share rw - cifs //nas/share rw\n"
    "32 23 0:47 / /mnt/ssh rw,nosuid - fuse.sshfs u@host: rw\n"
    "33 23 259:2 /var/lib/x /etc/hosts rw - ext4 /dev/nvme0n1p2 rw\n"
    "34 23 0:50 / /var/lib/docker/overlay rw - overlay overlay rw,lowerdir=/a\n"
    "35 23 7:2 / /mnt/image.iso ro - iso9660 /dev/loop2 ro\n"
    "this line is no mount\n"
    "36 23 8:49 / /mnt/over rw - ext4 /dev/sdd1 rw\n"
    "37 23 8:50 / /mnt/over rw - ext4 /dev/sdd2 rw\n"
    "38 23 8:51 / /mnt/nodash rw ext4 /dev/sdd3 rw\n";

class DriveTest : public testing::Test {
 protected:
  DriveTest() {
    system.mountInfo = kMountInfo;
    system.facts["/media/u/MY DISC"] = {true, true, false, true};
    system.facts["/media/u/STICK"] = {true, true, true, false};
    system.facts["/media/u/Backup"] = {true, false, true, false};
    system.facts["/"] = {true, false, false, false};
  }
  shelltest::FakeVolumeSystem system;
};

TEST(FqxMountTable, ParsesFieldsUnescapesAndSkipsBrokenLines) {
  const std::vector<fqx::FqxMountEntry> mounts = fqx::ParseMountInfo(kMountInfo);
  ASSERT_EQ(17u, mounts.size());
  const fqx::FqxMountEntry& disc = mounts[6];
  EXPECT_EQ(27u, disc.mountId);
  EXPECT_EQ(23u, disc.parentId);
  EXPECT_EQ(11u, disc.major);
  EXPECT_EQ(0u, disc.minor);
  EXPECT_EQ("/", disc.root);
  EXPECT_EQ("/media/u/MY DISC", disc.mountPoint);
  EXPECT_EQ("ro,nosuid", disc.options);
  EXPECT_EQ("iso9660", disc.fsType);
  EXPECT_EQ("/dev/sr0", disc.source);
  EXPECT_EQ("ro,uid=1000", disc.superOptions);
  // Two optional fields before the separator.
  EXPECT_EQ("vfat", mounts[7].fsType);
  EXPECT_EQ("/var/lib/x", mounts[12].root);
  EXPECT_EQ("/mnt/over", mounts.back().mountPoint);

  const auto escaped = fqx::ParseMountInfo("1 1 8:1 / /a\\011b\\134c\\012 rw - ext4 /dev/x\\040y rw");
  ASSERT_EQ(1u, escaped.size());
  EXPECT_EQ("/a\tb\\c\n", escaped[0].mountPoint);
  EXPECT_EQ("/dev/x y", escaped[0].source);
  EXPECT_TRUE(fqx::ParseMountInfo("").empty());
  EXPECT_TRUE(fqx::ParseMountInfo("1 1 8:1 / relative rw - ext4 /dev/x rw\n1 2 3\n").empty());
}

TEST_F(DriveTest, ListsDrivesWithKindsAndRemovableFlagsInMountPointOrder) {
  struct Expected {
    const wchar_t* root;
    uint32_t type;
    int32_t removable;
  } const expected[] = {
      {L"/", fqx::DRIVE_FIXED, 0},
      {L"/home", fqx::DRIVE_FIXED, 0},
      {L"/media/u/Backup", fqx::DRIVE_REMOVABLE, 1},  // on USB
      {L"/media/u/MY DISC", fqx::DRIVE_CDROM, 1},
      {L"/media/u/STICK", fqx::DRIVE_REMOVABLE, 1},
      {L"/mnt/image.iso", fqx::DRIVE_CDROM, 1},  // by its file system
      {L"/mnt/nfs", fqx::DRIVE_REMOTE, 0},
      {L"/mnt/over", fqx::DRIVE_FIXED, 0},
      {L"/mnt/share", fqx::DRIVE_REMOTE, 0},
      {L"/mnt/ssh", fqx::DRIVE_REMOTE, 0},
      {L"/run", fqx::DRIVE_RAMDISK, 0},
  };
  std::vector<FqxDriveInfo> drives(1);
  drives[0].m_root = L"kept";
  ASSERT_EQ(std::size(expected) + 1, fqx::GetDriveList(drives));
  EXPECT_EQ(L"kept", drives[0].m_root);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const FqxDriveInfo& d = drives[i + 1];
    EXPECT_EQ(expected[i].root, d.m_root);
    EXPECT_EQ(expected[i].type, d.m_driveType);
    EXPECT_EQ(expected[i].removable, d.m_removable);
    EXPECT_TRUE(d.m_volumeLabel.empty());
    EXPECT_EQ(0u, d.m_volumeSerialNumber);
    EXPECT_EQ(0u, d.m_totalBytes);
  }
  // Of the two mounts on /mnt/over the later one is the one seen.
  const auto mounts = fqx::DriveMounts(fqx::ParseMountInfo(kMountInfo));
  ASSERT_EQ(std::size(expected), mounts.size());
  EXPECT_EQ("/dev/sdd2", mounts[7].source);
}

TEST_F(DriveTest, TheWalkGoesFromTheLastDriveToTheFirst) {
  fqx::FqxLogicalDrives walk;
  ASSERT_TRUE(walk.Load());
  std::vector<std::wstring> roots;
  FqxDriveInfo d;
  d.m_volumeLabel = L"stale";
  while (walk.Next(d)) {
    roots.push_back(d.m_root);
    EXPECT_TRUE(d.m_volumeLabel.empty());
  }
  EXPECT_FALSE(walk.Next(d));
  ASSERT_EQ(11u, roots.size());
  EXPECT_EQ(L"/run", roots.front());
  EXPECT_EQ(L"/", roots.back());

  system.mountInfo = "21 27 0:20 / /proc rw - proc proc rw\n";
  EXPECT_FALSE(walk.Load());
  EXPECT_FALSE(walk.Next(d));
}

TEST_F(DriveTest, FreeSpaceIsStoredOnlyWhenItCanBeHad) {
  system.space["/"] = {100, 4000, 300};
  FqxDriveInfo d;
  d.m_root = L"/";
  ASSERT_TRUE(d.UpdateFreeSpace());
  EXPECT_EQ(100u, d.m_freeBytesAvailable);
  EXPECT_EQ(4000u, d.m_totalBytes);
  EXPECT_EQ(300u, d.m_totalFreeBytes);
  d.m_root = L"/home";
  EXPECT_FALSE(d.UpdateFreeSpace());
  EXPECT_EQ(4000u, d.m_totalBytes);
}

// An ISO 9660 primary volume descriptor with known column sums.
std::string Descriptor() {
  std::string d(fqx::kIsoDescriptorSize, '\0');
  d.replace(0, 7, std::string("\x01" "CD001\x01", 7));
  // 256 more in the first column: byte sums wrap.
  for (size_t i = 8; i < 8 + 256 * 4; i += 4) d[i] = 1;
  return d;
}

TEST(FqxVolumeSerial, OpticalSerialSumsTheDescriptorsByteColumns) {
  const std::string d = Descriptor();
  const auto* bytes = reinterpret_cast<const uint8_t*>(d.data());
  // Columns: 0x01+0x30, 'C'+'1', 'D'+0x01, '0'.
  EXPECT_EQ(0x31744530u, fqx::OpticalVolumeSerial(bytes, false));
  EXPECT_EQ(0x30457431u, fqx::OpticalVolumeSerial(bytes, true));
  std::string other = d;
  other[1] = 'X';
  EXPECT_EQ(0u, fqx::OpticalVolumeSerial(reinterpret_cast<const uint8_t*>(other.data()), false));
}

TEST(FqxVolumeSerial, SerialFromUuidTextAndItsText) {
  struct Case {
    const char* type;
    const char* uuid;
    uint32_t serial;
  } const cases[] = {
      {"vfat", "1A2B-3C4D", 0x1A2B3C4Du},
      {"exfat", "a1b2-c3d4", 0xA1B2C3D4u},
      {"ntfs", "0123456789ABCDEF", 0x89ABCDEFu},
      {"ext4", "1b4e28ba-2fa1-11d2-883f-0016d3cca427", 0x1B4E28BAu},
      {"ext4", "", 0},
      {"vfat", "12-34", 0},
      {"btrfs", "not-a-uuid-at-all", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uuid);
    EXPECT_EQ(c.serial, fqx::VolumeSerialFromUuid(c.type, c.uuid));
  }
  EXPECT_EQ(L"1A2B-3C4D", fqx::FormatVolumeSerial(0x1A2B3C4D));
  EXPECT_EQ(L"0000-0000", fqx::FormatVolumeSerial(0));
  EXPECT_EQ(L"FFFF-000F", fqx::FormatVolumeSerial(0xFFFF000F));
}

TEST_F(DriveTest, VolumeInformationComesFromTheVolumeMountedThereNow) {
  system.probes["/dev/sdb1"] = {"vfat", "FAT32", "\x83\x65\x83\x58\x83\x67", "1A2B-3C4D"};
  system.probes["/dev/nvme0n1p3"] = {"ext4", "1.0", "home", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"};
  system.probes["/dev/sdc1"] = {"ntfs", "", "Backup", "0123456789ABCDEF"};
  system.probes["/dev/sr0"] = {"iso9660", "Joliet Extension", "MY DISC", "2023-01-02-03-04-05-00"};
  system.probes["/dev/loop2"] = {"iso9660", "", "IMAGE", "2023-01-02-03-04-05-00"};
  // Formatted with no label and a nil UUID.
  system.probes["/dev/nvme0n1p2"] = {"ext4", "1.0", "", "00000000-0000-0000-0000-000000000000"};
  system.devices["/dev/sr0"] = std::string(fqx::kIsoDescriptorOffset, '\0') + Descriptor();
  for (const char* root : {"/media/u/STICK", "/home", "/media/u/Backup", "/media/u/MY DISC", "/mnt/image.iso",
                           "/mnt/nfs", "/mnt/share", "/mnt/ssh", "/"})
    system.space[root] = {1, 2, 3};
  struct Expected {
    const wchar_t* root;
    const wchar_t* label;
    uint32_t serial;
    const wchar_t* fileSystem;
    bool known = true;
  } const expected[] = {
      {L"/media/u/STICK", L"テスト", 0x1A2B3C4Du, L"FAT32"},
      {L"/home", L"home", 0x1B4E28BAu, L"ext4"},
      {L"/media/u/Backup", L"Backup", 0x89ABCDEFu, L"NTFS"},
      {L"/media/u/MY DISC", L"MY DISC", 0x31744530u, L"CDFS"},
      // The device cannot be read: the UUID's first four bytes, which are
      // not the serial root reads.
      {L"/mnt/image.iso", L"IMAGE", 0x20230102u, L"CDFS", false},
      // Shares read no label and serial 0, as any other share does: they
      // tell no volume.
      {L"/mnt/nfs", L"", 0, L"nfs4", false},
      {L"/mnt/share", L"", 0, L"cifs", false},
      {L"/mnt/ssh", L"", 0, L"fuse.sshfs", false},
      // And so is a disk that reads the same, though root probed it.
      {L"/", L"", 0, L"ext4", false},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(testing::Message() << std::string(e.root, e.root + std::wcslen(e.root)));
    FqxDriveInfo d;
    d.m_root = e.root;
    d.m_volumeLabel = L"old";
    d.m_volumeSerialNumber = 7;
    ASSERT_TRUE(d.UpdateVolumeInformation());
    EXPECT_EQ(e.label, d.m_volumeLabel);
    EXPECT_EQ(e.serial, d.m_volumeSerialNumber);
    EXPECT_EQ(e.fileSystem, d.m_fileSystemName);
    EXPECT_EQ(e.known, d.m_volumeKnown);
  }
  // Nothing mounted there, or statvfs fails.
  for (const wchar_t* root : {L"/mnt/over", L"/nowhere", L"/media/u/MY"}) {
    FqxDriveInfo d;
    d.m_root = root;
    d.m_volumeLabel = L"old";
    d.m_volumeSerialNumber = 7;
    EXPECT_FALSE(d.UpdateVolumeInformation());
    EXPECT_EQ(L"old", d.m_volumeLabel);
    EXPECT_EQ(7u, d.m_volumeSerialNumber);
  }
}

// One volume, read once as root (libblkid reads the device) and once as a
// user (the probe is refused, the kernel's facts answer): label and serial
// agree wherever the kernel tells the same UUID and label, and are known
// to be the volume's own where the kernel tells a label and a UUID (ZFS: its fsid).
TEST(FqxVolumeIdentity, RootsProbeAndAUsersKernelFactsGiveTheSameVolume) {
  struct Case {
    const char* name;
    const char* line;
    fqx::FqxVolumeProbe probe;
    fqx::FqxKernelVolumeFacts kernel;
    const wchar_t* label;  // both ways
    uint32_t serial;       // both ways
    const wchar_t* fileSystem;
    bool userKnown = true;
    bool rootKnown = true;  // of what a probe answers
  } const cases[] = {
      {"ext4 through its UUID ioctl and FS_IOC_GETFSLABEL",
       "1 0 254:0 / /vol rw - ext4 /dev/vda rw",
       {"ext4", "1.0", "system", "b650a96d-2141-43e6-b6d8-cdde8d9e221f"},
       {true, "system", "b650a96d-2141-43e6-b6d8-cdde8d9e221f", 0xF961DFACB3648800u},
       L"system", 0xB650A96Du, L"ext4"},
      {"FAT's volume id ioctl",
       "1 0 8:17 / /vol rw - vfat /dev/sdb1 rw",
       {"vfat", "FAT32", "", "1A2B-3C4D"},
       {false, "", "1A2B-3C4D", 0x811u},
       L"", 0x1A2B3C4Du, nullptr, false},
      {"ntfs3's fsid is the NTFS serial",
       "1 0 8:33 / /vol rw - ntfs3 /dev/sdc1 rw",
       {"ntfs", "", "Backup", "0123456789ABCDEF"},
       {true, "Backup", "0123456789ABCDEF", 0x0123456789ABCDEFu},
       L"Backup", 0x89ABCDEFu, L"NTFS"},
      {"ntfs-3g through udev's links: the UUID's shape tells NTFS",
       "1 0 8:34 / /vol rw - fuseblk /dev/sdc2 rw",
       {"ntfs", "", "Win", "00112233AABBCCDD"},
       {true, "Win", "00112233AABBCCDD", 0},
       L"Win", 0xAABBCCDDu, nullptr},
      {"a btrfs subvolume from /sys/fs/btrfs",
       "1 0 0:31 /@home /vol rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home",
       {"btrfs", "", "pool", "0123abcd-0000-4000-8000-000000000001"},
       {true, "pool", "0123abcd-0000-4000-8000-000000000001", 0x5555u},
       L"pool", 0x0123ABCDu ^ 257u, L"btrfs"},
      {"a ZFS dataset, which no probe knows",
       "1 0 0:50 / /vol rw - zfs tank/photos rw",
       {},
       {true, "tank/photos", "", 0x1122334455667788u},
       L"tank/photos", 0x11223344u ^ 0x55667788u, L"zfs"},
      {"nothing but statfs",
       "1 0 0:51 / /vol rw - ext4 /dev/vdb rw",
       {},
       {false, "", "", 0x00000001ABCD0000u},
       L"", 0xABCD0001u, L"ext4", false},
      // Every FUSE volume reads so for anyone whose probe udev cannot answer.
      {"a FUSE volume",
       "1 0 7:3 / /vol rw - fuseblk /dev/loop3 rw,allow_other",
       {},
       {false, "", "", 0},
       L"", 0u, L"", false},
      // No label, and the subvolume's id undoes the UUID's first word:
      // serial 0, as a share reads.
      {"a btrfs subvolume that reads no label and serial 0",
       "1 0 0:32 /@x /vol rw - btrfs /dev/sda3 rw,subvolid=257,subvol=/@x",
       {"btrfs", "", "", "00000101-0000-4000-8000-000000000001"},
       {true, "", "00000101-0000-4000-8000-000000000001", 0x5555u},
       L"", 0u, L"btrfs", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shelltest::FakeVolumeSystem system;
    system.mountInfo = c.line;
    system.space["/vol"] = {1, 2, 3};
    system.kernel["/vol"] = c.kernel;
    const bool probes = !c.probe.type.empty();
    for (const bool root : {true, false}) {
      SCOPED_TRACE(root ? "root" : "user");
      if (root && probes) system.probes[fqx::ParseMountInfo(c.line)[0].source] = c.probe;
      if (!root) system.probes.clear();
      FqxDriveInfo d;
      d.m_root = L"/vol";
      ASSERT_TRUE(d.UpdateVolumeInformation());
      EXPECT_EQ(c.label, d.m_volumeLabel);
      EXPECT_EQ(c.serial, d.m_volumeSerialNumber);
      EXPECT_EQ(root && probes ? c.rootKnown : c.userKnown, d.m_volumeKnown);
      if (c.fileSystem && (root || !probes)) {
        EXPECT_EQ(c.fileSystem, d.m_fileSystemName);
      }
    }
  }
}

// Where the kernel does not tell what libblkid reads from the device, the
// user's volume differs from root's; it still is a volume, of an identity
// known to be unknown.
TEST(FqxVolumeIdentity, WhereTheKernelTellsLessTheUserStillGetsAVolume) {
  struct Case {
    const char* line;
    fqx::FqxVolumeProbe probe;
    fqx::FqxKernelVolumeFacts kernel;
    const wchar_t* rootLabel;
    uint32_t rootSerial;
    const wchar_t* userLabel;
    uint32_t userSerial;
  } const cases[] = {
      // FAT keeps its label where only libblkid and udev look.
      {"1 0 8:17 / /vol rw - vfat /dev/sdb1 rw", {"vfat", "FAT32", "STICK", "1A2B-3C4D"}, {false, "", "1A2B-3C4D", 0},
       L"STICK", 0x1A2B3C4Du, L"", 0x1A2B3C4Du},
      // exFAT tells neither; its fsid is the device's numbers.
      {"1 0 8:18 / /vol rw - exfat /dev/sdb2 rw", {"exfat", "1.0", "CARD", "A1B2-C3D4"}, {false, "", "", 0x0000000800000012u},
       L"CARD", 0xA1B2C3D4u, L"", 0x0000001Au},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    shelltest::FakeVolumeSystem system;
    system.mountInfo = c.line;
    system.space["/vol"] = {1, 2, 3};
    system.kernel["/vol"] = c.kernel;
    system.probes[fqx::ParseMountInfo(c.line)[0].source] = c.probe;
    FqxDriveInfo d;
    d.m_root = L"/vol";
    ASSERT_TRUE(d.UpdateVolumeInformation());
    EXPECT_EQ(c.rootLabel, d.m_volumeLabel);
    EXPECT_EQ(c.rootSerial, d.m_volumeSerialNumber);
    EXPECT_TRUE(d.m_volumeKnown);
    system.probes.clear();
    ASSERT_TRUE(d.UpdateVolumeInformation());
    EXPECT_EQ(c.userLabel, d.m_volumeLabel);
    EXPECT_EQ(c.userSerial, d.m_volumeSerialNumber);
    EXPECT_FALSE(d.m_volumeKnown);
  }
}

TEST(FqxDriveInfoOnThisSystem, EveryListedDriveHasATypeAndFreeSpace) {
  EXPECT_FALSE(fqx::ParseMountInfo(fqx::LinuxVolumeSystem().ReadMountInfo()).empty());
  std::vector<FqxDriveInfo> drives;
  fqx::GetDriveList(drives);
  for (FqxDriveInfo& d : drives) {
    const std::string root = platform::EncodeOsName(d.m_root);
    SCOPED_TRACE(root);
    ASSERT_FALSE(d.m_root.empty());
    EXPECT_EQ(L'/', d.m_root[0]);
    EXPECT_TRUE(d.m_driveType >= fqx::DRIVE_REMOVABLE && d.m_driveType <= fqx::DRIVE_RAMDISK);
    if (d.m_driveType == fqx::DRIVE_REMOTE) continue;  // a share may hang or refuse
    if (!d.UpdateFreeSpace()) {
      // A FUSE volume whose daemon has died is still mounted, and the
      // kernel itself cannot tell its space.
      struct statvfs st;
      EXPECT_NE(0, statvfs(root.c_str(), &st)) << "the kernel tells this drive's space";
      continue;
    }
    EXPECT_GE(d.m_totalBytes, d.m_totalFreeBytes);
    EXPECT_GE(d.m_totalFreeBytes, d.m_freeBytesAvailable);
    d.UpdateVolumeInformation();  // may lack permission; must not crash
  }
}

// On this machine, whose disk may be one no probe can open: the system drive
// is a volume, and where libblkid answers as well, the kernel tells the same.
TEST(FqxDriveInfoOnThisSystem, TheSystemDriveIsAVolumeAndTheSourcesAgree) {
  fqx::FqxVolumeSystem& real = fqx::LinuxVolumeSystem();
  const fqx::FqxMountEntry* system = nullptr;
  const auto mounts = fqx::DriveMounts(fqx::ParseMountInfo(real.ReadMountInfo()));
  for (const fqx::FqxMountEntry& m : mounts)
    if (m.mountPoint == "/") system = &m;
  ASSERT_NE(nullptr, system) << "/ is no drive";
  FqxDriveInfo d;
  d.m_root = L"/";
  ASSERT_TRUE(d.UpdateVolumeInformation());
  ASSERT_TRUE(d.UpdateFreeSpace());
  EXPECT_GT(d.m_totalBytes, 0u);
  fqx::FqxKernelVolumeFacts kernel;
  ASSERT_TRUE(real.KernelVolume(*system, &kernel));
  fqx::FqxVolumeProbe probe;
  if (real.ProbeVolume(*system, &probe)) {
    auto lower = [](std::string text) {
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text;
    };
    if (!kernel.uuid.empty()) {
      EXPECT_EQ(lower(probe.uuid), lower(kernel.uuid));
    }
    if (kernel.hasLabel) {
      EXPECT_EQ(probe.label, kernel.label);
    }
  }
}

}  // namespace
