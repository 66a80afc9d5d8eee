// Sector 0, partition chains and volume recognition over images the tests
// make, read through the image backend (and once through a loop device).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "libfqx/devctl/fake_device.h"
#include "libfqx/devctl/fqx_device_query.h"
#include "libfqx/devctl/query_recorder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using namespace libfqx_devctl;

// Creates a scratch file of the given size; ftruncate extends it with zeros, so unwritten sectors
// read back as zeros. EXPECT is used because ASSERT cannot return from a constructor.
class Image {
 public:
  Image(const std::string& path, uint64_t bytes) : m_path(path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(0, ::ftruncate(fd, static_cast<off_t>(bytes)));
    ::close(fd);
  }
  // Reopens the file on each call and writes at a byte offset; a failing ASSERT returns only from
  // Put, not from the test.
  void Put(uint64_t offset, const void* bytes, size_t size) {
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(static_cast<ssize_t>(size), ::pwrite(fd, bytes, size, static_cast<off_t>(offset)));
    ::close(fd);
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Little-endian, as partition entries store their numbers: 1000 = 0x3E8 becomes E8 03 00 00.
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A partition table sector: entries of {type, start, count}.
std::vector<uint8_t> Table(std::initializer_list<std::array<uint32_t, 3>> entries) {
  // Entries sit 16 bytes apart from offset 446, so four fit before the 0x55 0xAA signature at 510;
  // in each, byte 4 is the type, bytes 8-11 the start and 12-15 the sector count.
  std::vector<uint8_t> s(512, 0);
  int i = 0;
  for (const auto& e : entries) {
    uint8_t* p = &s[446 + 16 * i++];
    p[4] = static_cast<uint8_t>(e[0]);
    PutLe32(p + 8, e[1]);
    PutLe32(p + 12, e[2]);
  }
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

// rootEntries and fatSize16 land little-endian at bytes 17-18 and 22-23. Passing 0 for both gives
// the FAT32 case; the NTFS and exFAT cases reuse it with the OEM name at byte 3 overwritten.
std::vector<uint8_t> FatBootSector(uint16_t rootEntries, uint16_t fatSize16) {
  std::vector<uint8_t> s(512, 0);
  s[0] = 0xEB;
  s[1] = 0x3C;
  s[2] = 0x90;
  std::memcpy(&s[3], "MSDOS5.0", 8);
  s[11] = 0x00, s[12] = 0x02;  // 512 bytes a sector
  s[13] = 4;
  s[17] = static_cast<uint8_t>(rootEntries), s[18] = static_cast<uint8_t>(rootEntries >> 8);
  s[22] = static_cast<uint8_t>(fatSize16), s[23] = static_cast<uint8_t>(fatSize16 >> 8);
  s[510] = 0x55;
  s[511] = 0xAA;
  return s;
}

class DiskStructureTest : public ::testing::Test {
 protected:
  // Runs the partition analysis over the image at `path` read with
  // `sectorSize`-byte sectors.
  hdxtest::QueryRecorder Analyse(const std::string& path, uint32_t sectorSize = 512, uint32_t bootAlways = 0) {
    // Opens the image through the system opener with the chosen sector size, so these tests read
    // the file's real bytes. The path is widened byte by byte, which suits the ASCII temp paths
    // used here. Open and Query are expected to succeed even on blank media.
    SystemDeviceOpener opener(sectorSize);
    hdxtest::ScopedOpener scope(&opener);
    hdxtest::QueryRecorder recorder;
    recorder.unwanted = {10, 16};
    DeviceQuery query;
    query.m_bootSectorAlways = bootAlways;
    query.m_receiver = &recorder;
    DeviceEntry entry;
    entry.path = std::wstring(path.begin(), path.end());
    EXPECT_EQ(0, query.Open(entry));
    EXPECT_EQ(0, query.Query());
    return recorder;
  }
  hdxtest::TempDir m_dir;
};

TEST_F(DiskStructureTest, AnExtendedChainIsWalkedFromItsBase) {
  Image disk(m_dir.File("ebr.img"), 7000 * 512);
  // The MBR holds a FAT partition at 63 and an extended one at 1000. EBR1 at 1000 holds a
  // partition at 1000 + 63 and a link whose 5000 counts from the extended base 1000, giving 6000.
  // EBR2's own 0x07 entry counts from its table at 6000, so the NTFS sector goes to 6063.
  const auto mbr = Table({{0x06, 63, 100}, {0x05, 1000, 6000}});
  disk.Put(0, mbr.data(), 512);
  const auto fat = FatBootSector(512, 20);
  disk.Put(63 * 512, fat.data(), 512);
  const auto ebr1 = Table({{0x83, 63, 100}, {0x05, 5000, 900}});
  disk.Put(1000 * 512, ebr1.data(), 512);
  const auto ebr2 = Table({{0x07, 63, 10}});
  disk.Put(6000 * 512, ebr2.data(), 512);
  std::vector<uint8_t> ntfs(512, 0);
  std::memcpy(&ntfs[3], "NTFS    ", 8);
  disk.Put(6063 * 512, ntfs.data(), 512);

  const hdxtest::QueryRecorder r = Analyse(disk.path());
  EXPECT_EQ(std::vector<uint32_t>{kFormatMasterBootRecord}, r.formats);
  // Two entries in the MBR, two in EBR1 and one in EBR2; depth grows by one per table, links keep
  // base 1000 and data entries name their own table.
  ASSERT_EQ(5u, r.partitions.size());
  const uint32_t depths[] = {0, 0, 1, 1, 2};
  const uint64_t tables[] = {0, 0, 1000, 1000, 6000};
  const uint64_t bases[] = {0, 0, 1000, 1000, 1000};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(depths[i], r.partitions[i].depth);
    EXPECT_EQ(tables[i], r.partitions[i].table);
    EXPECT_EQ(bases[i], r.partitions[i].base);
  }
  EXPECT_EQ(1u, r.Count(DQ_FAT_BOOT_SECTOR));
  EXPECT_EQ(1u, r.Count(DQ_NTFS_BOOT_SECTOR));
  EXPECT_EQ(0u, r.Count(DQ_UNKNOWN_FORMAT));
}

TEST_F(DiskStructureTest, ASelfLinkingChainEnds) {
  Image disk(m_dir.File("loop.img"), 7000 * 512);
  // The chain is 0, then 1000, then 6000, and EBR2's link resolves to 1000 + 5000 = 6000 again.
  // The walk must stop there with 1 + 2 + 2 = 5 entries instead of looping.
  const auto mbr = Table({{0x05, 1000, 6000}});
  disk.Put(0, mbr.data(), 512);
  const auto ebr1 = Table({{0x83, 63, 10}, {0x05, 5000, 900}});
  disk.Put(1000 * 512, ebr1.data(), 512);
  const auto ebr2 = Table({{0x83, 63, 10}, {0x05, 5000, 900}});  // links to itself
  disk.Put(6000 * 512, ebr2.data(), 512);
  const hdxtest::QueryRecorder r = Analyse(disk.path());
  EXPECT_EQ(5u, r.partitions.size());
}

TEST_F(DiskStructureTest, EntriesWithoutStartAreSkipped) {
  Image disk(m_dir.File("empty.img"), 100 * 512);
  const auto mbr = Table({{0x83, 0, 10}, {0x83, 10, 10}});
  disk.Put(0, mbr.data(), 512);
  const hdxtest::QueryRecorder r = Analyse(disk.path());
  // The start-0 entry is dropped; the other keeps its slot number 1 rather than being renumbered
  // 0.
  ASSERT_EQ(1u, r.partitions.size());
  EXPECT_EQ(1u, r.partitions[0].index);
}

TEST_F(DiskStructureTest, AFatBootSectorAtSectorZero) {
  struct Case {
    const char* name;
    uint16_t rootEntries, fatSize;
    uint32_t always;
    size_t fat, fat32;
  } cases[] = {
      {"FAT16 shown only on request", 512, 20, 0, 0, 0},
      {"FAT16 on request", 512, 20, 1, 1, 0},
      {"FAT32", 0, 0, 0, 0, 1},
  };
  // The format is kFormatFatBootSector in every case, but the FAT16 record appears only with
  // m_bootSectorAlways set; the FAT32 one (0 root entries, 0 FAT size) is recorded without it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image disk(m_dir.File("fat.img"), 100 * 512);
    const auto boot = FatBootSector(c.rootEntries, c.fatSize);
    disk.Put(0, boot.data(), 512);
    const hdxtest::QueryRecorder r = Analyse(disk.path(), 512, c.always);
    EXPECT_EQ(std::vector<uint32_t>{kFormatFatBootSector}, r.formats);
    EXPECT_EQ(c.fat, r.Count(DQ_FAT_BOOT_SECTOR));
    EXPECT_EQ(c.fat32, r.Count(DQ_FAT32_BOOT_SECTOR));
  }
}

TEST_F(DiskStructureTest, NtfsAndExfatVolumesAreNoFatBootSectors) {
  // A volume without a partition table (a partition node, an image of one):
  // each starts with a jump and ends in the boot signature.
  struct Case {
    const char* oem;
    size_t ntfs;
  } cases[] = {{"NTFS    ", 1}, {"EXFAT   ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oem);
    Image disk(m_dir.File("volume.img"), 100 * 512);
    // Same fields as the FAT32 case, yet the OEM name decides: NTFS gives an NTFS record, EXFAT
    // none, and neither is recorded as FAT or FAT32 even with bootAlways 1.
    auto boot = FatBootSector(0, 0);
    std::memcpy(&boot[3], c.oem, 8);
    disk.Put(0, boot.data(), 512);
    const hdxtest::QueryRecorder r = Analyse(disk.path(), 512, 1);
    EXPECT_EQ(std::vector<uint32_t>{kFormatFatBootSector}, r.formats);
    EXPECT_EQ(0u, r.Count(DQ_FAT_BOOT_SECTOR));
    EXPECT_EQ(0u, r.Count(DQ_FAT32_BOOT_SECTOR));
    EXPECT_EQ(c.ntfs, r.Count(DQ_NTFS_BOOT_SECTOR));
  }
  // Partition type 0x07 serves both too.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("partition ") + c.oem);
    Image disk(m_dir.File("parted.img"), 100 * 512);
    // Here the boot sector sits at sector 10 inside a type 0x07 partition, and bootAlways stays 0.
    const auto mbr = Table({{0x07, 10, 50}});
    disk.Put(0, mbr.data(), 512);
    auto boot = FatBootSector(0, 0);
    std::memcpy(&boot[3], c.oem, 8);
    disk.Put(10 * 512, boot.data(), 512);
    const hdxtest::QueryRecorder r = Analyse(disk.path());
    EXPECT_EQ(c.ntfs, r.Count(DQ_NTFS_BOOT_SECTOR));
  }
}

TEST_F(DiskStructureTest, DiscsGetTheirVolumeDescriptors) {
  // Read with 2048-byte sectors; each descriptor has a type byte and a 5-character identifier. The
  // first of each recorded pair is not the type byte (CD001 written with type 1 is recorded as 2),
  // the second is the sector. A disc records no partition format.
  Image disc(m_dir.File("disc.iso"), 40 * 2048);
  std::vector<uint8_t> d(2048, 0);
  d[0] = 1;
  std::memcpy(&d[1], "CD001", 5);
  disc.Put(16 * 2048, d.data(), d.size());
  d[0] = 0;
  std::memcpy(&d[1], "BEA01", 5);
  disc.Put(17 * 2048, d.data(), d.size());
  const hdxtest::QueryRecorder r = Analyse(disc.path(), 2048);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 16}, {0, 17}};
  EXPECT_EQ(expected, r.descriptors);
  EXPECT_TRUE(r.formats.empty());
}

