// A re-scan carries comments, EXIF, tags, codec data and thumbnails over.
// Whether it reads the unchanged files is told by the files it opens: with
// digests off none, with digests on every one (the digests are what the
// unchanged test compares).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/BrowseArchiveTask.h"
#include "Catalog/Task/EnumFileTask.h"
#include "Catalog/Task/ReadFileItem.h"
#include "Catalog/Task/ScanHarness.h"
#include "Catalog/Task/ScanRoot.h"
#include "Thumb/ImageFixtures.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbTestSupport.h"
#include "libfqx/codec/fqx_video_info.h"
#include "libfqx/exif/exif_test_blobs.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "support/archive_writer.h"
#include "support/audio_fixtures.h"
#include "support/no_dac_override.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ItemAt;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

// Every regular file opened, by path, while it lives.
class OpenedFiles {
 public:
  OpenedFiles() { s_previous = platform::PosixFile::SetOpenRegularObserver(&Record); }
  ~OpenedFiles() { platform::PosixFile::SetOpenRegularObserver(s_previous); }
  std::set<std::string> Below(const std::string& folder) const {
    std::lock_guard<std::mutex> hold(s_lock);
    std::set<std::string> out;
    for (const std::string& path : s_paths)
      if (path.rfind(folder + "/", 0) == 0) out.insert(path);
    return out;
  }

 private:
  static void Record(const std::string& path) {
    std::lock_guard<std::mutex> hold(s_lock);
    s_paths.insert(path);
  }
  static inline std::mutex s_lock;
  static inline std::set<std::string> s_paths;
  static inline platform::PosixFile::OpenObserver s_previous = nullptr;
};

const wchar_t* const kFiles[] = {L"photo.jpg", L"music/song.mp3", L"music/tune.ogg", L"clip.mp4", L"notes.txt"};

class RescanCarryOver : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    hdxtest::EnsureSystemTempFolder();
    fqx::VideoInfoDll::Unload();
    const hdxtest::Bytes jpeg = hdxtest::JpegFile(200, 100, 3, 90);
    // A real picture with an EXIF block in front of its frame.
    const std::string photo = std::string(jpeg.begin(), jpeg.begin() + 2) + exiftest::App1Exif(exiftest::FullTiff(false)) +
            std::string(jpeg.begin() + 2, jpeg.end());
    m_dir.Write("photo.jpg", photo);
    mkdir(m_dir.File("music").c_str(), 0755);
    m_dir.Write("music/song.mp3",
                hdxtest::Id3v2Tag({{"TIT2", hdxtest::Id3Utf16(L"歌")}}) + hdxtest::Mp3Frames(60));
    m_dir.Write("music/tune.ogg", hdxtest::OggVorbisFile(1, 22050, 2, {"TITLE=t"}));
    m_dir.Write("clip.mp4", "media");
    m_dir.Write("notes.txt", "text");
    mkdir(m_programs.File("bin").c_str(), 0755);
    const std::string helper = m_programs.Write("bin/hdx-codecinfo", "#!/bin/sh\necho format 4\necho summary s\n");
    chmod(helper.c_str(), 0755);
  }
  void TearDown() override { fqx::VideoInfoDll::Unload(); }

  std::unique_ptr<ScanRun> Scan(bool digests, const CatalogFolderPtr& oldRoot) {
    auto run = std::make_unique<ScanRun>();
    run->preset.HashMD5 = run->preset.HashSHA1 = digests ? 1 : 0;
    run->preset.OptionExif = run->preset.OptionMp3Tag = run->preset.OptionVideoCodec = 1;
    run->preset.ThumbImage = 1;
    run->preset.ThumbImageExts = L"jpg";
    run->preset.ThumbRebuild = 0;
    run->ScanFolder(m_dir.path());
    run->Context().thumbStore = &m_store;
    run->Context().programFolder = platform::DecodeOsName(m_programs.File("bin"));
    if (oldRoot) {
      run->Context().update = 1;
      run->Context().oldRoot = oldRoot;
    }
    run->AddStandardTasks();
    EXPECT_EQ(Outcome::Completed, run->Run());
    return run;
  }

  hdxtest::TempDir m_dir;
  hdxtest::TempDir m_programs;
  CThumbDB m_store;
};

