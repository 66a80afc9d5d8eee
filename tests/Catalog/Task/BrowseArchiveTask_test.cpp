/*
 * Scans temporary folders of real and fake archives with archive browsing on and checks the
 * catalog tree BrowseArchiveTask builds from their members. Archives become items of archive kind
 * whose members form a tree; folders made only for member paths are marked virtual, and archives
 * that cannot be opened stay files and leave error lines in the main window's log. ScanRun drives
 * each scan: archives are enabled, a folder chosen, the preset adjusted, standard tasks added,
 * then Run returns the outcome. Fake archivers installed through the manager's loader cover
 * running out of memory and members without times, and the last test checks the attribute and DOS
 * time helpers.
 */
#include "Catalog/Task/BrowseArchiveTask.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/ArchiveEntries.h"
#include "Catalog/Task/ReadFileModule.h"
#include "Catalog/Task/ScanHarness.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "libfqx/digest/fqx_digest.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "platform/temp_folder.h"
#include "support/archive_writer.h"
#include "support/guarded_child.h"
#include "support/log_capture.h"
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

// Sorts a copy, so trees listed in any order compare equal.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

bool HasLine(const std::vector<std::wstring>& lines, const std::wstring& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The member's path inside its archive, read from its ArchiveName extension, or "(none)" when the
// item has no such extension.
std::wstring MemberPath(const CatalogItem* item) {
  auto name = std::dynamic_pointer_cast<CatalogExtensionArchiveName>(item->FindExtension(L"ArchiveName"));
  return name ? name->GetEntryPath() : L"(none)";
}

// One scan of `dir` with archives looked into.
struct ArchiveScan {
  // setUp runs after the folder is chosen and before the standard tasks are added and the run
  // starts.
  explicit ArchiveScan(const hdxtest::TempDir& dir, std::function<void(ScanRun&)> setUp = nullptr) {
    run.UseArchives();
    run.ScanFolder(dir.path());
    if (setUp) setUp(run);
    run.AddStandardTasks();
    outcome = run.Run();
  }
  // The root folder of the catalog the scan built; valid while the ScanRun lives.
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
  // TreeLines gives each item's path and then 0 for a file, 1 for a folder and 2 for an archive,
  // as the expected lines pair them.
  EXPECT_EQ(Sorted({"plain.txt|0", "x.zip/a/b/c.txt|0", "x.zip/a/b|1", "x.zip/a|1", "x.zip/top.txt|0", "x.zip|2"}),
            Sorted(TreeLines(scan.Root())));

  const CatalogItem* a = ItemAt(scan.Root(), L"x.zip/a");
  const CatalogItem* b = ItemAt(scan.Root(), L"x.zip/a/b");
  const CatalogItem* c = ItemAt(scan.Root(), L"x.zip/a/b/c.txt");
  // The directory entry after its files made the virtual folder real.
  EXPECT_FALSE(a->m_state & ITEM_STATE_VIRTUAL);
  // b never had an entry of its own, so it stays virtual.
  EXPECT_TRUE(b->m_state & ITEM_STATE_VIRTUAL);
  // 0x10 is the directory attribute bit.
  EXPECT_EQ(0x10u, a->GetAttributes() & 0x10u);
  EXPECT_EQ(L"a/b/c.txt", MemberPath(c));
  EXPECT_EQ(3u, c->GetSize());
  // Local wall time as listed (Asia/Tokyo), no zone change; whole DOS seconds.
  platform::SYSTEMTIME st{};
  ASSERT_TRUE(platform::FileTimeToSystemTime(c->GetUpdateTime(), &st));
  EXPECT_EQ((std::vector<int>{2023, 11, 15, 7, 13, 20}),
            (std::vector<int>{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond}));
  // The member's creation time is taken from its update time.
  EXPECT_EQ(c->GetUpdateTime(), c->GetCreateTime());
  EXPECT_EQ(0u, c->GetAccessTime());
  // The archive gives no access time: absent on members, on the virtual
  // folder made for them and on the folder its entry made real.
  for (const CatalogItem* item : {a, b, c}) {
    EXPECT_FALSE(item->m_properties & ITEM_PROP_ACCESS_TIME) << platform::WideToUtf8Lossy(item->m_name.view());
    EXPECT_TRUE(item->m_properties & ITEM_PROP_UPDATE_TIME);
    EXPECT_TRUE(item->m_properties & ITEM_PROP_CREATE_TIME);
  }
  ASSERT_TRUE(platform::FileTimeToSystemTime(a->GetUpdateTime(), &st));
  EXPECT_EQ(2020, st.wYear);  // the entry's own time, not its file's

  const CatalogItem* zip = ItemAt(scan.Root(), L"x.zip");
  EXPECT_EQ(ITEM_KIND_ARCHIVE, zip->m_kind);
  EXPECT_EQ(platform::FILE_ATTRIBUTE_ARCHIVE, zip->GetAttributes());
  EXPECT_GT(zip->GetSize(), 0u);
  // c sits inside the archive, so it has an archive ancestor.
  EXPECT_TRUE(c->HasArchiveAncestor());
}

TEST(BrowseArchiveTask, FormatsAndNames) {
  hdxtest::TempDir dir;
  ArchiveMember japanese;
  japanese.wideName = L"日本語/名前.txt";
  japanese.data = "nihongo";
  // The member name is written in CP932, and the expected line shows it read back as wide text.
  dir.Write("cp932.zip", WriteArchive("zip", nullptr, {japanese}, "hdrcharset=CP932"));
  // Members listed only under nested paths produce the folders d1 and d1/d2 without entries of
  // their own.
  dir.Write("t.tar.gz", WriteArchive("pax", "gzip", {MemberFile("d1/d2/deep.txt", "deep"), MemberFile("x", "x")}));
  dir.Write("s.7z", WriteArchive("7zip", nullptr, {MemberFolder("f"), MemberFile("f/in.bin", "in")}));
  ArchiveScan scan(dir);
  EXPECT_EQ(Outcome::Completed, scan.outcome);
  EXPECT_EQ(Sorted({"cp932.zip/日本語/名前.txt|0", "cp932.zip/日本語|1", "cp932.zip|2", "s.7z/f/in.bin|0",
                    "s.7z/f|1", "s.7z|2", "t.tar.gz/d1/d2/deep.txt|0", "t.tar.gz/d1/d2|1", "t.tar.gz/d1|1",
                    "t.tar.gz/x|0", "t.tar.gz|2"}),
            Sorted(TreeLines(scan.Root())));
  // The member path keeps the decoded name.
  EXPECT_EQ(L"日本語/名前.txt", MemberPath(ItemAt(scan.Root(), L"cp932.zip/日本語/名前.txt")));
}

TEST(BrowseArchiveTask, ArchivesThatDoNotListStayFiles) {
  hdxtest::TempDir dir;
  // An archive with no members still becomes an archive, just with no children.
  dir.Write("empty.zip", WriteArchive("zip", nullptr, {}));
  // Not an archive at all: it stays a file and leaves an open-error line.
  dir.Write("junk.zip", "this is no zip file at all");
  // Cut in the middle: the members before the cut stay.
  std::vector<ArchiveMember> members;
  uint32_t seed = 7;
  for (int i = 0; i < 40; ++i) {
    // Pseudo-random bytes from a fixed seed, so the compressed stream stays large and cutting it
    // in half ends partway through the members.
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
  // Between 5 and 40 children: the members listed before the cut were kept.
  EXPECT_GT(cutFolder->Children().size(), 5u);
  EXPECT_LT(cutFolder->Children().size(), 40u);

  const auto& lines = scan.run.mainWindow.lines;
  EXPECT_TRUE(HasLine(lines, L"error: 書庫ファイルを開けませんでした (" + dir.WFile("junk.zip") + L")"));
  // The cut shows as a FindNext error whose bracketed detail is not fixed, so only the start and
  // the end of the line are matched.
  const auto findNext = std::find_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
    return line.starts_with(L"error: 書庫エラー [FindNext] [") && line.ends_with(L"] (" + dir.WFile("cut.tar.gz") + L")");
  });
  EXPECT_NE(lines.end(), findNext);
}

