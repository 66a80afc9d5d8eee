/*
 * Each test builds a folder tree under a temporary directory, runs the standard scan tasks through
 * the ScanRun harness, and inspects the resulting catalog tree, counters, log lines and failure
 * text. TreeLines flattens the tree into sorted "path|kind" strings, where folders end in "|1" and
 * everything else in "|0", so a whole tree can be compared at once. Further tests call the
 * root-identity and listing-error helpers directly, with no scan at all. The last test checks the
 * shell name comparison on its own.
 */
#include "Catalog/Task/EnumFileTask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "Catalog/Task/ScanHarness.h"
#include "Catalog/Task/ScanRoot.h"
#include "Catalog/Task/ShellOrder.h"
#include "libfqx/shell/fqx_mount_table.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "support/no_dac_override.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ItemAt;
using hdxtest::ScanRun;
using hdxtest::ScopedNoDacOverride;
using hdxtest::TreeLines;
using Outcome = CMakeCatalogThread2::Outcome;

void MakeFolder(const hdxtest::TempDir& dir, const std::string& name) {
  // An ASSERT inside a void helper only leaves the helper. The calling test goes on, with a fatal
  // failure recorded that names the folder.
  ASSERT_EQ(0, mkdir(dir.File(name).c_str(), 0755)) << name;
}

// A chain of folders, each name 200 bytes long, with "deep.txt" at the end:
// far past 259 characters, and with enough levels past what one system call
// takes. Made and removed through descriptors, as the path is too long
// for anything else.
class DeepChain {
 public:
  // Each level is made with mkdirat and entered with openat on the previous descriptor, and only
  // then is the parent closed. A failed open ends the loop with fd below zero, so Made() stays
  // false. For 21 levels the relative path is 21 × 201 = 4221 bytes before the base is even added.
  DeepChain(const std::string& base, int levels) : m_base(base), m_levels(levels) {
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
      mkdirat(fd, Name(i).c_str(), 0755);
      const int next = openat(fd, Name(i).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      fd = next;
    }
    if (fd >= 0) {
      const int file = openat(fd, "deep.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (file >= 0) {
        // m_made is set only when all four bytes of deep.txt were written, so a partial chain
        // never passes the test's ASSERT.
        m_made = write(file, "deep", 4) == 4;
        close(file);
      }
      close(fd);
    }
  }
  // Cleanup starts from a fresh descriptor on the base. Remove closes every descriptor it is
  // given, including this one.
  ~DeepChain() { Remove(open(m_base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), 0); }
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;

  bool Made() const { return m_made; }
  // Each name is 199 copies of a letter followed by "d", 200 bytes in all. The letter cycles by
  // level: level 0 gives 'a', level 20 gives 'u', and level 26 would give 'a' again.
  static std::string Name(int level) { return std::string(199, static_cast<char>('a' + level % 26)) + "d"; }
  // The result is relative to the scanned root, with no leading slash, in the form ItemAt and
  // TreeLines use.
  std::wstring CatalogPath() const {
    std::wstring path;
    for (int i = 0; i < m_levels; ++i) path += platform::DecodeOsName(Name(i)) + L"/";
    return path + L"deep.txt";
  }

 private:
  // Removal recurses to the bottom first, because AT_REMOVEDIR only removes an empty folder.
  // deep.txt goes first, then each folder from the deepest level up. A negative descriptor stops
  // the descent at that level.
  void Remove(int fd, int level) {
    if (fd < 0) return;
    if (level == m_levels) {
      unlinkat(fd, "deep.txt", 0);
    } else {
      Remove(openat(fd, Name(level).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), level + 1);
      unlinkat(fd, Name(level).c_str(), AT_REMOVEDIR);
    }
    close(fd);
  }

  std::string m_base;
  int m_levels;
  bool m_made = false;
};

