// Which volume a scan records and which one a re-scan takes: drives that
// look alike (one label and serial), every mount of one volume, and folders
// on mounts that are no drive. Headless with fixed drives, then with the
// real hdx-scan on ext4 images mounted in a mount namespace of the test's
// own where this machine allows it, as root and as an ordinary user.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Catalog/CatalogVolume.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/HeadlessMaking.h"
#include "Catalog/Task/MakeCatalogTasks.h"
#include "Catalog/Task/MakeCatalogWizard.h"
#include "Catalog/Task/SavedDocument.h"
#include "Catalog/Task/ScanHarness.h"
#include "Main/HDXSys.h"
#include "Main/LogQueue.h"
#include "libfqx/shell/fake_volume_system.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "support/HeadlessMakeCatalog.h"
#include "support/HeadlessScan.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : std::string();
}

// The names directly below a catalog's root, sorted.
std::vector<std::wstring> RootNames(const Catalog& catalog) {
  std::vector<std::wstring> names;
  for (const auto& child : catalog.GetRootFolder()->Children()) names.push_back(child->GetName());
  std::sort(names.begin(), names.end());
  return names;
}

// Two drives with one label and serial (copies of one stick), each with a
// folder "Data" of its own files.
class LookAlikeDrives : public testing::Test {
 protected:
  void SetUp() override {
    m_savedOptions = GetSys().options;
    GetSys().options.EnableAllDrives = 1;
    m_top = RealPath(m_dir.path());
    ASSERT_FALSE(m_top.empty());
    for (const char* folder : {"/mnt1", "/mnt1/Data", "/mnt2", "/mnt2/Data"})
      ASSERT_EQ(0, mkdir((m_top + folder).c_str(), 0755));
    m_dir.Write("mnt1/Data/one.txt", "1");
    m_dir.Write("mnt2/Data/two.txt", "2");
    m_volumes.mountInfo = "30 1 8:1 / " + m_top + "/mnt1 rw - vfat /dev/sdb1 rw\n" + "31 1 8:17 / " + m_top +
                          "/mnt2 rw - vfat /dev/sdc1 rw\n";
    for (const char* device : {"/dev/sdb1", "/dev/sdc1"})
      m_volumes.probes[device] = {"vfat", "FAT32", "DATA", "1234-ABCD"};
    m_volumes.space[m_top + "/mnt1"] = {1, 2, 3};
    m_volumes.space[m_top + "/mnt2"] = {10, 20, 30};
  }
  void TearDown() override {
    GetSys().options = m_savedOptions;
    GetLogQueue().Flush(nullptr);
  }

  hdxtest::TempDir m_dir;
  std::string m_top;
  shelltest::FakeVolumeSystem m_volumes;
  Options m_savedOptions;
};

TEST_F(LookAlikeDrives, TheUpdateCommandReScansTheFolderGiven) {
  HDXDoc doc;
  const hdxtool::ScanResult made =
      hdxtool::ScanFolderInto(doc, m_top + "/mnt1/Data", hdx::MakeCatalog::MetadataOnlyPreset());
  ASSERT_EQ(hdxtool::ScanEnd::kCreated, made.end) << platform::EncodeOsName(made.why);
  ASSERT_EQ(1u, doc.m_catalogs.size());
  const CatalogPtr catalog = doc.m_catalogs[0];
  EXPECT_EQ(L"Data", catalog->m_rootPath);
  EXPECT_EQ(std::vector<std::wstring>{L"one.txt"}, RootNames(*catalog));

  m_dir.Write("mnt1/Data/new.txt", "n");
  const hdxtool::ScanResult first = hdxtool::ScanFolderInto(doc, m_top + "/mnt1/Data", std::nullopt, true);
  ASSERT_EQ(hdxtool::ScanEnd::kUpdated, first.end) << platform::EncodeOsName(first.why);
  EXPECT_EQ((std::vector<std::wstring>{L"new.txt", L"one.txt"}), RootNames(*catalog));
  EXPECT_EQ(2u, catalog->m_diskTotal);

  const hdxtool::ScanResult second = hdxtool::ScanFolderInto(doc, m_top + "/mnt2/Data", std::nullopt, true);
  ASSERT_EQ(hdxtool::ScanEnd::kUpdated, second.end) << platform::EncodeOsName(second.why);
  EXPECT_EQ(std::vector<std::wstring>{L"two.txt"}, RootNames(*catalog));
  EXPECT_EQ(1u, doc.m_catalogs.size());

  // Without a folder named, both hold "Data": the re-scan is refused.
  hdxtool::HeadlessMakeCatalogDialogs dialogs;
  MakeCatalogWizard wizard(dialogs, &doc, L"");
  EXPECT_FALSE(wizard.SetUpdateMode(catalog));
  EXPECT_EQ(LookAlikeDrivesMessage({platform::DecodeOsName(m_top + "/mnt2"), platform::DecodeOsName(m_top + "/mnt1")}),
            wizard.GetFailure());
  EXPECT_EQ(std::vector<std::wstring>{L"two.txt"}, RootNames(*catalog));
}