TEST_F(DiskStructureTest, AnUnknownMediumSaysSo) {
  // An all-zero image matches no structure, so one DQ_UNKNOWN_FORMAT record is expected.
  Image disk(m_dir.File("blank.img"), 100 * 512);
  const hdxtest::QueryRecorder r = Analyse(disk.path());
  EXPECT_EQ(1u, r.Count(DQ_UNKNOWN_FORMAT));
}

TEST_F(DiskStructureTest, HugeSectorsEndTheAnalysisBeforeAnyRead) {
  Image disk(m_dir.File("huge.img"), 4 * 131072);
  const auto mbr = Table({{0x83, 1, 1}});
  disk.Put(0, mbr.data(), 512);
  // The image holds four 131072-byte sectors and a table at byte 0, yet nothing is recorded, not
  // even an unknown or disc format.
  const hdxtest::QueryRecorder r = Analyse(disk.path(), 131072);
  EXPECT_TRUE(r.formats.empty());
  EXPECT_EQ(0u, r.Count(DQ_UNKNOWN_FORMAT));
  EXPECT_EQ(0u, r.Count(DQ_DISC_FORMAT));
}

// Images made by the file-system tools, when they are installed.
bool RunTool(const std::vector<std::string>& argv) {
  // A missing tool makes RunTool return false instead of failing, so each image is checked only
  // where its tool is installed.
  if (::access(argv[0].c_str(), X_OK) != 0) return false;
  return hdxtest::RunProgram(argv).exitCode == 0;
}