// The lines of a scan that tell what became of each file: the tree with
// each file's MD5 (or "-"), then the error lines of the log panel.
std::string ScanReport(const std::string& root) {
  // Scans with MD5 requested both for files and for archive members.
  ScanRun run;
  run.UseArchives();
  run.preset.HashMD5 = 1;
  run.preset.ArchiveOptionHash = 1;
  run.ScanFolder(root);
  run.AddStandardTasks();
  // An incomplete run gives one line instead of a tree.
  if (run.Run() != Outcome::Completed) return "not completed\n";
  std::vector<std::string> lines = TreeLines(*run.Context().catalog->GetRootFolder());
  for (std::string& line : lines) {
    // The path before '|' is turned back into a wide path to find the item whose MD5 is appended,
    // "-" when it has none.
    const CatalogItem* item = ItemAt(*run.Context().catalog->GetRootFolder(),
                                     platform::DecodeOsName(line.substr(0, line.find('|'))));
    const std::wstring md5 = item ? item->GetMd5() : L"";
    line += " " + (md5.empty() ? std::string("-") : platform::EncodeOsName(md5));
  }
  std::string report;
  for (const std::string& line : Sorted(lines)) report += line + "\n";
  // Only the log's error lines are appended, after the sorted tree.
  for (const std::wstring& line : run.mainWindow.lines)
    if (line.starts_with(L"error:")) report += platform::EncodeOsName(line) + "\n";
  return report;
}

