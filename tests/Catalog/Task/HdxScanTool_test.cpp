// hdx-scan end to end: a folder the test makes is scanned into a new
// document, a comment is written in, and the re-scan of the unchanged
// folder keeps the comment and every record. Re-scans by an ordinary user
// run the tool through setpriv, where root may use it and the user reach
// the build tree; elsewhere they are skipped.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/BrowseArchiveTask.h"
#include "Catalog/Task/EnumFileTask.h"
#include "Catalog/Task/ReadFileItem.h"
#include "Catalog/Task/SavedDocument.h"
#include "Catalog/Task/ScanRoot.h"
#include "Catalog/Task/ScanHarness.h"
#include "support/ScanSummary.h"
#include "Thumb/ImageFixtures.h"
#include "libfqx/exif/exif_test_blobs.h"
#include "platform/codepage.h"
#include "support/archive_writer.h"
#include "support/audio_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

using hdxtest::CannotRunAsUser;
using hdxtest::ItemAt;
using hdxtest::RunAsUser;

hdxtest::ProgramRun Scan(std::vector<std::string> args) {
  args.insert(args.begin(), HDX_SCAN_TOOL_PATH);
  return hdxtest::RunProgram(args);
}

// The folder Disk in `dir`, holding a.txt alone.
std::string OneFileDisk(hdxtest::TempDir& dir) {
  const std::string tree = dir.File("Disk");
  EXPECT_EQ(0, mkdir(tree.c_str(), 0755));
  dir.Write("Disk/a.txt", "a");
  return tree;
}