TEST_F(DiskStructureTest, ToolMadeImages) {
  const std::string sfdisk = "/usr/sbin/sfdisk", mkfat = "/usr/sbin/mkfs.fat";
  // sfdisk and mkfs.fat are required; the tools after them are optional.
  if (::access(sfdisk.c_str(), X_OK) != 0 || ::access(mkfat.c_str(), X_OK) != 0) GTEST_SKIP() << "no sfdisk or mkfs.fat";
  Image disk(m_dir.File("parted.img"), 80ull << 20);
  // Partition 1 spans 81920 sectors from 2048 with type 0x0C; partition 2 starts right after, at
  // 2048 + 81920 = 83968, and runs to the end of the 80 MiB image.
  const std::string script = m_dir.Write("layout", "label: dos\nstart=2048, size=81920, type=c\nstart=83968, type=83\n");
  ASSERT_EQ(0, hdxtest::RunProgram({"/bin/sh", "-c", sfdisk + " -q " + disk.path() + " < " + script}).exitCode);
  // mkfs.fat counts 1 KiB blocks, so 40960 fills partition 1's 81920 sectors; --offset puts the
  // file system at sector 2048.
  ASSERT_TRUE(RunTool({mkfat, "-F", "32", "--offset", "2048", disk.path(), "40960"}));
  hdxtest::QueryRecorder r = Analyse(disk.path());
  EXPECT_EQ(std::vector<uint32_t>{kFormatMasterBootRecord}, r.formats);
  ASSERT_EQ(2u, r.partitions.size());
  EXPECT_EQ(0x0C, r.partitions[0].type);
  EXPECT_EQ(1u, r.Count(DQ_FAT32_BOOT_SECTOR));

  // mkntfs writes into a file that is there, of the size it is given.
  Image ntfs(m_dir.File("ntfs.img"), 8192 * 512);
  // Two install paths are tried for each tool; whichever runs writes the same image.
  if (RunTool({"/usr/sbin/mkntfs", "-F", "-Q", "-q", "-p", "0", "-s", "512", ntfs.path(), "8192"}) ||
      RunTool({"/sbin/mkntfs", "-F", "-Q", "-q", "-p", "0", "-s", "512", ntfs.path(), "8192"})) {
    r = Analyse(ntfs.path());
    // A bare NTFS volume gives the boot sector format but records only DQ_NTFS_BOOT_SECTOR.
    EXPECT_EQ(std::vector<uint32_t>{kFormatFatBootSector}, r.formats);
    EXPECT_EQ(1u, r.Count(DQ_NTFS_BOOT_SECTOR));
    EXPECT_EQ(0u, r.Count(DQ_FAT_BOOT_SECTOR) + r.Count(DQ_FAT32_BOOT_SECTOR));
  }
  Image exfat(m_dir.File("exfat.img"), 8ull << 20);
  if (RunTool({"/usr/sbin/mkfs.exfat", exfat.path()}) || RunTool({"/sbin/mkfs.exfat", exfat.path()})) {
    r = Analyse(exfat.path());
    EXPECT_EQ(std::vector<uint32_t>{kFormatFatBootSector}, r.formats);
    EXPECT_EQ(0u, r.Count(DQ_NTFS_BOOT_SECTOR) + r.Count(DQ_FAT_BOOT_SECTOR) + r.Count(DQ_FAT32_BOOT_SECTOR));
  }

  std::ofstream(m_dir.File("hello.txt")) << "hello";
  if (RunTool({"/usr/bin/xorriso", "-as", "mkisofs", "-quiet", "-o", m_dir.File("x.iso"), m_dir.File("hello.txt")})) {
    // The ISO is read with 2048-byte sectors; its first descriptor is expected at sector 16.
    r = Analyse(m_dir.File("x.iso"), 2048);
    ASSERT_FALSE(r.descriptors.empty());
    EXPECT_EQ(2u, r.descriptors[0].first);  // CD001
    EXPECT_EQ(16u, r.descriptors[0].second);
  }
  Image udf(m_dir.File("u.udf"), 4ull << 20);
  if (RunTool({"/usr/bin/mkudffs", "--media-type=hd", "--blocksize=2048", udf.path()}) ||
      RunTool({"/usr/sbin/mkudffs", "--media-type=hd", "--blocksize=2048", udf.path()})) {
    r = Analyse(udf.path(), 2048);
    ASSERT_EQ(3u, r.descriptors.size());
    EXPECT_EQ(0u, r.descriptors[0].first);  // BEA01
    EXPECT_EQ(6u, r.descriptors[2].first);  // TEA01
  }
}

