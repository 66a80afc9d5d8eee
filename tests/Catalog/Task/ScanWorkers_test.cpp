// The file-reading and archive-listing workers: however many read side by
// side, the saved document and the log lines are those of one worker, and a
// cancel leaves neither a temporary file nor an item applied in part.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/MakingCatalogProgress.h"
#include "Catalog/Task/ScanHarness.h"
#include "Framepick/VideoFixture.h"
#include "SaveLoad/CatalogFixtures.h"
#include "Thumb/ImageFixtures.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbTestSupport.h"
#include "platform/codepage.h"
#include "platform/temp_folder.h"
#include "support/archive_writer.h"
#include "support/audio_fixtures.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/unprivileged_child.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

std::string AsString(const hdxtest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A failed mkdir is only a non-fatal expectation, so the path is returned either way.
std::string Mkdir(const hdxtest::TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  EXPECT_EQ(0, mkdir(path.c_str(), 0755)) << name;
  return path;
}

// Reading a file may move its access time (relatime), and the next run
// would record that: every access time goes an hour ahead, later than any
// change, where reading leaves it.
void SettleAccessTimes(const std::string& root) {
  // Visits every entry, the root included, without following links (FTW_PHYS) and with at most 32
  // descriptors open. A non-zero utimensat result stops the walk, and the walk's result is
  // ignored.
  nftw(
      root.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) {
        timespec times[2];
        clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec += 3600;
        // times[0] is the access time, set to now plus 3600 seconds; UTIME_OMIT leaves the
        // modification time in times[1] as it is. AT_SYMLINK_NOFOLLOW changes the link itself and
        // not its target.
        times[1].tv_nsec = UTIME_OMIT;
        return utimensat(AT_FDCWD, path, times, AT_SYMLINK_NOFOLLOW);
      },
      32, FTW_PHYS);
}

