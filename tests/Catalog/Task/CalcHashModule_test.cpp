/*
 * These tests check that the hash module gives MD5 digests to files inside zip archives by
 * extracting each member to a temporary copy, and that those copies are removed once digested.
 * Each test writes archives into a temporary directory and runs a full scan through MemberScan,
 * which reads archives and has MD5 on. It then checks the digests of catalog items found by path
 * and the captured log lines. The second test repeats the scan once for each row of a table of
 * preset changes.
 */
#include "Catalog/Task/CalcHashModule.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Catalog/Task/ScanHarness.h"
#include "platform/codepage.h"
#include "support/archive_writer.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ArchiveMember;
using hdxtest::ItemAt;
using hdxtest::MemberFile;
using hdxtest::ScanRun;
using hdxtest::WriteArchive;
using Outcome = CMakeCatalogThread2::Outcome;

// Digest expected for every member written with the content "abc", compared as a wide string with
// GetMd5.
constexpr const wchar_t* kAbcMd5 = L"900150983cd24fb0d6963f7d28e17f72";

// Returns the folder's entries without "." and "..". A folder that cannot be opened gives an empty
// list, so a removed extract folder also counts as empty.
std::vector<std::string> FilesIn(const std::wstring& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(platform::EncodeOsName(folder).c_str())) {
    while (const dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

// True when any captured line holds `part` as a substring.
bool AnyLineContains(const std::vector<std::wstring>& lines, const std::wstring& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.find(part) != std::wstring::npos; });
}

// Scans `dir` with archives looked into and MD5 on; `setUp` changes the
// preset first.
struct MemberScan {
  // Archives and MD5 are switched on before `setUp`, so a case can override them. The folder is
  // scanned before the standard tasks are added and the run starts.
  MemberScan(const hdxtest::TempDir& dir, std::function<void(MakeCatalogPreset&)> setUp) {
    run.UseArchives();
    run.preset.HashMD5 = 1;
    if (setUp) setUp(run.preset);
    run.ScanFolder(dir.path());
    run.AddStandardTasks();
    outcome = run.Run();
  }
  const CatalogItem* At(const wchar_t* path) { return ItemAt(*run.Context().catalog->GetRootFolder(), path); }
  // Declared before `run`, so the capture exists before the constructor's scan and records its log
  // lines.
  hdxtest::LogCapture log;
  ScanRun run;
  Outcome outcome;
};

// Two "abc" members sit at different depths, one has a name ending in "..", and a nested zip
// carries its own "abc" member.
std::string Zip() {
  ArchiveMember nested;
  nested.name = "inner.zip";
  nested.data = WriteArchive("zip", nullptr, {MemberFile("deeper.txt", "abc")});
  return WriteArchive("zip", nullptr,
                      {MemberFile("dir/abc.txt", "abc"), MemberFile("a[1].txt", "abc"), MemberFile("sub/..", "abc"),
                       nested});
}

TEST(CalcHashModule, MembersAreDigestedFromAnExtractedCopyThatGoesAfterwards) {
  hdxtest::TempDir dir;
  dir.Write("m.zip", Zip());
  MemberScan scan(dir, nullptr);
  EXPECT_EQ(Outcome::Completed, scan.outcome);
  EXPECT_EQ(kAbcMd5, scan.At(L"m.zip/dir/abc.txt")->GetMd5());
  // Brackets are no pattern to the zip archiver.
  EXPECT_EQ(kAbcMd5, scan.At(L"m.zip/a[1].txt")->GetMd5());
  // An archive inside an archive is a member file like any other.
  EXPECT_EQ(ITEM_KIND_FILE, scan.At(L"m.zip/inner.zip")->m_kind);
  // The nested archive's digest covers its archive bytes, so only the 32-character hex length is
  // checked.
  EXPECT_EQ(32u, scan.At(L"m.zip/inner.zip")->GetMd5().size());
  // The archive file itself gets its digest too.
  EXPECT_EQ(32u, scan.At(L"m.zip")->GetMd5().size());
  // A member whose name would leave the folder is never written out.
  const CatalogItem* dots = scan.At(L"m.zip/sub/..");
  ASSERT_NE(nullptr, dots);
  EXPECT_TRUE(dots->GetMd5().empty());
  EXPECT_TRUE(FilesIn(scan.run.ExtractFolder()).empty());
  // The log names the member by its last path part, so 'abc.txt' appears although the member is
  // "dir/abc.txt".
  EXPECT_TRUE(AnyLineContains(scan.log.Lines(), L"  Extract 'abc.txt' from '"));
}

TEST(CalcHashModule, ArchiveMemberRules) {
  hdxtest::TempDir dir;
  dir.Write("m.zip", WriteArchive("zip", nullptr, {MemberFile("abc.txt", "abc")}));
  // The second archive's only member is encrypted with the zipcrypt method.
  dir.Write("secret.zip",
            WriteArchive("zip", nullptr, {MemberFile("secret.txt", "abc")}, "zip:encryption=zipcrypt", "pw"));
  struct Case {
    const char* name;
    std::function<void(MakeCatalogPreset&)> set;
    bool memberDigest;
    bool secretTried;  // an extraction of the encrypted member was tried
  };
  const Case cases[] = {
      {"defaults", nullptr, true, false},
      {"members not digested", [](MakeCatalogPreset& p) { p.ArchiveOptionHash = 0; }, false, false},
      // Encrypted members are tried, fail to extract and get nothing.
      {"encrypted not ignored", [](MakeCatalogPreset& p) { p.ArchiveOptionIgnoreEncrypt = 0; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case runs a fresh scan with its own log capture, so log checks see only that case's
    // lines.
    MemberScan scan(dir, c.set);
    EXPECT_EQ(c.memberDigest, !scan.At(L"m.zip/abc.txt")->GetMd5().empty());
    EXPECT_EQ(32u, scan.At(L"m.zip")->GetMd5().size());
    // No case gives the encrypted member a digest. The cases differ only in whether an extraction
    // was tried, which shows as its name in the log.
    EXPECT_TRUE(scan.At(L"secret.zip/secret.txt")->GetMd5().empty());
    EXPECT_EQ(c.secretTried, AnyLineContains(scan.log.Lines(), L"'secret.txt'"));
  }
}

}  // namespace
}  // namespace hdx::MakeCatalog
