/*
 * Checks how a catalog's drive is picked among the mounted drives, and when a drive counts as
 * holding a folder. ChooseCatalogVolume gets the drive list, the catalog's root folder, a folder
 * the user named and a HoldsFolder callback. The table test records which drives that callback was
 * asked about. DriveHoldsFolder runs against real directories made under a temporary folder, with
 * a fake mount table describing which of them are separate mounts.
 */
#include "Catalog/CatalogVolume.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "libfqx/shell/fake_volume_system.h"
#include "platform/codepage.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

// Each case gives the mounted drives, the folder the user named, the drives that hold the root
// folder, the expected index into drives (-1 when none is chosen) and the look-alike drives
// expected when no single drive can be told apart.
TEST(CatalogVolume, OfLookAlikeDrivesTheOneHoldingTheRootFolder) {
  const std::vector<std::wstring> two = {L"/mnt/b", L"/mnt/a"};
  const struct {
    const char* name;
    std::vector<std::wstring> drives;
    std::wstring given;
    std::vector<std::wstring> holding;
    int chosen;
    std::vector<std::wstring> lookAlikes;
  } cases[] = {
      {"none", {}, L"", {L"/mnt/a"}, -1, {}},
      {"the only one, holding the folder or not", {L"/mnt/a"}, L"", {}, 0, {}},
      {"one of two holds it", two, L"", {L"/mnt/a"}, 1, {}},
      {"both hold it", two, L"", {L"/mnt/a", L"/mnt/b"}, -1, {L"/mnt/b", L"/mnt/a"}},
      {"neither holds it", two, L"", {}, -1, {}},
      // A folder the user named decides alone.
      {"the named drive", two, L"/mnt/b", {L"/mnt/a"}, 0, {}},
      {"the named drive is the only one", {L"/mnt/a"}, L"/mnt/a", {}, 0, {}},
      {"the named drive is none of them", two, L"/mnt/c", {L"/mnt/a"}, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> asked;
    // Answers from the case's holding list, records each mount point it is asked about, and checks
    // that the catalog's root path reaches it unchanged.
    const HoldsFolder holds = [&](const std::wstring& mountPoint, const std::wstring& rootPath) {
      EXPECT_EQ(L"Photos/2011", rootPath);
      asked.push_back(mountPoint);
      return std::find(c.holding.begin(), c.holding.end(), mountPoint) != c.holding.end();
    };
    const CatalogVolumeChoice choice = ChooseCatalogVolume(c.drives, L"Photos/2011", c.given, holds);
    EXPECT_EQ(c.chosen, choice.chosen);
    EXPECT_EQ(c.lookAlikes, choice.lookAlikes);
    // Folders are looked at only where the drives alone cannot tell.
    if (c.drives.size() < 2 || !c.given.empty()) {
      EXPECT_TRUE(asked.empty());
    }
  }
  // The message lists the look-alike drives one per line, in the order they were given.
  const std::wstring message = LookAlikeDrivesMessage({L"/mnt/b", L"/mnt/a"});
  EXPECT_NE(std::wstring::npos, message.find(L"\n/mnt/b\n/mnt/a"));
}

// A folder below a drive is held by it only where it exists and lies on it,
// not on another mount inside the drive.
TEST(CatalogVolume, ADriveHoldsAFolderThatLiesOnIt) {
  hdxtest::TempDir dir;
  char real[PATH_MAX];
  ASSERT_NE(nullptr, realpath(dir.path().c_str(), real));
  const std::string top = std::string(real) + "/disk";
  for (const char* folder : {"", "/Photos", "/Photos/2011", "/inner", "/proc"})
    ASSERT_EQ(0, mkdir((top + folder).c_str(), 0755));
  dir.Write("disk/file", "f");
  shelltest::FakeVolumeSystem volumes;
  // Mount table in mountinfo layout: the disk mounted at top, then a second ext4 mount at
  // top/inner and a proc mount at top/proc, both nested under it. Those folders exist in the
  // disk's tree but lie on other mounts.
  volumes.mountInfo = "30 1 8:1 / " + top + " rw - ext4 /dev/sdb1 rw\n" + "31 30 8:2 / " + top +
                      "/inner rw - ext4 /dev/sdc1 rw\n" + "32 30 0:20 / " + top + "/proc rw - proc proc rw\n";
  const std::wstring mountPoint = platform::DecodeOsName(top);
  EXPECT_TRUE(DriveHoldsFolder(mountPoint, L""));
  EXPECT_TRUE(DriveHoldsFolder(mountPoint, L"Photos/2011"));
  EXPECT_FALSE(DriveHoldsFolder(mountPoint, L"Missing"));
  // A plain file is not a folder, so the drive does not hold it.
  EXPECT_FALSE(DriveHoldsFolder(mountPoint, L"file"));
  EXPECT_FALSE(DriveHoldsFolder(mountPoint, L"inner"));
  EXPECT_FALSE(DriveHoldsFolder(mountPoint, L"proc"));
  // The nested mount holds its own top folder when given an empty root path.
  EXPECT_TRUE(DriveHoldsFolder(mountPoint + L"/inner", L""));
}

}  // namespace
}  // namespace hdx