// A catalog of each look-alike drive: both are of the folder given, and
// only the catalog's name tells them apart, or its number where the names
// are one.
TEST_F(LookAlikeDrives, OfSeveralCatalogsOfTheFolderTheNamedOneIsReScanned) {
  HDXDoc doc;
  for (const char* folder : {"/mnt1/Data", "/mnt2/Data"}) {
    const hdxtool::ScanResult made =
        hdxtool::ScanFolderInto(doc, m_top + folder, hdx::MakeCatalog::MetadataOnlyPreset());
    ASSERT_EQ(hdxtool::ScanEnd::kCreated, made.end) << platform::EncodeOsName(made.why);
  }
  ASSERT_EQ(2u, doc.m_catalogs.size());
  const CatalogPtr a = doc.m_catalogs[0], b = doc.m_catalogs[1];
  ASSERT_NE(a->m_name, b->m_name);
  m_dir.Write("mnt2/Data/new.txt", "n");

  const hdxtool::ScanResult refused = hdxtool::ScanFolderInto(doc, m_top + "/mnt2/Data", std::nullopt, true);
  EXPECT_EQ(hdxtool::ScanEnd::kSeveralCatalogs, refused.end);
  EXPECT_EQ((std::vector<CatalogPtr>{a, b}), refused.catalogs);
  EXPECT_EQ(std::vector<std::wstring>{L"one.txt"}, RootNames(*a));
  EXPECT_EQ(std::vector<std::wstring>{L"two.txt"}, RootNames(*b));

  const hdxtool::ScanResult unknown =
      hdxtool::ScanFolderInto(doc, m_top + "/mnt2/Data", std::nullopt, true, L"no such catalog");
  EXPECT_EQ(hdxtool::ScanEnd::kNoCatalog, unknown.end);

  const hdxtool::ScanResult named = hdxtool::ScanFolderInto(doc, m_top + "/mnt2/Data", std::nullopt, true, b->m_name);
  ASSERT_EQ(hdxtool::ScanEnd::kUpdated, named.end) << platform::EncodeOsName(named.why);
  EXPECT_EQ(b, named.catalog);
  EXPECT_EQ((std::vector<std::wstring>{L"new.txt", L"two.txt"}), RootNames(*b));
  EXPECT_EQ(std::vector<std::wstring>{L"one.txt"}, RootNames(*a));
  EXPECT_EQ(2u, doc.m_catalogs.size());

  // The catalog tree's re-scan of a chosen catalog takes that one, though
  // the other is first of the volume now that only one drive is mounted.
  m_volumes.mountInfo = "31 1 8:17 / " + m_top + "/mnt2 rw - vfat /dev/sdc1 rw\n";
  m_dir.Write("mnt2/Data/newer.txt", "n");
  hdxtool::HeadlessMakeCatalogDialogs dialogs;
  MakeCatalogWizard wizard(dialogs, &doc, L"");
  ASSERT_TRUE(wizard.SetUpdateMode(b)) << platform::EncodeOsName(wizard.GetFailure());
  ASSERT_TRUE(wizard.Run()) << platform::EncodeOsName(wizard.GetFailure());
  EXPECT_EQ(b, wizard.Setup().target);
  EXPECT_EQ((std::vector<std::wstring>{L"new.txt", L"newer.txt", L"two.txt"}), RootNames(*b));
  EXPECT_EQ(std::vector<std::wstring>{L"one.txt"}, RootNames(*a));

  // Of one name, the number tells them apart: "#N", N the catalog's id.
  a->m_name = b->m_name;
  const hdxtool::ScanResult sameName =
      hdxtool::ScanFolderInto(doc, m_top + "/mnt2/Data", std::nullopt, true, b->m_name);
  EXPECT_EQ(hdxtool::ScanEnd::kSeveralCatalogs, sameName.end);
  EXPECT_EQ((std::vector<CatalogPtr>{a, b}), sameName.catalogs);
  const std::wstring notANumber[] = {L"#", L"#x", L"#" + std::to_wstring(b->m_id) + L" "};
  for (const std::wstring& name : notANumber)
    EXPECT_EQ(hdxtool::ScanEnd::kNoCatalog, hdxtool::ScanFolderInto(doc, m_top + "/mnt2/Data", std::nullopt, true, name).end);
  m_dir.Write("mnt2/Data/third.txt", "3");
  const hdxtool::ScanResult numbered = hdxtool::ScanFolderInto(doc, m_top + "/mnt2/Data", std::nullopt, true,
                                                               L"#" + std::to_wstring(b->m_id));
  ASSERT_EQ(hdxtool::ScanEnd::kUpdated, numbered.end) << platform::EncodeOsName(numbered.why);
  EXPECT_EQ(b, numbered.catalog);
  EXPECT_EQ((std::vector<std::wstring>{L"new.txt", L"newer.txt", L"third.txt", L"two.txt"}), RootNames(*b));
  EXPECT_EQ(std::vector<std::wstring>{L"one.txt"}, RootNames(*a));
}

// Two FUSE volumes of one size as a user sees them, with no label and
// serial 0, which are not their own: what they read chooses no catalog,
// not even from the volume a catalog was made of. A re-scan names every
// catalog of the folder, one root made too (root reads the real label and
// serial), and re-scans the one the user names, which keeps its label and
// serial. The catalog tree's re-scan finds the drive and tells its caller
// that the drive is unidentified.
TEST_F(LookAlikeDrives, AnUnknownVolumeReScansOnlyTheCatalogTheUserNames) {
  m_volumes.mountInfo = "30 1 7:2 / " + m_top + "/mnt1 rw - fuseblk /dev/loop2 rw\n" + "31 1 7:3 / " + m_top +
                        "/mnt2 rw - fuseblk /dev/loop3 rw\n";
  m_volumes.space[m_top + "/mnt2"] = m_volumes.space[m_top + "/mnt1"];
  // Root reads what the device tells; the user nothing.
  m_volumes.probes = {{"/dev/loop3", {"exfat", "1.0", "STICK", "1234-ABCD"}}};
  HDXDoc doc;
  const hdxtool::ScanResult byRoot =
      hdxtool::ScanFolderInto(doc, m_top + "/mnt2/Data", hdx::MakeCatalog::MetadataOnlyPreset());
  ASSERT_EQ(hdxtool::ScanEnd::kCreated, byRoot.end) << platform::EncodeOsName(byRoot.why);
  m_volumes.probes.clear();
  const hdxtool::ScanResult made =
      hdxtool::ScanFolderInto(doc, m_top + "/mnt1/Data", hdx::MakeCatalog::MetadataOnlyPreset());
  ASSERT_EQ(hdxtool::ScanEnd::kCreated, made.end) << platform::EncodeOsName(made.why);
  const hdxtool::ScanResult whole =
      hdxtool::ScanFolderInto(doc, m_top + "/mnt1", hdx::MakeCatalog::MetadataOnlyPreset());
  ASSERT_EQ(hdxtool::ScanEnd::kCreated, whole.end) << platform::EncodeOsName(whole.why);
  const CatalogPtr rootCatalog = byRoot.catalog, catalog = made.catalog;
  EXPECT_EQ(L"STICK", rootCatalog->m_volumeName);
  EXPECT_EQ(0x1234ABCDu, rootCatalog->m_volumeSerial);
  EXPECT_EQ(L"", catalog->m_volumeName);
  EXPECT_EQ(0u, catalog->m_volumeSerial);

  m_dir.Write("mnt1/Data/new.txt", "n");
  for (const char* folder : {"/mnt1/Data", "/mnt2/Data"}) {
    SCOPED_TRACE(folder);
    const hdxtool::ScanResult refused = hdxtool::ScanFolderInto(doc, m_top + folder, std::nullopt, true);
    EXPECT_EQ(hdxtool::ScanEnd::kUnknownVolume, refused.end);
    EXPECT_EQ((std::vector<CatalogPtr>{rootCatalog, catalog}), refused.catalogs);
    EXPECT_EQ(std::vector<std::wstring>{L"one.txt"}, RootNames(*catalog));
    EXPECT_EQ(std::vector<std::wstring>{L"two.txt"}, RootNames(*rootCatalog));
  }

  const hdxtool::ScanResult own =
      hdxtool::ScanFolderInto(doc, m_top + "/mnt1/Data", std::nullopt, true, catalog->m_name);
  ASSERT_EQ(hdxtool::ScanEnd::kUpdated, own.end) << platform::EncodeOsName(own.why);
  EXPECT_EQ((std::vector<std::wstring>{L"new.txt", L"one.txt"}), RootNames(*catalog));

  // Root's catalog re-scanned by the user from the other volume.
  m_dir.Write("mnt2/Data/new.txt", "n");
  const hdxtool::ScanResult named =
      hdxtool::ScanFolderInto(doc, m_top + "/mnt2/Data", std::nullopt, true, L"#" + std::to_wstring(rootCatalog->m_id));
  ASSERT_EQ(hdxtool::ScanEnd::kUpdated, named.end) << platform::EncodeOsName(named.why);
  EXPECT_EQ(rootCatalog, named.catalog);
  EXPECT_EQ((std::vector<std::wstring>{L"new.txt", L"two.txt"}), RootNames(*rootCatalog));
  EXPECT_EQ(L"STICK", rootCatalog->m_volumeName);
  EXPECT_EQ(0x1234ABCDu, rootCatalog->m_volumeSerial);
  EXPECT_EQ((std::vector<std::wstring>{L"new.txt", L"one.txt"}), RootNames(*catalog));
  EXPECT_EQ(3u, doc.m_catalogs.size());

  // The catalog tree's re-scan: both hold "Data", so neither is taken; with
  // one mounted, that one, as unidentified.
  {
    hdxtool::HeadlessMakeCatalogDialogs dialogs;
    MakeCatalogWizard wizard(dialogs, &doc, L"");
    EXPECT_FALSE(wizard.SetUpdateMode(catalog));
  }
  m_volumes.mountInfo = "31 1 7:3 / " + m_top + "/mnt2 rw - fuseblk /dev/loop3 rw\n";
  {
    hdxtool::HeadlessMakeCatalogDialogs dialogs;
    MakeCatalogWizard wizard(dialogs, &doc, L"");
    ASSERT_TRUE(wizard.SetUpdateMode(catalog)) << platform::EncodeOsName(wizard.GetFailure());
    EXPECT_EQ(platform::DecodeOsName(m_top + "/mnt2"), wizard.Setup().drive.m_root);
    EXPECT_FALSE(wizard.Setup().drive.m_volumeKnown);
  }
}

