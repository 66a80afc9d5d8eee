/*
 * Checks what listing reports for archives the tests write: names, sizes, local DOS dates and
 * times, local file times and attributes across zip, the tar variants and 7z. Most tests list
 * through the manager's FindFirst/FindNext entry points via ListArchive. A few call
 * ListArchiveInMemory, which hands each member and its attributes to a callback and returns the
 * ending result. ScopedTimeZone fixes the zone per test, so local times are known. The tests also
 * cover bare compressed files, tar only where the name says tar, name encodings, broken and empty
 * archives, and files that must not be opened.
 */
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "arc_test_util.h"
#include "libfqx/arc/fqx_arc_libarchive.h"
#include "platform/codepage.h"
#include "platform/win_time.h"
#include "support/archive_writer.h"
#include "support/guarded_child.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

namespace {

using arctest::DosDate;
using arctest::DosTime;
using arctest::ListArchive;
using hdxtest::ArchiveMember;

// Folders may be listed with or without a final slash depending on format; dropping it lets one
// name match both.
std::wstring WithoutFinalSlash(std::wstring name) {
  if (!name.empty() && name.back() == L'/') name.pop_back();
  return name;
}

// Builds the expected local FILETIME: shift the Unix seconds by the zone offset, scale to ticks,
// then add the epoch offset; offsetHours 9 adds 32400 seconds before scaling.
platform::FILETIME LocalFileTime(int64_t unixSeconds, int offsetHours) {
  return static_cast<platform::FILETIME>(unixSeconds + offsetHours * 3600) * platform::kFileTimeTicksPerSecond +
         platform::kUnixEpochAsFileTime;
}

struct FormatCase {
  const char* file;
  const char* format;
  const char* filter;
};

const FormatCase kFormats[] = {
    {"a.zip", "zip", nullptr},
    {"a.tar.gz", "pax", "gzip"},
    {"a.tar.bz2", "ustar", "bzip2"},
    {"a.tar", "gnutar", nullptr},
    {"a.7z", "7zip", nullptr},
};

TEST(FqxArcListing, ListsNamesSizesLocalDosTimesAndAttributes) {
  hdxtest::ScopedTimeZone zone("Asia/Tokyo");
  // Four members cover the attribute cases: a folder, a plain file with a known time, a read-only
  // file larger than 64 KiB, and a name starting with a dot.
  std::vector<ArchiveMember> members(4);
  members[0].name = "docs/";
  members[0].type = AE_IFDIR;
  members[0].perm = 0755;
  members[1].name = "docs/readme.txt";
  members[1].data = "hello, world";
  members[1].mtime = 1700000001;  // 2023-11-15 07:13:21 in Tokyo
  members[2].name = "ro.bin";
  members[2].data = std::string(70000, 'r');
  members[2].perm = 0444;
  members[3].name = ".hidden";
  members[3].data = "h";

  hdxtest::TempDir dir;
  auto mgr = arctest::DefaultMgr();
  for (const FormatCase& f : kFormats) {
    SCOPED_TRACE(f.file);
    dir.Write(f.file, hdxtest::WriteArchive(f.format, f.filter, members));
    const arctest::Listing listing = ListArchive(*mgr, dir.WFile(f.file));
    ASSERT_TRUE(listing.opened);
    // A listing that ran to the end stops with -1 from findNext.
    EXPECT_EQ(-1, listing.end);
    ASSERT_EQ(4u, listing.members.size());
    // 7z keeps folders and empty files apart from the rest: find by name.
    auto member = [&listing](const wchar_t* name) -> const arctest::Listed& {
      for (const auto& m : listing.members)
        if (WithoutFinalSlash(m.info.fileName) == name) return m;
      ADD_FAILURE() << "no member";
      return listing.members[0];
    };

    // The expected values are: a folder gives 0x10 and a plain file 0x20; mode 0444 adds 0x01, and
    // a leading dot adds 0x02.
    EXPECT_EQ(0x10, member(L"docs").attributes);

    const auto& readme = member(L"docs/readme.txt");
    EXPECT_EQ(12u, readme.info.originalSize);
    EXPECT_EQ(DosDate(2023, 11, 15), readme.info.date);
    // DosTime stores seconds halved, so 21 and 20 seconds both give 10 in the low bits: 7<<11 |
    // 13<<5 | 10 is 14762.
    EXPECT_EQ(DosTime(7, 13, 20), readme.info.time);
    EXPECT_EQ(LocalFileTime(1700000001, 9), readme.info.localWriteTime);
    EXPECT_EQ(0x20, readme.attributes);

    EXPECT_EQ(70000u, member(L"ro.bin").info.originalSize);
    EXPECT_EQ(0x21, member(L"ro.bin").attributes);
    EXPECT_EQ(0x22, member(L".hidden").attributes);
  }
}

TEST(FqxArcListing, DosTimesFollowTheZonesSummerTime) {
  hdxtest::ScopedTimeZone zone("Europe/Berlin");
  // Berlin switches between UTC+2 and UTC+1, so a summer and a winter time show the zone's rule is
  // applied per timestamp; Unix time 0 falls before the DOS range and is clamped to its first
  // value.
  struct Case {
    time_t mtime;
    uint16_t date, time;
  } const cases[] = {
      {1689000000, DosDate(2023, 7, 10), DosTime(16, 40, 0)},   // summer: UTC+2
      {1700000001, DosDate(2023, 11, 14), DosTime(23, 13, 21)},  // winter: UTC+1
      {0, DosDate(1980, 1, 1), DosTime(0, 0, 0)},                // before 1980: the format's first day
  };
  hdxtest::TempDir dir;
  auto mgr = arctest::DefaultMgr();
  std::vector<ArchiveMember> members;
  // Members f0, f1 and f2 take the case times in order, so listing index i matches cases[i].
  for (const Case& c : cases) {
    ArchiveMember m;
    m.name = "f" + std::to_string(members.size());
    m.mtime = c.mtime;
    members.push_back(m);
  }
  dir.Write("t.tar", hdxtest::WriteArchive("pax", nullptr, members));
  const arctest::Listing listing = ListArchive(*mgr, dir.WFile("t.tar"));
  ASSERT_EQ(std::size(cases), listing.members.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].date, listing.members[i].info.date);
    EXPECT_EQ(cases[i].time, listing.members[i].info.time);
  }
}