TEST_P(RescanCarryOver, RecordsAndCommentsCarriedFilesReadOnlyForDigests) {
  const bool digests = GetParam();
  // The tag library sits beside the codec helper in the program folder.
  ASSERT_EQ(0, symlink((std::string(HDX_TUNEWICK_DIR) + "/libtunewick.so").c_str(),
                       m_programs.File("bin/libtunewick.so").c_str()));
  std::unique_ptr<ScanRun> first = Scan(digests, nullptr);
  const CatalogFolderPtr oldRoot = first->Context().catalog->GetRootFolder();
  struct Carried {
    const wchar_t* path;
    const wchar_t* record;
  };
  const Carried carried[] = {{L"photo.jpg", L"Exif"},          {L"photo.jpg", L"Thumbnail"},
                             {L"music/song.mp3", L"Mp3Tag"},    {L"music/tune.ogg", L"Mp3Tag"},
                             {L"clip.mp4", L"VideoCodec"},      {L"clip.mp4", L"VideoCodec2"}};
  for (const Carried& c : carried)
    ASSERT_NE(nullptr, ItemAt(*oldRoot, c.path)->FindExtension(c.record)) << platform::EncodeOsName(c.record);
  for (const wchar_t* path : kFiles) {
    CatalogItem* item = ItemAt(*oldRoot, path);
    item->SetComment(std::wstring(L"comment of ") + path);
    item->m_properties |= ITEM_PROP_COMMENT;
  }

  OpenedFiles opened;
  std::unique_ptr<ScanRun> again = Scan(digests, oldRoot);
  const CatalogFolder& root = *again->Context().catalog->GetRootFolder();
  for (const Carried& c : carried) {
    SCOPED_TRACE(platform::EncodeOsName(c.path) + " " + platform::EncodeOsName(c.record));
    EXPECT_EQ(ItemAt(*oldRoot, c.path)->FindExtension(c.record), ItemAt(root, c.path)->FindExtension(c.record));
  }
  for (const wchar_t* path : kFiles)
    EXPECT_EQ(std::wstring(L"comment of ") + path, ItemAt(root, path)->GetComment());

  std::set<std::string> all;
  for (const wchar_t* path : kFiles) all.insert(m_dir.File(platform::EncodeOsName(path)));
  EXPECT_EQ(digests ? all : std::set<std::string>(), opened.Below(m_dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Digests, RescanCarryOver, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// A folder a re-scan cannot list keeps what the previous tree held there,
// as it was, and the later tasks leave it alone: "Box" may still be
// entered (its files opened, its archive listed), only not listed, so a
// task that went in would be seen.
TEST(RescanKeepsUnreadFolders, ItemsOfAFolderThatCannotBeListedAreCarriedOver) {
  hdxtest::EnsureSystemTempFolder();
  hdxtest::TempDir dir;
  dir.Write("keep.txt", "keep");
  ASSERT_EQ(0, mkdir(dir.File("Box").c_str(), 0755));
  ASSERT_EQ(0, mkdir(dir.File("Box/Deep").c_str(), 0755));
  dir.Write("Box/in.txt", "inside");
  dir.Write("Box/Deep/d.txt", "deep");
  dir.Write("Box/pack.zip", hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("m.txt", "m")}));
  auto scan = [&](const CatalogFolderPtr& oldRoot) {
    auto run = std::make_unique<ScanRun>();
    run->preset.HashMD5 = 1;
    // Archives are looked into by the re-scan only: a plain file of the
    // previous tree that it turned into an archive was listed.
    if (oldRoot) {
      run->preset.EnableBrowseArchive = 1;
      run->UseArchives();
    }
    run->ScanFolder(dir.path());
    if (oldRoot) {
      run->Context().update = 1;
      run->Context().oldRoot = oldRoot;
    }
    run->AddStandardTasks();
    EXPECT_EQ(Outcome::Completed, run->Run());
    return run;
  };
  std::unique_ptr<ScanRun> first = scan(nullptr);
  const CatalogFolderPtr oldRoot = first->Context().catalog->GetRootFolder();
  CatalogItem* oldBox = ItemAt(*oldRoot, L"Box");
  CatalogItem* oldIn = ItemAt(*oldRoot, L"Box/in.txt");
  ASSERT_NE(nullptr, oldIn);
  oldBox->m_state |= ITEM_STATE_ORDERED;
  oldIn->SetComment(L"note");
  oldIn->m_properties |= ITEM_PROP_COMMENT;
  auto record = std::make_shared<CatalogExtensionThumb>();
  record->AddThumb(7);
  oldIn->AddExtension(record);
  const std::wstring md5 = oldIn->GetMd5();
  ASSERT_FALSE(md5.empty());

  dir.Write("added.txt", "new");
  ASSERT_EQ(0, mkdir(dir.File("New").c_str(), 0755));
  dir.Write("New/n.txt", "n");
  hdxtest::ScopedMode box(dir.File("Box"), 0111);
  hdxtest::ScopedMode fresh(dir.File("New"), 0);
  ASSERT_TRUE(box.Set() && fresh.Set());
  OpenedFiles opened;
  std::unique_ptr<ScanRun> again;
  {
    hdxtest::ScopedNoDacOverride noOverride;
    if (!hdxtest::FolderIsShut(dir.File("Box"))) GTEST_SKIP() << "mode bits do not keep this process out";
    again = scan(oldRoot);
  }

  const CatalogFolder& root = *again->Context().catalog->GetRootFolder();
  std::vector<std::string> lines = hdxtest::TreeLines(root);
  std::sort(lines.begin(), lines.end());
  // A folder the previous tree did not hold stays empty, as on a first scan.
  const std::vector<std::string> wanted = {"Box/Deep/d.txt|0", "Box/Deep|1", "Box/in.txt|0",
                                           "Box/pack.zip|0",   "Box|1",      "New|1",
                                           "added.txt|0",      "keep.txt|0"};
  EXPECT_EQ(wanted, lines);
  const CatalogItem* box2 = ItemAt(root, L"Box");
  EXPECT_EQ(ITEM_STATE_CARRIED_OVER | ITEM_STATE_ORDERED, static_cast<uint32_t>(box2->m_state));
  const CatalogItem* in = ItemAt(root, L"Box/in.txt");
  ASSERT_NE(nullptr, in);
  EXPECT_NE(oldIn, in);
  EXPECT_EQ(box2, in->m_parent);
  EXPECT_EQ(again->Context().catalog.get(), in->m_catalog);
  EXPECT_EQ(L"note", in->GetComment());
  EXPECT_EQ(md5, in->GetMd5());
  EXPECT_EQ(record, in->FindExtension(L"Thumbnail"));
  EXPECT_EQ(0, in->m_state);
  // The previous tree is left as it was, for a failed run to put back.
  EXPECT_EQ(oldBox, oldIn->m_parent);
  EXPECT_EQ(3u, static_cast<const CatalogFolder*>(oldBox)->Children().size());

  // Ids are the new catalog's, unique, and below its next one.
  std::set<uint32_t> ids;
  size_t count = 0;
  std::vector<const CatalogFolder*> folders{&root};
  while (!folders.empty()) {
    const CatalogFolder* folder = folders.back();
    folders.pop_back();
    for (const CatalogItemPtr& child : folder->Children()) {
      ids.insert(child->m_id);
      ++count;
      EXPECT_LT(child->m_id, again->Context().catalog->m_nextItemId);
      if (child->IsFolderKind()) folders.push_back(static_cast<const CatalogFolder*>(child.get()));
    }
  }
  EXPECT_EQ(count, ids.size());
  EXPECT_EQ(0u, ids.count(0));

  EXPECT_EQ(1u, again->Context().unread.keptFolders);
  const std::vector<std::wstring>& log = again->mainWindow.lines;
  EXPECT_EQ(1, std::count(log.begin(), log.end(), FolderKeptLine(dir.WFile("Box/"))));
  EXPECT_EQ(1, std::count(log.begin(), log.end(), FolderNotListedLine(dir.WFile("New/"))));
  EXPECT_EQ(0, std::count(log.begin(), log.end(), FolderNotListedLine(dir.WFile("Box/"))));
  // The readable files were read again, nothing below the kept folder.
  EXPECT_EQ((std::set<std::string>{dir.File("added.txt"), dir.File("keep.txt")}), opened.Below(dir.path()));
}


// An archive a re-scan cannot open keeps the members the previous tree held,
// with their digests and comments, as a folder it cannot list does; a file
// it cannot read is told and counted, and keeps no digest of its old
// content. A first scan records the archive as a plain file, and says so
// once.
TEST(RescanKeepsUnreadFolders, AnArchiveItCannotOpenKeepsItsMembersAndAFileItCannotReadIsTold) {
  hdxtest::EnsureSystemTempFolder();
  hdxtest::TempDir dir;
  dir.Write("plain.txt", "plain");
  dir.Write("changed.txt", "before");
  dir.Write("pack.zip", hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("m.txt", "m")}));
  auto scan = [&](const CatalogFolderPtr& oldRoot) {
    auto run = std::make_unique<ScanRun>();
    run->preset.HashMD5 = 1;
    run->preset.EnableBrowseArchive = 1;
    run->preset.ArchiveOptionHash = 1;
    run->UseArchives();
    run->ScanFolder(dir.path());
    if (oldRoot) {
      run->Context().update = 1;
      run->Context().oldRoot = oldRoot;
    }
    run->AddStandardTasks();
    EXPECT_EQ(Outcome::Completed, run->Run());
    return run;
  };
  std::unique_ptr<ScanRun> first = scan(nullptr);
  const CatalogFolderPtr oldRoot = first->Context().catalog->GetRootFolder();
  CatalogItem* oldMember = ItemAt(*oldRoot, L"pack.zip/m.txt");
  ASSERT_NE(nullptr, oldMember);
  oldMember->SetComment(L"member note");
  oldMember->m_properties |= ITEM_PROP_COMMENT;
  const std::wstring memberMd5 = oldMember->GetMd5();
  const std::wstring zipMd5 = ItemAt(*oldRoot, L"pack.zip")->GetMd5();
  ASSERT_FALSE(memberMd5.empty());
  ASSERT_FALSE(zipMd5.empty());

  dir.Write("changed.txt", "after, and longer");
  hdxtest::ScopedMode zip(dir.File("pack.zip"), 0);
  hdxtest::ScopedMode changed(dir.File("changed.txt"), 0);
  ASSERT_TRUE(zip.Set() && changed.Set());
  std::unique_ptr<ScanRun> again, fresh;
  {
    hdxtest::ScopedNoDacOverride noOverride;
    if (platform::PosixFile probe; probe.OpenRegular(dir.WFile("pack.zip")))
      GTEST_SKIP() << "mode bits do not keep this process out";
    again = scan(oldRoot);
    fresh = scan(nullptr);
  }

  const CatalogFolder& root = *again->Context().catalog->GetRootFolder();
  const CatalogItem* pack = ItemAt(root, L"pack.zip");
  ASSERT_NE(nullptr, pack);
  EXPECT_EQ(ITEM_KIND_ARCHIVE, pack->m_kind);
  EXPECT_EQ(ITEM_STATE_CARRIED_OVER, pack->m_state);
  // Unchanged: its own digest is still its content's.
  EXPECT_EQ(zipMd5, pack->GetMd5());
  const CatalogItem* member = ItemAt(root, L"pack.zip/m.txt");
  ASSERT_NE(nullptr, member);
  EXPECT_NE(oldMember, member);
  EXPECT_EQ(memberMd5, member->GetMd5());
  EXPECT_EQ(L"member note", member->GetComment());
  EXPECT_FALSE(ItemAt(root, L"plain.txt")->GetMd5().empty());
  EXPECT_EQ(L"", ItemAt(root, L"changed.txt")->GetMd5());

  const UnreadCounts& unread = again->Context().unread;
  EXPECT_EQ(1u, unread.keptArchives);
  EXPECT_EQ(1u, unread.files);
  EXPECT_EQ(0u, unread.archives);
  const std::vector<std::wstring>& log = again->mainWindow.lines;
  EXPECT_EQ(1, std::count(log.begin(), log.end(), ArchiveKeptLine(dir.WFile("pack.zip"))));
  EXPECT_EQ(0, std::count(log.begin(), log.end(), ArchiveNotOpenedLine(dir.WFile("pack.zip"))));
  EXPECT_EQ(1, std::count(log.begin(), log.end(), FileNotReadLine(dir.WFile("changed.txt"), L"Permission denied")));

  const CatalogFolder& freshRoot = *fresh->Context().catalog->GetRootFolder();
  ASSERT_NE(nullptr, ItemAt(freshRoot, L"pack.zip"));
  EXPECT_EQ(ITEM_KIND_FILE, ItemAt(freshRoot, L"pack.zip")->m_kind);
  // The archive is told once, as an archive, though its read fails too.
  EXPECT_EQ(1u, fresh->Context().unread.archives);
  EXPECT_EQ(1u, fresh->Context().unread.files);
  const std::vector<std::wstring>& freshLog = fresh->mainWindow.lines;
  EXPECT_EQ(1, std::count(freshLog.begin(), freshLog.end(), ArchiveNotOpenedLine(dir.WFile("pack.zip"))));
  EXPECT_EQ(0, std::count(freshLog.begin(), freshLog.end(), FileNotReadLine(dir.WFile("pack.zip"), L"Permission denied")));
  EXPECT_EQ(1, std::count(freshLog.begin(), freshLog.end(),
                          FileNotReadLine(dir.WFile("changed.txt"), L"Permission denied")));
}