hdxtest::ProgramRun Scan(std::vector<std::string> args) {
  args.insert(args.begin(), HDX_SCAN_TOOL_PATH);
  return hdxtest::RunProgram(args);
}

// The kernel's own file system is no drive, whatever path leads there.
TEST(HdxScanVolumes, AFolderOnAMountThatIsNoDriveIsRefused) {
  struct stat st;
  if (stat("/proc/sys/fs", &st) != 0) GTEST_SKIP() << "no /proc/sys/fs here";
  hdxtest::TempDir dir;
  const std::string document = dir.File("proc.hdxc");
  const hdxtest::ProgramRun run = Scan({document, "/proc/sys/fs"});
  EXPECT_EQ(1, run.exitCode);
  EXPECT_EQ("", run.out);
  EXPECT_EQ(0u, run.err.find("hdx-scan: /proc/sys/fs lies on /proc")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find(" (proc), which is not a drive\n")) << run.err;
  EXPECT_NE(0, access(document.c_str(), F_OK));
}

// A catalog as the parent reads it back.
struct CatalogFacts {
  std::wstring name;
  std::wstring label;
  uint32_t serial = 0;
  std::wstring rootPath;
  std::vector<std::wstring> names;
};

std::vector<CatalogFacts> ReadCatalogs(const std::string& document) {
  std::vector<CatalogFacts> out;
  ReadSavedDocument(document, [&](const HDXDoc& doc) {
    for (const CatalogPtr& c : doc.m_catalogs)
      out.push_back({c->m_name, c->m_volumeName, c->m_volumeSerial, c->m_rootPath, RootNames(*c)});
  });
  return out;
}

// A program of /usr/sbin, /sbin or /usr/bin; empty when none is there.
std::string SystemProgram(const std::string& name) {
  for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
    const std::string path = folder + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

constexpr char kUuid[] = "3a1f5c2e-77b0-4d1e-9a0c-5f2b8e6d4c10";
constexpr uint32_t kSerial = 0x3a1f5c2e;

// Two ext4 images made alike (one UUID, one label), attached to loop
// devices and mounted in a mount namespace of the run's own by the scripts
// the cases give, which exit 77 when this machine does not let them. Every
// loop device left on an image is detached afterwards, whatever happened.
class LoopVolumes : public testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "loop devices and mounts need root";
    for (const char* name : {"unshare", "losetup", "mount", "umount", "mkfs.ext4"}) {
      m_programs[name] = SystemProgram(name);
      if (m_programs[name].empty()) GTEST_SKIP() << "no " << name << " here";
    }
    const hdxtest::ProgramRun own =
        hdxtest::RunProgram({m_programs["unshare"], "--mount", "--propagation", "private", "/bin/true"});
    if (own.exitCode != 0) GTEST_SKIP() << "no mount namespace of its own here: " << own.err;
    m_top = RealPath(m_dir.path());
    ASSERT_FALSE(m_top.empty());
    for (const char* image : {"one.img", "two.img"}) {
      const std::string path = m_top + "/" + image;
      ASSERT_EQ(0, truncate(m_dir.Write(image, "").c_str(), 16 << 20));
      const hdxtest::ProgramRun made =
          hdxtest::RunProgram({m_programs["mkfs.ext4"], "-q", "-F", "-U", kUuid, "-L", "LOOKALIKE", path});
      if (made.exitCode != 0) GTEST_SKIP() << "mkfs.ext4 cannot make an image here: " << made.err;
      m_images.push_back(path);
    }
  }

  void TearDown() override {
    // The namespace's end detaches devices mounted in it; this catches any
    // the script left behind all the same.
    for (const std::string& image : m_images) {
      const hdxtest::ProgramRun attached = hdxtest::RunProgram({m_programs["losetup"], "-j", image});
      std::istringstream lines(attached.out);
      std::string line;
      while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string device = line.substr(0, colon);
        const hdxtest::ProgramRun detached = hdxtest::RunProgram({m_programs["losetup"], "-d", device});
        // A FUSE driver that let go of the device since is no fault.
        if (detached.exitCode != 0) {
          const hdxtest::ProgramRun still = hdxtest::RunProgram({m_programs["losetup"], "-j", image});
          EXPECT_EQ(std::string::npos, still.out.find(device + ":")) << detached.err;
        }
      }
    }
  }

  // Makes the image `name` in the test's folder, `mib` MiB, with the
  // program and arguments of `mkfs` (the image's path is added last);
  // false, with the reason, when the program is missing or fails here.
  bool MakeImage(const std::string& name, int mib, std::vector<std::string> mkfs, std::string* why) {
    const std::string program = SystemProgram(mkfs[0]);
    if (program.empty()) {
      *why = "no " + mkfs[0] + " here";
      return false;
    }
    const std::string path = m_dir.Write(name, "");
    if (truncate(path.c_str(), off_t{mib} << 20) != 0) {
      *why = "cannot size " + path;
      return false;
    }
    mkfs[0] = program;
    mkfs.push_back(path);
    const hdxtest::ProgramRun made = hdxtest::RunProgram(mkfs);
    if (made.exitCode != 0) {
      *why = program + " cannot make an image here: " + made.err;
      return false;
    }
    m_images.push_back(path);
    return true;
  }

  // Runs `script` with sh in a mount namespace of its own. The script
  // sees $1 and $2 (the images), $3 (hdx-scan), $4 (the test's folder),
  // the function `attach IMAGE FOLDER [TYPE]` (IMAGE may be a loop device
  // the script attached; ext4 unless TYPE is given, or through the FUSE driver TYPE names, mount.exfat-fuse
  // or ntfs-3g, as root's desktop helper mounts it; exits 77 when the
  // machine refuses; leaves the device in $d), the function `asuser
  // PROGRAM ARGS...` that runs a program as uid 65534 with its home in
  // $4/u, the function `userready` that makes $4/u for it (exits 77 when
  // that user cannot run hdx-scan there), the function `share FOLDER
  // MOUNT-POINT` that mounts FOLDER where a network share would be (bindfs
  // as an sshfs mount; exits 77 when the machine refuses), and a trap that
  // unmounts the FUSE volumes and shares and detaches what it attached.
  hdxtest::ProgramRun InOwnMounts(const std::string& script) {
    const std::string prelude =
        "set -u\n"
        "PATH=/usr/sbin:/usr/bin:/sbin:/bin:$PATH\n"
        "scan=$3 top=$4 loops='' fuses=''\n"
        "trap 'for m in $fuses; do umount \"$m\"; done; for d in $loops; do losetup -d \"$d\" 2>/dev/null; done' "
        "EXIT\n"
        "attach() {\n"
        "  case $1 in\n"
        "  /dev/*) d=$1 ;;\n"
        "  *) d=$(losetup --find --show \"$1\") || exit 77 ;;\n"
        "  esac\n"
        "  loops=\"$loops $d\"\n"
        "  case ${3:-ext4} in\n"
        "  mount.*|ntfs-3g) \"$3\" \"$d\" \"$2\" > /dev/null || exit 77; fuses=\"$fuses $2\" ;;\n"
        "  *) mount -t \"${3:-ext4}\" \"$d\" \"$2\" || exit 77 ;;\n"
        "  esac\n"
        "}\n"
        "share() {\n"
        "  bindfs -o subtype=sshfs \"$1\" \"$2\" || exit 77\n"
        "  fuses=\"$fuses $2\"\n"
        "}\n"
        "asuser() {\n"
        "  setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=\"$top/u\" TMPDIR=\"$top/u\" \"$@\"\n"
        "}\n"
        "userready() {\n"
        "  chmod 755 \"$top\" && mkdir -p \"$top/u\" && chmod 777 \"$top/u\" || exit 1\n"
        "  asuser test -x \"$scan\" && asuser touch \"$top/u/probe\" ||\n"
        "    { echo \"uid 65534 cannot run $scan or write into $top/u here\" >&2; exit 77; }\n"
        "}\n";
    return hdxtest::RunProgram({m_programs["unshare"], "--mount", "--propagation", "private", "/bin/sh", "-c",
                                prelude + script, "sh", m_images[0], m_images[1], HDX_SCAN_TOOL_PATH, m_top});
  }

  hdxtest::TempDir m_dir;
  std::string m_top;
  std::map<std::string, std::string> m_programs;
  std::vector<std::string> m_images;
};