TEST(EnumFileTask, RecordsWhatTheDiskHoldsAndOpensNothingButFolders) {
  hdxtest::TempDir dir;
  dir.Write("a2.txt", "22");
  dir.Write("a10.txt", "1010");
  dir.Write(".hidden", "h");
  MakeFolder(dir, "sub");
  dir.Write("sub/inner.dat", "inner");
  // Opening a FIFO for reading blocks until a writer appears. A run that completes therefore shows
  // the pipe was only looked at, never opened.
  ASSERT_EQ(0, mkfifo(dir.File("pipe").c_str(), 0600));
  ASSERT_EQ(0, symlink(".", dir.File("loop").c_str()));          // a folder link pointing back
  ASSERT_EQ(0, symlink("a2.txt", dir.File("link.txt").c_str()));  // a file link
  MakeFolder(dir, "locked");
  dir.Write("locked/unseen.txt", "x");
  // With mode 0 the folder is still recorded, but its contents cannot be listed, so unseen.txt
  // must not appear.
  ASSERT_EQ(0, chmod(dir.File("locked").c_str(), 0));
  DeepChain deep(dir.path(), 21);
  ASSERT_TRUE(deep.Made());

  ScanRun run;
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  {
    // The run takes place inside this scope, and the mode is restored right after it. Restoring
    // the mode lets TempDir remove locked/unseen.txt at cleanup.
    ScopedNoDacOverride noOverride;
    EXPECT_EQ(Outcome::Completed, run.Run());
  }
  chmod(dir.File("locked").c_str(), 0755);

  CatalogFolder& root = *run.Context().catalog->GetRootFolder();
  std::vector<std::string> lines = TreeLines(root);
  std::sort(lines.begin(), lines.end());
  // link.txt and loop are both recorded as non-folders ("|0"). The link pointing back at "." is
  // therefore not followed.
  std::vector<std::string> wanted = {".hidden|0", "a10.txt|0", "a2.txt|0", "link.txt|0", "locked|1", "loop|0",
                                     "pipe|0",    "sub/inner.dat|0", "sub|1"};
  std::string chain;
  for (int i = 0; i < 21; ++i) {
    chain += (chain.empty() ? "" : "/") + DeepChain::Name(i);
    wanted.push_back(chain + "|1");
  }
  wanted.push_back(chain + "/deep.txt|0");
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(wanted, lines);
  // There are 8 files: .hidden, a10.txt, a2.txt, link.txt, loop, pipe, sub/inner.dat and deep.txt.
  // There are 23 folders: sub, locked and the 21 levels of the chain.
  EXPECT_EQ(8u, run.Context().fileCount.load());
  EXPECT_EQ(23u, run.Context().folderCount.load());

  // The one folder that could not be listed is named once in the log panel.
  const std::wstring lockedLine = FolderNotListedLine(platform::DecodeOsName(dir.File("locked/")));
  // An exact count of one means neither the walk nor any later step repeats the line.
  EXPECT_EQ(1, std::count(run.mainWindow.lines.begin(), run.mainWindow.lines.end(), lockedLine));

  struct statx st;
  ASSERT_TRUE(platform::StatxPath(dir.File("a10.txt"), &st));
  const CatalogItem* a10 = ItemAt(root, L"a10.txt");
  ASSERT_NE(nullptr, a10);
  EXPECT_EQ(4u, a10->GetSize());
  // All three times are compared against a statx of the same file, taken after the run.
  EXPECT_EQ(platform::WriteTime(st), a10->GetUpdateTime());
  EXPECT_EQ(platform::AccessTime(st), a10->GetAccessTime());
  EXPECT_EQ(platform::CreationTime(st), a10->GetCreateTime());
  // A plain file gets only the archive attribute. The dot name of .hidden is what adds the hidden
  // attribute checked below.
  EXPECT_EQ(platform::FILE_ATTRIBUTE_ARCHIVE, a10->GetAttributes());
  EXPECT_EQ(kNewItemProperties, a10->m_properties);
  EXPECT_TRUE(ItemAt(root, L".hidden")->GetAttributes() & platform::FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(platform::FILE_ATTRIBUTE_DIRECTORY, ItemAt(root, L"sub")->GetAttributes());
  EXPECT_EQ(0u, ItemAt(root, L"pipe")->GetSize());
  // The link's own size is recorded, not the size of its two-byte target.
  EXPECT_EQ(0u, ItemAt(root, L"link.txt")->GetSize());
  EXPECT_NE(nullptr, ItemAt(root, deep.CatalogPath()));
  // Scan-time paths are dropped when the run ends.
  EXPECT_TRUE(a10->GetLocalPath().empty());

  // Ids are unique and the catalog hands out fresh ones afterwards.
  std::vector<uint32_t> ids;
  // std::function lets the lambda call itself; a plain lambda cannot name itself.
  std::function<void(const CatalogFolder&)> collect = [&](const CatalogFolder& f) {
    for (const CatalogItemPtr& c : f.Children()) {
      ids.push_back(c->m_id);
      if (c->IsFolderKind()) collect(static_cast<const CatalogFolder&>(*c));
    }
  };
  collect(root);
  std::sort(ids.begin(), ids.end());
  // On the sorted ids, adjacent_find returns end only when no two neighbours are equal, that is,
  // when no id repeats.
  EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
  // After sorting, ids.back() is the largest id handed out, so the next id must be beyond every
  // existing one.
  EXPECT_GT(run.Context().catalog->m_nextItemId, ids.back());
}

// Open descriptors of this process that name `path` or something below it.
int OpenBelow(const std::string& path) {
  // Each entry under /proc/self/fd is a link to what that descriptor has open. Entries that fail
  // to read are skipped, such as one closed between listing and reading.
  int count = 0;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    // Matching on path + "/" keeps a sibling such as "<path>2" from being counted.
    if (!error && (target == path || target.starts_with(path + "/"))) ++count;
  }
  return count;
}