// Small files of many sizes in nested folders, pictures, tagged music, a
// video, archives holding folders, pictures, music and archives of their
// own, archives of many members, a FIFO and a link.
void MakeMixedTree(const hdxtest::TempDir& dir, int smallFiles) {
  // The root gets mode 0755 so users other than its owner can list it, as the unprivileged child
  // in UnreadableFilesAreToldAsByOneWorker must.
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
  Mkdir(dir, "many");
  // Makes folders d0 to d19; those whose number is a multiple of 4 (d0, d4, ..., d16) also get an
  // "inner" folder.
  for (int folder = 0; folder < 20; ++folder) {
    const std::string name = "many/d" + std::to_string(folder);
    Mkdir(dir, name);
    if (folder % 4 == 0) Mkdir(dir, name + "/inner");
  }
  // The fixed seed gives the same file contents in every run and every test.
  std::mt19937 noise(7);
  for (int i = 0; i < smallFiles; ++i) {
    const int folder = i % 20;
    // Sizes are (i * 37) mod 3000, so they cycle through many values and include zero: i = 0 gives
    // 0 bytes and i = 3 gives 111.
    std::string data(static_cast<size_t>((i * 37) % 3000), '\0');
    for (char& c : data) c = static_cast<char>(noise());
    // File i goes to d(i mod 20), and into its inner folder only when that folder has one and i is
    // a multiple of 3. So i = 24 lands in many/d4/inner/f24.dat and i = 4 in many/d4.
    const std::string where = "many/d" + std::to_string(folder) + (folder % 4 == 0 && i % 3 == 0 ? "/inner" : "");
    dir.Write(where + "/f" + std::to_string(i) + ".dat", data);
  }
  Mkdir(dir, "photos");
  for (int i = 0; i < 6; ++i)
    dir.Write("photos/p" + std::to_string(i) + ".jpg", AsString(hdxtest::JpegFile(120 + 30 * i, 90, 3, 90)));
  // A .jpg that holds no picture, so image reading has a file it cannot decode.
  dir.Write("photos/broken.jpg", "no picture at all");
  Mkdir(dir, "music");
  const std::string song = hdxtest::Id3v2Tag({{"TIT2", hdxtest::Id3Utf16(L"夜の歌")},
                                             {"TPE1", hdxtest::Id3Utf16(L"Artist A")},
                                             {"TRCK", hdxtest::Id3Latin1("7/12")}}) +
                           hdxtest::Mp3Frames(60);
  dir.Write("music/song.mp3", song);
  dir.Write("music/tune.ogg", hdxtest::OggVorbisFile(2, 44100, 2, {"TITLE=Tune"}));
  Mkdir(dir, "video");
#ifdef HDX_HAVE_VIDEO_FIXTURE
  fptest::VideoSpec spec;
  spec.frames = 6;
  ASSERT_EQ("", fptest::WriteColourVideo(dir.File("video/clip.avi"), spec));
#else
  dir.Write("video/clip.avi", "media");
#endif
  Mkdir(dir, "arc");
  const std::string inner = hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("deep.txt", "deep")});
  // Member names repeat in different folders (same.txt, other/same.txt), and the "docs/" folder
  // entry is listed after the files below it. The archive also holds a picture, the tagged song
  // and a nested zip.
  dir.Write("arc/bundle.zip",
            hdxtest::WriteArchive("zip", nullptr,
                                  {hdxtest::MemberFile("docs/a.txt", "a"), hdxtest::MemberFile("docs/b/c.txt", "c"),
                                   hdxtest::MemberFolder("docs/"),
                                   hdxtest::MemberFile("pic.jpg", AsString(hdxtest::JpegFile(200, 100, 3, 90))),
                                   hdxtest::MemberFile("song.mp3", song), hdxtest::MemberFile("inner.zip", inner),
                                   hdxtest::MemberFile("same.txt", "one"),
                                   hdxtest::MemberFile("other/same.txt", "two")}));
  dir.Write("arc/data.tar.gz", hdxtest::WriteArchive("pax", "gzip",
                                                     {hdxtest::MemberFile("x/1.txt", std::string(5000, 'x')),
                                                      hdxtest::MemberFile("x/2.txt", "2"),
                                                      hdxtest::MemberFile("same.txt", "three")}));
  // pack0 to pack11 go into d0 to d11. Their same.txt member has i * 100 bytes, so pack0's is
  // empty.
  for (int i = 0; i < 12; ++i)
    dir.Write("many/d" + std::to_string(i) + "/pack" + std::to_string(i) + ".zip",
              hdxtest::WriteArchive("zip", nullptr,
                                    {hdxtest::MemberFile("m" + std::to_string(i) + ".txt", std::to_string(i)),
                                     hdxtest::MemberFile("same.txt", std::string(static_cast<size_t>(i) * 100, 's'))}));
  // Archives of more members than one worker reads in a row, in folders,
  // with a big member that ends a row early.
  for (const char* format : {"zip", "pax"}) {
    std::vector<hdxtest::ArchiveMember> members;
    // Member i goes into part(i / 10) and has i * 7 bytes, so the 75 members fill part0 to part7,
    // with part7 holding m70 to m74.
    for (int i = 0; i < 75; ++i)
      members.push_back(hdxtest::MemberFile("part" + std::to_string(i / 10) + "/m" + std::to_string(i) + ".txt",
                                            std::string(static_cast<size_t>(i) * 7, static_cast<char>('a' + i % 26))));
    // The 9 MiB member (9 << 20 bytes) sits at index 40, between m39 and m40.
    members.insert(members.begin() + 40, hdxtest::MemberFile("big.bin", std::string(9 << 20, 'b')));
    const bool zip = std::string(format) == "zip";
    // The zip format is written with no filter as arc/rows.zip; pax is gzip-filtered as
    // arc/rows.tar.gz.
    dir.Write(zip ? "arc/rows.zip" : "arc/rows.tar.gz", hdxtest::WriteArchive(format, zip ? nullptr : "gzip", members));
  }
  // A file named .zip whose contents are not a valid archive.
  dir.Write("arc/broken.zip", "PK\x03\x04 not really");
  // The last test expects the catalog to give this FIFO no MD5 property.
  ASSERT_EQ(0, mkfifo(dir.File("pipe").c_str(), 0644));
  // A relative link to p0.jpg; SettleAccessTimes changes the link's own times and not its
  // target's.
  ASSERT_EQ(0, symlink("photos/p0.jpg", dir.File("link.jpg").c_str()));
  // Called last, after every entry has been written, so no later write in this function moves a
  // time again.
  SettleAccessTimes(dir.path());
}