// One volume mounted twice and a folder of it bound elsewhere: a folder
// scanned through any of them is the same volume and the same root folder.
TEST_F(LoopVolumes, AFolderIsTheSameVolumeThroughEveryMountOfIt) {
  const hdxtest::ProgramRun run = InOwnMounts(
      "mkdir \"$4/a\" \"$4/again\" \"$4/bound\" || exit 1\n"
      "attach \"$1\" \"$4/a\"\n"
      "mount -t ext4 \"$d\" \"$4/again\" || exit 77\n"
      "mkdir -p \"$4/a/sub/x\" && echo f > \"$4/a/sub/x/f.txt\" || exit 1\n"
      "mount --bind \"$4/a/sub\" \"$4/bound\" || exit 77\n"
      "\"$3\" \"$4/first.hdxc\" \"$4/a/sub/x\" || exit 2\n"
      "\"$3\" \"$4/second.hdxc\" \"$4/again/sub/x\" || exit 3\n"
      "\"$3\" \"$4/bound.hdxc\" \"$4/bound/x\" || exit 4\n");
  if (run.exitCode == 77) GTEST_SKIP() << "no loop mount here: " << run.err;
  ASSERT_EQ(0, run.exitCode) << run.err;
  for (const char* document : {"first.hdxc", "second.hdxc", "bound.hdxc"}) {
    SCOPED_TRACE(document);
    const std::vector<CatalogFacts> catalogs = ReadCatalogs(m_dir.File(document));
    ASSERT_EQ(1u, catalogs.size());
    EXPECT_EQ(L"LOOKALIKE", catalogs[0].label);
    EXPECT_EQ(kSerial, catalogs[0].serial);
    EXPECT_EQ(L"sub/x", catalogs[0].rootPath);
    EXPECT_EQ(std::vector<std::wstring>{L"f.txt"}, catalogs[0].names);
  }
}

// Two volumes alike in label and serial: hdx-scan --update re-scans the
// one holding the folder it is given, whichever is listed first.
TEST_F(LoopVolumes, TheReScanTakesTheLookAlikeHoldingTheFolderGiven) {
  const hdxtest::ProgramRun run = InOwnMounts(
      "mkdir \"$4/a\" \"$4/b\" || exit 1\n"
      "attach \"$1\" \"$4/a\"\n"
      "attach \"$2\" \"$4/b\"\n"
      "mkdir \"$4/a/Data\" \"$4/b/Data\" && echo a > \"$4/a/Data/a.txt\" && echo b > \"$4/b/Data/b.txt\" || exit 1\n"
      "\"$3\" \"$4/doc.hdxc\" \"$4/a/Data\" || exit 2\n"
      "echo n > \"$4/a/Data/new.txt\" || exit 1\n"
      "\"$3\" --update \"$4/doc.hdxc\" \"$4/a/Data\" || exit 3\n"
      "cp \"$4/doc.hdxc\" \"$4/after-a.hdxc\" || exit 1\n"
      "\"$3\" --update \"$4/doc.hdxc\" \"$4/b/Data\" || exit 4\n");
  if (run.exitCode == 77) GTEST_SKIP() << "no loop mount here: " << run.err;
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::vector<CatalogFacts> afterA = ReadCatalogs(m_dir.File("after-a.hdxc"));
  ASSERT_EQ(1u, afterA.size());
  EXPECT_EQ(L"Data", afterA[0].rootPath);
  EXPECT_EQ(kSerial, afterA[0].serial);
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"new.txt"}), afterA[0].names);
  const std::vector<CatalogFacts> afterB = ReadCatalogs(m_dir.File("doc.hdxc"));
  ASSERT_EQ(1u, afterB.size());
  EXPECT_EQ(std::vector<std::wstring>{L"b.txt"}, afterB[0].names);
}

// A catalog of each of two volumes alike in label and serial, in one
// document: a re-scan of either folder is refused, naming both catalogs,
// until the catalog is named; then that one alone is re-scanned.
TEST_F(LoopVolumes, OfTwoLookAlikeCatalogsTheReScanTakesTheOneNamed) {
  const hdxtest::ProgramRun run = InOwnMounts(
      "mkdir \"$4/a\" \"$4/b\" || exit 1\n"
      "attach \"$1\" \"$4/a\"\n"
      "attach \"$2\" \"$4/b\"\n"
      "mkdir \"$4/a/Data\" \"$4/b/Data\" && echo a > \"$4/a/Data/a.txt\" && echo b > \"$4/b/Data/b.txt\" || exit 1\n"
      "\"$3\" \"$4/doc.hdxc\" \"$4/a/Data\" || exit 2\n"
      "\"$3\" \"$4/doc.hdxc\" \"$4/b/Data\" || exit 3\n"
      "cp \"$4/doc.hdxc\" \"$4/made.hdxc\" && echo n > \"$4/b/Data/new.txt\" || exit 1\n"
      "\"$3\" --update \"$4/doc.hdxc\" \"$4/b/Data\" 2> \"$4/refused.txt\" && exit 4\n"
      "cmp -s \"$4/doc.hdxc\" \"$4/made.hdxc\" || exit 5\n"
      // The catalogs follow the reason, in the document's order, each as
      // its number and name: b's is last.
      "name=$(tail -n 1 \"$4/refused.txt\" | cut -d ' ' -f 2-)\n"
      "\"$3\" --update --catalog \"$name\" \"$4/doc.hdxc\" \"$4/b/Data\" || exit 6\n");
  if (run.exitCode == 77) GTEST_SKIP() << "no loop mount here: " << run.err;
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::vector<CatalogFacts> catalogs = ReadCatalogs(m_dir.File("doc.hdxc"));
  ASSERT_EQ(2u, catalogs.size());
  EXPECT_NE(catalogs[0].name, catalogs[1].name);
  std::ifstream refusedFile(m_dir.File("refused.txt"));
  const std::string refused((std::istreambuf_iterator<char>(refusedFile)), std::istreambuf_iterator<char>());
  EXPECT_EQ("hdx-scan: several catalogs of " + m_top + "/b/Data; choose one with --catalog NAME or #N:\n#1 " +
                platform::EncodeOsName(catalogs[0].name) + "\n#2 " + platform::EncodeOsName(catalogs[1].name) + "\n",
            refused);
  for (const CatalogFacts& c : catalogs) {
    EXPECT_EQ(L"LOOKALIKE", c.label);
    EXPECT_EQ(kSerial, c.serial);
    EXPECT_EQ(L"Data", c.rootPath);
  }
  EXPECT_EQ(std::vector<std::wstring>{L"a.txt"}, catalogs[0].names);
  EXPECT_EQ((std::vector<std::wstring>{L"b.txt", L"new.txt"}), catalogs[1].names);
}