TEST(FqxArcListing, SizesBeyond4GiBStayWhole) {
  ArchiveMember big;
  big.name = "big.bin";
  big.data = "tail";
  // A sparse member of 5<<30 bytes, 5368709120, is more than a 32-bit size holds; the listing must
  // report it whole.
  big.sparseSize = int64_t{5} << 30;
  ArchiveMember small;
  small.name = "small.txt";
  small.data = "hi";
  hdxtest::TempDir dir;
  dir.Write("big.tar.gz", hdxtest::WriteArchive("pax", "gzip", {big, small}));
  auto mgr = arctest::DefaultMgr();
  const arctest::Listing listing = ListArchive(*mgr, dir.WFile("big.tar.gz"));
  ASSERT_EQ(2u, listing.members.size());
  EXPECT_EQ(uint64_t{5} << 30, listing.members[0].info.originalSize);
  EXPECT_EQ(2u, listing.members[1].info.originalSize);
}

TEST(FqxArcListing, NamesAreCp932UnlessValidUtf8) {
  struct Case {
    const char* file;
    const char* format;
    const char* options;
    ArchiveMember member;
  };
  auto named = [](std::string bytes, std::wstring wide = {}) {
    ArchiveMember m;
    m.name = std::move(bytes);
    m.wideName = std::move(wide);
    m.data = "x";
    return m;
  };
  // Each case stores the same name differently: as wide text with the CP932 header option or for
  // 7z, and as raw bytes for the UTF-8 zip and the ustar case; all must list as the same wide
  // name.
  const Case cases[] = {
      // No UTF-8 flag: the bytes are CP932.
      {"cp932.zip", "zip", "hdrcharset=CP932", named("", L"日本語.txt")},
      // UTF-8 flag.
      {"utf8.zip", "zip", nullptr, named("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt")},
      {"cp932.tar", "ustar", nullptr, named("\x93\xFA\x96\x7B\x8C\xEA.txt")},
      {"utf8.7z", "7zip", nullptr, named("", L"日本語.txt")},
  };
  hdxtest::TempDir dir;
  auto mgr = arctest::DefaultMgr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dir.Write(c.file, hdxtest::WriteArchive(c.format, nullptr, {c.member}, c.options));
    const arctest::Listing listing = ListArchive(*mgr, dir.WFile(c.file));
    ASSERT_EQ(1u, listing.members.size());
    EXPECT_EQ(L"日本語.txt", listing.members[0].info.fileName);
  }
}