// A program folder with the tag library and a codec helper that answers
// for every file.
void MakeProgramFolder(const hdxtest::TempDir& programs) {
  // The tag library is linked from the build's folder instead of copied.
  ASSERT_EQ(0, symlink((std::string(HDX_TUNEWICK_DIR) + "/libtunewick.so").c_str(),
                       programs.File("libtunewick.so").c_str()));
  // The helper ignores the file's content and prints the same fields for any argument, varying
  // only the file's base name in the summary, so codec data never depends on what is installed.
  const std::string helper = programs.Write("hdx-codecinfo",
                                            "#!/bin/sh\n"
                                            "echo format 4\n"
                                            "echo name AVI\n"
                                            "echo video MJPEG, 64x48\n"
                                            "echo summary \"AVI / $(basename \"$1\")\"\n");
  ASSERT_EQ(0, chmod(helper.c_str(), 0755));
}

// Switches on every digest, EXIF, tags, codec data, image thumbnails for jpg and video thumbnails,
// and the same reading inside archives.
void EveryModuleOn(MakeCatalogPreset& preset) {
  preset.HashCRC32 = preset.HashMD5 = preset.HashSHA1 = preset.HashSHA2_256 = preset.HashSHA2_512 = 1;
  preset.OptionExif = 1;
  preset.OptionMp3Tag = 1;
  preset.OptionVideoCodec = 1;
  preset.ThumbImage = 1;
  preset.ThumbImageExts = L"jpg";
  preset.ThumbVideo = 1;
  preset.ThumbCount = 2;
  preset.ArchiveOptionHash = preset.ArchiveOptionThumb = preset.ArchiveOptionExif = preset.ArchiveOptionMp3Tag = 1;
}

// Temporary names differ from run to run: each worker's folder and each
// frame grabber's snapshot folder are made with a random part.
std::wstring WithoutRandomNames(std::wstring line) {
  // Only the six alphanumeric characters after a prefix are dropped: "HDXREADa1B2c3/x" becomes
  // "HDXREAD/x".
  static const std::wregex kRandom(L"(HDXREAD|SNAP)[A-Za-z0-9]{6}");
  return std::regex_replace(line, kRandom, L"$1");
}

// Everything ExpectSameRuns compares between a run with one worker and a run with many.
struct Outcomes {
  Outcome outcome = Outcome::Running;
  std::string document;
  std::vector<std::wstring> panel;    // the log panel's lines
  std::vector<std::wstring> library;  // the library log's lines, all channels
  std::vector<std::wstring> text;     // the text log's lines, without stamps
  std::vector<std::wstring> dialog;   // what the making dialog showed, in order
};

// A progress event becomes its six displayed fields joined by spaces, so two runs match only when
// the dialog showed the same texts in the same order.
std::wstring Shown(const hdxtest::DialogEvent& event) {
  const MakingCatalogProgress& p = event.progress;
  switch (event.kind) {
    case hdxtest::DialogEvent::Begin:
      return L"begin " + event.label;
    case hdxtest::DialogEvent::Progress:
      return p.folders + L" " + p.files + L" " + p.taskPercentText + L" " + p.overallText + L" " + p.stepLabel +
             L" " + p.path;
    case hdxtest::DialogEvent::Done:
      return L"done";
    case hdxtest::DialogEvent::Failed:
      return L"failed";
  }
  // Reached only for a kind outside the enumeration.
  return L"?";
}