TEST(BrowseArchiveTask, OnlyRegularFilesAreListedAsArchives) {
  hdxtest::TempDir dir;
  ASSERT_EQ(0, mkdir(dir.File("outside").c_str(), 0700));
  ASSERT_EQ(0, mkdir(dir.File("scanned").c_str(), 0700));
  dir.Write("outside/secret.zip", WriteArchive("zip", nullptr, {MemberFile("secret.txt", "secret")}));
  dir.Write("scanned/real.zip", WriteArchive("zip", nullptr, {MemberFile("m.txt", "abc")}));
  // Symlinks to a zip outside the scanned folder and to system files, plus FIFOs, all named like
  // archives; none of them may be opened as one.
  ASSERT_EQ(0, symlink("../outside/secret.zip", dir.File("scanned/innocent.zip").c_str()));
  ASSERT_EQ(0, symlink("/etc/passwd", dir.File("scanned/passwd.zip").c_str()));
  ASSERT_EQ(0, symlink("/dev/zero", dir.File("scanned/zero.gz").c_str()));
  ASSERT_EQ(0, mkfifo(dir.File("scanned/pipe.zip").c_str(), 0600));
  ASSERT_EQ(0, mkfifo(dir.File("scanned/pipe.tar.gz").c_str(), 0600));
  // Made in the parent, so the child's scan leaves nothing behind.
  ASSERT_FALSE(platform::ProcessTempFolder().Path().empty());
  // Opening the FIFOs would wait for a writer for ever.
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] { return ScanReport(dir.File("scanned")); });
  // The child finished within the guard, so no entry blocked the scan.
  EXPECT_TRUE(run.finished);
  // Every special entry stays a file with no MD5, so none was read; only real.zip is listed and
  // its member hashed.
  EXPECT_EQ(
      "innocent.zip|0 -\n"
      "passwd.zip|0 -\n"
      "pipe.tar.gz|0 -\n"
      "pipe.zip|0 -\n"
      "real.zip/m.txt|0 900150983cd24fb0d6963f7d28e17f72\n"
      "real.zip|2 " + fqx::GetFileMd5(dir.WFile("scanned/real.zip").c_str()) + "\n"
      "zero.gz|0 -\n",
      run.text);
}

TEST(BrowseArchiveTask, BareCompressedFilesAreOneMemberEmptyOrNot) {
  hdxtest::TempDir dir;
  // A disc image begins with zeros, which only a tar name may read as an
  // empty tar; several empty ".gz" files come with every system's manuals.
  const std::string zeros(70000, '\0');
  // "raw" writes a bare compressed stream holding one member.
  dir.Write("disc.img.gz", WriteArchive("raw", "gzip", {MemberFile("data", zeros)}));
  dir.Write("empty.gz", WriteArchive("raw", "gzip", {MemberFile("data", "")}));
  dir.Write("e.tar.gz", WriteArchive("raw", "gzip", {MemberFile("data", zeros)}));
  auto md5 = [&](const char* name) { return fqx::GetFileMd5(dir.WFile(name).c_str()); };
  // The member takes the file's name less ".gz"; e.tar.gz lists no member, and the empty stream
  // still yields a member with a digest.
  EXPECT_EQ("disc.img.gz/disc.img|0 " + fqx::GetMemoryMd5(zeros.data(), static_cast<int>(zeros.size())) + "\n" +
                "disc.img.gz|2 " + md5("disc.img.gz") + "\n" +
                "e.tar.gz|2 " + md5("e.tar.gz") + "\n" +
                "empty.gz/empty|0 d41d8cd98f00b204e9800998ecf8427e\n" +
                "empty.gz|2 " + md5("empty.gz") + "\n",
            ScanReport(dir.path()));
}