// Documents made before each catalog got a name of its own may hold
// look-alike catalogs of one name: the refusal lists them with their
// numbers, and the number chooses one.
TEST_F(LoopVolumes, LookAlikeCatalogsOfOneNameAreChosenByNumber) {
  const std::string mounts =
      "mkdir -p \"$4/a\" \"$4/b\" || exit 1\n"
      "attach \"$1\" \"$4/a\"\n"
      "attach \"$2\" \"$4/b\"\n";
  const hdxtest::ProgramRun made = InOwnMounts(
      mounts +
      "mkdir \"$4/a/Data\" \"$4/b/Data\" && echo a > \"$4/a/Data/a.txt\" && echo b > \"$4/b/Data/b.txt\" || exit 1\n"
      "\"$3\" \"$4/doc.hdxc\" \"$4/a/Data\" || exit 2\n"
      "\"$3\" \"$4/doc.hdxc\" \"$4/b/Data\" || exit 3\n");
  if (made.exitCode == 77) GTEST_SKIP() << "no loop mount here: " << made.err;
  ASSERT_EQ(0, made.exitCode) << made.err;
  const std::wstring name = L"_20261214_0001";
  EditSavedDocument(m_dir.File("doc.hdxc"), [&](HDXDoc& doc) {
    ASSERT_EQ(2u, doc.m_catalogs.size());
    for (const CatalogPtr& c : doc.m_catalogs) c->m_name = name;
  });
  ASSERT_FALSE(HasFatalFailure());
  const hdxtest::ProgramRun run = InOwnMounts(
      mounts +
      "cp \"$4/doc.hdxc\" \"$4/made.hdxc\" && echo n > \"$4/b/Data/new.txt\" || exit 1\n"
      "\"$3\" --update --catalog _20261214_0001 \"$4/doc.hdxc\" \"$4/b/Data\" 2> \"$4/refused.txt\" && exit 4\n"
      "cmp -s \"$4/doc.hdxc\" \"$4/made.hdxc\" || exit 5\n"
      "number=$(tail -n 1 \"$4/refused.txt\" | cut -d ' ' -f 1)\n"
      "\"$3\" --update --catalog \"$number\" \"$4/doc.hdxc\" \"$4/b/Data\" || exit 6\n");
  ASSERT_EQ(0, run.exitCode) << run.err;
  std::ifstream refusedFile(m_dir.File("refused.txt"));
  const std::string refused((std::istreambuf_iterator<char>(refusedFile)), std::istreambuf_iterator<char>());
  EXPECT_EQ("hdx-scan: several catalogs of " + m_top + "/b/Data; choose one with --catalog NAME or #N:\n" +
                "#1 _20261214_0001\n#2 _20261214_0001\n",
            refused);
  const std::vector<CatalogFacts> catalogs = ReadCatalogs(m_dir.File("doc.hdxc"));
  ASSERT_EQ(2u, catalogs.size());
  EXPECT_EQ(name, catalogs[0].name);
  EXPECT_EQ(name, catalogs[1].name);
  EXPECT_EQ(std::vector<std::wstring>{L"a.txt"}, catalogs[0].names);
  EXPECT_EQ((std::vector<std::wstring>{L"b.txt", L"new.txt"}), catalogs[1].names);
}

// Root's blkid caches what is in a loop device; that medium goes and
// another comes in the same device node. An ordinary user, who cannot open
// the device, reads the new one as root does (ext4 tells its label and
// UUID to anyone), or as unknown (a FUSE volume), and never as the one
// before: the re-scan finds no catalog, or (unknown) refuses naming the
// catalogs it cannot tell from the volume's own, and the user's own catalog
// is not of the other volume.
TEST_F(LoopVolumes, AStaleBlkidCacheNeverGivesAUserAnotherVolumesIdentity) {
  struct Kind {
    const char* attach;  // the type or FUSE driver `attach` takes; its folder's name
    std::vector<std::string> mkfsX, mkfsY;
    bool userAsRoot;  // whether the user reads what root reads
    const char* serialY = "";  // a command that gives Y a serial of its own
  } const kinds[] = {
      {"ext4",
       {"mkfs.ext4", "-q", "-F", "-L", "STICKX", "-U", "0b6a4c2e-1111-4d1e-9a0c-5f2b8e6d4c10"},
       {"mkfs.ext4", "-q", "-F", "-L", "STICKY", "-U", "7c2d9e41-2222-4d1e-9a0c-5f2b8e6d4c10"},
       true},
      {"mount.exfat-fuse", {"mkfs.exfat", "-L", "STICKX"}, {"mkfs.exfat", "-L", "STICKY"}, false},
      // mkntfs draws the serial from the clock's second.
      {"ntfs-3g", {"mkntfs", "-q", "-F", "-L", "STICKX"}, {"mkntfs", "-q", "-F", "-L", "STICKY"}, false,
       "ntfslabel --new-serial=0123456789ABCDEF \"$k/y.img\" > /dev/null || exit 77\n"},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.attach);
    const std::string k = kind.attach;
    if (k != "ext4" && SystemProgram(k).empty()) {
      ADD_FAILURE() << "no " << k << " here (scripts/packages.txt names it)";
      continue;
    }
    ASSERT_EQ(0, mkdir(m_dir.File(k).c_str(), 0755));
    std::string why;
    if (!MakeImage(k + "/x.img", 16, kind.mkfsX, &why) || !MakeImage(k + "/y.img", 16, kind.mkfsY, &why))
      GTEST_SKIP() << why;
    const hdxtest::ProgramRun run = InOwnMounts(
        "k=\"$4/" + k + "\"\n"
        "mount -t tmpfs tmpfs /run || exit 77\n"
        "userready\n"
        "u=\"$4/u/" + k + "\"\n" + kind.serialY +
        "mkdir \"$k/x\" \"$k/y\" && asuser mkdir \"$u\" || exit 1\n"
        "attach \"$k/x.img\" \"$k/x\" " + k + "\n"
        "echo x > \"$k/x/x.txt\" || exit 1\n"
        // Root's catalog of X, in a document the user may write.
        "\"$3\" \"$u/doc.hdxc\" \"$k/x\" && chmod 666 \"$u/doc.hdxc\" || exit 2\n"
        "cp \"$u/doc.hdxc\" \"$k/made.hdxc\" || exit 1\n"
        // X in a node of its own, which blkid caches; then Y in that node.
        "n=$(losetup --find --show \"$k/x.img\") || exit 77\n"
        "blkid \"$n\" > /dev/null && test -s /run/blkid/blkid.tab || exit 77\n"
        "losetup -d \"$n\" && losetup \"$n\" \"$k/y.img\" || exit 77\n"
        "attach \"$n\" \"$k/y\" " + k + "\n"
        "asuser \"$3\" --update \"$u/doc.hdxc\" \"$k/y\" 2> \"$k/refused.txt\" && exit 3\n"
        "cmp -s \"$u/doc.hdxc\" \"$k/made.hdxc\" || exit 4\n"
        "asuser \"$3\" \"$u/user.hdxc\" \"$k/y\" || exit 5\n"
        "\"$3\" \"$k/root.hdxc\" \"$k/y\" || exit 6\n");
    if (run.exitCode == 77) GTEST_SKIP() << "no loop mount, blkid cache or user run here: " << run.err;
    ASSERT_EQ(0, run.exitCode) << run.err;
    const std::vector<CatalogFacts> x = ReadCatalogs(m_dir.File(k + "/made.hdxc"));
    const std::vector<CatalogFacts> user = ReadCatalogs(m_dir.File("u/" + k + "/user.hdxc"));
    const std::vector<CatalogFacts> root = ReadCatalogs(m_dir.File(k + "/root.hdxc"));
    ASSERT_EQ(1u, x.size());
    ASSERT_EQ(1u, user.size());
    ASSERT_EQ(1u, root.size());
    const std::string y = m_top + "/" + k + "/y";
    EXPECT_EQ(kind.userAsRoot ? "hdx-scan: no catalog of " + y + "\n"
                              : "hdx-scan: the label and serial of " + y +
                                    "'s volume cannot be read here, so nothing tells which catalog is its own; "
                                    "choose one with --catalog NAME or #N:\n#1 " +
                                    platform::EncodeOsName(x[0].name) + "\n",
              hdxtest::ReadAll(m_dir.File(k + "/refused.txt")));
    EXPECT_EQ(L"STICKX", x[0].label);
    EXPECT_NE(x[0].names.end(), std::find(x[0].names.begin(), x[0].names.end(), L"x.txt"));
    EXPECT_EQ(L"STICKY", root[0].label);
    EXPECT_NE(x[0].serial, root[0].serial);
    EXPECT_NE(L"STICKX", user[0].label);
    EXPECT_NE(x[0].serial, user[0].serial);
    if (kind.userAsRoot) {
      EXPECT_EQ(root[0].label, user[0].label);
      EXPECT_EQ(root[0].serial, user[0].serial);
    }
  }
}

