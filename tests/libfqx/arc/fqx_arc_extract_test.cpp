/*
 * Drives extraction end to end. Each test writes an archive into a temporary folder, builds a
 * manager with the default archivers, and extracts single members the way the file reader does:
 * every text quoted, zip names bracket-escaped. Results are checked in an ExtractFolder inside the
 * process's private temporary folder, which is removed with its tree afterwards. The tests cover
 * several rules: a member lands only under its base name; escaping names, links and special
 * members are refused; planted links are replaced; and an open reader is reused for members read
 * in order.
 */
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

#include "arc_test_util.h"
#include "libfqx/arc/fqx_arc_libarchive.h"
#include "libfqx/text/fqx_string_helpers.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"

namespace {

using hdxtest::ArchiveMember;
using hdxtest::MemberFile;

// A folder inside the private temporary folder, where extraction may write.
class ExtractFolder {
 public:
  // Each instance gets a fresh folder from the process's private temporary folder, and the
  // destructor removes the whole tree, so every test starts with an empty target.
  ExtractFolder() : m_path(platform::ProcessTempFolder().MakeTempFolder(L"arctest")) {}
  ~ExtractFolder() { platform::ProcessTempFolder().RemoveTree(m_path); }
  const std::wstring& path() const { return m_path; }
  std::string native() const { return platform::EncodeOsName(m_path); }
  std::string File(const std::wstring& name) const { return native() + "/" + platform::EncodeOsName(name); }