TEST(BrowseArchiveTask, SecondEntryForAFolderIsDropped) {
  hdxtest::TempDir dir;
  // The second "a/" entry repeats a folder already made.
  dir.Write("twice.zip", WriteArchive("zip", nullptr, {MemberFolder("a/"), MemberFile("a/f", "f"), MemberFolder("a/")}));
  hdxtest::LogCapture log;
  ArchiveScan scan(dir);
  // The duplicate adds nothing to the tree but is reported both to the window and to the log.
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
    // File name patterns such as *.txt apply to members, path patterns such as /photos/ do not, so
    // other/c.jpg stays and notes, left with no member, gets no folder.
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
  // 5 << 30 is 5 GiB, more than 32 bits hold.
  huge.sparseSize = int64_t{5} << 30;
  dir.Write("big.tar", WriteArchive("pax", nullptr, {huge}));
  dir.Write("secret.zip",
            WriteArchive("zip", nullptr, {MemberFile("secret.txt", "hidden")}, "zip:encryption=zipcrypt", "pw"));
  ArchiveScan scan(dir);
  EXPECT_EQ(Outcome::Completed, scan.outcome);
  // The member's size reads back in full, not cut to 32 bits.
  EXPECT_EQ(uint64_t{5} << 30, ItemAt(scan.Root(), L"big.tar/huge.bin")->GetSize());
  // The encrypted member carries kEncryptedMemberAttribute in the 0x4000 bit.
  EXPECT_EQ(kEncryptedMemberAttribute, ItemAt(scan.Root(), L"secret.zip/secret.txt")->GetAttributes() & 0x4000u);
}

TEST(BrowseArchiveTask, IdsStayUniqueAndArchivesGetFreshOnes) {
  hdxtest::TempDir dir;
  dir.Write("a.txt", "a");
  dir.Write("b.zip", WriteArchive("zip", nullptr, {MemberFile("x/y.txt", "y"), MemberFile("z.txt", "z")}));
  dir.Write("c.txt", "c");
  ArchiveScan scan(dir);
  std::vector<uint32_t> ids;
  // Walks the whole tree, recording each id and checking that every item points to the scanned
  // catalog.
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
  // Sorted ids with no equal neighbours mean no id was given twice.
  EXPECT_EQ(sorted.end(), std::adjacent_find(sorted.begin(), sorted.end()));
  // The archive and its tree were numbered after the enumeration, the
  // archive first, then its members in tree order.
  const CatalogItem* zip = ItemAt(scan.Root(), L"b.zip");
  EXPECT_GT(zip->m_id, ItemAt(scan.Root(), L"c.txt")->m_id);
  EXPECT_EQ(zip->m_id + 1, ItemAt(scan.Root(), L"b.zip/x")->m_id);
  EXPECT_EQ(zip->m_id + 2, ItemAt(scan.Root(), L"b.zip/x/y.txt")->m_id);
  EXPECT_EQ(zip->m_id + 3, ItemAt(scan.Root(), L"b.zip/z.txt")->m_id);
  // Four ids were used from the archive on, so the catalog's next id is the archive's plus four.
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
  // Cancels during the progress report in which the engine's current index is 1.
  run.dialog.onProgress = [&] {
    if (run.Engine().GetCurrentIndex() == 1) run.Engine().Cancel();
  };
  EXPECT_EQ(Outcome::Cancelled, run.Run());
  int archives = 0;
  for (const CatalogItemPtr& item : run.Context().catalog->GetRootFolder()->Children())
    if (item->m_kind == ITEM_KIND_ARCHIVE) ++archives;
  // Only the archive opened before the cancel became one; the rest stay files.
  EXPECT_EQ(1, archives);
}