TEST(EnumFileTask, IdsFollowADepthFirstWalkWithOneFolderOpenAtATime) {
  hdxtest::TempDir dir;
  dir.Write("a.txt", "a");
  MakeFolder(dir, "d1");
  dir.Write("d1/x.txt", "x");
  MakeFolder(dir, "d1/d2");
  dir.Write("d1/d2/y.txt", "y");
  MakeFolder(dir, "d1/d2/d3");
  dir.Write("d1/d2/d3/z.txt", "z");
  dir.Write("d1/w.txt", "w");
  dir.Write("b.txt", "b");
  MakeFolder(dir, "e");
  dir.Write("e/f.txt", "f");
  MakeFolder(dir, "empty");

  ScanRun run;
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  int mostOpen = 0;
  // The count is sampled at every progress report. That only shows the most seen at the moments
  // when a report fires.
  run.dialog.onProgress = [&] {
    mostOpen = std::max(mostOpen, OpenBelow(dir.path()));
    // Moving the fake clock two intervals past each report lets the next file pass the throttle
    // too.
    run.clock.now += 2 * kProgressIntervalMs;  // every file reports
  };
  const uint32_t first = run.Context().catalog->m_nextItemId;
  EXPECT_EQ(Outcome::Completed, run.Run());

  // A folder's id, then its subtree's, then its next sibling's; the
  // children keep the order the folder listed them in.
  std::vector<uint32_t> ids;
  std::function<void(const CatalogFolder&)> walk = [&](const CatalogFolder& f) {
    for (const CatalogItemPtr& c : f.Children()) {
      ids.push_back(c->m_id);
      if (c->IsFolderKind()) walk(static_cast<const CatalogFolder&>(*c));
    }
  };
  walk(*run.Context().catalog->GetRootFolder());
  // There are 12 items: a.txt, d1, x.txt, d2, y.txt, d3, z.txt, w.txt, b.txt, e, f.txt and empty.
  // Seven of them are files.
  ASSERT_EQ(12u, ids.size());
  // Ids must be consecutive from the catalog's next id, in exactly this depth-first order.
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(first + i, ids[i]) << "item " << i << " of the walk";
  EXPECT_EQ(first + ids.size(), run.Context().catalog->m_nextItemId);
  EXPECT_EQ(7u, run.Context().fileCount.load());
  // At most one descriptor below the tree is open at any sampled moment: a folder is not kept open
  // while its subfolder is walked.
  EXPECT_LE(mostOpen, 1);
}