// Two copies of one btrfs image: the one mounted second gets a temporary
// UUID of the kernel's. A user reads both as root does, by the UUID on the
// disk, whichever is mounted first: their catalogs look alike, so a
// re-scan is refused naming both, and --catalog takes the one named.
TEST_F(LoopVolumes, AUserReadsTwoBtrfsCopiesAsRootDoesInEitherOrder) {
  std::string why;
  if (!MakeImage("copy-a.img", 128, {"mkfs.btrfs", "-q", "-f", "-U", kUuid, "-L", "COPIES"}, &why))
    GTEST_SKIP() << why;
  m_images.push_back(m_dir.File("copy-b.img"));
  const hdxtest::ProgramRun run = InOwnMounts(
      "userready\n"
      "mkdir \"$4/a\" \"$4/b\" && cp \"$4/copy-a.img\" \"$4/copy-b.img\" || exit 1\n"
      "attach \"$4/copy-a.img\" \"$4/a\" btrfs && da=$d\n"
      "attach \"$4/copy-b.img\" \"$4/b\" btrfs && db=$d\n"
      "echo a > \"$4/a/a.txt\" && echo b > \"$4/b/b.txt\" || exit 1\n"
      "asuser \"$3\" \"$4/u/doc.hdxc\" \"$4/a\" || exit 2\n"
      "asuser \"$3\" \"$4/u/doc.hdxc\" \"$4/b\" || exit 3\n"
      "\"$3\" \"$4/root.hdxc\" \"$4/b\" || exit 4\n"
      "umount \"$4/a\" \"$4/b\" || exit 1\n"
      "mount -t btrfs \"$db\" \"$4/b\" && mount -t btrfs \"$da\" \"$4/a\" || exit 77\n"
      "echo n > \"$4/b/new.txt\" && echo n > \"$4/a/again.txt\" || exit 1\n"
      "asuser \"$3\" --update \"$4/u/doc.hdxc\" \"$4/b\" 2> \"$4/refused.txt\" && exit 5\n"
      // The names follow the reason, in the document's order.
      "a=$(sed -n 2p \"$4/refused.txt\" | cut -d ' ' -f 1) b=$(sed -n 3p \"$4/refused.txt\" | cut -d ' ' -f 1)\n"
      "asuser \"$3\" --update --catalog \"$b\" \"$4/u/doc.hdxc\" \"$4/b\" || exit 6\n"
      "asuser \"$3\" --update --catalog \"$a\" \"$4/u/doc.hdxc\" \"$4/a\" || exit 7\n");
  if (run.exitCode == 77) GTEST_SKIP() << "no btrfs loop mount or user run here: " << run.err;
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::string refused = hdxtest::ReadAll(m_dir.File("refused.txt"));
  EXPECT_EQ(0u, refused.find("hdx-scan: several catalogs of " + m_top + "/b; choose one with --catalog NAME or #N:\n"))
      << refused;
  const std::vector<CatalogFacts> root = ReadCatalogs(m_dir.File("root.hdxc"));
  ASSERT_EQ(1u, root.size());
  EXPECT_EQ(L"COPIES", root[0].label);
  EXPECT_EQ(kSerial, root[0].serial);
  const std::vector<CatalogFacts> catalogs = ReadCatalogs(m_dir.File("u/doc.hdxc"));
  ASSERT_EQ(2u, catalogs.size());
  for (const CatalogFacts& c : catalogs) {
    EXPECT_EQ(L"COPIES", c.label);
    EXPECT_EQ(kSerial, c.serial);
    EXPECT_EQ(L"", c.rootPath);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"again.txt"}), catalogs[0].names);
  EXPECT_EQ((std::vector<std::wstring>{L"b.txt", L"new.txt"}), catalogs[1].names);
}