// Brace-initialized in member order: {8, true, false} means eight workers, every file shown, and
// neither archives nor thumbnails.
struct Setup {
  unsigned workers = 1;
  bool showDetail = false;
  // Off where no temporary file can be written (as an ordinary user in the
  // tests' temporary folder).
  bool archivesAndThumbnails = true;
};

// One run over `root` with every module on.
Outcomes ScanWith(const std::string& root, const std::wstring& programFolder, const Setup& setup) {
  Outcomes out;
  hdxtest::LogCapture library;
  hdxtest::TextLogFile textLog;
  // The captures and the store are declared before run, so the engine is destroyed before them and
  // cannot write to them after they are gone.
  CThumbDB store;
  ScanRun run;
  if (setup.archivesAndThumbnails) run.UseArchives();
  EveryModuleOn(run.preset);
  // Thumbnails are switched back off after EveryModuleOn, and archives were never set up, so this
  // run makes no extraction folder.
  if (!setup.archivesAndThumbnails) run.preset.ThumbImage = run.preset.ThumbVideo = 0;
  run.ScanFolder(root);
  run.Context().workers = setup.workers;
  run.Context().thumbStore = &store;
  run.Context().programFolder = programFolder;
  run.Context().showDetail = setup.showDetail;
#ifdef HDX_HAVE_VIDEO_FIXTURE
  // The frame grabber's path is set only when the video fixture is built.
  run.Context().framepickPath = platform::DecodeOsName(HDX_FRAMEPICK_PATH);
#endif
  run.AddStandardTasks();
  out.outcome = run.Run();
  HDXDoc doc;
  doc.AddCatalog(run.Context().catalog);
  // The document is written together with this run's own thumbnail store, which no other run
  // shares.
  out.document = hdxtest::WriteToBytes(doc, &store);
  // Random parts of temporary names are removed from every log line so that two runs can be
  // compared line by line.
  for (const std::wstring& line : run.mainWindow.lines) out.panel.push_back(WithoutRandomNames(line));
  for (const std::wstring& line : library.Lines()) out.library.push_back(WithoutRandomNames(line));
  for (const std::wstring& line : textLog.Lines()) out.text.push_back(WithoutRandomNames(line));
  for (const hdxtest::DialogEvent& event : run.dialog.events) out.dialog.push_back(Shown(event));
  return out;
}

// The first place two line lists differ, for a failure message.
std::string FirstDifference(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::wstring x = i < a.size() ? a[i] : L"(end)";
    const std::wstring y = i < b.size() ? b[i] : L"(end)";
    if (x != y) return "line " + std::to_string(i) + ": " + platform::EncodeOsName(x) + " | " + platform::EncodeOsName(y);
  }
  return std::string();
}

void ExpectSameRuns(const Outcomes& one, const Outcomes& many) {
  EXPECT_EQ(one.outcome, many.outcome);
  // EXPECT_TRUE is used with HexDiff as the message, so a mismatch prints HexDiff's output instead
  // of two whole documents.
  EXPECT_TRUE(one.document == many.document) << hdxtest::HexDiff(one.document, many.document);
  EXPECT_EQ("", FirstDifference(one.panel, many.panel)) << "log panel";
  EXPECT_EQ("", FirstDifference(one.library, many.library)) << "library log";
  EXPECT_EQ("", FirstDifference(one.text, many.text)) << "text log";
  EXPECT_EQ("", FirstDifference(one.dialog, many.dialog)) << "making dialog";
}

class ScanWorkers : public testing::Test {
 protected:
  // Each test gets its own m_dir and m_programs, and its program folder is filled before the test
  // body runs.
  void SetUp() override {
    hdxtest::EnsureSystemTempFolder();
    MakeProgramFolder(m_programs);
  }
  std::wstring ProgramFolder() const { return platform::DecodeOsName(m_programs.path()); }

