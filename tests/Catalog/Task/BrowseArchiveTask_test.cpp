#include "Catalog/Task/BrowseArchiveTask.h"

#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/ArchiveEntries.h"
#include "Catalog/Task/ArchiveWriter.h"
#include "Catalog/Task/ReadFileModule.h"
#include "Catalog/Task/ScanHarness.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "support/library_log_capture.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ArchiveMember;
using hdxtest::ItemAt;
using hdxtest::MemberFile;
using hdxtest::MemberFolder;
using hdxtest::ScanRun;
using hdxtest::TreeLines;
using hdxtest::WriteArchive;
using Outcome = CMakeCatalogThread2::Outcome;

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

bool HasLine(const std::vector<std::wstring>& lines, const std::wstring& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::wstring MemberPath(const CatalogItem* item) {
  auto name = std::dynamic_pointer_cast<CatalogExtensionArchiveName>(item->FindExtension(L"ArchiveName"));
  return name ? name->GetEntryPath() : L"(none)";
}

// One scan of `dir` with archives looked into.
struct ArchiveScan {
  explicit ArchiveScan(const hdxtest::TempDir& dir, std::function<void(ScanRun&)> setUp = nullptr) {
    run.UseArchives();
    run.ScanFolder(dir.path());
    if (setUp) setUp(run);
    run.AddStandardTasks();
    outcome = run.Run();
  }
  CatalogFolder& Root() { return *run.Context().catalog->GetRootFolder(); }
  ScanRun run;
  Outcome outcome;
};

TEST(BrowseArchiveTask, MembersBecomeATreeWithVirtualFolders) {
  hdxtest::ScopedTimeZone zone;  // zip keeps local wall times, written and read in Tokyo
  hdxtest::TempDir dir;
  ArchiveMember dirEntry = MemberFolder("a/");
  dirEntry.mtime = 1600000000;
  dir.Write("x.zip", WriteArchive("zip", nullptr,
                                  {MemberFile("a/b/c.txt", "ccc"), dirEntry, MemberFile("top.txt", "t")}));
  dir.Write("plain.txt", "not an archive");
  ArchiveScan scan(dir);
  EXPECT_EQ(Outcome::Completed, scan.outcome);
  EXPECT_EQ(Sorted({"plain.txt|0", "x.zip/a/b/c.txt|0", "x.zip/a/b|1", "x.zip/a|1", "x.zip/top.txt|0", "x.zip|2"}),
            Sorted(TreeLines(scan.Root())));

  const CatalogItem* a = ItemAt(scan.Root(), L"x.zip/a");
  const CatalogItem* b = ItemAt(scan.Root(), L"x.zip/a/b");
  const CatalogItem* c = ItemAt(scan.Root(), L"x.zip/a/b/c.txt");
  // The directory entry after its files made the virtual folder real.
  EXPECT_FALSE(a->m_state & ITEM_STATE_VIRTUAL);
  EXPECT_TRUE(b->m_state & ITEM_STATE_VIRTUAL);
  EXPECT_EQ(0x10u, a->GetAttributes() & 0x10u);
  EXPECT_EQ(L"a/b/c.txt", MemberPath(c));
  EXPECT_EQ(3u, c->GetSize());
  // Local wall time as listed (Asia/Tokyo), no zone change; whole DOS seconds.
  platform::SYSTEMTIME st{};
  ASSERT_TRUE(platform::FileTimeToSystemTime(c->GetUpdateTime(), &st));
  EXPECT_EQ((std::vector<int>{2023, 11, 15, 7, 13, 20}),
            (std::vector<int>{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond}));
  EXPECT_EQ(c->GetUpdateTime(), c->GetCreateTime());
  EXPECT_EQ(0u, c->GetAccessTime());
  ASSERT_TRUE(platform::FileTimeToSystemTime(a->GetUpdateTime(), &st));
  EXPECT_EQ(2020, st.wYear);  // the entry's own time, not its file's

  const CatalogItem* zip = ItemAt(scan.Root(), L"x.zip");
  EXPECT_EQ(ITEM_KIND_ARCHIVE, zip->m_kind);
  EXPECT_EQ(platform::FILE_ATTRIBUTE_ARCHIVE, zip->GetAttributes());
  EXPECT_GT(zip->GetSize(), 0u);
  EXPECT_TRUE(c->HasArchiveAncestor());
}

TEST(BrowseArchiveTask, FormatsAndNames) {
  hdxtest::TempDir dir;
  ArchiveMember japanese;
  japanese.wideName = L"日本語/名前.txt";
  japanese.data = "nihongo";
  dir.Write("cp932.zip", WriteArchive("zip", nullptr, {japanese}, "hdrcharset=CP932"));
  dir.Write("t.tar.gz", WriteArchive("pax", "gzip", {MemberFile("d1/d2/deep.txt", "deep"), MemberFile("x", "x")}));
  dir.Write("s.7z", WriteArchive("7zip", nullptr, {MemberFolder("f"), MemberFile("f/in.bin", "in")}));
  ArchiveScan scan(dir);
  EXPECT_EQ(Outcome::Completed, scan.outcome);
  EXPECT_EQ(Sorted({"cp932.zip/日本語/名前.txt|0", "cp932.zip/日本語|1", "cp932.zip|2", "s.7z/f/in.bin|0",
                    "s.7z/f|1", "s.7z|2", "t.tar.gz/d1/d2/deep.txt|0", "t.tar.gz/d1/d2|1", "t.tar.gz/d1|1",
                    "t.tar.gz/x|0", "t.tar.gz|2"}),
            Sorted(TreeLines(scan.Root())));
  EXPECT_EQ(L"日本語/名前.txt", MemberPath(ItemAt(scan.Root(), L"cp932.zip/日本語/名前.txt")));
}

TEST(BrowseArchiveTask, ArchivesThatDoNotListStayFiles) {
  hdxtest::TempDir dir;
  dir.Write("empty.zip", WriteArchive("zip", nullptr, {}));
  dir.Write("junk.zip", "this is no zip file at all");
  // Cut in the middle: the members before the cut stay.
  std::vector<ArchiveMember> members;
  uint32_t seed = 7;
  for (int i = 0; i < 40; ++i) {
    ArchiveMember m = MemberFile("m" + std::to_string(i), "");
    for (int k = 0; k < 4000; ++k) {
      seed = seed * 1103515245u + 12345u;
      m.data.push_back(static_cast<char>(seed >> 16));
    }
    members.push_back(m);
  }
  std::string cut = WriteArchive("pax", "gzip", members);
  cut.resize(cut.size() / 2);
  dir.Write("cut.tar.gz", cut);
  ArchiveScan scan(dir);
  EXPECT_EQ(Outcome::Completed, scan.outcome);

  EXPECT_EQ(ITEM_KIND_ARCHIVE, ItemAt(scan.Root(), L"empty.zip")->m_kind);
  EXPECT_TRUE(static_cast<CatalogFolder*>(ItemAt(scan.Root(), L"empty.zip"))->Children().empty());
  EXPECT_EQ(ITEM_KIND_FILE, ItemAt(scan.Root(), L"junk.zip")->m_kind);
  const auto* cutFolder = static_cast<CatalogFolder*>(ItemAt(scan.Root(), L"cut.tar.gz"));
  ASSERT_EQ(ITEM_KIND_ARCHIVE, cutFolder->m_kind);
  EXPECT_GT(cutFolder->Children().size(), 5u);
  EXPECT_LT(cutFolder->Children().size(), 40u);

  const auto& lines = scan.run.mainWindow.lines;
  EXPECT_TRUE(HasLine(lines, L"error: 書庫ファイルを開けませんでした (" + dir.WFile("junk.zip") + L")"));
  const auto findNext = std::find_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
    return line.starts_with(L"error: 書庫エラー [FindNext] [") && line.ends_with(L"] (" + dir.WFile("cut.tar.gz") + L")");
  });
  EXPECT_NE(lines.end(), findNext);
}