// The tree Disk/a.txt, Disk/Sub/s.txt in `dir`, catalogued with its
// digests into `document`.
void CatalogSmallDisk(hdxtest::TempDir& dir, const std::string& document) {
  const std::string tree = dir.File("Disk");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  ASSERT_EQ(0, mkdir((tree + "/Sub").c_str(), 0755));
  dir.Write("Disk/a.txt", "a");
  dir.Write("Disk/Sub/s.txt", "s");
  const hdxtest::ProgramRun made = Scan({"--modules", "digests", document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
}

// The items of the document's one catalog as sorted "path|kind" lines, and
// the MD5 of the item at `md5Path`.
std::vector<std::string> CatalogLines(const std::string& document, const wchar_t* md5Path, std::wstring* md5) {
  std::vector<std::string> lines;
  ReadSavedDocument(document, [&](const HDXDoc& doc) {
    ASSERT_EQ(1u, doc.m_catalogs.size());
    const CatalogFolder& root = *doc.m_catalogs[0]->GetRootFolder();
    lines = hdxtest::TreeLines(root);
    std::sort(lines.begin(), lines.end());
    const CatalogItem* item = ItemAt(root, md5Path);
    *md5 = item ? item->GetMd5() : L"(none)";
  });
  return lines;
}

// The final line names each kind of thing not read only when there was one.
TEST(HdxScanTool, FinalLine) {
  struct Case {
    bool updated;
    UnreadCounts unread;
    const wchar_t* line;
  };
  const Case cases[] = {
      {false, {}, L"カタログを作成しました。"},
      {true, {}, L"カタログを更新しました。"},
      {true, {.keptFolders = 1}, L"カタログを更新しました。読み取れなかったフォルダ 1 個は前回の内容のままです。"},
      {true, {.keptFolders = 2, .keptArchives = 1, .keptEntries = 3},
       L"カタログを更新しました。読み取れなかったフォルダ 2 個、アーカイブ 1 個、項目 3 個は前回の内容のままです。"},
      {true, {.keptArchives = 1, .files = 4},
       L"カタログを更新しました。読み取れなかったアーカイブ 1 個は前回の内容のままです。"
       L"読み取れなかったファイル 4 個は内容が記録されていません。"},
      {false, {.folders = 1, .archives = 2, .entries = 3, .files = 5},
       L"カタログを作成しました。読み取れなかったフォルダ 1 個、アーカイブ 2 個、項目 3 個、ファイル 5 個は内容が記録されていません。"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, hdxtool::ScanDoneLine(c.updated, c.unread));
}

TEST(HdxScanTool, ScansAndReScansWithEverythingCarriedOver) {
  hdxtest::TempDir dir;
  const std::string tree = dir.File("Trip");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  const hdxtest::Bytes jpeg = hdxtest::JpegFile(200, 100, 3, 90);
  dir.Write("Trip/photo.jpg", std::string(jpeg.begin(), jpeg.begin() + 2) +
                                  exiftest::App1Exif(exiftest::FullTiff(false)) +
                                  std::string(jpeg.begin() + 2, jpeg.end()));
  dir.Write("Trip/song.mp3", hdxtest::Id3v2Tag({{"TIT2", hdxtest::Id3Utf16(L"歌")}}) + hdxtest::Mp3Frames(60));
  dir.Write("Trip/notes.txt", "notes");
  const std::string document = dir.File("trips.hdxc");

  hdxtest::ProgramRun made = Scan({"--modules", "exif,tags,thumbs", document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  EXPECT_EQ("カタログを作成しました。\n", made.out);

  EditSavedDocument(document, [](HDXDoc& doc) {
    ASSERT_EQ(1u, doc.m_catalogs.size());
    const Catalog& catalog = *doc.m_catalogs[0];
    EXPECT_EQ(L"Trip", catalog.m_rootPath.substr(catalog.m_rootPath.size() - 4));
    CatalogItem* photo = ItemAt(*catalog.GetRootFolder(), L"photo.jpg");
    ASSERT_NE(nullptr, photo);
    ASSERT_NE(nullptr, photo->FindExtension(L"Exif"));
    ASSERT_NE(nullptr, photo->FindExtension(L"Thumbnail"));
    ASSERT_NE(nullptr, GetMp3TagExtension(ItemAt(*catalog.GetRootFolder(), L"song.mp3")));
    photo->SetComment(L"京都にて");
    photo->m_properties |= ITEM_PROP_COMMENT;
  });
  ASSERT_FALSE(HasFatalFailure());

  // A folder without a catalog cannot be re-scanned.
  ASSERT_EQ(0, mkdir(dir.File("Other").c_str(), 0755));
  hdxtest::ProgramRun none = Scan({"--update", document, dir.File("Other")});
  EXPECT_EQ(1, none.exitCode);
  EXPECT_EQ(2, Scan({"--modules", "bogus", document, tree}).exitCode);

  // The volume is found again by its label and serial number, also where
  // its device cannot be probed.
  hdxtest::ProgramRun again = Scan({"--update", document, tree});
  ASSERT_EQ(0, again.exitCode) << again.err;
  EXPECT_EQ("カタログを更新しました。\n", again.out);
  ReadSavedDocument(document, [](const HDXDoc& doc) {
    ASSERT_EQ(1u, doc.m_catalogs.size());
    const CatalogFolder& root = *doc.m_catalogs[0]->GetRootFolder();
    const CatalogItem* photo = ItemAt(root, L"photo.jpg");
    ASSERT_NE(nullptr, photo);
    EXPECT_EQ(L"京都にて", photo->GetComment());
    EXPECT_NE(nullptr, photo->FindExtension(L"Exif"));
    auto thumb = std::dynamic_pointer_cast<CatalogExtensionThumb>(photo->FindExtension(L"Thumbnail"));
    ASSERT_NE(nullptr, thumb);
    EXPECT_EQ(1u, thumb->m_offsets.size());
    const CatalogExtensionMp3Tag* song = GetMp3TagExtension(ItemAt(root, L"song.mp3"));
    ASSERT_NE(nullptr, song);
    EXPECT_EQ(L"歌", song->GetTrack());
  });
}

// One catalog is one volume: a file system mounted inside the scanned
// folder is recorded as a folder and not entered.
TEST(HdxScanTool, AScanDoesNotEnterAnotherMountedVolume) {
  if (::geteuid() != 0 || ::access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs root and unshare";
  const hdxtest::ProgramRun own = hdxtest::RunProgram({"/usr/bin/unshare", "--mount", "/bin/true"});
  if (own.exitCode != 0) GTEST_SKIP() << "no mount namespace of its own here: " << own.err;
  hdxtest::TempDir dir;
  const std::string tree = dir.File("Disk");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  ASSERT_EQ(0, mkdir((tree + "/inner").c_str(), 0755));
  dir.Write("Disk/outside.txt", "o");
  dir.Write("Disk/inner/covered.txt", "c");
  const std::string document = dir.File("disk.hdxc");
  // The mount lives in a namespace of the scan's own, seen by nobody else.
  const hdxtest::ProgramRun run = hdxtest::RunProgram(
      {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
       "mount -t tmpfs none \"$1\" || exit 77; echo x > \"$1/other.txt\" && exec \"$2\" \"$3\" \"$4\"", "sh",
       tree + "/inner", HDX_SCAN_TOOL_PATH, document, tree});
  if (run.exitCode == 77) GTEST_SKIP() << "no mount here: " << run.err;
  ASSERT_EQ(0, run.exitCode) << run.err;

  ReadSavedDocument(document, [](const HDXDoc& doc) {
    ASSERT_EQ(1u, doc.m_catalogs.size());
    const CatalogFolder& root = *doc.m_catalogs[0]->GetRootFolder();
    EXPECT_NE(nullptr, ItemAt(root, L"outside.txt"));
    const CatalogItem* inner = ItemAt(root, L"inner");
    ASSERT_NE(nullptr, inner);
    ASSERT_EQ(ITEM_KIND_FOLDER, inner->m_kind);
    // Neither the other volume's file nor the one it covers.
    EXPECT_TRUE(static_cast<const CatalogFolder*>(inner)->Children().empty());
  });
}

// A catalog root made (whose probe may read the device) re-scans for a
// user whose probe is refused: both read the volume by the one rule.
TEST(HdxScanTool, ACatalogMadeByRootReScansForAUser) {
  hdxtest::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_SCAN_TOOL_PATH); !why.empty()) GTEST_SKIP() << why;
  const std::string tree = dir.File("Shared");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  dir.Write("Shared/a.txt", "a");
  const std::string document = dir.File("shared.hdxc");
  hdxtest::ProgramRun made = Scan({document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  ::chmod(document.c_str(), 0666);

  const hdxtest::ProgramRun user = RunAsUser(dir.path(), {HDX_SCAN_TOOL_PATH, "--update", document, tree});
  ASSERT_EQ(0, user.exitCode) << user.err;
  EXPECT_EQ("カタログを更新しました。\n", user.out);
}

// Another user's document in a sticky folder (/tmp) may be written by
// all, yet the kernel lets only its owner or the folder's rename over it:
// the re-scan is refused before it starts, in the save's words, even
// where the folder to scan is gone, and the document is left as it was.
TEST(HdxScanTool, AnotherUsersDocumentInAStickyFolderIsRefusedBeforeTheScan) {
  hdxtest::TempDir dir;
  ASSERT_EQ(0, ::chmod(dir.path().c_str(), 01777));
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_SCAN_TOOL_PATH); !why.empty()) GTEST_SKIP() << why;
  const std::string tree = OneFileDisk(dir);
  const std::string document = dir.File("shared.hdxc");
  const hdxtest::ProgramRun made = Scan({document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  ASSERT_EQ(0, ::chmod(document.c_str(), 0666));
  const std::string before = hdxtest::ReadAll(document);

  for (const std::string& folder : {tree, dir.File("missing")}) {
    SCOPED_TRACE(folder);
    const hdxtest::ProgramRun user = RunAsUser(dir.path(), {HDX_SCAN_TOOL_PATH, "--update", document, folder});
    EXPECT_EQ(1, user.exitCode);
    EXPECT_EQ("", user.out);
    EXPECT_EQ("hdx-scan: cannot save " + document + "\n" + document +
                  "\nファイルの書き込みに失敗しました。\n(Operation not permitted)\n",
              user.err);
    EXPECT_EQ(before, hdxtest::ReadAll(document));
  }
}

// A user's re-scan of a catalog whose folder that user cannot list, or a
// new catalog of it, says why and leaves the document as it was, whether
// the folder is shut to others, shut to everyone or gone.
TEST(HdxScanTool, AScanOfAFolderTheUserCannotListChangesNothing) {
  hdxtest::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_SCAN_TOOL_PATH); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    std::function<void(const std::string& tree)> shut;
    const char* reason;  // in the message; null: any message
  };
  const Case cases[] = {
      {"0700", [](const std::string& tree) { ::chmod(tree.c_str(), 0700); }, "Permission denied"},
      {"0000", [](const std::string& tree) { ::chmod(tree.c_str(), 0); }, "Permission denied"},
      {"gone",
       [](const std::string& tree) {
         ::unlink((tree + "/a.txt").c_str());
         ::rmdir(tree.c_str());
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tree = dir.File(std::string("Shared") + c.name);
    ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
    dir.Write(std::string("Shared") + c.name + "/a.txt", "a");
    const std::string document = dir.File(std::string("shared") + c.name + ".hdxc");
    const hdxtest::ProgramRun made = Scan({document, tree});
    ASSERT_EQ(0, made.exitCode) << made.err;
    ::chmod(document.c_str(), 0666);
    const std::string before = hdxtest::ReadAll(document);
    ASSERT_FALSE(before.empty());

    c.shut(tree);
    // A new catalog of it would be empty: refused the same way.
    for (const bool update : {true, false}) {
      SCOPED_TRACE(update ? "re-scan" : "new catalog");
      std::vector<std::string> args = {HDX_SCAN_TOOL_PATH, document, tree};
      if (update) args.insert(args.begin() + 1, "--update");
      const hdxtest::ProgramRun user = RunAsUser(dir.path(), args);
      EXPECT_EQ(1, user.exitCode);
      EXPECT_EQ("", user.out);
      EXPECT_FALSE(user.err.empty());
      if (c.reason) {
        EXPECT_NE(std::string::npos, user.err.find(c.reason)) << user.err;
        EXPECT_NE(std::string::npos, user.err.find(std::string("Shared") + c.name + "/")) << user.err;
      }
      EXPECT_EQ(before, hdxtest::ReadAll(document));
    }
    ::chmod(tree.c_str(), 0755);
  }
}

// A folder below the catalog's that the user cannot list keeps its items as
// they were, digests included, while the rest is read again; the final
// line says how many folders were kept.
TEST(HdxScanTool, AFolderTheUserCannotListKeepsItsItemsOnAReScan) {
  hdxtest::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_SCAN_TOOL_PATH); !why.empty()) GTEST_SKIP() << why;
  const std::string tree = dir.File("Shared");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  ASSERT_EQ(0, mkdir((tree + "/Private").c_str(), 0755));
  ASSERT_EQ(0, mkdir((tree + "/Private/Deeper").c_str(), 0755));
  dir.Write("Shared/a.txt", "a");
  dir.Write("Shared/Private/p.txt", "private");
  dir.Write("Shared/Private/Deeper/q.txt", "deeper");
  const std::string document = dir.File("shared.hdxc");
  const hdxtest::ProgramRun made = Scan({"--modules", "digests", document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  ::chmod(document.c_str(), 0666);
  std::wstring md5Before;
  CatalogLines(document, L"Private/p.txt", &md5Before);
  ASSERT_EQ(32u, md5Before.size());

  dir.Write("Shared/b.txt", "b");
  ::chmod((tree + "/Private").c_str(), 0);
  const hdxtest::ProgramRun user = RunAsUser(dir.path(), {HDX_SCAN_TOOL_PATH, "--update", document, tree});
  ::chmod((tree + "/Private").c_str(), 0755);
  ASSERT_EQ(0, user.exitCode) << user.err;
  EXPECT_EQ("カタログを更新しました。読み取れなかったフォルダ 1 個は前回の内容のままです。\n", user.out);

  std::wstring md5After;
  const std::vector<std::string> lines = CatalogLines(document, L"Private/p.txt", &md5After);
  const std::vector<std::string> wanted = {
      "Private/Deeper/q.txt|0", "Private/Deeper|1", "Private/p.txt|0", "Private|1", "a.txt|0", "b.txt|0"};
  EXPECT_EQ(wanted, lines);
  EXPECT_EQ(md5Before, md5After);
}

// An archive the user cannot open keeps its members as they were, digests
// included; a changed file the user cannot read is named and has no digest
// of its old content. The final line counts both.
TEST(HdxScanTool, AnArchiveOrAFileTheUserCannotReadIsKeptOrTold) {
  hdxtest::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_SCAN_TOOL_PATH); !why.empty()) GTEST_SKIP() << why;
  const std::string tree = dir.File("Shared");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  dir.Write("Shared/pack.zip", hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("m.txt", "member")}));
  dir.Write("Shared/changed.txt", "before");
  const std::string document = dir.File("shared.hdxc");
  const hdxtest::ProgramRun made = Scan({"--modules", "digests,archives", document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  ::chmod(document.c_str(), 0666);
  std::wstring md5Before;
  const std::vector<std::string> linesBefore = CatalogLines(document, L"pack.zip/m.txt", &md5Before);
  ASSERT_EQ(32u, md5Before.size());

  dir.Write("Shared/changed.txt", "after, and longer");
  ::chmod((tree + "/changed.txt").c_str(), 0);
  ::chmod((tree + "/pack.zip").c_str(), 0);
  const hdxtest::ProgramRun user =
      RunAsUser(dir.path(), {HDX_SCAN_TOOL_PATH, "--update", "--modules", "digests,archives", document, tree});
  ASSERT_EQ(0, user.exitCode) << user.err;
  EXPECT_EQ("カタログを更新しました。読み取れなかったアーカイブ 1 個は前回の内容のままです。"
            "読み取れなかったファイル 1 個は内容が記録されていません。\n",
            user.out);
  EXPECT_NE(std::string::npos,
            user.err.find(platform::EncodeOsName(MakeCatalog::ArchiveKeptLine(platform::DecodeOsName(tree + "/pack.zip")))))
      << user.err;
  EXPECT_NE(std::string::npos, user.err.find(platform::EncodeOsName(MakeCatalog::FileNotReadLine(
                                   platform::DecodeOsName(tree + "/changed.txt"), L"Permission denied"))))
      << user.err;

  std::wstring md5After;
  EXPECT_EQ(linesBefore, CatalogLines(document, L"pack.zip/m.txt", &md5After));
  EXPECT_EQ(md5Before, md5After);
  std::wstring changedMd5;
  CatalogLines(document, L"changed.txt", &changedMd5);
  EXPECT_EQ(L"", changedMd5);

  // A first scan keeps nothing: each is told once, the archive as one.
  const hdxtest::ProgramRun fresh =
      RunAsUser(dir.path(), {HDX_SCAN_TOOL_PATH, "--modules", "digests,archives", dir.File("fresh.hdxc"), tree});
  ASSERT_EQ(0, fresh.exitCode) << fresh.err;
  EXPECT_EQ("カタログを作成しました。読み取れなかったアーカイブ 1 個、ファイル 1 個は内容が記録されていません。\n", fresh.out);
  const std::string told =
      platform::EncodeOsName(MakeCatalog::ArchiveNotOpenedLine(platform::DecodeOsName(tree + "/pack.zip")) + L"\n" +
                             MakeCatalog::FileNotReadLine(platform::DecodeOsName(tree + "/changed.txt"),
                                                          L"Permission denied") +
                             L"\n");
  EXPECT_EQ(told, fresh.err);
}

// The five digests and the comment of the item at `path` in the document's
// one catalog.
struct ItemRecord {
  std::vector<std::wstring> digests;
  std::wstring comment;
};

ItemRecord RecordOf(const std::string& document, const wchar_t* path) {
  ItemRecord record;
  ReadSavedDocument(document, [&](const HDXDoc& doc) {
    ASSERT_EQ(1u, doc.m_catalogs.size());
    const CatalogItem* item = ItemAt(*doc.m_catalogs[0]->GetRootFolder(), path);
    ASSERT_NE(nullptr, item);
    for (DigestKind kind : kDigestKinds) record.digests.push_back(item->GetDigest(kind));
    record.comment = item->GetComment();
  });
  return record;
}

// A file the user cannot read (mode 000) keeps its five digests on a
// re-scan while its size and modification time are as catalogued, to the
// tick; touched (a new time, within the minute too) or changed it is told
// and has none, the old ones no longer describing it. Its comment stays in
// every case, and the run tells it.
TEST(HdxScanTool, AFileTheUserCannotReadKeepsItsDigestsOnlyWhileUnchanged) {
  hdxtest::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_SCAN_TOOL_PATH); !why.empty()) GTEST_SKIP() << why;
  const std::string tree = dir.File("Shared");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  const std::string file = dir.Write("Shared/f.txt", "the first content");
  dir.Write("Shared/other.txt", "o");
  // A time of its own, so "touched" is another one whatever the clock says.
  const struct timespec catalogued[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, file.c_str(), catalogued, 0));
  const std::string document = dir.File("shared.hdxc");
  const hdxtest::ProgramRun made = Scan({"--modules", "digests", document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  EditSavedDocument(document, [](HDXDoc& doc) {
    CatalogItem* item = ItemAt(*doc.m_catalogs[0]->GetRootFolder(), L"f.txt");
    ASSERT_NE(nullptr, item);
    item->SetComment(L"大事");
    item->m_properties |= ITEM_PROP_COMMENT;
  });
  ASSERT_FALSE(HasFatalFailure());
  const std::string before = hdxtest::ReadAll(document);
  const ItemRecord old = RecordOf(document, L"f.txt");
  for (const std::wstring& digest : old.digests) ASSERT_FALSE(digest.empty());
  ASSERT_EQ(L"大事", old.comment);

  struct Case {
    const char* name;
    const char* content;
    struct timespec time;
    bool keeps;
  };
  const Case cases[] = {
      {"unchanged", "the first content", {1600000000, 0}, true},
      {"touched", "the first content", {1600000100, 0}, false},
      {"changed", "another, longer content", {1600000100, 0}, false},
      // The catalogued time is hh:mm:40; the columns show both as hh:mm.
      {"rewritten within the minute", "THE FIRST CONTENT", {1600000015, 0}, false},
      {"touched within the second", "the first content", {1600000000, 500000000}, false},
  };
  const std::string told = platform::EncodeOsName(
      MakeCatalog::FileNotReadLine(platform::DecodeOsName(file), L"Permission denied") + L"\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("shared.hdxc", before);
    ::chmod(document.c_str(), 0666);
    dir.Write("Shared/f.txt", c.content);
    const struct timespec times[2] = {c.time, c.time};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, file.c_str(), times, 0));
    ASSERT_EQ(0, ::chmod(file.c_str(), 0));
    const hdxtest::ProgramRun user =
        RunAsUser(dir.path(), {HDX_SCAN_TOOL_PATH, "--update", "--modules", "digests", document, tree});
    ::chmod(file.c_str(), 0644);
    ASSERT_EQ(0, user.exitCode) << user.err;
    EXPECT_EQ(told, user.err);
    const ItemRecord now = RecordOf(document, L"f.txt");
    EXPECT_EQ(L"大事", now.comment);
    if (c.keeps) {
      EXPECT_EQ("カタログを更新しました。読み取れなかったファイル 1 個は前回の内容のままです。\n", user.out);
      EXPECT_EQ(old.digests, now.digests);
    } else {
      EXPECT_EQ("カタログを更新しました。読み取れなかったファイル 1 個は内容が記録されていません。\n", user.out);
      EXPECT_EQ(std::vector<std::wstring>(5), now.digests);
    }
  }
}

// An archive the user cannot open keeps its members on a re-scan, and the
// digests of it and its members only while its size and time are as
// catalogued: touched within the minute, they may describe old content.
TEST(HdxScanTool, AnArchiveTheUserCannotOpenKeepsItsDigestsOnlyWhileUnchanged) {
  hdxtest::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_SCAN_TOOL_PATH); !why.empty()) GTEST_SKIP() << why;
  const std::string tree = dir.File("Shared");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  const std::string pack =
      dir.Write("Shared/pack.zip", hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("m.txt", "member")}));
  const struct timespec catalogued[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, pack.c_str(), catalogued, 0));
  const std::string document = dir.File("shared.hdxc");
  const hdxtest::ProgramRun made = Scan({"--modules", "digests,archives", document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  const std::string before = hdxtest::ReadAll(document);
  const ItemRecord oldMember = RecordOf(document, L"pack.zip/m.txt");
  ASSERT_FALSE(oldMember.digests[1].empty());
  ASSERT_FALSE(RecordOf(document, L"pack.zip").digests[1].empty());

  const struct {
    const char* name;
    struct timespec time;
    bool keeps;
  } cases[] = {{"unchanged", {1600000000, 0}, true}, {"touched within the minute", {1600000015, 0}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("shared.hdxc", before);
    ::chmod(document.c_str(), 0666);
    const struct timespec times[2] = {c.time, c.time};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, pack.c_str(), times, 0));
    ASSERT_EQ(0, ::chmod(pack.c_str(), 0));
    const hdxtest::ProgramRun user =
        RunAsUser(dir.path(), {HDX_SCAN_TOOL_PATH, "--update", "--modules", "digests,archives", document, tree});
    ::chmod(pack.c_str(), 0644);
    ASSERT_EQ(0, user.exitCode) << user.err;
    EXPECT_EQ("カタログを更新しました。読み取れなかったアーカイブ 1 個は前回の内容のままです。\n", user.out);
    const ItemRecord member = RecordOf(document, L"pack.zip/m.txt");
    const ItemRecord archive = RecordOf(document, L"pack.zip");
    if (c.keeps) {
      EXPECT_EQ(oldMember.digests, member.digests);
      EXPECT_FALSE(archive.digests[1].empty());
    } else {
      EXPECT_EQ(std::vector<std::wstring>(5), member.digests);
      EXPECT_EQ(std::vector<std::wstring>(5), archive.digests);
    }
  }
}