  hdxtest::TempDir m_dir;
  hdxtest::TempDir m_programs;
};

// Both progress modes are compared, one worker against eight, in separate runs over the same tree.
// Access times were settled beforehand, so reading during the first run does not change what the
// second run records.
TEST_F(ScanWorkers, EightWorkersGiveTheDocumentAndLinesOfOne) {
  MakeMixedTree(m_dir, 3000);
  for (bool showDetail : {false, true}) {
    SCOPED_TRACE(showDetail ? "every file shown" : "throttled progress");
    const Outcomes one = ScanWith(m_dir.path(), ProgramFolder(), {1, showDetail});
    ASSERT_EQ(Outcome::Completed, one.outcome);
    const Outcomes many = ScanWith(m_dir.path(), ProgramFolder(), {8, showDetail});
    ExpectSameRuns(one, many);
  }
  // The run did read what it says: a sample of what the modules make.
  const Outcomes run = ScanWith(m_dir.path(), ProgramFolder(), {8, false});
  HDXDoc doc;
  ASSERT_TRUE(hdxtest::ReadFromBytes(doc, run.document).ok());
  const CatalogFolder& root = *doc.m_catalogs.at(0)->GetRootFolder();
  ASSERT_NE(nullptr, hdxtest::ItemAt(root, L"many/d3/f3.dat"));
  // Only the lengths are checked: 128 hex characters for SHA-512, 8 for CRC-32 and 32 for MD5.
  EXPECT_EQ(128u, hdxtest::ItemAt(root, L"many/d3/f3.dat")->GetSha512().size());
  EXPECT_EQ(8u, hdxtest::ItemAt(root, L"arc/bundle.zip/docs/a.txt")->GetCrc32().size());
  // Samples members before, at and after the big member in both formats, up to the last member
  // m74, so a row cut short by big.bin does not stop the rest being read.
  for (const wchar_t* member : {L"arc/rows.zip/part0/m0.txt", L"arc/rows.zip/big.bin", L"arc/rows.zip/part7/m74.txt",
                                L"arc/rows.tar.gz/part3/m39.txt", L"arc/rows.tar.gz/part7/m74.txt"}) {
    const CatalogItem* item = hdxtest::ItemAt(root, member);
    ASSERT_NE(nullptr, item) << platform::EncodeOsName(member);
    EXPECT_EQ(32u, item->GetMd5().size()) << platform::EncodeOsName(member);
  }
  EXPECT_NE(nullptr, hdxtest::ItemAt(root, L"photos/p2.jpg")->FindExtension(L"Thumbnail"));
  EXPECT_NE(nullptr, hdxtest::ItemAt(root, L"arc/bundle.zip/pic.jpg")->FindExtension(L"Thumbnail"));
  EXPECT_NE(nullptr, hdxtest::ItemAt(root, L"photos/p2.jpg")->FindExtension(L"Exif"));
  EXPECT_NE(nullptr, hdxtest::ItemAt(root, L"music/song.mp3")->FindExtension(L"Mp3Tag"));
  EXPECT_NE(nullptr, hdxtest::ItemAt(root, L"video/clip.avi")->FindExtension(L"VideoCodec"));
  // The FIFO is cataloged but carries no MD5 property bit.
  EXPECT_EQ(0u, hdxtest::ItemAt(root, L"pipe")->m_properties & ITEM_PROP_MD5);
}

