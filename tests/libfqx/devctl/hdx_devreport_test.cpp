// The report tool on replays of a DVD-ROM drive and an ATA disk, on images,
// and on what it cannot open.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/hex_text.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using hdxtest::HexText;

// ATA strings keep two characters a word, the first in the high byte.
std::string AtaText(std::string text, size_t size) {
  text.resize(size, ' ');
  for (size_t i = 0; i + 1 < size; i += 2) std::swap(text[i], text[i + 1]);
  return text;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

hdxtest::ProgramRun Report(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {HDX_DEVREPORT_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return hdxtest::RunProgram(argv);
}

std::string DvdDriveReplay() {
  std::string r = "# a DVD-ROM drive with a DVD-ROM disc\nblock 2048 1000\n";
  r += "scsi 120000002800 00 058005021F000000" + HexText("ACME    DVD-ROM DRIVE   1.00") + "\n";
  r += "scsi 25000000000000000000 00 000003E700000800\n";
  r += "scsi 000000000000 00\n";
  r += "scsi 43000000000000032400 00 0012010100140100000000000014AA00000003E8\n";
  r += "scsi 46000000000000100000 00 0000000C000000100000030400100100\n";
  r += "scsi AD000000000000FF04040000 00 0006000000400800\n";
  r += "scsi AD0000000000000008040000 00 080200001002010F00030000000003FFFF0000000000\n";
  r += "sector 0 00\nsector 16 01" + HexText("CD001") + "01\nsector 17 00" + HexText("BEA01") + "01\nsector 18 00\n";
  return r;
}

TEST(HdxDevreport, ReportsAReplayedDvdDrive) {
  hdxtest::TempDir dir;
  std::string replay = DvdDriveReplay();
  const hdxtest::ProgramRun run = Report({"--replay", dir.Write("dvd.replay", replay)});
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::string& t = run.out;
  // The unit is named before its sizes are worked out.
  EXPECT_EQ(0u, t.find("replay 0-0-0 ACME    DVD ROM DRIVE   1 00 - CD/DVD-ROM device" + Blanks(6) + " RMB" +
                       Blanks(8) + "\n"))
      << t;
  EXPECT_NE(std::string::npos, t.find("CD/DVD TOC DATA" + Blanks(17) + "Start:1" + Blanks(9) + "End:1\n")) << t;
  EXPECT_NE(std::string::npos,
            t.find("  CD/DVD DISC FORMAT      (    2048)       1000 sectors   " + Blanks(11) + "2,048,000B\n"))
      << t;
  EXPECT_NE(std::string::npos, t.find("    Configuration (length:12) : Profile 0010H DVD-ROM\n")) << t;
  EXPECT_NE(std::string::npos, t.find("               Profile Number 0010H DVD-ROM\n")) << t;
  EXPECT_NE(std::string::npos,
            t.find("      Format:00H Layer:0  Address:----  size:2048 : Physical Format Information\n"))
      << t;
  EXPECT_NE(std::string::npos, t.find("               Book Type" + Blanks(58 - 24) + "1H DVD-RAM\n")) << t;
}

TEST(HdxDevreport, ReportsAReplayedAtaDisk) {
  hdxtest::TempDir dir;
  std::string identify(512, '\0');
  identify.replace(20, 20, AtaText("SN0001", 20));
  identify.replace(46, 8, AtaText("FW1", 8));
  identify.replace(54, 40, AtaText("ACME HARD DISK", 40));
  identify[98] = 0x00, identify[99] = 0x02;  // word 49: LBA
  identify[120] = 0x00, identify[121] = 0x08;  // words 60-61: 2048 sectors
  std::string values(512, '\0');
  values[2] = static_cast<char>(194), values[5] = 40, values[6] = 30, values[7] = 35;
  std::string thresholds(512, '\0');
  thresholds[2] = static_cast<char>(194), thresholds[3] = 0;
  std::string replay = "block 512 2048\n";
  replay += "scsi 120000002800 00 000005021F000000" + HexText("ACME    HARD DISK       0001") + "\n";
  replay += "scsi 25000000000000000000 00 000007FF00000200\n";
  replay += "ata identify " + HexText(identify) + "\nata smart-values " + HexText(values) + "\nata smart-thresholds " +
            HexText(thresholds) + "\n";
  const hdxtest::ProgramRun run = Report({"--replay", dir.Write("ata.replay", replay)});
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::string& t = run.out;
  EXPECT_NE(std::string::npos, t.find("    S.M.A.R.T. Version" + Blanks(17) + Blanks(19) + "1\n")) << t;
  // A disk reached through SAT sits at no IDE position.
  EXPECT_NE(std::string::npos, t.find("        IDE Device map" + Blanks(57 - 22) + "00H\n")) << t;
  EXPECT_EQ(std::string::npos, t.find("IDE Primary")) << t;
  EXPECT_NE(std::string::npos, t.find("        Model" + Blanks(59 - 13 - 14) + "ACME HARD DISK\n")) << t;
  EXPECT_NE(std::string::npos, t.find("        Serial Number" + Blanks(59 - 21 - 6) + "SN0001\n")) << t;
  EXPECT_NE(std::string::npos, t.find("        Capacity (LBA)" + Blanks(17) + Blanks(15) + "2,048 (   1.0M)\n"))
      << t;
  const std::string temperature = "    194 Temperature";
  EXPECT_NE(std::string::npos, t.find(temperature + Blanks(38 - temperature.size()) + " 40  30   0 ------" +
                                      Blanks(79 - 56 - 3) + "35 \n"))
      << t;
}

// An image of 100 sectors with a boot signature: "disk.img" in `dir`.
std::string WriteDiskImage(const hdxtest::TempDir& dir) {
  std::string image(100 * 512, '\0');
  image[510] = '\x55';
  image[511] = '\xAA';
  return dir.Write("disk.img", image);
}

TEST(HdxDevreport, ReportsAnImageAndRecordsIt) {
  hdxtest::TempDir dir;
  const std::string path = WriteDiskImage(dir);
  const hdxtest::ProgramRun run = Report({"--record", dir.File("disk.replay"), path});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_NE(std::string::npos, run.out.find("  IBM HARD-DISK FORMAT    (     512)        100 sectors")) << run.out;
  const hdxtest::ProgramRun again = Report({"--replay", dir.File("disk.replay")});
  ASSERT_EQ(0, again.exitCode) << again.err;
  // The replay's name differs, and so does the drive line's.
  EXPECT_EQ(run.out.substr(run.out.find('\n')), again.out.substr(again.out.find('\n')));
}

// The record is written as every output of the tools: through the
// caller's descriptor at its position, so a shell's lines around it stay,
// and to a file replaced only when complete, so a record cut short by a
// size limit leaves the earlier one.
TEST(HdxDevreport, TheRecordIsWrittenAsEveryOutput) {
  hdxtest::TempDir dir;
  const std::string path = WriteDiskImage(dir);
  const hdxtest::ProgramRun plain = Report({"--record", dir.File("disk.replay"), path});
  ASSERT_EQ(0, plain.exitCode) << plain.err;
  const std::string record = hdxtest::ReadAll(dir.File("disk.replay"));
  ASSERT_GT(record.size(), 300u);

  struct Case {
    const char* redirect;
    const char* recordPath;
    std::string expected;
  };
  const Case cases[] = {
      {">>", "/dev/stdout", "earlier\nheader\n" + plain.out + record + "footer\n"},
      {">", "/dev/stdout", "header\n" + plain.out + record + "footer\n"},
      {"1<>", "/dev/fd/1", "header\n" + plain.out + record + "footer\n"},
      {"2>>", "/dev/stderr", "earlier\nheader\n" + record + "footer\n"},
      {"2>", "/dev/fd/2", "header\n" + record + "footer\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirect);
    const std::string log = dir.Write("log", "earlier\n");
    const bool toErr = c.redirect[0] == '2';
    const std::string script = "{ " + std::string(toErr ? "echo header >&2" : "echo header") +
                               "; \"$0\" --record \"$1\" \"$2\"; " + (toErr ? "echo footer >&2" : "echo footer") +
                               "; } " + c.redirect + " \"$3\"";
    const hdxtest::ProgramRun run =
        hdxtest::RunProgram({"/bin/bash", "-c", script, HDX_DEVREPORT_PATH, c.recordPath, path, log});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(c.expected, hdxtest::ReadAll(log));
  }

  const std::string before(500, 'e');
  const std::string kept = dir.Write("kept.replay", before);
  const hdxtest::ProgramRun limited =
      hdxtest::RunProgram({"/usr/bin/prlimit", "--fsize=300", HDX_DEVREPORT_PATH, "--record", kept, path});
  EXPECT_NE(0, limited.exitCode);
  EXPECT_EQ(before, hdxtest::ReadAll(kept));
}

// Runs the first of `tools` that is installed with `args`; false when none
// is or it failed.
bool MakeImage(std::initializer_list<const char*> tools, const std::vector<std::string>& args) {
  for (const char* tool : tools) {
    if (::access(tool, X_OK) != 0) continue;
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return hdxtest::RunProgram(argv).exitCode == 0;
  }
  return false;
}

// A replay's name differs from the device's, and so does the drive line's.
std::string AfterFirstLine(const std::string& report) {
  const size_t end = report.find('\n');
  return end == std::string::npos ? "" : report.substr(end + 1);
}

// A record of an ordinary disk, whose sectors of zeros carry no data,
// replays to the same report: a blank image, one with a FAT32 partition at
// sector 2048 not yet formatted (the report reads its boot sector), and
// one holding ext4 from its first sector.
TEST(HdxDevreport, ARecordOfAnOrdinaryDiskReplays) {
  hdxtest::TempDir dir;
  const struct {
    const char* name;
    size_t size;
    std::string make;  // a shell command on the image "$0"
    const char* zeroLine;  // a sector of zeros that the report read
  } cases[] = {
      {"blank.img", 4 << 20, "", "sector 0\n"},
      {"mbr.img", 4 << 20, "echo 'start=2048, type=c' | /usr/sbin/sfdisk -q \"$0\"", "sector 2048\n"},
      {"ext4.img", 8 << 20, "/usr/sbin/mkfs.ext4 -q \"$0\"", "sector 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, "");
    ASSERT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(c.size)));
    if (!c.make.empty()) {
      const hdxtest::ProgramRun made = hdxtest::RunProgram({"/bin/sh", "-c", c.make, path});
      ASSERT_EQ(0, made.exitCode) << made.err;
    }
    const std::string replay = path + ".replay";
    const hdxtest::ProgramRun run = Report({"--record", replay, path});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const std::string record = hdxtest::ReadAll(replay);
    EXPECT_NE(std::string::npos, record.find("\n" + std::string(c.zeroLine))) << record;
    const hdxtest::ProgramRun again = Report({"--replay", replay});
    EXPECT_EQ(0, again.exitCode) << again.err;
    EXPECT_EQ(AfterFirstLine(run.out), AfterFirstLine(again.out));
  }
}

// A record is never written over what the report reads: the image by its
// own name, through a link or a hard link, as a name differing only in
// case, or a replay; refused before anything is read or written. An empty
// name is a bad command line.
TEST(HdxDevreport, ARecordOverWhatItReportsIsRefused) {
  hdxtest::TempDir dir;
  const std::string image = WriteDiskImage(dir);
  const std::string replay = dir.Write("dvd.replay", DvdDriveReplay());
  ASSERT_EQ(0, ::symlink(image.c_str(), dir.File("link.img").c_str()));
  ASSERT_EQ(0, ::link(image.c_str(), dir.File("hard.img").c_str()));
  const std::string imageBytes = hdxtest::ReadAll(image), replayBytes = hdxtest::ReadAll(replay);
  const struct {
    std::vector<std::string> args;  // the record, then what is reported
  } cases[] = {
      {{"--record", image, image}},
      {{"--record", dir.File("link.img"), image}},
      {{"--record", image, dir.File("link.img")}},
      {{"--record", dir.File("hard.img"), image}},
      {{"--record", dir.File("DISK.IMG"), image}},
      {{"--replay", "--record", replay, replay}},
  };
  for (const auto& c : cases) {
    const std::string& record = c.args[c.args.size() - 2];
    const std::string& reported = c.args.back();
    SCOPED_TRACE(record + " " + reported);
    const hdxtest::ProgramRun run = Report(c.args);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ(record + ": cannot write the record over " + reported + ", which is being read\n", run.err);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(imageBytes, hdxtest::ReadAll(image));
    EXPECT_EQ(replayBytes, hdxtest::ReadAll(replay));
    EXPECT_NE(0, ::access(dir.File("DISK.IMG").c_str(), F_OK));
  }

  const hdxtest::ProgramRun empty = Report({"--record", "", image});
  EXPECT_EQ(2, empty.exitCode);
  EXPECT_EQ("usage: hdx-devreport [--sector-size N | --replay] [--record FILE] PATH\n", empty.err);
  EXPECT_EQ("", empty.out);
}

// A disk image of `mebibytes` with a partition table and one ext4
// partition from its second MiB on.
void MakePartitionedDisk(const std::string& image, int mebibytes) {
  const hdxtest::ProgramRun made =
      hdxtest::RunProgram({"/bin/sh", "-c",
                           "truncate -s \"$1\"M \"$0\" && echo 'start=2048, type=83' | /usr/sbin/sfdisk -q \"$0\" && "
                           "/usr/sbin/mkfs.ext4 -q -E offset=1048576 \"$0\" $(($1 - 1))M",
                           image, std::to_string(mebibytes)});
  ASSERT_EQ(0, made.exitCode) << made.err;
}

// A loop device attached to an image while it lives. `node` is empty
// when losetup failed, and `why` says why.
struct LoopDevice {
  std::string node, why;
  LoopDevice(const std::string& image, bool partitions) {
    std::vector<std::string> argv = {"/usr/sbin/losetup", "-f", "--show", image};
    if (partitions) argv.insert(argv.begin() + 1, "-P");
    const hdxtest::ProgramRun attach = hdxtest::RunProgram(argv);
    if (attach.exitCode != 0) {
      why = "losetup: " + attach.err;
      return;
    }
    node = attach.out;
    while (!node.empty() && node.back() == '\n') node.pop_back();
  }
  ~LoopDevice() {
    if (!node.empty()) hdxtest::RunProgram({"/usr/sbin/losetup", "-d", node});
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;
};

// The same on a loop device: the record refused whether it names the
// device's node, a link to it or another node of the same device, and the
// device's first sectors unchanged.
TEST(HdxDevreport, ARecordOverTheLoopDeviceItReportsIsRefused) {
  if (::geteuid() != 0 || ::access("/usr/sbin/losetup", X_OK) != 0) GTEST_SKIP() << "needs root and losetup";
  hdxtest::TempDir dir;
  const std::string image = dir.Write("loop.img", "");
  ASSERT_EQ(0, ::truncate(image.c_str(), 8 << 20));
  const hdxtest::ProgramRun made = hdxtest::RunProgram({"/usr/sbin/mkfs.ext4", "-q", image});
  ASSERT_EQ(0, made.exitCode) << made.err;
  const LoopDevice loop(image, false);
  if (loop.node.empty()) GTEST_SKIP() << loop.why;
  const std::string& node = loop.node;
  struct stat st;
  ASSERT_EQ(0, ::stat(node.c_str(), &st));
  ASSERT_EQ(0, ::symlink(node.c_str(), dir.File("link").c_str()));
  ASSERT_EQ(0, ::mknod(dir.File("node").c_str(), S_IFBLK | 0600, st.st_rdev));
  const std::string before = hdxtest::ReadAll(node);

  for (const std::string& record : {node, dir.File("link"), dir.File("node")}) {
    SCOPED_TRACE(record);
    const hdxtest::ProgramRun run = Report({"--record", record, node});
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ(record + ": cannot write the record over " + node + ", which is being read\n", run.err);
    EXPECT_EQ("", run.out);
    EXPECT_TRUE(hdxtest::ReadAll(node) == before);
  }
}

// A record is text: written into a block device it would replace the
// disk's first sectors, whichever disk that is. Refused before anything
// is read, with nothing changed: the loop device of the reported image or
// a link to it, another loop device, the device a replay was recorded
// from (the names swapped), and a partition of the reported disk or the
// disk of a reported partition where the kernel makes partition nodes.
TEST(HdxDevreport, ARecordIntoABlockDeviceIsRefused) {
  if (::geteuid() != 0 || ::access("/usr/sbin/losetup", X_OK) != 0) GTEST_SKIP() << "needs root and losetup";
  hdxtest::TempDir dir;
  const std::string image = dir.File("disk.img");
  ASSERT_NO_FATAL_FAILURE(MakePartitionedDisk(image, 8));
  const std::string other = dir.Write("other.img", std::string(1 << 20, 'o'));
  const std::string old = dir.Write("old.rec", DvdDriveReplay());
  const LoopDevice disk(image, true);
  if (disk.node.empty()) GTEST_SKIP() << disk.why;
  const LoopDevice second(other, false);
  if (second.node.empty()) GTEST_SKIP() << second.why;
  ASSERT_EQ(0, ::symlink(disk.node.c_str(), dir.File("link").c_str()));

  std::vector<std::vector<std::string>> cases = {
      {"--record", disk.node, image},            // the image's own device
      {"--record", dir.File("link"), image},     // through a link
      {"--record", second.node, image},          // another device
      {"--record", second.node, disk.node},      // another device, a device reported
      {"--replay", "--record", disk.node, old},  // the names swapped
  };
  const std::string partition = disk.node + "p1";
  if (::access(partition.c_str(), F_OK) == 0) {
    cases.push_back({"--record", partition, disk.node});
    cases.push_back({"--record", disk.node, partition});
  }
  const std::vector<std::string> kept = {image, other, old, disk.node, second.node};
  std::vector<std::string> before;
  for (const std::string& path : kept) before.push_back(hdxtest::ReadAll(path));
  // Each device reads as its image: a write into either would show.
  ASSERT_TRUE(before[3] == before[0] && before[4] == before[1]);
  for (const auto& args : cases) {
    const std::string& record = args[args.size() - 2];
    SCOPED_TRACE(record + " " + args.back());
    const hdxtest::ProgramRun run = Report(args);
    EXPECT_EQ(1, run.exitCode);
    EXPECT_EQ(record + ": cannot write the record into a block device\n", run.err);
    EXPECT_EQ("", run.out);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(hdxtest::ReadAll(kept[i]) == before[i]) << kept[i];
  }
}

// The image a reported loop device reads is its disk: a record written
// over it would leave the device reading a text file, and the disk lost
// once the loop is detached. Refused by every name of the image, the
// device's or its partition's report; a record elsewhere is written.
TEST(HdxDevreport, ARecordOverTheImageBehindTheReportedLoopDeviceIsRefused) {
  if (::geteuid() != 0 || ::access("/usr/sbin/losetup", X_OK) != 0) GTEST_SKIP() << "needs root and losetup";
  hdxtest::TempDir dir;
  const std::string image = dir.File("disk.img");
  ASSERT_NO_FATAL_FAILURE(MakePartitionedDisk(image, 16));
  const LoopDevice disk(image, true);
  if (disk.node.empty()) GTEST_SKIP() << disk.why;
  ASSERT_EQ(0, ::symlink(image.c_str(), dir.File("link.img").c_str()));
  ASSERT_EQ(0, ::link(image.c_str(), dir.File("hard.img").c_str()));
  ASSERT_EQ(0, ::symlink(disk.node.c_str(), dir.File("device").c_str()));

  std::vector<std::string> reported = {disk.node, dir.File("device")};
  const std::string partition = disk.node + "p1";
  if (::access(partition.c_str(), F_OK) == 0) reported.push_back(partition);
  const std::string before = hdxtest::ReadAll(image);
  for (const std::string& device : reported) {
    for (const std::string& record : {image, dir.File("link.img"), dir.File("hard.img")}) {
      SCOPED_TRACE(record + " " + device);
      const hdxtest::ProgramRun run = Report({"--record", record, device});
      EXPECT_EQ(1, run.exitCode);
      EXPECT_EQ(record + ": cannot write the record over the file behind " + device + "\n", run.err);
      EXPECT_EQ("", run.out);
      EXPECT_TRUE(hdxtest::ReadAll(image) == before);
    }
  }
  const std::string elsewhere = dir.File("disk.rec");
  const hdxtest::ProgramRun written = Report({"--record", elsewhere, disk.node});
  EXPECT_EQ(0, written.exitCode) << written.err;
  EXPECT_NE("", hdxtest::ReadAll(elsewhere));
  EXPECT_TRUE(hdxtest::ReadAll(image) == before);
}

TEST(HdxDevreport, NtfsAndExfatImagesShowNoFatFields) {
  hdxtest::TempDir dir;
  const std::string ntfs = dir.Write("ntfs.img", "");
  ASSERT_EQ(0, ::truncate(ntfs.c_str(), 8192 * 512));
  if (!MakeImage({"/usr/sbin/mkntfs", "/sbin/mkntfs"}, {"-F", "-Q", "-q", "-p", "0", "-s", "512", ntfs, "8192"})) {
    GTEST_SKIP() << "no mkntfs";
  }
  hdxtest::ProgramRun run = Report({ntfs});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_NE(std::string::npos, run.out.find("    OEM ID" + Blanks(48 - 10 - 8) + "NTFS    \n")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("    MFT Logical Cluster")) << run.out;
  for (const char* fat : {"Root Entry", "FAT Sector", "Big FAT Sector", "File System", "Volume Label"}) {
    EXPECT_EQ(std::string::npos, run.out.find(fat)) << fat << "\n" << run.out;
  }

  const std::string exfat = dir.Write("exfat.img", "");
  ASSERT_EQ(0, ::truncate(exfat.c_str(), 8 << 20));
  if (!MakeImage({"/usr/sbin/mkfs.exfat", "/sbin/mkfs.exfat"}, {exfat})) GTEST_SKIP() << "no mkfs.exfat";
  run = Report({exfat});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_NE(std::string::npos, run.out.find("  IBM FLOPPY-DISK FORMAT")) << run.out;
  EXPECT_EQ(std::string::npos, run.out.find("Jump Code")) << run.out;
}

TEST(HdxDevreport, ARefusedPassThroughIsSaidBesideTheReport) {
  hdxtest::TempDir dir;
  const std::string replay = "device volume\nblock 512 2048\nrefused 25\npartition 1 1048576 12\n"
                             "scsi 120000002800 00 000000021F000000" + HexText("ATA     ACME SSD 860    1B6Q") + "\n"
                             "scsi 25000000000000000000 00 000007FF00000200\n";
  const std::string path = dir.Write("sda1.replay", replay);
  const hdxtest::ProgramRun run = Report({"--replay", path});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ(path + ": SCSI pass-through refused: Inappropriate ioctl for device (the kernel takes SCSI commands "
                   "for a partition only from a process with CAP_SYS_RAWIO)\n",
            run.err);
  EXPECT_EQ(0u, run.out.find("replay 0-0-0 ATA     ACME SSD 860    1B6Q")) << run.out;
  EXPECT_NE(std::string::npos, run.out.find("    Disk Partition Information")) << run.out;
  EXPECT_EQ(std::string::npos, run.out.find("refused")) << run.out;
}

TEST(HdxDevreport, WhatDoesNotOpenIsOneLine) {
  hdxtest::TempDir dir;
  const std::string missing = dir.File("missing.img");
  hdxtest::ProgramRun run = Report({missing});
  EXPECT_EQ(1, run.exitCode);
  EXPECT_EQ(missing + ": No such file or directory\n", run.err);
  EXPECT_EQ("", run.out);

  run = Report({"--replay", dir.Write("bad.replay", "block 512 1\nscsi 00\n")});
  EXPECT_EQ(1, run.exitCode);
  EXPECT_EQ(dir.File("bad.replay") + ": line 2: expected: scsi CDB STATUS [DATA]\n", run.err);

  EXPECT_EQ(2, Report({"--sector-size", "0", missing}).exitCode);
  EXPECT_EQ(2, Report({}).exitCode);
}

TEST(HdxDevreport, NoPermissionNamesTheGroup) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  hdxtest::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string path = dir.Write("locked.img", std::string(1024, '\0'));
  ::chmod(path.c_str(), 0640);
  const hdxtest::ProgramRun run = hdxtest::RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                                       "--clear-groups", HDX_DEVREPORT_PATH, path});
  EXPECT_EQ(1, run.exitCode);
  EXPECT_EQ(path + ": Permission denied (members of the group \"root\" may open it)\n", run.err);
}

}  // namespace