TEST(FqxArcListing, BareCompressedFileIsOneMemberNamedAfterItEmptyOrNot) {
  struct Content {
    const char* what;
    std::string bytes;
  };
  // A disc image begins with blocks of zeros, which a tar reader would take
  // for an empty archive.
  const Content contents[] = {{"text", std::string(100000, 'n')},
                              {"zeros", std::string(70000, '\0')},
                              {"nothing", std::string()}};
  hdxtest::TempDir dir;
  auto mgr = arctest::DefaultMgr();
  for (const Content& c : contents) {
    // Each content goes through both gzip and bzip2; the member is named after the file without
    // its last extension and has attribute 0x20.
    for (const auto& [file, filter] : {std::pair{"notes.txt.gz", "gzip"}, std::pair{"notes.txt.bz2", "bzip2"}}) {
      SCOPED_TRACE(std::string(c.what) + " " + file);
      ArchiveMember m;
      m.name = "data";
      m.data = c.bytes;
      dir.Write(file, hdxtest::WriteArchive("raw", filter, {m}));
      const arctest::Listing listing = ListArchive(*mgr, dir.WFile(file));
      ASSERT_TRUE(listing.opened);
      ASSERT_EQ(1u, listing.members.size());
      EXPECT_EQ(L"notes.txt", listing.members[0].info.fileName);
      EXPECT_EQ(c.bytes.size(), listing.members[0].info.originalSize);
      EXPECT_EQ(0x20, listing.members[0].attributes);
      EXPECT_EQ(-1, listing.end);
    }
  }
}

TEST(FqxArcListing, TarIsReadOnlyWhereTheNameSaysTar) {
  ArchiveMember zeros;
  zeros.name = "data";
  zeros.data = std::string(70000, '\0');
  const std::string zerosGz = hdxtest::WriteArchive("raw", "gzip", {zeros});
  ArchiveMember nothing;
  nothing.name = "data";
  const std::string emptyGz = hdxtest::WriteArchive("raw", "gzip", {nothing});
  ArchiveMember inTar;
  inTar.name = "in.txt";
  inTar.data = "in";
  const std::string tarGz = hdxtest::WriteArchive("ustar", "gzip", {inTar});
  struct Case {
    const char* file;
    const std::string* bytes;
    std::vector<std::wstring> members;
  };
  // Zero-filled and empty streams are one member unless the name ends in ".tar.gz", in any case,
  // where they read as an empty tar; a real tar under ".gz" alone is one member named "t".
  const Case cases[] = {
      {"disc.iso.gz", &zerosGz, {L"disc.iso"}},
      {"disc.gz", &emptyGz, {L"disc"}},
      // Where the name says tar, zeros are an empty tar and so is nothing.
      {"disc.tar.gz", &zerosGz, {}},
      {"DISC.TAR.GZ", &zerosGz, {}},
      {"disc.tar.gz", &emptyGz, {}},
      {"t.tar.gz", &tarGz, {L"in.txt"}},
      // A tar under a bare name is one compressed file like any other.
      {"t.gz", &tarGz, {L"t"}},
  };
  hdxtest::TempDir dir;
  auto mgr = arctest::DefaultMgr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dir.Write(c.file, *c.bytes);
    const arctest::Listing listing = ListArchive(*mgr, dir.WFile(c.file));
    ASSERT_TRUE(listing.opened);
    std::vector<std::wstring> names;
    for (const arctest::Listed& m : listing.members) names.push_back(m.info.fileName);
    EXPECT_EQ(c.members, names);
    EXPECT_EQ(-1, listing.end);
    std::vector<std::wstring> fromMemory;
    // Listing from memory as the tar archiver, given only the file name, must give the same names
    // and the same -1 end.
    EXPECT_EQ(-1, fqx::ListArchiveInMemory(fqx::ARCHIVER_TAR, platform::DecodeOsName(c.file), c.bytes->data(),
                                           c.bytes->size(), [&](const fqx::INDIVIDUALINFO& info, uint32_t) {
                                             fromMemory.push_back(info.fileName);
                                             return true;
                                           }));
    EXPECT_EQ(c.members, fromMemory);
  }
}