TEST(BrowseArchiveTask, SecondEntryForAFolderIsDropped) {
  hdxtest::TempDir dir;
  dir.Write("twice.zip", WriteArchive("zip", nullptr, {MemberFolder("a/"), MemberFile("a/f", "f"), MemberFolder("a/")}));
  hdxtest::LibraryLogCapture log;
  ArchiveScan scan(dir);
  EXPECT_EQ(Sorted({"twice.zip/a/f|0", "twice.zip/a|1", "twice.zip|2"}), Sorted(TreeLines(scan.Root())));
  EXPECT_TRUE(HasLine(scan.run.mainWindow.lines,
                      L"error: エントリに失敗しました [a] (" + dir.WFile("twice.zip") + L")"));
  EXPECT_TRUE(HasLine(log.Lines(), L"EntryArchiveDir: 多重フォルダ [a]"));
}

TEST(BrowseArchiveTask, NamePatternsApplyInsideArchivesPathPatternsDoNot) {
  hdxtest::TempDir dir;
  dir.Write("m.zip", WriteArchive("zip", nullptr, {MemberFile("photos/a.jpg", "j"), MemberFile("notes/b.txt", "t"),
                                                   MemberFile("other/c.jpg", "c")}));
  ArchiveScan scan(dir, [](ScanRun& run) {
    run.preset.ExcludeFilter = {L"*.txt"};
    run.preset.InputFilter = {L"/photos/"};
  });
  EXPECT_EQ(Outcome::Completed, scan.outcome);
  EXPECT_EQ(Sorted({"m.zip/other/c.jpg|0", "m.zip/other|1", "m.zip/photos/a.jpg|0", "m.zip/photos|1", "m.zip|2"}),
            Sorted(TreeLines(scan.Root())));
}

