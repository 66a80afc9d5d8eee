/*
 * Checks how failures to read file content are reported. Files the scan cannot open are each named
 * once in the log panel with the text ReadErrorReason gives. Archive members that cannot be
 * extracted are named with the archiver's reason, while the other members are still read.
 * FolderHasRoomFor is checked for free space on a folder. The permission test runs each scan
 * through InUnprivilegedChild and compares the string that the child returns.
 */
#include "Catalog/Task/ReadFileItem.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "Catalog/Task/ReadFileModule.h"
#include "Catalog/Task/ScanHarness.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbTestSupport.h"
#include "platform/codepage.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"
#include "support/unprivileged_child.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::InUnprivilegedChild;
using hdxtest::ItemAt;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

// Keeps only the lines beginning "error: " and sorts them, so the comparison does not depend on
// the order files were read.
std::vector<std::wstring> ErrorLines(const std::vector<std::wstring>& lines) {
  std::vector<std::wstring> errors;
  for (const std::wstring& line : lines)
    if (line.starts_with(L"error: ")) errors.push_back(line);
  std::sort(errors.begin(), errors.end());
  return errors;
}

// As reading /etc as an ordinary user: some files are the administrator's.
TEST(ReadFileItem, FilesThatCannotBeReadAreNamedOnceInTheLogPanel) {
  hdxtest::TempDir dir;
  // The folder itself stays listable. Mode 0640 then leaves the two files unreadable to others.
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
  dir.Write("hosts", "abc");
  for (const char* name : {"shadow", "gshadow"}) ASSERT_EQ(0, chmod(dir.Write(name, "secret").c_str(), 0640));
  const std::wstring reason = ReadErrorReason(EACCES);
  // Built as gshadow before shadow, which is the sorted order ErrorLines yields.
  const std::string expected = platform::EncodeOsName(FileNotReadLine(dir.WFile("gshadow"), reason) + L"\n" +
                                                      FileNotReadLine(dir.WFile("shadow"), reason) + L"\n");
  struct Case {
    const char* name;
    int md5, thumbnails;
  };
  // Each row expects the same two lines, so a file both modules would read is still named only
  // once.
  const Case cases[] = {{"digests", 1, 0}, {"thumbnails", 0, 1}, {"both", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = InUnprivilegedChild([&] {
      CThumbDB store;
      ScanRun run;
      run.preset.HashMD5 = c.md5;
      run.preset.ThumbImage = c.thumbnails;  // every file is offered as a picture
      run.ScanFolder(dir.path());
      run.Context().thumbStore = &store;
      run.AddStandardTasks();
      // A marker string, so a failed run shows up in the compared report.
      if (run.Run() != Outcome::Completed) return std::string("!run");
      std::wstring out;
      for (const std::wstring& line : ErrorLines(run.mainWindow.lines)) out += line + L"\n";
      // A file that can be read is read.
      if (c.md5) out += L"hosts " + ItemAt(*run.Context().catalog->GetRootFolder(), L"hosts")->GetMd5();
      return platform::EncodeOsName(out);
    });
    // The suffix is the MD5 of "abc", which hosts holds.
    EXPECT_EQ(expected + (c.md5 ? "hosts 900150983cd24fb0d6963f7d28e17f72" : ""), report);
  }
}

TEST(ReadFileItem, MembersThatCannotBeExtractedAreNamedWithTheReason) {
  hdxtest::TempDir dir;
  // Writes stop at this size, so even an extraction that should never have
  // begun cannot fill the disk.
  hdxtest::FileSizeLimit limit(1 << 20);
  // 1 << 20 is one MiB.
  ScanRun run;
  run.UseArchives();
  run.preset.HashMD5 = 1;
  // Encrypted members are tried rather than skipped, so the password refusal is reached.
  run.preset.ArchiveOptionIgnoreEncrypt = 0;
  struct statvfs fs;
  ASSERT_EQ(0, statvfs(platform::EncodeOsName(run.ExtractFolder()).c_str(), &fs));
  hdxtest::ArchiveMember huge = hdxtest::MemberFile("huge.bin", "end");
  // The member claims free bytes plus 1 GiB, which is more than the extract folder has.
  huge.sparseSize = static_cast<int64_t>(fs.f_bavail * fs.f_frsize) + (int64_t{1} << 30);
  dir.Write("big.tar", hdxtest::WriteArchive("pax", nullptr, {hdxtest::MemberFile("small.txt", "abc"), huge}));
  dir.Write("secret.zip", hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("dir/secret.txt", "abc")},
                                                "zip:encryption=zipcrypt", "pw"));
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  EXPECT_EQ(Outcome::Completed, run.Run());

  // The member larger than the room left is not begun; the archiver's own
  // refusal is named as it gives it.
  EXPECT_EQ((std::vector<std::wstring>{
                FileNotReadLine(dir.WFile("big.tar") + L"/huge.bin", L"ERROR_DISK_SPACE"),
                FileNotReadLine(dir.WFile("secret.zip") + L"/dir/secret.txt", L"ERROR_PASSWORD_FILE"),
            }),
            ErrorLines(run.mainWindow.lines));
  const CatalogFolder& root = *run.Context().catalog->GetRootFolder();
  // The member not begun has no digest, yet its neighbour in the same archive is digested.
  EXPECT_TRUE(ItemAt(root, L"big.tar/huge.bin")->GetMd5().empty());
  EXPECT_EQ(L"900150983cd24fb0d6963f7d28e17f72", ItemAt(root, L"big.tar/small.txt")->GetMd5());
}

TEST(ReadFileItem, RoomOfAFolder) {
  hdxtest::TempDir dir;
  const std::wstring folder = platform::DecodeOsName(dir.path());
  // 0 and 4096 bytes fit an ordinary temp folder, while UINT64_MAX cannot.
  EXPECT_TRUE(FolderHasRoomFor(folder, 0));
  EXPECT_TRUE(FolderHasRoomFor(folder, 4096));
  EXPECT_FALSE(FolderHasRoomFor(folder, UINT64_MAX));
  // Without word of the room, the extraction itself tells.
  EXPECT_TRUE(FolderHasRoomFor(folder + L"/missing", UINT64_MAX));
}

}  // namespace
}  // namespace hdx::MakeCatalog