// Files of the administrator's among the user's, read as the user: each
// unreadable file has its one line, in the same place, with any number of
// workers.
TEST_F(ScanWorkers, UnreadableFilesAreToldAsByOneWorker) {
  MakeMixedTree(m_dir, 200);
  // Files of mode 0600 and a folder of mode 0700 belonging to the test's user cannot be read or
  // entered by the unprivileged child.
  for (const char* name : {"many/d1/secret", "many/d7/inner-secret.jpg", "music/locked.mp3"})
    ASSERT_EQ(0, chmod(m_dir.Write(name, "secret").c_str(), 0600));
  ASSERT_EQ(0, chmod(Mkdir(m_dir, "closed").c_str(), 0700));
  m_dir.Write("closed/hidden.txt", "h");
  // Settled again because the files and folder just written were made after MakeMixedTree settled
  // the tree.
  SettleAccessTimes(m_dir.path());
  const std::wstring programs = ProgramFolder();
  // The lambda's string is the child's whole report. Every check is folded into it, so the single
  // exact comparison below fails on any difference as well as on a wrong count of unreadable
  // files.
  const std::string report = hdxtest::InUnprivilegedChild([&] {
    // Archives and thumbnails are off here, and every file is shown.
    const Outcomes one = ScanWith(m_dir.path(), programs, {1, true, false});
    const Outcomes many = ScanWith(m_dir.path(), programs, {8, true, false});
    std::string out;
    if (one.outcome != Outcome::Completed) out += "one worker did not complete\n";
    if (one.document != many.document) out += "documents differ\n";
    for (const auto& [name, a, b] : {std::tuple{"panel", &one.panel, &many.panel},
                                     std::tuple{"library", &one.library, &many.library},
                                     std::tuple{"text", &one.text, &many.text},
                                     std::tuple{"dialog", &one.dialog, &many.dialog}}) {
      const std::string difference = FirstDifference(*a, *b);
      if (!difference.empty()) out += std::string(name) + ": " + difference + "\n";
    }
    int unread = 0;
    for (const std::wstring& line : one.panel)
      if (line.starts_with(L"error: ファイルを読み取れませんでした")) ++unread;
    out += "unreadable " + std::to_string(unread);
    return out;
  });
  EXPECT_EQ("unreadable 3", report);
}

// Everything the scan made in the temporary folders, by path.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> found;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return found;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    found.push_back(name);
    for (const std::string& below : FilesBelow(folder + "/" + name)) found.push_back(name + "/" + below);
  }
  closedir(dir);
  return found;
}

// Digests and records of every file item, by path, as text.
std::map<std::wstring, std::wstring> FileValues(const CatalogFolder& root) {
  std::map<std::wstring, std::wstring> values;
  std::function<void(const CatalogFolder&, const std::wstring&)> walk = [&](const CatalogFolder& folder,
                                                                            const std::wstring& prefix) {
    for (const CatalogItemPtr& child : folder.Children()) {
      const std::wstring path = prefix + child->m_name;
      if (child->m_kind != ITEM_KIND_FOLDER) {
        std::wstring text = child->GetCrc32() + L" " + child->GetMd5() + L" " + child->GetSha1() + L" " +
                            child->GetSha256() + L" " + child->GetSha512();
        for (const auto& record : child->Extensions()) text += L" " + record->GetName();
        values[path] = text;
      }
      if (child->IsFolderKind()) walk(static_cast<const CatalogFolder&>(*child), path + L"/");
    }
  };
  walk(root, L"");
  return values;
}

// No digest, and no record but the member name archive browsing gives.
bool Untouched(const std::wstring& value) {
  if (!value.starts_with(L"    ")) return false;
  for (size_t at = 4; at < value.size();) {
    size_t end = value.find(L' ', at + 1);
    if (end == std::wstring::npos) end = value.size();
    if (value.compare(at, end - at, L" ArchiveName") != 0) return false;
    at = end;
  }
  return true;
}

// The file items of the tree in the order they are read.
std::vector<std::wstring> ReadingOrder(const CatalogFolder& root) {
  std::vector<std::wstring> order;
  std::function<void(const CatalogFolder&, const std::wstring&)> walk = [&](const CatalogFolder& folder,
                                                                            const std::wstring& prefix) {
    for (const CatalogItemPtr& child : folder.Children()) {
      const std::wstring path = prefix + child->m_name;
      if (child->m_kind != ITEM_KIND_FOLDER) order.push_back(path);
      if (child->IsFolderKind()) walk(static_cast<const CatalogFolder&>(*child), path + L"/");
    }
  };
  walk(root, L"");
  return order;
}