TEST(FqxArcListing, FilesThatAreNoArchiveDoNotOpen) {
  hdxtest::TempDir dir;
  auto mgr = arctest::DefaultMgr();
  for (const char* file : {"text.zip", "text.gz", "text.7z", "text.tar", "text.rar", "text.lzh", "text.cab"}) {
    SCOPED_TRACE(file);
    // 3000 bytes of text under each archive extension must not open.
    dir.Write(file, std::string(3000, 't'));
    EXPECT_FALSE(ListArchive(*mgr, dir.WFile(file)).opened);
    // A failed open leaves the record free for the next archive.
    EXPECT_EQ(0u, mgr->GetArchiver(mgr->FindArchiver(dir.WFile(file)))->m_archiveHandle);
  }
  // A missing file does not open either.
  EXPECT_FALSE(ListArchive(*mgr, dir.WFile("missing.zip")).opened);
}

// Enumeration never follows a link, so neither does listing; a FIFO or
// device is not opened to find out what it is (a FIFO blocks, a tape
// rewinds).
TEST(FqxArcListing, OnlyRegularFilesAreOpened) {
  hdxtest::TempDir dir;
  ArchiveMember m;
  m.name = "secret.txt";
  m.data = "secret";
  ASSERT_EQ(0, mkdir(dir.File("outside").c_str(), 0700));
  dir.Write("outside/secret.zip", hdxtest::WriteArchive("zip", nullptr, {m}));
  dir.Write("outside/secret.gz", hdxtest::WriteArchive("raw", "gzip", {m}));
  ASSERT_EQ(0, symlink("outside/secret.zip", dir.File("innocent.zip").c_str()));
  ASSERT_EQ(0, symlink("outside/secret.gz", dir.File("innocent.gz").c_str()));
  ASSERT_EQ(0, symlink(dir.File("outside/secret.zip").c_str(), dir.File("innocent.exe").c_str()));
  ASSERT_EQ(0, symlink("/dev/null", dir.File("null.tar").c_str()));
  ASSERT_EQ(0, symlink("/dev/zero", dir.File("zero.exe").c_str()));
  ASSERT_EQ(0, mkfifo(dir.File("pipe.zip").c_str(), 0600));
  ASSERT_EQ(0, mkfifo(dir.File("pipe.gz").c_str(), 0600));
  ASSERT_EQ(0, mkfifo(dir.File("pipe.exe").c_str(), 0600));
  // The body's complaints come back as text; a finished run with empty text means no link, device
  // or FIFO was opened or claimed.
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    std::string wrong;
    auto mgr = arctest::DefaultMgr();
    for (const char* name : {"innocent.zip", "innocent.gz", "null.tar", "pipe.zip", "pipe.gz"})
      if (ListArchive(*mgr, dir.WFile(name)).opened) wrong += std::string(name) + " opened\n";
    // For ".exe" names FindArchiver would have to look at the contents, so these must be rejected
    // as well.
    for (const char* name : {"innocent.exe", "zero.exe", "pipe.exe"})
      if (mgr->FindArchiver(dir.WFile(name)) != -1) wrong += std::string(name) + " taken for an archive\n";
    return wrong;
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ("", run.text);
  auto mgr = arctest::DefaultMgr();
  EXPECT_TRUE(ListArchive(*mgr, dir.WFile("outside/secret.zip")).opened);
}