// An archiver whose listing runs out of memory at its third member.
struct StarvingArchiver {
  // Counters of opens, closes and listed members; members counts across findFirst and findNext
  // together.
  int opens = 0, closes = 0, members = 0;
  fqx::FqxPtr<fqx::FqxArcMgr> Manager() {
    fqx::FqxPtr<fqx::FqxArcMgr> manager = fqx::FqxAdopt(fqx::CreateFqxArcMgr(FQX_HERE));
    // The loader gives the manager a library whose entry points are the lambdas below, whatever
    // path and name it is asked for.
    manager->SetLoader([this](const std::wstring&, const std::string&) {
      auto library = std::make_unique<fqx::FqxArcLibrary>();
      fqx::FqxArcEntryPoints& e = library->entries;
      e.openArchive = [this](const std::wstring&, int) -> fqx::FqxArcHandle { return ++opens; };
      e.closeArchive = [this](fqx::FqxArcHandle) { return ++closes, 0; };
      auto next = [this](fqx::INDIVIDUALINFO* info) {
        // The third member listed throws bad_alloc, after two members were filled in.
        if (++members == 3) throw std::bad_alloc();
        info->fileName = L"m" + std::to_wstring(members) + L".txt";
        return 0;
      };
      e.findFirst = [next](fqx::FqxArcHandle, const std::wstring&, fqx::INDIVIDUALINFO* info) { return next(info); };
      e.findNext = [next](fqx::FqxArcHandle, fqx::INDIVIDUALINFO* info) { return next(info); };
      e.getAttribute = [](fqx::FqxArcHandle) { return 0x20; };
      return library;
    });
    // Registered for zip, so many.zip is handed to this archiver.
    manager->AddArchiver(L"starving", "", L"zip", fqx::ARCHIVER_ZIP);
    return manager;
  }
};

TEST(BrowseArchiveTask, RunningOutOfMemoryWhileListingFailsTheRun) {
  hdxtest::TempDir dir;
  dir.Write("many.zip", "members beyond what memory holds");
  dir.Write("plain.txt", "p");
  StarvingArchiver archiver;
  fqx::FqxPtr<fqx::FqxArcMgr> manager = archiver.Manager();
  ScanRun run;
  run.preset.EnableBrowseArchive = 1;
  run.preset.HashMD5 = 1;
  run.ScanFolder(dir.path());
  run.Context().arcMgr = manager.get();
  run.AddStandardTasks();
  // The bad_alloc ends the whole run as Failed, with the out-of-memory text as its failure.
  EXPECT_EQ(Outcome::Failed, run.Run());
  EXPECT_EQ(L"メモリが足りません", run.Engine().GetFailure());
  const auto& lines = run.mainWindow.lines;
  // The failure line appears once, not once for each place that saw it.
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), L"error: メモリが足りません"));
  EXPECT_TRUE(HasLine(lines, L"カタログの作成に失敗しました"));
  EXPECT_EQ(1, archiver.opens);
  // One open for many.zip, and its handle is closed even though listing threw.
  EXPECT_EQ(1, archiver.closes);
  // The file stays a file, and no file was read after the failure.
  EXPECT_EQ(Sorted({"many.zip|0", "plain.txt|0"}), Sorted(TreeLines(*run.Context().catalog->GetRootFolder())));
  EXPECT_TRUE(ItemAt(*run.Context().catalog->GetRootFolder(), L"plain.txt")->GetMd5().empty());
}