// A re-scan keeps the catalog's name, which then still chooses it.
TEST(HdxScanTool, AReScanKeepsTheCatalogsName) {
  hdxtest::TempDir dir;
  const std::string tree = OneFileDisk(dir);
  const std::string document = dir.File("disk.hdxc");
  const hdxtest::ProgramRun made = Scan({document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  // The catalog's name, after renaming it when asked.
  auto name = [&](const std::wstring* rename) {
    std::wstring out;
    EditSavedDocument(document, [&](HDXDoc& doc) {
      ASSERT_EQ(1u, doc.m_catalogs.size());
      if (rename) doc.m_catalogs[0]->m_name = *rename;
      out = doc.m_catalogs[0]->m_name;
    });
    return out;
  };
  const std::wstring own = L"My-own-name-00";
  ASSERT_EQ(own, name(&own));

  dir.Write("Disk/b.txt", "b");
  const hdxtest::ProgramRun again = Scan({"--update", document, tree});
  ASSERT_EQ(0, again.exitCode) << again.err;
  EXPECT_EQ(own, name(nullptr));
  const hdxtest::ProgramRun named = Scan({"--update", "--catalog", "My-own-name-00", document, tree});
  ASSERT_EQ(0, named.exitCode) << named.err;
  EXPECT_EQ("カタログを更新しました。\n", named.out);
  EXPECT_EQ(own, name(nullptr));
}

// Catalogs are listed one to a line whatever their names hold: a newline
// in a name is written escaped and adds no line that looks like a catalog.
// --catalog chooses only for --update, and names a catalog: '' does not.
TEST(HdxScanTool, TheCatalogListingEscapesControlCharacters) {
  hdxtest::TempDir dir;
  const std::string tree = OneFileDisk(dir);
  const std::string document = dir.File("disk.hdxc");
  for (int i = 0; i < 2; ++i) ASSERT_EQ(0, Scan({document, tree}).exitCode);
  std::wstring second;
  EditSavedDocument(document, [&](HDXDoc& doc) {
    ASSERT_EQ(2u, doc.m_catalogs.size());
    doc.m_catalogs[0]->m_name = L"Disk\n#9 fake\tname";
    second = doc.m_catalogs[1]->m_name;
  });
  const hdxtest::ProgramRun refused = Scan({"--update", document, tree});
  EXPECT_EQ(1, refused.exitCode);
  EXPECT_EQ("hdx-scan: several catalogs of " + tree + "; choose one with --catalog NAME or #N:\n"
                "#1 Disk\\u000A#9 fake\\u0009name\n#2 " + platform::EncodeOsName(second) + "\n",
            refused.err);
  const hdxtest::ProgramRun missing = Scan({"--update", "--catalog", "no\nsuch", document, tree});
  EXPECT_EQ(1, missing.exitCode);
  EXPECT_EQ("hdx-scan: no catalog no\\u000Asuch of " + tree + "\n", missing.err);

  const std::vector<std::string> usages[] = {
      {"--catalog", "", document, tree},
      {"--catalog", "#1", document, tree},
      {"--update", "--catalog", "", document, tree},
  };
  for (const std::vector<std::string>& args : usages) {
    SCOPED_TRACE(args[0] + " " + args[1] + " '" + args[2] + "'");
    EXPECT_EQ(2, Scan(args).exitCode);
  }
}

// The document's lock file, held by the scan, and a save's temporary beside
// it are no files of the folder: gone once the save is done. Names like
// theirs elsewhere, or unlike theirs beside it, are recorded. A document
// named through a link has them beside its target.
TEST(HdxScanTool, TheDocumentsLockFileAndTemporariesAreNotRecorded) {
  hdxtest::TempDir dir;
  const std::string tree = OneFileDisk(dir);
  ASSERT_EQ(0, mkdir((tree + "/Sub").c_str(), 0755));
  for (const char* name : {"Disk/.disk.hdxc.0123abcd", "Disk/..disk.hdxc.lock.0123abcd", "Disk/.disk.hdxc.0123abcdef",
                           "Disk/.other.hdxc.lock", "Disk/Sub/.disk.hdxc.lock", "Disk/Sub/.disk.hdxc.0123abcd"})
    dir.Write(name, "");
  const std::string document = tree + "/disk.hdxc";
  const std::vector<std::string> expected = {
      ".disk.hdxc.0123abcdef|0", ".other.hdxc.lock|0", "Sub/.disk.hdxc.0123abcd|0", "Sub/.disk.hdxc.lock|0",
      "Sub|1",                   "a.txt|0",
  };
  std::wstring md5;
  const hdxtest::ProgramRun made = Scan({document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  EXPECT_EQ(expected, CatalogLines(document, L"a.txt", &md5));

  std::vector<std::string> withDocument = expected;
  withDocument.push_back("disk.hdxc|0");
  std::sort(withDocument.begin(), withDocument.end());
  ASSERT_EQ(0, symlink(document.c_str(), dir.File("link.hdxc").c_str()));
  for (const std::string& named : {document, dir.File("link.hdxc")}) {
    const hdxtest::ProgramRun again = Scan({"--update", named, tree});
    ASSERT_EQ(0, again.exitCode) << named << ": " << again.err;
    EXPECT_EQ(withDocument, CatalogLines(document, L"a.txt", &md5)) << named;
  }
}

// A root renamed while the walk goes fails the run, which says why once.
TEST(HdxScanTool, ARootRenamedDuringTheRunIsToldOnce) {
  hdxtest::TempDir dir;
  const std::string tree = dir.File("Disk");
  const std::string document = dir.File("disk.hdxc");
  ASSERT_NO_FATAL_FAILURE(CatalogSmallDisk(dir, document));
  const std::string before = hdxtest::ReadAll(document);

  const hdxtest::ProgramRun run = hdxtest::RunProgram(
      {"/usr/bin/env", std::string("LD_PRELOAD=") + HDX_STATX_REFUSES_PATH, "HDX_STATX_RENAME_AT=a.txt",
       "HDX_STATX_RENAME_FROM=" + tree, "HDX_STATX_RENAME_TO=" + dir.File("Away"), HDX_SCAN_TOOL_PATH, "--update",
       "--modules", "digests", document, tree});
  ASSERT_EQ(0, ::rename(dir.File("Away").c_str(), tree.c_str()));
  EXPECT_EQ(1, run.exitCode);
  EXPECT_EQ("", run.out);
  const std::string reason =
      platform::EncodeOsName(MakeCatalog::RootNotListedText(platform::DecodeOsName(tree + "/"), ENOENT));
  EXPECT_EQ("error: " + reason + "\n", run.err);
  EXPECT_EQ(before, hdxtest::ReadAll(document));
}

// One entry that cannot be looked at, wherever it is, keeps its previous
// item (or is left out when there was none), while its folder's fresh
// listing is kept; in the root folder too. statx is made to refuse the one
// name by a preloaded library.
TEST(HdxScanTool, AnEntryThatCannotBeLookedAtKeepsItsItemAndTheFolderItsNewFiles) {
  hdxtest::TempDir dir;
  const std::string tree = dir.File("Disk");
  const std::string document = dir.File("disk.hdxc");
  ASSERT_NO_FATAL_FAILURE(CatalogSmallDisk(dir, document));
  std::wstring md5Before;
  CatalogLines(document, L"a.txt", &md5Before);
  ASSERT_EQ(32u, md5Before.size());
  const std::string before = hdxtest::ReadAll(document);
  dir.Write("Disk/new.txt", "n");
  dir.Write("Disk/Sub/t.txt", "t");

  struct Case {
    const char* refused;  // below the tree; statx refuses its last part
    const char* done;     // the final line
    bool kept;            // the entry's previous item is kept
    std::vector<std::string> lines;
  };
  const std::string keptLine = "カタログを更新しました。読み取れなかった項目 1 個は前回の内容のままです。\n";
  const Case cases[] = {
      {"a.txt", keptLine.c_str(), true, {"Sub/s.txt|0", "Sub/t.txt|0", "Sub|1", "a.txt|0", "new.txt|0"}},
      // Below the root its previous folder is looked up by its path.
      {"Sub/s.txt", keptLine.c_str(), true, {"Sub/s.txt|0", "Sub/t.txt|0", "Sub|1", "a.txt|0", "new.txt|0"}},
      // A folder is kept whole, as it was.
      {"Sub", keptLine.c_str(), true, {"Sub/s.txt|0", "Sub|1", "a.txt|0", "new.txt|0"}},
      {"new.txt", "カタログを更新しました。読み取れなかった項目 1 個は内容が記録されていません。\n", false,
       {"Sub/s.txt|0", "Sub/t.txt|0", "Sub|1", "a.txt|0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    dir.Write("disk.hdxc", before);
    const std::string refused(c.refused);
    const std::string name = refused.substr(refused.rfind('/') + 1);
    const hdxtest::ProgramRun run =
        hdxtest::RunProgram({"/usr/bin/env", std::string("LD_PRELOAD=") + HDX_STATX_REFUSES_PATH,
                             "HDX_STATX_REFUSE=" + name, HDX_SCAN_TOOL_PATH, "--update", document, tree});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(c.done, run.out);
    const std::wstring path = platform::DecodeOsName(tree + "/" + c.refused);
    const std::wstring line =
        c.kept ? MakeCatalog::EntryKeptLine(path) : MakeCatalog::EntryNotLookedAtLine(path, EACCES);
    EXPECT_NE(std::string::npos, run.err.find(platform::EncodeOsName(line))) << run.err;
    std::wstring md5;
    EXPECT_EQ(c.lines, CatalogLines(document, L"a.txt", &md5));
    EXPECT_EQ(md5Before, md5);
  }
}

// Root re-scanning a user's document leaves it the user's, with its
// mode, so the user can still save it.
TEST(HdxScanTool, ASaveByRootKeepsTheOwnerGroupAndMode) {
  hdxtest::TempDir dir;
  ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0777));
  if (const std::string why = CannotRunAsUser(dir.path(), HDX_SCAN_TOOL_PATH); !why.empty()) GTEST_SKIP() << why;

  const std::string tree = dir.File("Shared");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  dir.Write("Shared/a.txt", "a");
  const std::string document = dir.File("shared.hdxc");
  hdxtest::ProgramRun made = Scan({document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  ASSERT_EQ(0, ::chown(document.c_str(), 65534, 65534));
  ASSERT_EQ(0, ::chmod(document.c_str(), 0640));
  dir.Write("Shared/b.txt", "b");

  hdxtest::ProgramRun root = Scan({"--update", document, tree});
  ASSERT_EQ(0, root.exitCode) << root.err;
  struct stat st {};
  ASSERT_EQ(0, ::stat(document.c_str(), &st));
  EXPECT_EQ(65534u, st.st_uid);
  EXPECT_EQ(65534u, st.st_gid);
  EXPECT_EQ(0640u, st.st_mode & 07777);

  const hdxtest::ProgramRun user = RunAsUser(dir.path(), {HDX_SCAN_TOOL_PATH, "--update", document, tree});
  ASSERT_EQ(0, user.exitCode) << user.err;
  EXPECT_EQ("カタログを更新しました。\n", user.out);
  ASSERT_EQ(0, ::stat(document.c_str(), &st));
  EXPECT_EQ(65534u, st.st_uid);
  EXPECT_EQ(0640u, st.st_mode & 07777);
  // Only the document and what the test made are left beside it.
  struct dirent** names = nullptr;
  const int count = ::scandir(dir.path().c_str(), &names, nullptr, alphasort);
  std::vector<std::string> left;
  for (int i = 0; i < count; ++i) {
    left.push_back(names[i]->d_name);
    ::free(names[i]);
  }
  ::free(names);
  EXPECT_EQ((std::vector<std::string>{".", "..", "Shared", "shared.hdxc"}), left);
}

// Without /proc (a chroot, a mount namespace without it) the mounts cannot
// be read, and the scan and the search's scan say so rather than only that
// no drive holds the folder.
TEST(HdxScanTool, WithoutProcTheUnreadMountsAreTold) {
  hdxtest::TempDir dir;
  const std::string tree = dir.File("Disk");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  const std::string document = dir.File("disk.hdxc");
  std::string skip;
  const hdxtest::ProgramRun run = hdxtest::RunWithoutProc(
      R"("$0" "$2" "$3"; echo "scan $?"; "$1" --scan "$3" --save "$2" x; echo "search $?")",
      {HDX_SCAN_TOOL_PATH, HDX_SEARCH_TOOL_PATH, document, tree}, &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  EXPECT_EQ("scan 1\nsearch 1\n", run.out);
  const std::string why = "/proc/self/mountinfo: No such file or directory\n";
  EXPECT_EQ("hdx-scan: no drive holds " + tree + "\n" + why + "hdx-search: cannot scan " + tree + "\n" + why, run.err);
  EXPECT_NE(0, ::access(document.c_str(), F_OK));
}

}  // namespace
}  // namespace hdx