TEST(FqxArcListing, EmptyArchiveOpensWithNoMembers) {
  hdxtest::TempDir dir;
  auto mgr = arctest::DefaultMgr();
  for (const auto& [file, format] : {std::pair{"e.zip", "zip"}, std::pair{"e.7z", "7zip"}, std::pair{"e.tar", "pax"}}) {
    SCOPED_TRACE(file);
    dir.Write(file, hdxtest::WriteArchive(format, nullptr, {}));
    const arctest::Listing listing = ListArchive(*mgr, dir.WFile(file));
    EXPECT_TRUE(listing.opened);
    EXPECT_TRUE(listing.members.empty());
    EXPECT_EQ(-1, listing.end);
  }
}

TEST(FqxArcListing, ABrokenArchiveKeepsTheMembersBeforeTheBreak) {
  std::vector<ArchiveMember> members;
  uint32_t seed = 1;
  // Forty members of 4000 pseudo-random bytes each; each byte is the low byte of the linear
  // congruential seed shifted right by 16.
  for (int i = 0; i < 40; ++i) {
    ArchiveMember m;
    m.name = "m" + std::to_string(i);
    // Incompressible, so the cut lands among the members.
    for (int k = 0; k < 4000; ++k) {
      seed = seed * 1103515245u + 12345u;
      m.data.push_back(static_cast<char>(seed >> 16));
    }
    members.push_back(m);
  }
  std::string bytes = hdxtest::WriteArchive("pax", "gzip", members);
  // Halving the file cuts the gzip stream partway through the members, so listing gives more than
  // 5 but fewer than 40 and ends with a code ArcErrorName can name.
  bytes.resize(bytes.size() / 2);
  hdxtest::TempDir dir;
  dir.Write("cut.tar.gz", bytes);
  auto mgr = arctest::DefaultMgr();
  const arctest::Listing listing = ListArchive(*mgr, dir.WFile("cut.tar.gz"));
  ASSERT_TRUE(listing.opened);
  EXPECT_GT(listing.members.size(), 5u);
  EXPECT_LT(listing.members.size(), 40u);
  EXPECT_NE(-1, listing.end);
  EXPECT_NE(nullptr, fqx::ArcErrorName(listing.end)) << listing.end;
}

TEST(FqxArcListing, ListsFromMemory) {
  ArchiveMember a;
  a.name = "a.txt";
  a.data = "aaa";
  // Two members with the same name must both be listed.
  const std::string bytes = hdxtest::WriteArchive("7zip", nullptr, {a, a});
  std::vector<std::wstring> names;
  const int end = fqx::ListArchiveInMemory(fqx::ARCHIVER_SEVENZIP, L"a.7z", bytes.data(), bytes.size(),
                                           [&](const fqx::INDIVIDUALINFO& info, uint32_t attributes) {
                                             names.push_back(info.fileName);
                                             EXPECT_EQ(0x20u, attributes);
                                             return true;
                                           });
  // A full run ends with -1; asking the zip archiver to read the same 7z bytes gives
  // ERROR_NOT_ARC_FILE.
  EXPECT_EQ(-1, end);
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"a.txt"}), names);
  // Another archiver's formats do not read it.
  EXPECT_EQ(fqx::ERROR_NOT_ARC_FILE,
            fqx::ListArchiveInMemory(fqx::ARCHIVER_UNZIP, L"a.zip", bytes.data(), bytes.size(),
                                     [](const fqx::INDIVIDUALINFO&, uint32_t) { return true; }));
}

}  // namespace