  // Returns the folder's entries without "." and "..", sorted by byte value, so tests can compare
  // with a fixed vector whatever order readdir gives; a folder that cannot be opened gives an
  // empty list.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(native().c_str())) {
      while (const dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
      closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::wstring m_path;
};

// Extracts as the file-reading task asks: every text quoted, "[" escaped
// for the zip archiver.
bool ExtractLikeTheReader(fqx::FqxArcMgr& mgr, const std::wstring& archive, const std::wstring& folder,
                          std::wstring member) {
  // Returns false when no archiver claims the archive, before any quoting, so a missing or
  // unrecognised file never reaches Extract.
  const int index = mgr.FindArchiver(archive);
  if (index < 0) return false;
  // Only the zip archiver gets each "[" written as "\["; the manager's Extract undoes this for
  // that archiver alone, as the manager test checks.
  if (mgr.GetArchiver(index)->m_id == fqx::ARCHIVER_UNZIP) fqx::ReplaceAll(member, L"[", member, L"\\[");
  mgr.m_quiet = 1;
  return mgr.Extract(index, fqx::QuoteW(archive), fqx::QuoteW(folder), fqx::QuoteW(member));
}

TEST(FqxArcExtract, WritesTheMemberUnderItsBaseNameOnly) {
  // Members are in the same order as the cases below, so cases[i] checks members[i].data; the
  // member with a wide name comes last and is written with the CP932 header option.
  std::vector<ArchiveMember> members = {
      MemberFile("dir/sub/photo.jpg", "JPEGDATA"),
      MemberFile("a\"b.txt", "quote"),
      MemberFile("[1].jpg", "bracket"),
      MemberFile("-x --use-directory=1", "option-like"),
  };
  ArchiveMember cp932;
  cp932.wideName = L"日本語.txt";
  cp932.data = "nihongo";
  members.push_back(cp932);

  hdxtest::TempDir dir;
  dir.Write("a.zip", hdxtest::WriteArchive("zip", nullptr, members, "hdrcharset=CP932"));
  auto mgr = arctest::DefaultMgr();
  ExtractFolder out;
  const std::wstring archive = dir.WFile("a.zip");
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"dir/sub/photo.jpg", "photo.jpg"}, {L"a\"b.txt", "a\"b.txt"}, {L"[1].jpg", "[1].jpg"},
      {L"-x --use-directory=1", "-x --use-directory=1"}, {L"日本語.txt", "日本語.txt"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(ExtractLikeTheReader(*mgr, archive, out.path(), cases[i].first));
    // Only the base name is expected: "dir/sub/photo.jpg" lands as "photo.jpg" with no folders
    // made, and option-like or quoted names are written as plain file names.
    EXPECT_EQ(members[i].data, hdxtest::ReadAll(out.native() + "/" + cases[i].second));
    struct stat st;
    ASSERT_EQ(0, stat((out.native() + "/" + cases[i].second).c_str(), &st));
    // Only the permission bits are compared, and they must be 0600.
    EXPECT_EQ(0600u, st.st_mode & 07777);
  }
  // Five names and no folder; byte order puts "-" before "[" before "a" before "p", and the
  // multi-byte UTF-8 name last.
  EXPECT_EQ((std::vector<std::string>{"-x --use-directory=1", "[1].jpg", "a\"b.txt", "photo.jpg", "日本語.txt"}),
            out.Names());
}

TEST(FqxArcExtract, RefusesHostileMembersAndWritesNothing) {
  ArchiveMember link;
  link.name = "link";
  link.type = AE_IFLNK;
  link.link = "/etc/passwd";
  ArchiveMember hard;
  hard.name = "hard";
  hard.hardlink = true;
  hard.link = "plain";
  ArchiveMember folder;
  folder.name = "folder/";
  folder.type = AE_IFDIR;
  ArchiveMember fifo;
  fifo.name = "fifo";
  fifo.type = AE_IFIFO;
  // Every member after "plain" is one that extraction must refuse: names climbing out with "..",
  // absolute or drive-letter names, names ending in ".." or ".", a symlink, a hard link, a folder
  // and a FIFO.
  const std::vector<ArchiveMember> members = {
      MemberFile("plain", "p"),
      MemberFile("../escaped", "e1"),
      MemberFile("sub/../../escaped2", "e2"),
      MemberFile("/abs-escaped", "e3"),
      MemberFile("C:\\win-escaped", "e4"),
      MemberFile("sub/..", "e5"),
      MemberFile("sub/.", "e6"),
      link,
      hard,
      folder,
      fifo,
  };
  hdxtest::TempDir dir;
  dir.Write("h.tar", hdxtest::WriteArchive("pax", nullptr, members));
  auto mgr = arctest::DefaultMgr();

  // The names reach the listing unchanged.
  const arctest::Listing listing = arctest::ListArchive(*mgr, dir.WFile("h.tar"));
  ASSERT_EQ(members.size(), listing.members.size());
  EXPECT_EQ(L"../escaped", listing.members[1].info.fileName);
  EXPECT_EQ(L"/abs-escaped", listing.members[3].info.fileName);

  ExtractFolder out;
  // Starts at 1 to skip "plain", so the folder must stay empty after every refusal; names come
  // from the listing, so the exact text the browser would pass is used.
  for (size_t i = 1; i < members.size(); ++i) {
    const std::wstring name = listing.members[i].info.fileName;
    SCOPED_TRACE(platform::EncodeOsName(name));
    EXPECT_FALSE(ExtractLikeTheReader(*mgr, dir.WFile("h.tar"), out.path(), name));
  }
  EXPECT_TRUE(out.Names().empty());
  // The parent of the extract folder is where "../escaped" and "sub/../../escaped2" would have
  // landed.
  const std::string parent = out.native().substr(0, out.native().find_last_of('/'));
  for (const char* escaped : {"escaped", "escaped2"}) EXPECT_NE(0, access((parent + "/" + escaped).c_str(), F_OK));
  EXPECT_NE(0, access("/abs-escaped", F_OK));
  // The plain member next to them still extracts.
  EXPECT_TRUE(ExtractLikeTheReader(*mgr, dir.WFile("h.tar"), out.path(), L"plain"));
  EXPECT_EQ(std::vector<std::string>{"plain"}, out.Names());
}

TEST(FqxArcExtract, ALinkPlantedUnderTheNameIsReplacedNotFollowed) {
  hdxtest::TempDir dir;
  dir.Write("a.7z", hdxtest::WriteArchive("7zip", nullptr, {MemberFile("victim.txt", "member")}));
  const std::string outside = dir.Write("outside.txt", "untouched");
  ExtractFolder out;
  // A symlink already sits under the member's name, pointing at a file outside the folder.
  ASSERT_EQ(0, symlink(outside.c_str(), out.File(L"victim.txt").c_str()));
  auto mgr = arctest::DefaultMgr();
  ASSERT_TRUE(ExtractLikeTheReader(*mgr, dir.WFile("a.7z"), out.path(), L"victim.txt"));
  // The outside file keeps its content and lstat sees a regular file, so the link was replaced
  // rather than written through.
  EXPECT_EQ("untouched", hdxtest::ReadAll(outside));
  struct stat st;
  ASSERT_EQ(0, lstat(out.File(L"victim.txt").c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ("member", hdxtest::ReadAll(out.File(L"victim.txt")));
  // An earlier copy is replaced as well.
  ASSERT_TRUE(ExtractLikeTheReader(*mgr, dir.WFile("a.7z"), out.path(), L"victim.txt"));
  EXPECT_EQ(std::vector<std::string>{"victim.txt"}, out.Names());
}

TEST(FqxArcExtract, OnlyIntoTheProcessesPrivateTemporaryFolder) {
  hdxtest::TempDir dir;
  dir.Write("a.zip", hdxtest::WriteArchive("zip", nullptr, {MemberFile("m.txt", "m")}));
  auto mgr = arctest::DefaultMgr();
  const std::wstring elsewhere = platform::DecodeOsName(dir.path());
  // A real folder outside the private temporary folder is refused, and nothing is written there.
  EXPECT_FALSE(ExtractLikeTheReader(*mgr, dir.WFile("a.zip"), elsewhere, L"m.txt"));
  EXPECT_NE(0, access(dir.File("m.txt").c_str(), F_OK));
  // A relative folder, a missing folder under the private one, an absent member and a missing
  // archive all fail, leaving the folder empty.
  EXPECT_FALSE(ExtractLikeTheReader(*mgr, dir.WFile("a.zip"), L"relative/folder", L"m.txt"));
  ExtractFolder out;
  EXPECT_FALSE(ExtractLikeTheReader(*mgr, dir.WFile("a.zip"), out.path() + L"/missing", L"m.txt"));
  EXPECT_FALSE(ExtractLikeTheReader(*mgr, dir.WFile("a.zip"), out.path(), L"absent.txt"));
  EXPECT_FALSE(ExtractLikeTheReader(*mgr, dir.WFile("gone.zip"), out.path(), L"m.txt"));
  EXPECT_TRUE(out.Names().empty());
}

TEST(FqxArcExtract, ConsecutiveMembersReuseTheOpenReader) {
  struct Case {
    const char* file;
    const char* format;
    const char* filter;
    const wchar_t* library;
    int32_t id;
  } const cases[] = {
      {"solid.7z", "7zip", nullptr, L"7-zip32.dll", fqx::ARCHIVER_SEVENZIP},
      {"s.tar.gz", "pax", "gzip", L"TAR32.dll", fqx::ARCHIVER_TAR},
      {"s.zip", "zip", nullptr, L"UNZIP32.dll", fqx::ARCHIVER_UNZIP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Counts reader opens through the hook given to CreateLibarchiveLibrary; the loader gives a
    // library only for the case's file name, so exactly one archiver registers.
    int opens = 0;
    arctest::MgrPtr mgr(fqx::CreateFqxArcMgr(FQX_HERE));
    mgr->SetLoader([&](const std::wstring& name, const std::string&) -> std::unique_ptr<fqx::FqxArcLibrary> {
      if (name != c.library) return nullptr;
      return fqx::CreateLibarchiveLibrary(c.id, [&opens](const std::wstring&) { ++opens; });
    });
    mgr->RegisterDefaultArchivers();
    ASSERT_EQ(1u, mgr->GetArchiverCount());

    hdxtest::TempDir dir;
    dir.Write(c.file,
              hdxtest::WriteArchive(c.format, c.filter,
                                    {MemberFile("m0", "zero"), MemberFile("d/m1", "one"), MemberFile("m2", "two")}));
    const std::wstring archive = dir.WFile(c.file);
    ExtractFolder out;
    auto extract = [&](const wchar_t* member) { return ExtractLikeTheReader(*mgr, archive, out.path(), member); };

    // Members in archive order share one open: m0, then d/m1, then m2, each read on from where the
    // last stopped, so opens stays 1.
    EXPECT_TRUE(extract(L"m0"));
    EXPECT_TRUE(extract(L"d/m1"));
    EXPECT_TRUE(extract(L"m2"));
    EXPECT_EQ(1, opens);
    EXPECT_EQ("one", hdxtest::ReadAll(out.native() + "/m1"));

    // Behind the reader: from the start again, then on from there.
    EXPECT_TRUE(extract(L"d/m1"));
    EXPECT_TRUE(extract(L"m2"));
    EXPECT_EQ(2, opens);

    // Releasing the readers drops the open one, so even the first member costs a new open (3).
    mgr->ReleaseExtractReaders();
    EXPECT_TRUE(extract(L"m0"));
    EXPECT_EQ(3, opens);

    // A rewritten archive is read anew.
    dir.Write(c.file, hdxtest::WriteArchive(
                          c.format, c.filter,
                          {MemberFile("m0", "ZERO"), MemberFile("d/m1", "ONE, longer"), MemberFile("m2", "TWO")}));
    // After the file is rewritten with different content, the next extraction opens it anew (4)
    // and sees the longer new data.
    EXPECT_TRUE(extract(L"d/m1"));
    EXPECT_EQ(4, opens);
    EXPECT_EQ("ONE, longer", hdxtest::ReadAll(out.native() + "/m1"));
  }
}

TEST(FqxArcExtract, ExtractsTheOneMemberOfABareCompressedFile) {
  hdxtest::TempDir dir;
  auto mgr = arctest::DefaultMgr();
  // Large text, zeros and an empty member each go through a raw gzip stream, whose single member
  // is extracted under the archive's name without ".gz".
  for (const std::string& data : {std::string(50000, 'g'), std::string(70000, '\0'), std::string()}) {
    SCOPED_TRACE(data.size());
    dir.Write("notes.txt.gz", hdxtest::WriteArchive("raw", "gzip", {MemberFile("data", data)}));
    ExtractFolder out;
    ASSERT_TRUE(ExtractLikeTheReader(*mgr, dir.WFile("notes.txt.gz"), out.path(), L"notes.txt"));
    EXPECT_EQ(data, hdxtest::ReadAll(out.File(L"notes.txt")));
  }
}

TEST(FqxArcExtract, NothingIsExtractedThroughALink) {
  hdxtest::TempDir dir;
  dir.Write("secret.zip", hdxtest::WriteArchive("zip", nullptr, {MemberFile("m.txt", "secret")}));
  // The .zip name is a symlink to a real archive; extraction through it fails and writes nothing,
  // while naming the real file works.
  ASSERT_EQ(0, symlink(dir.File("secret.zip").c_str(), dir.File("innocent.zip").c_str()));
  auto mgr = arctest::DefaultMgr();
  ExtractFolder out;
  EXPECT_FALSE(ExtractLikeTheReader(*mgr, dir.WFile("innocent.zip"), out.path(), L"m.txt"));
  EXPECT_TRUE(out.Names().empty());
  EXPECT_TRUE(ExtractLikeTheReader(*mgr, dir.WFile("secret.zip"), out.path(), L"m.txt"));
}

TEST(FqxArcExtract, FindsTheZipBehindASelfExtractorsProgram) {
  std::string stub = "MZ";
  // Builds a 6002-byte stub from two fixed bytes and computed filler; with a zip appended the file
  // must be taken as zip, and on its own it must not.
  for (int i = 0; i < 6000; ++i) stub.push_back(static_cast<char>((i * 131 + 7) % 256));
  hdxtest::TempDir dir;
  dir.Write("setup.exe", stub + hdxtest::WriteArchive("zip", nullptr, {MemberFile("inner.txt", "inside")}));
  dir.Write("tool.exe", stub);
  auto mgr = arctest::DefaultMgr();

  const int index = mgr->FindArchiver(dir.WFile("setup.exe"));
  ASSERT_GE(index, 0);
  EXPECT_EQ(fqx::ARCHIVER_UNZIP, mgr->GetArchiver(index)->m_id);
  EXPECT_EQ(-1, mgr->FindArchiver(dir.WFile("tool.exe")));
  EXPECT_EQ(-1, mgr->FindArchiver(dir.WFile("missing.exe")));

  const arctest::Listing listing = arctest::ListArchive(*mgr, dir.WFile("setup.exe"));
  ASSERT_EQ(1u, listing.members.size());
  EXPECT_EQ(L"inner.txt", listing.members[0].info.fileName);
  ExtractFolder out;
  ASSERT_TRUE(ExtractLikeTheReader(*mgr, dir.WFile("setup.exe"), out.path(), L"inner.txt"));
  EXPECT_EQ("inside", hdxtest::ReadAll(out.File(L"inner.txt")));
}

}  // namespace