// An archiver that lists members without any time.
fqx::FqxPtr<fqx::FqxArcMgr> TimelessArchiver(std::vector<std::pair<std::wstring, uint32_t>> members) {
  fqx::FqxPtr<fqx::FqxArcMgr> manager = fqx::FqxAdopt(fqx::CreateFqxArcMgr(FQX_HERE));
  manager->SetLoader([members](const std::wstring&, const std::string&) {
    auto library = std::make_unique<fqx::FqxArcLibrary>();
    // Position shared by the entry points of one library; openArchive resets it so every open
    // lists from the first member.
    auto at = std::make_shared<size_t>(0);
    fqx::FqxArcEntryPoints& e = library->entries;
    e.openArchive = [at](const std::wstring&, int) -> fqx::FqxArcHandle {
      *at = 0;
      return 1;
    };
    e.closeArchive = [](fqx::FqxArcHandle) { return 0; };
    auto next = [members, at](fqx::INDIVIDUALINFO* info) {
      // -1 after the last member ends the listing.
      if (*at >= members.size()) return -1;
      *info = fqx::INDIVIDUALINFO();
      info->fileName = members[(*at)++].first;
      return 0;
    };
    e.findFirst = [next](fqx::FqxArcHandle, const std::wstring&, fqx::INDIVIDUALINFO* info) { return next(info); };
    e.findNext = [next](fqx::FqxArcHandle, fqx::INDIVIDUALINFO* info) { return next(info); };
    // Reads the attribute of the member just returned, at *at - 1.
    e.getAttribute = [members, at](fqx::FqxArcHandle) { return static_cast<int>(members[*at - 1].second); };
    return library;
  });
  manager->AddArchiver(L"timeless", "", L"zip", fqx::ARCHIVER_ZIP);
  return manager;
}

// Times the archive does not give are absent on everything made from its
// members, so nothing shows 1601/01/01.
TEST(BrowseArchiveTask, TimesTheArchiveDoesNotGiveAreAbsent) {
  hdxtest::TempDir dir;
  dir.Write("t.zip", "listed by the fake archiver");
  // 0x20 marks the files and 0x10 the folder entry d/; v gets a folder with no entry of its own.
  fqx::FqxPtr<fqx::FqxArcMgr> manager = TimelessArchiver({{L"v/f.txt", 0x20}, {L"d/", 0x10}, {L"d/g.txt", 0x20}});
  ScanRun run;
  run.preset.EnableBrowseArchive = 1;
  run.ScanFolder(dir.path());
  run.Context().arcMgr = manager.get();
  run.AddStandardTasks();
  ASSERT_EQ(Outcome::Completed, run.Run());
  CatalogFolder& root = *run.Context().catalog->GetRootFolder();
  EXPECT_EQ(Sorted({"t.zip/d/g.txt|0", "t.zip/d|1", "t.zip/v/f.txt|0", "t.zip/v|1", "t.zip|2"}),
            Sorted(TreeLines(root)));
  constexpr uint32_t kTimes = ITEM_PROP_CREATE_TIME | ITEM_PROP_ACCESS_TIME | ITEM_PROP_UPDATE_TIME;
  for (const wchar_t* path : {L"t.zip/v", L"t.zip/v/f.txt", L"t.zip/d", L"t.zip/d/g.txt"}) {
    const CatalogItem* item = ItemAt(root, path);
    ASSERT_NE(nullptr, item) << platform::WideToUtf8Lossy(path);
    EXPECT_EQ(0u, item->m_properties & kTimes) << platform::WideToUtf8Lossy(path);
  }
  // The archive itself keeps the times of its file.
  EXPECT_EQ(kTimes, ItemAt(root, L"t.zip")->m_properties & kTimes);
}

TEST(ArchiveEntries, AttributesAndDosTimes) {
  // 0x37 is kept as is; 0x60 becomes 0x4020, the 0x20 bit kept and 0x40 moved to 0x4000; 0x8, 0x80
  // and 0x100 are all dropped.
  EXPECT_EQ(0x37u, ArchiveMemberAttributes(0x37));
  EXPECT_EQ(0x4020u, ArchiveMemberAttributes(0x60));
  EXPECT_EQ(0x0u, ArchiveMemberAttributes(0x8 | 0x80 | 0x100));
  platform::SYSTEMTIME st{};
  // DOS date: year field 43 counted from 1980, month 3, day 24; time: hour 13, minute 5 and
  // seconds field 7, counted in two-second steps, so 14.
  ASSERT_TRUE(platform::FileTimeToSystemTime(DosDateTimeToFileTime((43 << 9) | (3 << 5) | 24, (13 << 11) | (5 << 5) | 7),
                                             &st));
  EXPECT_EQ((std::vector<int>{2023, 3, 24, 13, 5, 14}),
            (std::vector<int>{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond}));
  // An invalid date gives 0 rather than a time.
  EXPECT_EQ(0u, DosDateTimeToFileTime((43 << 9) | (13 << 5) | 1, 0));  // month 13
}

}  // namespace
}  // namespace hdx::MakeCatalog