TEST(EnumFileTask, PresetChoicesShapeTheTree) {
  hdxtest::TempDir dir;
  dir.Write("keep.txt", "k");
  dir.Write("scratch.TMP", "t");
  MakeFolder(dir, "music");
  dir.Write("music/song.txt", "s");
  MakeFolder(dir, "tmp");
  dir.Write("tmp/junk.txt", "j");
  MakeFolder(dir, "tmp/deeper");
  struct Case {
    const char* name;
    int filterType;
    std::vector<std::wstring> include, exclude;
    std::vector<std::string> tree;
    uint32_t files, folders;
  };
  // In the cases, filterType 1 keeps only folders. The pattern "*.tmp" matches "scratch.TMP", so
  // the match ignores case. "/tmp/" drops the folder's subtree from the tree, yet its file still
  // counts: 4 files and 3 folders, as with no filter.
  const Case cases[] = {
      {"everything", 0, {}, {}, {"keep.txt|0", "music/song.txt|0", "music|1", "scratch.TMP|0", "tmp/deeper|1",
                                 "tmp/junk.txt|0", "tmp|1"}, 4, 3},
      {"folders only", 1, {}, {}, {"music|1", "tmp/deeper|1", "tmp|1"}, 0, 3},
      // An excluded name is neither recorded nor counted.
      {"exclude a name", 0, {}, {L"*.tmp"}, {"keep.txt|0", "music/song.txt|0", "music|1", "tmp/deeper|1",
                                             "tmp/junk.txt|0", "tmp|1"}, 3, 3},
      // An excluded folder is counted, with its files, but leaves the tree.
      {"exclude a folder", 0, {}, {L"/tmp/"}, {"keep.txt|0", "music/song.txt|0", "music|1", "scratch.TMP|0"}, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanRun run;
    run.preset.FilterType = c.filterType;
    run.preset.InputFilter = c.include;
    run.preset.ExcludeFilter = c.exclude;
    run.ScanFolder(dir.path());
    run.AddStandardTasks();
    EXPECT_EQ(Outcome::Completed, run.Run());
    std::vector<std::string> lines = TreeLines(*run.Context().catalog->GetRootFolder());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(c.tree, lines);
    EXPECT_EQ(c.files, run.Context().fileCount.load());
    EXPECT_EQ(c.folders, run.Context().folderCount.load());
  }
}

TEST(EnumFileTask, SystemVolumeInformationOnlyAtTheRootOfAFixedDrive) {
  hdxtest::TempDir dir;
  MakeFolder(dir, "System Volume Information");
  MakeFolder(dir, "data");
  MakeFolder(dir, "data/system volume information");
  struct Case {
    uint32_t driveType;
    std::vector<std::string> tree;
  };
  // The upper-case name is dropped only at the root of a fixed drive. The lower-case one under
  // data stays in both cases.
  const Case cases[] = {
      {fqx::DRIVE_FIXED, {"data/system volume information|1", "data|1"}},
      {fqx::DRIVE_REMOVABLE,
       {"System Volume Information|1", "data/system volume information|1", "data|1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driveType);
    ScanRun run;
    run.drive.m_driveType = c.driveType;
    run.drive.m_root = platform::DecodeOsName(dir.path());
    run.ScanFolder(dir.path());
    run.AddStandardTasks();
    EXPECT_EQ(Outcome::Completed, run.Run());
    std::vector<std::string> lines = TreeLines(*run.Context().catalog->GetRootFolder());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(c.tree, lines);
  }
}

TEST(EnumFileTask, ShellOrderOption) {
  hdxtest::TempDir dir;
  for (const char* name : {"a10.txt", "a2.txt", "B.txt", "a1.txt"}) dir.Write(name, "x");
  MakeFolder(dir, "zeta");
  MakeFolder(dir, "Alpha");
  dir.Write("zeta/x.txt", "x");
  ScanRun run;
  // OrderIndex 1 turns the option on, and each child then stores its position in m_orderIndex.
  run.preset.OptionOrderIndex = 1;
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  EXPECT_EQ(Outcome::Completed, run.Run());
  CatalogFolder& root = *run.Context().catalog->GetRootFolder();
  EXPECT_TRUE(root.m_state & ITEM_STATE_ORDERED);
  std::vector<std::pair<int, std::wstring>> order;
  for (const CatalogItemPtr& child : root.Children()) order.emplace_back(child->m_orderIndex, child->m_name);
  std::sort(order.begin(), order.end());
  std::vector<std::wstring> names;
  for (const auto& [index, name] : order) names.push_back(name);
  // Folders come before files. Digit runs compare by value, so a2 comes before a10. Letters
  // compare without regard to case, so B comes after a1.
  EXPECT_EQ((std::vector<std::wstring>{L"Alpha", L"zeta", L"a1.txt", L"a2.txt", L"a10.txt", L"B.txt"}), names);
  EXPECT_TRUE(ItemAt(root, L"zeta")->m_state & ITEM_STATE_ORDERED);
}

TEST(EnumFileTask, WithoutTheOptionNoOrderIsRecorded) {
  hdxtest::TempDir dir;
  dir.Write("a.txt", "x");
  ScanRun run;
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  EXPECT_EQ(Outcome::Completed, run.Run());
  EXPECT_FALSE(run.Context().catalog->GetRootFolder()->m_state & ITEM_STATE_ORDERED);
}

TEST(EnumFileTask, PatternThatDoesNotCompileStopsTheRunBeforeTheWalk) {
  hdxtest::TempDir dir;
  dir.Write("a.txt", "x");
  ScanRun run;
  run.preset.InputFilter = {L"*.txt"};
  // "[oops" has an unclosed bracket and does not compile. The run fails before any file is listed,
  // even though a.txt matches the include filter.
  run.preset.ExcludeFilter = {L"[oops"};
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  EXPECT_EQ(Outcome::Failed, run.Run());
  EXPECT_EQ(BadPatternText(L"[oops"), run.Engine().GetFailure());
  EXPECT_NE(std::wstring::npos, run.Engine().GetFailure().find(L"[oops"));
  EXPECT_TRUE(run.Context().catalog->GetRootFolder()->Children().empty());
  const auto& lines = run.mainWindow.lines;
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), L"error: " + BadPatternText(L"[oops")));
}