TEST_F(ScanWorkers, CancelAnywhereLeavesNoCopyAndNoFileHalfRead) {
  MakeMixedTree(m_dir, 1500);
  // What a whole run gives each file, and how many reports it makes.
  ScanRun whole;
  whole.UseArchives();
  EveryModuleOn(whole.preset);
  whole.ScanFolder(m_dir.path());
  whole.Context().workers = 8;
  whole.Context().programFolder = ProgramFolder();
  whole.Context().showDetail = true;
  CThumbDB wholeStore;
  whole.Context().thumbStore = &wholeStore;
  whole.AddStandardTasks();
  ASSERT_EQ(Outcome::Completed, whole.Run());
  const std::map<std::wstring, std::wstring> complete = FileValues(*whole.Context().catalog->GetRootFolder());
  // Counts every dialog event, begin and done included, and serves as the upper bound for the
  // cancel point.
  const size_t reports = whole.dialog.events.size();
  ASSERT_GT(reports, 100u);

  // The fixed seed gives the same eight cancel points on every run of the test.
  std::mt19937 pick(2024);
  for (int round = 0; round < 8; ++round) {
    // The pick counts progress events only, while reports counts every event, so a pick can lie
    // past the last progress report; the check below skips such rounds.
    const size_t at = std::uniform_int_distribution<size_t>(1, reports - 1)(pick);
    SCOPED_TRACE("cancel at report " + std::to_string(at));
    CThumbDB store;
    ScanRun run;
    run.UseArchives();
    EveryModuleOn(run.preset);
    run.ScanFolder(m_dir.path());
    run.Context().workers = 8;
    run.Context().programFolder = ProgramFolder();
    run.Context().showDetail = true;
    run.Context().thumbStore = &store;
    run.AddStandardTasks();
    size_t seen = 0;
    run.dialog.onProgress = [&] {
      // Cancel is called from inside the dialog's handler on the test thread while the workers are
      // still running.
      if (++seen == at) run.Engine().Cancel();
    };
    const Outcome outcome = run.Run();
    if (seen < at) continue;  // the run ended before that report
    EXPECT_EQ(Outcome::Cancelled, outcome);
    const std::string extractFolder = platform::EncodeOsName(run.ExtractFolder());
    // The extraction folder must be left empty, and no folder with HDXREAD in its name may remain
    // anywhere below the process temporary folder.
    EXPECT_EQ(std::vector<std::string>(), FilesBelow(extractFolder));
    for (const std::string& name : FilesBelow(platform::EncodeOsName(platform::ProcessTempFolder().Path())))
      EXPECT_EQ(std::string::npos, name.find("HDXREAD")) << name;
    // Each file has all it would have had, or what the enumeration gave it;
    // and read files come before unread ones.
    const CatalogFolder& root = *run.Context().catalog->GetRootFolder();
    const std::map<std::wstring, std::wstring> values = FileValues(root);
    bool unreadSeen = false;
    for (const std::wstring& path : ReadingOrder(root)) {
      const std::wstring& value = values.at(path);
      const auto full = complete.find(path);
      // A file the modules leave as it is tells nothing.
      if (full == complete.end() || Untouched(full->second)) continue;
      // A value equal to the full run's means the file was read completely. Once an unread file
      // has been seen in reading order, any complete file after it fails.
      if (value == full->second) {
        EXPECT_FALSE(unreadSeen) << platform::EncodeOsName(path) << " applied after a file that was not";
      } else {
        // A value that is neither complete nor untouched is a file applied in part.
        EXPECT_TRUE(Untouched(value)) << platform::EncodeOsName(path) << ": " << platform::EncodeOsName(value);
        unreadSeen = true;
      }
    }
  }
}

}  // namespace
}  // namespace hdx::MakeCatalog