TEST(BrowseArchiveTask, MembersKeepSizesBeyondFourGiBAndEncryptionShows) {
  hdxtest::TempDir dir;
  ArchiveMember huge = MemberFile("huge.bin", "end");
  huge.sparseSize = int64_t{5} << 30;
  dir.Write("big.tar", WriteArchive("pax", nullptr, {huge}));
  dir.Write("secret.zip",
            WriteArchive("zip", nullptr, {MemberFile("secret.txt", "hidden")}, "zip:encryption=zipcrypt", "pw"));
  ArchiveScan scan(dir);
  EXPECT_EQ(Outcome::Completed, scan.outcome);
  EXPECT_EQ(uint64_t{5} << 30, ItemAt(scan.Root(), L"big.tar/huge.bin")->GetSize());
  EXPECT_EQ(kEncryptedMemberAttribute, ItemAt(scan.Root(), L"secret.zip/secret.txt")->GetAttributes() & 0x4000u);
}

TEST(BrowseArchiveTask, IdsStayUniqueAndArchivesGetFreshOnes) {
  hdxtest::TempDir dir;
  dir.Write("a.txt", "a");
  dir.Write("b.zip", WriteArchive("zip", nullptr, {MemberFile("x/y.txt", "y"), MemberFile("z.txt", "z")}));
  dir.Write("c.txt", "c");
  ArchiveScan scan(dir);
  std::vector<uint32_t> ids;
  std::function<void(const CatalogFolder&)> collect = [&](const CatalogFolder& f) {
    for (const CatalogItemPtr& c : f.Children()) {
      ids.push_back(c->m_id);
      EXPECT_EQ(scan.run.Context().catalog.get(), c->m_catalog) << platform::EncodeOsName(c->m_name);
      if (c->IsFolderKind()) collect(static_cast<const CatalogFolder&>(*c));
    }
  };
  collect(scan.Root());
  std::vector<uint32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
  // The archive and its tree were numbered after the enumeration, the
  // archive first, then its members in tree order.
  const CatalogItem* zip = ItemAt(scan.Root(), L"b.zip");
  EXPECT_GT(zip->m_id, ItemAt(scan.Root(), L"c.txt")->m_id);
  EXPECT_EQ(zip->m_id + 1, ItemAt(scan.Root(), L"b.zip/x")->m_id);
  EXPECT_EQ(zip->m_id + 2, ItemAt(scan.Root(), L"b.zip/x/y.txt")->m_id);
  EXPECT_EQ(zip->m_id + 3, ItemAt(scan.Root(), L"b.zip/z.txt")->m_id);
  EXPECT_EQ(zip->m_id + 4, scan.run.Context().catalog->m_nextItemId);
}

TEST(BrowseArchiveTask, CancelOpensNoFurtherArchive) {
  hdxtest::TempDir dir;
  for (int i = 0; i < 5; ++i)
    dir.Write("a" + std::to_string(i) + ".zip", WriteArchive("zip", nullptr, {MemberFile("m.txt", "m")}));
  ScanRun run;
  run.UseArchives();
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  run.dialog.onProgress = [&] {
    if (run.Engine().GetCurrentIndex() == 1) run.Engine().Cancel();
  };
  EXPECT_EQ(Outcome::Cancelled, run.Run());
  int archives = 0;
  for (const CatalogItemPtr& item : run.Context().catalog->GetRootFolder()->Children())
    if (item->m_kind == ITEM_KIND_ARCHIVE) ++archives;
  EXPECT_EQ(1, archives);
}

TEST(ArchiveEntries, AttributesAndDosTimes) {
  EXPECT_EQ(0x37u, ArchiveMemberAttributes(0x37));
  EXPECT_EQ(0x4020u, ArchiveMemberAttributes(0x60));
  EXPECT_EQ(0x0u, ArchiveMemberAttributes(0x8 | 0x80 | 0x100));
  platform::SYSTEMTIME st{};
  ASSERT_TRUE(platform::FileTimeToSystemTime(DosDateTimeToFileTime((43 << 9) | (3 << 5) | 24, (13 << 11) | (5 << 5) | 7),
                                             &st));
  EXPECT_EQ((std::vector<int>{2023, 3, 24, 13, 5, 14}),
            (std::vector<int>{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond}));
  EXPECT_EQ(0u, DosDateTimeToFileTime((43 << 9) | (13 << 5) | 1, 0));  // month 13
}

}  // namespace
}  // namespace hdx::MakeCatalog