TEST_F(DiskStructureTest, TheSameImageOnALoopDevice) {
  // Needs root and losetup; without either the test is skipped rather than failed.
  if (::geteuid() != 0 || ::access("/usr/sbin/losetup", X_OK) != 0) GTEST_SKIP() << "needs root and losetup";
  Image disk(m_dir.File("loop.img"), 7000 * 512);
  const auto mbr = Table({{0x83, 63, 100}, {0x05, 1000, 6000}});
  disk.Put(0, mbr.data(), 512);
  const auto ebr1 = Table({{0x83, 63, 100}});
  disk.Put(1000 * 512, ebr1.data(), 512);
  // losetup -f --show prints the node it attached, ended by a newline that is stripped before use.
  const hdxtest::ProgramRun attach = hdxtest::RunProgram({"/usr/sbin/losetup", "-f", "--show", disk.path()});
  if (attach.exitCode != 0) GTEST_SKIP() << "losetup: " << attach.err;
  std::string node = attach.out;
  while (!node.empty() && node.back() == '\n') node.pop_back();
  const hdxtest::QueryRecorder r = Analyse(node);
  // Detached before the checks, so the node is released whatever they find.
  hdxtest::RunProgram({"/usr/sbin/losetup", "-d", node});
  EXPECT_EQ(std::vector<uint32_t>{kFormatMasterBootRecord}, r.formats);
  // Two MBR entries and one in EBR1 make 3.
  EXPECT_EQ(3u, r.partitions.size());
}

}  // namespace