// A scan that cannot list its root has nothing to build the catalog from:
// the run fails, a first scan as a re-scan (whose controller then puts the
// previous tree back).
TEST(EnumFileTask, RootThatCannotBeListedFailsTheRun) {
  // A failed run must leave the previous tree untouched: its one child is still there afterwards.
  for (const bool update : {false, true}) {
    SCOPED_TRACE(update ? "re-scan" : "first scan");
    hdxtest::TempDir dir;
    auto oldRoot = std::make_shared<CatalogFolder>();
    oldRoot->AddChild(std::make_shared<CatalogItem>(), 1);
    ScanRun run;
    run.ScanFolder(dir.File("gone"));
    if (update) {
      run.Context().update = 1;
      run.Context().oldRoot = oldRoot;
    }
    run.AddStandardTasks();
    EXPECT_EQ(Outcome::Failed, run.Run());
    // The reason names the root with a trailing slash and the errno from listing it.
    const std::wstring reason = RootNotListedText(dir.WFile("gone/"), ENOENT);
    EXPECT_EQ(reason, run.Engine().GetFailure());
    EXPECT_NE(std::wstring::npos, reason.find(L"No such file or directory"));
    const auto& lines = run.mainWindow.lines;
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), L"error: " + reason));
    EXPECT_TRUE(run.Context().catalog->GetRootFolder()->Children().empty());
    EXPECT_EQ(1u, oldRoot->Children().size());
  }
}

// The root a run started in is known by its identity: renamed, removed or
// replaced by another folder of the same path, it is no longer there.
TEST(EnumFileTask, RootIdentity) {
  hdxtest::TempDir dir;
  MakeFolder(dir, "root");
  MakeCatalogContext context;
  context.rootPath = dir.WFile("root");
  // RootError reports 0 until an identity has been noted.
  EXPECT_EQ(0, RootError(context));  // nothing noted yet
  ASSERT_TRUE(NoteRootIdentity(&context));
  EXPECT_EQ(0, RootError(context));
  ASSERT_EQ(0, rename(dir.File("root").c_str(), dir.File("away").c_str()));
  EXPECT_EQ(ENOENT, RootError(context));
  MakeFolder(dir, "root");
  // A new folder at the same path has a different identity, so the error stays ENOENT.
  EXPECT_EQ(ENOENT, RootError(context));
  ASSERT_EQ(0, rmdir(dir.File("root").c_str()));
  ASSERT_EQ(0, rename(dir.File("away").c_str(), dir.File("root").c_str()));
  // Once the original folder is back under its path, it is recognised again.
  EXPECT_EQ(0, RootError(context));
  MakeCatalogContext missing;
  missing.rootPath = dir.WFile("missing");
  EXPECT_FALSE(NoteRootIdentity(&missing));
}

