// hdx-scan end to end: a folder the test makes is scanned into a new
// document, a comment is written in, and the re-scan of the unchanged
// folder keeps the comment and every record.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "Catalog/CatalogExtension.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/ScanHarness.h"
#include "support/HeadlessDocument.h"
#include "Thumb/ImageFixtures.h"
#include "Thumb/ThumbDB.h"
#include "Thumb/ThumbTestSupport.h"
#include "libfqx/exif/exif_test_blobs.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "platform/codepage.h"
#include "support/audio_fixtures.h"
#include "support/run_program.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

using hdxtest::ItemAt;

hdxtest::ProgramRun Scan(std::vector<std::string> args) {
  args.insert(args.begin(), HDX_SCAN_TOOL_PATH);
  return hdxtest::RunProgram(args);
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

  hdxtest::EnsureSystemTempFolder();
  GetThumbDB().Close();
  fqx::HeadlessBridge bridge;
  hdxtool::HeadlessDocumentFile files(bridge, std::chrono::seconds(30));
  hdxtest::ScriptedPrompter prompter;
  ScopedPrompter scopedPrompter(prompter);
  prompter.AnswerMessage(MessageAnswer::Ok);  // "保存しました。"
  CatalogExtensionPtr exif, tag, thumbs;
  {
    HDXDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(platform::DecodeOsName(document)));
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
    ASSERT_TRUE(doc.OnSaveDocument(platform::DecodeOsName(document)));
  }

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
  HDXDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(platform::DecodeOsName(document)));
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
  doc.OnCloseDocument();
  GetThumbDB().Close();
  g_pCurrentDoc = nullptr;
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

  hdxtest::EnsureSystemTempFolder();
  GetThumbDB().Close();
  fqx::HeadlessBridge bridge;
  hdxtool::HeadlessDocumentFile files(bridge, std::chrono::seconds(30));
  HDXDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(platform::DecodeOsName(document)));
  ASSERT_EQ(1u, doc.m_catalogs.size());
  const CatalogFolder& root = *doc.m_catalogs[0]->GetRootFolder();
  EXPECT_NE(nullptr, ItemAt(root, L"outside.txt"));
  const CatalogItem* inner = ItemAt(root, L"inner");
  ASSERT_NE(nullptr, inner);
  ASSERT_EQ(ITEM_KIND_FOLDER, inner->m_kind);
  // Neither the other volume's file nor the one it covers.
  EXPECT_TRUE(static_cast<const CatalogFolder*>(inner)->Children().empty());
  doc.OnCloseDocument();
  GetThumbDB().Close();
  g_pCurrentDoc = nullptr;
}

// A catalog root made (whose probe may read the device) re-scans for a
// user whose probe is refused: both read the volume by the one rule.
TEST(HdxScanTool, ACatalogMadeByRootReScansForAUser) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  hdxtest::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  const std::string tree = dir.File("Shared");
  ASSERT_EQ(0, mkdir(tree.c_str(), 0755));
  dir.Write("Shared/a.txt", "a");
  const std::string document = dir.File("shared.hdxc");
  hdxtest::ProgramRun made = Scan({document, tree});
  ASSERT_EQ(0, made.exitCode) << made.err;
  ::chmod(document.c_str(), 0666);

  const hdxtest::ProgramRun user = hdxtest::RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                                       "--clear-groups", HDX_SCAN_TOOL_PATH, "--update", document,
                                                       tree});
  ASSERT_EQ(0, user.exitCode) << user.err;
  EXPECT_EQ("カタログを更新しました。\n", user.out);
}

// Root re-scanning a user's document leaves it the user's, with its
// mode, so the user can still save it.
TEST(HdxScanTool, ASaveByRootKeepsTheOwnerGroupAndMode) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  hdxtest::TempDir dir;
  ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0777));
  const std::string tmp = dir.File("tmp");
  ASSERT_EQ(0, ::mkdir(tmp.c_str(), 0700));
  ASSERT_EQ(0, ::chmod(tmp.c_str(), 01777));
  const std::vector<std::string> asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                           "/usr/bin/env", "TMPDIR=" + tmp, HDX_SCAN_TOOL_PATH};
  // The build tree's or the test folder's parents may bar the user.
  std::vector<std::string> probe = asUser;
  probe.back() = "/usr/bin/test";
  probe.insert(probe.end(), {"-x", HDX_SCAN_TOOL_PATH, "-a", "-w", dir.path(), "-a", "-w", tmp});
  if (hdxtest::RunProgram(probe).exitCode != 0) GTEST_SKIP() << "user 65534 cannot reach the tool or the test's folder";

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

  std::vector<std::string> again = asUser;
  again.insert(again.end(), {"--update", document, tree});
  const hdxtest::ProgramRun user = hdxtest::RunProgram(again);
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
  EXPECT_EQ((std::vector<std::string>{".", "..", "Shared", "shared.hdxc", "tmp"}), left);
}

}  // namespace
}  // namespace hdx