// Renames the scanned folder at the first file opened.
class RenameAtFirstOpen {
 public:
  RenameAtFirstOpen(std::string from, std::string to) {
    s_from = std::move(from);
    s_to = std::move(to);
    s_done = false;
    s_previous = platform::PosixFile::SetOpenRegularObserver(&Rename);
  }
  ~RenameAtFirstOpen() { platform::PosixFile::SetOpenRegularObserver(s_previous); }

 private:
  static void Rename(const std::string&) {
    if (!s_done.exchange(true)) ::rename(s_from.c_str(), s_to.c_str());
  }
  static inline std::string s_from, s_to;
  static inline std::atomic<bool> s_done{false};
  static inline platform::PosixFile::OpenObserver s_previous = nullptr;
};

// A root renamed while the files are read leaves every later file out of
// reach: the run fails, naming the root, instead of recording them without
// digests.
TEST(RescanKeepsUnreadFolders, ARootRenamedWhileFilesAreReadFailsTheRun) {
  hdxtest::TempDir dir;
  ASSERT_EQ(0, mkdir(dir.File("Root").c_str(), 0755));
  for (int i = 0; i < 5; ++i) dir.Write("Root/f" + std::to_string(i) + ".txt", std::string(i + 1, 'x'));
  ScanRun run;
  run.preset.HashMD5 = 1;
  run.ScanFolder(dir.File("Root"));
  run.Context().workers = 1;
  run.AddStandardTasks();
  {
    RenameAtFirstOpen rename(dir.File("Root"), dir.File("Away"));
    EXPECT_EQ(Outcome::Failed, run.Run());
  }
  const std::wstring reason = RootNotListedText(dir.WFile("Root/"), ENOENT);
  EXPECT_EQ(reason, run.Engine().GetFailure());
  const std::vector<std::wstring>& log = run.mainWindow.lines;
  EXPECT_EQ(1, std::count(log.begin(), log.end(), L"error: " + reason));
}