// What counts as a folder that cannot be listed, for the re-scan's check
// of its root and for the walk alike.
TEST(EnumFileTask, FolderListingErrors) {
  hdxtest::TempDir dir;
  MakeFolder(dir, "open");
  dir.Write("open/a.txt", "a");
  MakeFolder(dir, "empty");
  dir.Write("file", "f");
  MakeFolder(dir, "enterOnly");  // may be entered, not listed
  dir.Write("enterOnly/a.txt", "a");
  MakeFolder(dir, "listOnly");  // may be listed, its entries not looked at
  dir.Write("listOnly/a.txt", "a");
  // Mode 0111 lets the folder be entered but not read. Mode 0444 lets it be read but its entries
  // cannot be looked at. Both cases are expected to give EACCES.
  hdxtest::ScopedMode enterOnly(dir.File("enterOnly"), 0111);
  hdxtest::ScopedMode listOnly(dir.File("listOnly"), 0444);
  ASSERT_TRUE(enterOnly.Set() && listOnly.Set());
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {{"open", 0},           {"empty", 0},          {"missing", ENOENT},
                        {"file", ENOTDIR},     {"enterOnly", EACCES}, {"listOnly", EACCES}};
  ScopedNoDacOverride noOverride;
  // The check is skipped where mode bits do not shut this process out of the folder.
  if (!hdxtest::FolderIsShut(dir.File("enterOnly"))) GTEST_SKIP() << "mode bits do not keep this process out";
  for (const Case& c : cases) EXPECT_EQ(c.error, FolderListingError(dir.WFile(c.name))) << c.name;
  EXPECT_NE(std::wstring::npos, RootNotListedText(L"/x/", EACCES).find(L"/x/"));
  EXPECT_NE(std::wstring::npos, RootNotListedText(L"/x/", EACCES).find(L"Permission denied"));
}

TEST(EnumFileTask, CancelEndsTheWalk) {
  hdxtest::TempDir dir;
  for (int i = 0; i < 50; ++i) dir.Write("f" + std::to_string(i), "x");
  ScanRun run;
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  // The first recorded file always reports; the dialog cancels there.
  run.dialog.onProgress = [&] { run.Engine().Cancel(); };
  EXPECT_EQ(Outcome::Cancelled, run.Run());
  // The single cancel at the first report stops the walk after one recorded file out of 50.
  EXPECT_EQ(1u, run.Context().fileCount.load());
}

TEST(ShellOrder, NamesCompareLikeAFileManager) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  };
  // In the cases, "001" sorts before "1" although the values are equal. Among equal names, upper
  // case sorts first ("FILE" before "file"). Full-width letters follow the same case-free rule. A
  // 20-digit run outranks the single digit "9" by value.
  const Case cases[] = {
      {L"a2", L"a10", -1},       {L"a10", L"a2", 1},       {L"B", L"a", 1},          {L"a", L"B", -1},
      {L"file", L"FILE", 1},     {L"FILE", L"file", -1},   {L"x", L"x", 0},          {L"x1y2", L"x1y10", -1},
      {L"a", L"ab", -1},         {L"001", L"1", -1},       {L"2", L"010", -1},       {L"Ｂ", L"ａ", 1},
      {L"12345678901234567890", L"9", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << platform::EncodeOsName(c.a) << " vs " << platform::EncodeOsName(c.b));
    const int r = CompareShellNames(c.a, c.b);
    // The result is reduced to -1, 0 or 1, since only its sign is compared.
    EXPECT_EQ(c.sign, (r > 0) - (r < 0));
  }
}

}  // namespace
}  // namespace hdx::MakeCatalog
