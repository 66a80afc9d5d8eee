#include "libfqx/shell/fqx_mount_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fqx::FqxBlockDeviceFacts;
using fqx::FqxMountEntry;

constexpr uint32_t kNotADrive = 99;

FqxMountEntry One(const std::string& line) {
  const std::vector<FqxMountEntry> mounts = fqx::ParseMountInfo(line);
  EXPECT_EQ(1u, mounts.size()) << line;
  return mounts.empty() ? FqxMountEntry() : mounts[0];
}

// The kernel writes one blank between fields; an empty one (a mount whose
// source was given as "") is two blanks in a row, blanks inside a field
// are escaped.
TEST(FqxMountTable, FieldsAreSplitAtEachBlank) {
  struct Case {
    const char* line;
    const char* mountPoint;
    const char* fsType;
    const char* source;
    const char* superOptions;
  } const cases[] = {
      {"40 27 0:60 / /mnt/empty rw,relatime - tmpfs  rw,size=64k", "/mnt/empty", "tmpfs", "", "rw,size=64k"},
      {"41 27 0:61 / /mnt/e2 rw shared:7 master:2 - tmpfs  rw", "/mnt/e2", "tmpfs", "", "rw"},
      {"42 27 8:1 / /mnt/a\\040b rw - ext4 /dev/my\\040disk rw", "/mnt/a b", "ext4", "/dev/my disk", "rw"},
      {"43 27 0:62 / /mnt/t\\011n\\012b\\134 rw - fuse.x a\\040\\040b rw", "/mnt/t\tn\nb\\", "fuse.x", "a  b", "rw"},
      {"44 27 0:63 / /mnt/s rw - tmpfs tmpfs rw", "/mnt/s", "tmpfs", "tmpfs", "rw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const FqxMountEntry mount = One(c.line);
    EXPECT_EQ(c.mountPoint, mount.mountPoint);
    EXPECT_EQ(c.fsType, mount.fsType);
    EXPECT_EQ(c.source, mount.source);
    EXPECT_EQ(c.superOptions, mount.superOptions);
  }
}

TEST(FqxMountTable, WhichMountsAreDrivesAndOfWhatKind) {
  const FqxBlockDeviceFacts none;
  const FqxBlockDeviceFacts usb{true, false, true, false};
  const FqxBlockDeviceFacts optical{true, true, false, true};
  struct Case {
    const char* line;
    FqxBlockDeviceFacts facts;
    uint32_t type;  // kNotADrive: left out
  } const cases[] = {
      // Block-backed file systems, whatever their device numbers.
      {"1 0 254:0 / / rw - ext4 /dev/vda rw", none, fqx::DRIVE_FIXED},
      {"2 1 253:0 / /srv rw - xfs /dev/mapper/vg-srv rw", none, fqx::DRIVE_FIXED},
      {"3 1 0:31 /@home /home rw - btrfs /dev/sda2 rw,subvolid=257,subvol=/@home", none, fqx::DRIVE_FIXED},
      {"4 1 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw", usb, fqx::DRIVE_REMOVABLE},
      {"5 1 11:0 / /media/u/DISC ro - iso9660 /dev/sr0 ro", optical, fqx::DRIVE_CDROM},
      {"6 1 0:52 / /mnt/bcache rw - bcachefs /dev/sdd rw", none, fqx::DRIVE_FIXED},
      // ZFS datasets name their pool, not a device.
      {"7 1 0:50 / /tank/photos rw - zfs tank/photos rw,xattr", none, fqx::DRIVE_FIXED},
      // FUSE serving a device or a remote store.
      {"8 1 8:33 / /media/u/WIN rw - fuseblk /dev/sdc1 rw,user_id=0", none, fqx::DRIVE_FIXED},
      {"9 1 0:60 / /mnt/ntfs rw - fuse.ntfs-3g /dev/sdc2 rw", none, fqx::DRIVE_FIXED},
      {"10 1 0:61 / /mnt/ssh rw - fuse.sshfs u@host:/data rw", none, fqx::DRIVE_REMOTE},
      {"11 1 0:62 / /mnt/drive rw - fuse.rclone gdrive: rw", none, fqx::DRIVE_REMOTE},
      {"12 1 0:63 / /mnt/bucket rw - fuse.s3fs s3fs rw", none, fqx::DRIVE_REMOTE},
      {"13 1 0:64 / /mnt/dav rw - fuse https://dav.example.org/files rw", none, fqx::DRIVE_REMOTE},
      // Network file systems.
      {"14 1 0:45 / /mnt/nfs rw - nfs4 server:/export rw", none, fqx::DRIVE_REMOTE},
      {"15 1 0:46 / /mnt/share rw - cifs //nas/share rw", none, fqx::DRIVE_REMOTE},
      {"16 1 0:47 / /mnt/host rw - virtiofs hostshare rw", none, fqx::DRIVE_REMOTE},
      // RAM disks: drives for the path lookup only.
      {"17 1 0:30 / /tmp rw - tmpfs tmpfs rw", none, fqx::DRIVE_RAMDISK},
      {"18 1 0:31 / /mnt/ram rw - ramfs ramfs rw", none, fqx::DRIVE_RAMDISK},
      // A container's system drive; other overlays are views of volumes.
      {"19 0 0:40 / / rw - overlay overlay rw,lowerdir=/a", none, fqx::DRIVE_FIXED},
      {"20 1 0:41 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw", none, kNotADrive},
      // The desktop's helpers and other FUSE views.
      {"21 1 0:70 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw", none, kNotADrive},
      {"22 1 0:71 / /run/user/1000/doc rw - fuse.portal portal rw", none, kNotADrive},
      {"23 1 0:72 / /var/lib/lxcfs rw - fuse.lxcfs lxcfs rw", none, kNotADrive},
      {"24 1 0:73 / /snap/x/1 ro - fuse.snapfuse /var/lib/snapd/snaps/x_1.snap ro", none, kNotADrive},
      // Images of files.
      {"25 1 7:1 / /snap/core/123 ro - squashfs /dev/loop1 ro", none, kNotADrive},
      {"26 1 7:2 / /usr/lib/img ro - erofs /dev/loop2 ro", none, kNotADrive},
      // The kernel's pseudo file systems, a device-looking source or not.
      {"27 1 0:20 / /proc rw - proc proc rw", none, kNotADrive},
      {"28 1 0:21 / /sys rw - sysfs sysfs rw", none, kNotADrive},
      {"29 1 0:6 / /dev rw - devtmpfs devtmpfs rw", none, kNotADrive},
      {"30 1 0:24 / /dev/pts rw - devpts devpts rw", none, kNotADrive},
      {"31 1 0:25 / /dev/mqueue rw - mqueue mqueue rw", none, kNotADrive},
      {"32 1 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw", none, kNotADrive},
      {"33 1 0:27 / /sys/kernel/debug rw - debugfs debugfs rw", none, kNotADrive},
      {"34 1 0:28 / /sys/fs/bpf rw - bpf bpf rw", none, kNotADrive},
      {"35 1 0:29 / /sys/fs/fuse/connections rw - fusectl fusectl rw", none, kNotADrive},
      {"36 1 0:32 / /proc/sys/fs/binfmt_misc rw - autofs systemd-1 rw", none, kNotADrive},
      {"37 1 0:33 / /dev/hugepages rw - hugetlbfs hugetlbfs rw", none, kNotADrive},
      {"38 1 0:34 / /sys/firmware/efi/efivars rw - efivarfs efivarfs rw", none, kNotADrive},
      {"39 1 0:35 / /sys/kernel/security rw - securityfs /dev/none rw", none, kNotADrive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const FqxMountEntry mount = One(c.line);
    const bool drive = fqx::IsDriveMount(mount);
    EXPECT_EQ(c.type != kNotADrive, drive);
    if (drive) {
      EXPECT_EQ(c.type, fqx::DriveTypeOf(mount, c.facts));
    }
  }
}

TEST(FqxMountTable, EachBtrfsSubvolumeIsADriveAndBindMountsAreNot) {
  const std::vector<FqxMountEntry> mounts = fqx::ParseMountInfo(
      "1 0 0:31 /@ / rw - btrfs /dev/sda2 rw,ssd,subvolid=256,subvol=/@\n"
      "2 1 0:31 /@home /home rw - btrfs /dev/sda2 rw,ssd,subvolid=257,subvol=/@home\n"
      // A folder of @home bound elsewhere: the same volume again.
      "3 1 0:31 /@home/u/music /srv/music rw - btrfs /dev/sda2 rw,ssd,subvolid=257,subvol=/@home\n"
      "4 1 0:31 / /mnt/top rw - btrfs /dev/sda2 rw,ssd,subvolid=5,subvol=/\n"
      "5 1 8:3 / /data rw - ext4 /dev/sda3 rw\n"
      "6 1 8:3 /photos /srv/photos rw - ext4 /dev/sda3 rw\n");
  std::vector<std::string> points;
  for (const FqxMountEntry& m : fqx::DriveMounts(mounts)) points.push_back(m.mountPoint);
  EXPECT_EQ((std::vector<std::string>{"/", "/data", "/home", "/mnt/top"}), points);

  EXPECT_EQ(256u, fqx::BtrfsSubvolumeId(mounts[0]));
  EXPECT_EQ(5u, fqx::BtrfsSubvolumeId(mounts[3]));
  EXPECT_EQ(0u, fqx::BtrfsSubvolumeId(mounts[4]));
  EXPECT_EQ(0u, fqx::BtrfsSubvolumeId(One("1 0 0:31 / /x rw - btrfs /dev/sda2 rw,subvolid=12a")));
}

// The mount holding a folder and the drive that is its volume, whichever
// path reaches it.
TEST(FqxMountTable, TheVolumeOfAFolderIsTheMountHoldingIt) {
  const std::vector<FqxMountEntry> mounts = fqx::ParseMountInfo(
      "21 27 0:20 / /proc rw - proc proc rw\n"
      "22 21 0:20 /sys /proc/sys ro - proc proc rw\n"
      "27 1 254:0 / / rw - ext4 /dev/vda rw\n"
      // One ext4 image mounted twice, and a folder of it bound elsewhere.
      "40 27 7:0 / /mnt/a rw - ext4 /dev/loop0 rw\n"
      "41 27 7:0 / /mnt/a2 rw - ext4 /dev/loop0 rw\n"
      "42 27 7:0 /sub /srv/bind rw - ext4 /dev/loop0 rw\n"
      // btrfs: the top and a subvolume mounted on its own.
      "50 27 0:31 / /mnt/top rw - btrfs /dev/sda2 rw,subvolid=5,subvol=/\n"
      "51 27 0:31 /@home /home rw - btrfs /dev/sda2 rw,subvolid=256,subvol=/@home\n"
      "60 27 0:40 / /mnt/fuse rw - fuse.bindfs /srv/data rw\n"
      "61 27 0:41 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
      "62 27 0:42 / /tmp rw - tmpfs tmpfs rw\n"
      "63 27 0:43 / /mnt/nfs rw - nfs4 server:/export rw\n"
      "64 27 0:44 / /mnt/ntfs rw - fuseblk /dev/sdc1 rw\n");
  struct Case {
    const char* path;
    uint32_t major, minor, mountId;
    uint64_t subvolume;
    const char* reached;  // null: no mount found
    const char* drive;    // null: not a drive
    const char* below;
  } const cases[] = {
      {"/proc/sys/fs", 0, 20, 22, 0, "/proc/sys", nullptr, ""},
      {"/proc/self", 0, 20, 21, 0, "/proc", nullptr, ""},
      {"/etc/ssh", 254, 0, 27, 0, "/", "/", "etc/ssh"},
      {"/", 254, 0, 27, 0, "/", "/", ""},
      // Every mount of the image gives the first mount and the same folder.
      {"/mnt/a/sub/x", 7, 0, 40, 0, "/mnt/a", "/mnt/a", "sub/x"},
      {"/mnt/a2/sub/x", 7, 0, 41, 0, "/mnt/a2", "/mnt/a", "sub/x"},
      {"/srv/bind/x", 7, 0, 42, 0, "/srv/bind", "/mnt/a", "sub/x"},
      {"/mnt/a2", 7, 0, 41, 0, "/mnt/a2", "/mnt/a", ""},
      // A subvolume's files have device numbers of their own; through the
      // top or its own mount it is the subvolume's drive.
      {"/mnt/top/@home/u", 0, 45, 50, 256, "/mnt/top", "/home", "u"},
      {"/home/u", 0, 45, 51, 256, "/home", "/home", "u"},
      {"/mnt/top/other", 0, 32, 50, 5, "/mnt/top", "/mnt/top", "other"},
      // Not drives: a FUSE view of folders, an overlay other than the root.
      {"/mnt/fuse/d", 0, 40, 60, 0, "/mnt/fuse", nullptr, ""},
      {"/var/lib/docker/overlay2/x/merged/etc", 0, 41, 61, 0, "/var/lib/docker/overlay2/x/merged", nullptr, ""},
      // A RAM disk, a network share and a device served by FUSE are.
      {"/tmp/x", 0, 42, 62, 0, "/tmp", "/tmp", "x"},
      {"/mnt/nfs/a/b", 0, 43, 63, 0, "/mnt/nfs", "/mnt/nfs", "a/b"},
      {"/mnt/ntfs/w", 0, 44, 64, 0, "/mnt/ntfs", "/mnt/ntfs", "w"},
      // Without the mount id: the longest mount point above the folder
      // among those of its device, among the btrfs mounts for btrfs.
      {"/mnt/a2/sub/x", 7, 0, 0, 0, "/mnt/a2", "/mnt/a", "sub/x"},
      {"/srv/bind/x", 7, 0, 0, 0, "/srv/bind", "/mnt/a", "sub/x"},
      {"/mnt/top/@home/u", 0, 45, 0, 256, "/mnt/top", "/home", "u"},
      {"/proc/sys/fs", 0, 20, 0, 0, "/proc/sys", nullptr, ""},
      {"/etc", 254, 0, 0, 0, "/", "/", "etc"},
      // Device numbers and an id the table lacks (a sandbox's own): the
      // longest mount above the folder, as the last resort.
      {"/x", 9, 9, 0, 0, "/", "/", "x"},
      {"/mnt/a/x", 9, 9, 99, 0, "/mnt/a", "/mnt/a", "x"},
      {"x", 9, 9, 99, 0, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " id " + std::to_string(c.mountId));
    fqx::FqxFolderFacts facts;
    facts.path = c.path;
    facts.major = c.major;
    facts.minor = c.minor;
    facts.mountId = c.mountId;
    facts.subvolume = c.subvolume;
    const fqx::FqxFolderMount where = fqx::FindFolderMount(mounts, facts);
    ASSERT_EQ(c.reached != nullptr, where.found);
    if (!c.reached) continue;
    EXPECT_EQ(c.reached, where.reached.mountPoint);
    ASSERT_EQ(c.drive != nullptr, where.isDrive);
    if (!c.drive) continue;
    EXPECT_EQ(c.drive, where.drive.mountPoint);
    EXPECT_EQ(c.below, where.below);
  }
}

// A btrfs subvolume is one volume, and a folder in it one folder below its
// root, through whichever mount it is reached and whether or not it is
// mounted on its own too.
TEST(FqxMountTable, ABtrfsSubvolumeIsOneVolumeWhicheverMountsExist) {
  const std::string top = "50 27 0:31 / /mnt/top rw - btrfs /dev/sdb1 rw,subvolid=5,subvol=/\n";
  const std::string own = "51 27 0:31 /sv /mnt/sv rw - btrfs /dev/sdb1 rw,subvolid=256,subvol=/sv\n";
  const std::string inner = "52 27 0:31 /sv/in /mnt/in rw - btrfs /dev/sdb1 rw,subvolid=257,subvol=/sv/in\n";
  struct Case {
    const char* name;
    std::string mounts;
    const char* path;
    uint32_t mountId;
    uint64_t subvolume;
    const char* subvolumeRoot;
    const char* drive;  // its mount point
    uint64_t driveSubvolume;
    const char* driveRoot;
    const char* below;
  } const cases[] = {
      {"through the top alone", top, "/mnt/top/sv/d/x", 50, 256, "/mnt/top/sv", "/mnt/top/sv", 256, "/sv", "d/x"},
      {"through the top, mounted too", top + own, "/mnt/top/sv/d/x", 50, 256, "/mnt/top/sv", "/mnt/sv", 256, "/sv",
       "d/x"},
      {"through its own mount", top + own, "/mnt/sv/d/x", 51, 256, "/mnt/sv", "/mnt/sv", 256, "/sv", "d/x"},
      {"its own mount alone", own, "/mnt/sv/d/x", 51, 256, "/mnt/sv", "/mnt/sv", 256, "/sv", "d/x"},
      {"its root folder", top, "/mnt/top/sv", 50, 256, "/mnt/top/sv", "/mnt/top/sv", 256, "/sv", ""},
      {"nested, through its parent's mount", own, "/mnt/sv/in/y", 51, 257, "/mnt/sv/in", "/mnt/sv/in", 257,
       "/sv/in", "y"},
      {"nested, through the top", top, "/mnt/top/sv/in/y", 50, 257, "/mnt/top/sv/in", "/mnt/top/sv/in", 257,
       "/sv/in", "y"},
      {"nested, mounted too", top + own + inner, "/mnt/top/sv/in/y", 50, 257, "/mnt/top/sv/in", "/mnt/in", 257,
       "/sv/in", "y"},
      {"the top's own folder", top + own, "/mnt/top/d", 50, 5, "/mnt/top", "/mnt/top", 5, "/", "d"},
      // A root folder the path does not pass (or that could not be found)
      // leaves the folder with the mount it is reached through.
      {"root not found", top, "/mnt/top/sv/d", 50, 256, "", "/mnt/top", 5, "/", "sv/d"},
      {"root elsewhere", top, "/mnt/top/sv/d", 50, 256, "/mnt/other", "/mnt/top", 5, "/", "sv/d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fqx::FqxFolderFacts facts;
    facts.path = c.path;
    facts.minor = 45;
    facts.mountId = c.mountId;
    facts.subvolume = c.subvolume;
    facts.subvolumeRoot = c.subvolumeRoot;
    const fqx::FqxFolderMount where = fqx::FindFolderMount(fqx::ParseMountInfo(c.mounts), facts);
    ASSERT_TRUE(where.isDrive);
    EXPECT_EQ(c.drive, where.drive.mountPoint);
    EXPECT_EQ(c.driveSubvolume, fqx::BtrfsSubvolumeId(where.drive));
    EXPECT_EQ(c.driveRoot, where.drive.root);
    EXPECT_EQ("/dev/sdb1", where.drive.source);
    EXPECT_EQ(c.below, where.below);
  }
}

}  // namespace