// A root renamed while a re-scan walks the tree, or while it lists the
// archives, leaves the rest out of reach: the run fails, naming the root,
// and the previous tree is left as it was. Whichever folder the walk enters
// first holds one file, whose progress report renames the root before the
// other is listed; "x.zip" is no archive, so it cannot be opened whenever
// the rename comes.
TEST(RescanKeepsUnreadFolders, ARootRenamedWhileTheTreeIsWalkedOrArchivesListedFailsTheRun) {
  hdxtest::EnsureSystemTempFolder();
  for (const bool inArchives : {false, true}) {
    SCOPED_TRACE(inArchives ? "listing archives" : "walking");
    hdxtest::TempDir dir;
    ASSERT_EQ(0, mkdir(dir.File("Root").c_str(), 0755));
    ASSERT_EQ(0, mkdir(dir.File("Root/A").c_str(), 0755));
    ASSERT_EQ(0, mkdir(dir.File("Root/B").c_str(), 0755));
    dir.Write("Root/A/x.zip", "not an archive");
    dir.Write("Root/B/y.txt", "y");
    auto run = [&](const CatalogFolderPtr& oldRoot) {
      auto scan = std::make_unique<ScanRun>();
      scan->preset.EnableBrowseArchive = 1;
      scan->UseArchives();
      scan->ScanFolder(dir.File("Root"));
      if (oldRoot) {
        scan->Context().update = 1;
        scan->Context().oldRoot = oldRoot;
      }
      scan->AddStandardTasks();
      return scan;
    };
    std::unique_ptr<ScanRun> first = run(nullptr);
    ASSERT_EQ(Outcome::Completed, first->Run());
    const CatalogFolderPtr oldRoot = first->Context().catalog->GetRootFolder();
    const std::vector<std::string> before = hdxtest::TreeLines(*oldRoot);

    std::unique_ptr<ScanRun> again = run(oldRoot);
    if (inArchives) {
      RenameAtFirstOpen rename(dir.File("Root"), dir.File("Away"));
      EXPECT_EQ(Outcome::Failed, again->Run());
    } else {
      bool renamed = false;
      again->dialog.onProgress = [&] {
        if (!renamed) renamed = ::rename(dir.File("Root").c_str(), dir.File("Away").c_str()) == 0;
      };
      EXPECT_EQ(Outcome::Failed, again->Run());
    }
    const std::wstring reason = RootNotListedText(dir.WFile("Root/"), ENOENT);
    EXPECT_EQ(reason, again->Engine().GetFailure());
    // Nothing else is told: what is out of reach is not taken for unread.
    std::vector<std::wstring> errors;
    for (const std::wstring& line : again->mainWindow.lines)
      if (line.rfind(L"error: ", 0) == 0) errors.push_back(line);
    EXPECT_EQ(std::vector<std::wstring>{L"error: " + reason}, errors);
    EXPECT_EQ(before, hdxtest::TreeLines(*oldRoot));
  }
}

}  // namespace
}  // namespace hdx::MakeCatalog