// Two FUSE volumes of one kind and one size, which a user reads with no
// label and serial 0: the user's catalog of one and root's of the other
// (with the real label and serial) are both of the folder the user gives,
// so a re-scan of either volume is refused naming both and changes
// nothing; --catalog re-scans the one named, and root's catalog keeps its
// label and serial.
TEST_F(LoopVolumes, AUsersReScanOfAFuseVolumeTakesOnlyTheCatalogNamed) {
  struct Kind {
    const char* driver;
    std::vector<std::string> mkfs;
  } const kinds[] = {
      {"mount.exfat-fuse", {"mkfs.exfat", "-L", "STICK"}},
      {"ntfs-3g", {"mkntfs", "-q", "-F", "-L", "STICK"}},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.driver);
    const std::string k = kind.driver;
    if (SystemProgram(k).empty()) {
      ADD_FAILURE() << "no " << k << " here (scripts/packages.txt names it)";
      continue;
    }
    ASSERT_EQ(0, mkdir(m_dir.File(k).c_str(), 0755));
    std::string why;
    if (!MakeImage(k + "/a.img", 64, kind.mkfs, &why) || !MakeImage(k + "/b.img", 64, kind.mkfs, &why))
      GTEST_SKIP() << why;
    const hdxtest::ProgramRun run = InOwnMounts(
        "k=\"$4/" + k + "\"\n"
        "userready\n"
        "u=\"$4/u/" + k + "\"\n"
        "mkdir \"$k/a\" \"$k/b\" && asuser mkdir \"$u\" || exit 1\n"
        "attach \"$k/a.img\" \"$k/a\" " + k + "\n"
        "attach \"$k/b.img\" \"$k/b\" " + k + "\n"
        "echo a > \"$k/a/a.txt\" && echo b > \"$k/b/b.txt\" || exit 1\n"
        "asuser \"$3\" \"$u/doc.hdxc\" \"$k/a\" || exit 2\n"
        "\"$3\" \"$u/doc.hdxc\" \"$k/b\" && chmod 666 \"$u/doc.hdxc\" || exit 3\n"
        "cp \"$u/doc.hdxc\" \"$k/made.hdxc\" || exit 1\n"
        "echo n > \"$k/a/new.txt\" && echo n > \"$k/b/new.txt\" || exit 1\n"
        "asuser \"$3\" --update \"$u/doc.hdxc\" \"$k/b\" 2> \"$k/refused-b.txt\" && exit 4\n"
        "asuser \"$3\" --update \"$u/doc.hdxc\" \"$k/a\" 2> \"$k/refused-a.txt\" && exit 5\n"
        "cmp -s \"$u/doc.hdxc\" \"$k/made.hdxc\" || exit 6\n"
        "asuser \"$3\" --update --catalog '#1' \"$u/doc.hdxc\" \"$k/a\" || exit 7\n"
        "asuser \"$3\" --update --catalog '#2' \"$u/doc.hdxc\" \"$k/b\" || exit 8\n");
    if (run.exitCode == 77) GTEST_SKIP() << "no FUSE loop mount or user run here: " << run.err;
    ASSERT_EQ(0, run.exitCode) << run.err;
    const std::vector<CatalogFacts> made = ReadCatalogs(m_dir.File(k + "/made.hdxc"));
    ASSERT_EQ(2u, made.size());
    EXPECT_EQ(L"", made[0].label);
    EXPECT_EQ(0u, made[0].serial);
    EXPECT_EQ(L"STICK", made[1].label);
    EXPECT_NE(0u, made[1].serial);
    for (const char* volume : {"a", "b"}) {
      EXPECT_EQ("hdx-scan: the label and serial of " + m_top + "/" + k + "/" + volume +
                    "'s volume cannot be read here, so nothing tells which catalog is its own; "
                    "choose one with --catalog NAME or #N:\n#1 " +
                    platform::EncodeOsName(made[0].name) + "\n#2 " + platform::EncodeOsName(made[1].name) + "\n",
                hdxtest::ReadAll(m_dir.File(k + "/refused-" + volume + ".txt")));
    }
    const std::vector<CatalogFacts> updated = ReadCatalogs(m_dir.File("u/" + k + "/doc.hdxc"));
    ASSERT_EQ(2u, updated.size());
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"new.txt"}), updated[0].names);
    EXPECT_EQ((std::vector<std::wstring>{L"b.txt", L"new.txt"}), updated[1].names);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(made[i].name, updated[i].name);
      EXPECT_EQ(made[i].label, updated[i].label);
      EXPECT_EQ(made[i].serial, updated[i].serial);
    }
  }
}

// exFAT takes names of up to 255 characters, whatever their bytes: a
// document or export named with 67 kanji (201 bytes) is saved there, its
// hidden temporary's name cut between characters.
TEST_F(LoopVolumes, ALongJapaneseNameIsSavedOnExfat) {
  ASSERT_FALSE(SystemProgram("mount.exfat-fuse").empty()) << "no mount.exfat-fuse here (scripts/packages.txt names it)";
  std::string why;
  if (!MakeImage("stick.img", 16, {"mkfs.exfat", "-L", "STICK"}, &why)) GTEST_SKIP() << why;
  std::string name;
  for (int i = 0; i < 67; ++i) name += "日";
  const std::string search = HDX_SEARCH_TOOL_PATH;
  const std::string exportTool = search.substr(0, search.rfind('/')) + "/hdx-export";
  const hdxtest::ProgramRun run = InOwnMounts(
      "n='" + name + "' export='" + exportTool + "'\n"
      "mkdir \"$4/stick\" \"$4/src\" && echo a > \"$4/src/a.txt\" || exit 1\n"
      "attach \"$4/stick.img\" \"$4/stick\" mount.exfat-fuse\n"
      "\"$3\" \"$4/stick/$n.hdxc\" \"$4/src\" || exit 2\n"
      // Again, over the document there.
      "\"$3\" \"$4/stick/$n.hdxc\" \"$4/src\" || exit 3\n"
      "\"$export\" csv \"$4/stick/$n.hdxc\" \"$4/stick/$n.csv\" || exit 4\n"
      "cp \"$4/stick/$n.hdxc\" \"$4/copy.hdxc\" && cp \"$4/stick/$n.csv\" \"$4/copy.csv\" || exit 1\n"
      "LC_ALL=C ls -A \"$4/stick\" > \"$4/names.txt\"\n");
  if (run.exitCode == 77) GTEST_SKIP() << "no FUSE loop mount here: " << run.err;
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ(2u, ReadCatalogs(m_dir.File("copy.hdxc")).size());
  EXPECT_NE(std::string::npos, hdxtest::ReadAll(m_dir.File("copy.csv")).find("a.txt"));
  EXPECT_EQ(name + ".csv\n" + name + ".hdxc\n", hdxtest::ReadAll(m_dir.File("names.txt")));
}

// Network shares read no label and serial 0, as a FUSE stick does to a
// user: nothing tells one share from another, or from such a stick. So a
// re-scan of share B is refused, naming the catalog of its root folder,
// share A's or the stick's, and changes nothing; --catalog re-scans share
// A's catalog, which keeps its name. As root and as a user.
TEST_F(LoopVolumes, AShareChoosesNoCatalogOfAnotherShareOrAStick) {
  for (const char* program : {"bindfs", "mount.exfat-fuse"})
    ASSERT_FALSE(SystemProgram(program).empty()) << "no " << program << " here (scripts/packages.txt names it)";
  struct Who {
    const char* name;
    const char* run;  // what runs hdx-scan as this one
  } const people[] = {{"root", ""}, {"user", "asuser "}};
  for (const Who& who : people) {
    SCOPED_TRACE(who.name);
    const std::string k = who.name, run = who.run;
    ASSERT_EQ(0, mkdir(m_dir.File(k).c_str(), 0755));
    std::string why;
    if (!MakeImage(k + "/stick.img", 16, {"mkfs.exfat", "-L", "STICK"}, &why)) GTEST_SKIP() << why;
    const hdxtest::ProgramRun result = InOwnMounts(
        "k=\"$4/" + k + "\"\n"
        "userready\n"
        "u=\"$4/u/" + k + "\"\n"
        "mkdir \"$k/from-a\" \"$k/from-b\" \"$k/a\" \"$k/b\" \"$k/stick\" && asuser mkdir \"$u\" || exit 1\n"
        "echo a > \"$k/from-a/a.txt\" && echo b > \"$k/from-b/b.txt\" || exit 1\n"
        "share \"$k/from-a\" \"$k/a\"\n"
        "share \"$k/from-b\" \"$k/b\"\n"
        "attach \"$k/stick.img\" \"$k/stick\" mount.exfat-fuse\n"
        "echo s > \"$k/stick/s.txt\" || exit 1\n" +
        run + "\"$3\" \"$u/shares.hdxc\" \"$k/a\" || exit 2\n"
        "cp \"$u/shares.hdxc\" \"$k/shares-made.hdxc\" && echo n > \"$k/from-b/new.txt\" || exit 1\n" +
        run + "\"$3\" --update \"$u/shares.hdxc\" \"$k/b\" 2> \"$k/refused-for-share.txt\" && exit 3\n"
        "cmp -s \"$u/shares.hdxc\" \"$k/shares-made.hdxc\" || exit 4\n"
        "echo n > \"$k/from-a/new.txt\" || exit 1\n" +
        run + "\"$3\" --update --catalog '#1' \"$u/shares.hdxc\" \"$k/a\" || exit 5\n"
        // Only a user reads the stick as a share.
        "asuser \"$3\" \"$u/stick.hdxc\" \"$k/stick\" || exit 6\n"
        "cp \"$u/stick.hdxc\" \"$k/stick-made.hdxc\" || exit 1\n" +
        run + "\"$3\" --update \"$u/stick.hdxc\" \"$k/b\" 2> \"$k/refused-for-stick.txt\" && exit 7\n"
        "cmp -s \"$u/stick.hdxc\" \"$k/stick-made.hdxc\" || exit 8\n");
    if (result.exitCode == 77) GTEST_SKIP() << "no share, FUSE loop mount or user run here: " << result.err;
    ASSERT_EQ(0, result.exitCode) << result.err;
    const std::vector<CatalogFacts> share = ReadCatalogs(m_dir.File(k + "/shares-made.hdxc"));
    const std::vector<CatalogFacts> stick = ReadCatalogs(m_dir.File(k + "/stick-made.hdxc"));
    ASSERT_EQ(1u, share.size());
    ASSERT_EQ(1u, stick.size());
    for (const CatalogFacts& c : {share[0], stick[0]}) {
      EXPECT_EQ(L"", c.label);
      EXPECT_EQ(0u, c.serial);
      EXPECT_EQ(L"", c.rootPath);
    }
    EXPECT_EQ(std::vector<std::wstring>{L"a.txt"}, share[0].names);
    EXPECT_EQ(std::vector<std::wstring>{L"s.txt"}, stick[0].names);
    const struct {
      const char* file;
      std::wstring name;
    } refusals[] = {{"refused-for-share.txt", share[0].name}, {"refused-for-stick.txt", stick[0].name}};
    for (const auto& refusal : refusals) {
      EXPECT_EQ("hdx-scan: the label and serial of " + m_top + "/" + k +
                    "/b's volume cannot be read here, so nothing tells which catalog is its own; "
                    "choose one with --catalog NAME or #N:\n#1 " +
                    platform::EncodeOsName(refusal.name) + "\n",
                hdxtest::ReadAll(m_dir.File(k + "/" + refusal.file)))
          << refusal.file;
    }
    const std::vector<CatalogFacts> updated = ReadCatalogs(m_dir.File("u/" + k + "/shares.hdxc"));
    ASSERT_EQ(1u, updated.size());
    EXPECT_EQ(share[0].name, updated[0].name);
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"new.txt"}), updated[0].names);
  }
}

// A folder in a btrfs subvolume is the subvolume's volume and the same
// folder below its root whether the subvolume is reached through the top
// or mounted on its own too, and whichever of those mounts come and go.
TEST_F(LoopVolumes, ABtrfsSubvolumeKeepsItsCatalogWhicheverMountsExist) {
  const std::string mkfs = SystemProgram("mkfs.btrfs"), btrfs = SystemProgram("btrfs");
  if (mkfs.empty() || btrfs.empty()) GTEST_SKIP() << "no btrfs-progs here";
  const std::string image = m_dir.Write("bt.img", "");
  ASSERT_EQ(0, truncate(image.c_str(), 128 << 20));
  const hdxtest::ProgramRun made = hdxtest::RunProgram({mkfs, "-q", "-f", "-U", kUuid, "-L", "SUBVOLS", image});
  if (made.exitCode != 0) GTEST_SKIP() << "mkfs.btrfs cannot make an image here: " << made.err;
  m_images.push_back(image);
  const hdxtest::ProgramRun run = InOwnMounts(
      "mkdir \"$4/top\" \"$4/own\" || exit 1\n"
      "attach \"$4/bt.img\" \"$4/top\" btrfs\n"
      "btrfs subvolume create \"$4/top/sv\" > /dev/null || exit 77\n"
      "mkdir \"$4/top/sv/Data\" && echo a > \"$4/top/sv/Data/a.txt\" || exit 1\n"
      "\"$3\" \"$4/doc.hdxc\" \"$4/top/sv/Data\" || exit 2\n"
      "cp \"$4/doc.hdxc\" \"$4/made.hdxc\" || exit 1\n"
      "mount -t btrfs -o subvol=sv \"$d\" \"$4/own\" || exit 77\n"
      "echo b > \"$4/top/sv/Data/b.txt\" || exit 1\n"
      "\"$3\" --update \"$4/doc.hdxc\" \"$4/top/sv/Data\" || exit 3\n"
      "echo c > \"$4/top/sv/Data/c.txt\" || exit 1\n"
      "\"$3\" --update \"$4/doc.hdxc\" \"$4/own/Data\" || exit 4\n"
      "umount \"$4/own\" && echo d > \"$4/top/sv/Data/d.txt\" || exit 1\n"
      "\"$3\" --update \"$4/doc.hdxc\" \"$4/top/sv/Data\" || exit 5\n");
  if (run.exitCode == 77) GTEST_SKIP() << "no btrfs loop mount here: " << run.err;
  ASSERT_EQ(0, run.exitCode) << run.err;
  const std::vector<CatalogFacts> first = ReadCatalogs(m_dir.File("made.hdxc"));
  ASSERT_EQ(1u, first.size());
  EXPECT_EQ(L"SUBVOLS", first[0].label);
  // The subvolume's serial: the file system's with the first subvolume's id (256) in it.
  EXPECT_EQ(kSerial ^ 256u, first[0].serial);
  EXPECT_EQ(L"Data", first[0].rootPath);
  const std::vector<CatalogFacts> last = ReadCatalogs(m_dir.File("doc.hdxc"));
  ASSERT_EQ(1u, last.size());
  EXPECT_EQ(first[0].serial, last[0].serial);
  EXPECT_EQ(L"Data", last[0].rootPath);
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.txt", L"d.txt"}), last[0].names);
}

// hdx-scan makes each catalog of a document under a name of its own, though
// every run starts its sequence number afresh.
TEST(HdxScanVolumes, TwoCatalogsMadeOneDayInOneDocumentGetTwoNames) {
  hdxtest::TempDir dir;
  ASSERT_EQ(0, mkdir(dir.File("Data").c_str(), 0755));
  dir.Write("Data/f.txt", "f");
  const std::string document = dir.File("doc.hdxc");
  for (int i = 0; i < 3; ++i) {
    const hdxtest::ProgramRun run = Scan({document, dir.File("Data")});
    ASSERT_EQ(0, run.exitCode) << run.err;
  }
  const std::vector<CatalogFacts> catalogs = ReadCatalogs(document);
  ASSERT_EQ(3u, catalogs.size());
  std::vector<std::wstring> names;
  for (const CatalogFacts& c : catalogs) names.push_back(c.name);
  std::vector<std::wstring> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
  // The default template ends with "_$SEQ4"; made on one day (no run past
  // midnight) they count up from 1.
  auto day = [](const std::wstring& name) { return name.substr(0, name.size() < 4 ? 0 : name.size() - 4); };
  if (day(names[0]) == day(names[2])) {
    for (size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(day(names[0]) + fqx::FormatString(L"%04d", static_cast<int>(i + 1)), names[i]);
  }
}

}  // namespace
}  // namespace hdx
