/*
 * Tests the temporary-file helpers against a real file system. Each test makes folders and files
 * under a hdxtest::TempDir, calls the helper with the path widened through DecodeOsName, then
 * checks with lstat or stat what is left. Folders without a leading slash are refused before
 * anything is touched. DeleteTempFolder removes files and symbolic links, not their targets, but
 * fails and keeps the folder when a subfolder is inside. DeleteFilesInFolder skips subfolders and
 * logs each file it deletes. New temp files are empty, owner-only and named with their prefix.
 */
#include "util/TempFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/codepage.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// lstat does not follow links, so a symbolic link is judged by its own existence, not by its
// target's.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::wstring Wide(const std::string& path) { return platform::DecodeOsName(path); }

// Each of these lacks a leading slash and is refused, also by the delete calls; /tmp/x, which need
// not exist, is accepted.
TEST(TempFiles, EmptyOrRelativeFoldersAreRefused) {
  for (const wchar_t* folder : {L"", L"relative", L"./x", L"~/tmp"}) {
    EXPECT_FALSE(IsUsableFolder(folder)) << folder;
    EXPECT_FALSE(DeleteTempFolder(folder)) << folder;
    DeleteFilesInFolder(folder);  // does nothing
  }
  EXPECT_TRUE(IsUsableFolder(L"/tmp/x"));
}

TEST(TempFiles, DeleteTempFolderRemovesFilesAndLinksThenTheFolder) {
  hdxtest::TempDir dir;
  const std::string folder = dir.File("work");
  const std::string target = dir.Write("target", "keep me");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  dir.Write("work/a", "1");
  dir.Write("work/.hidden", "2");
  ASSERT_EQ(0, symlink(target.c_str(), (folder + "/link").c_str()));
  EXPECT_TRUE(DeleteTempFolder(Wide(folder)));
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(Exists(target));  // the link went, not what it named
}

// Deletion is not recursive: a subfolder makes the call fail and is left in place; a folder that
// does not exist also fails.
TEST(TempFiles, DeleteTempFolderStopsAtASubFolder) {
  hdxtest::TempDir dir;
  const std::string folder = dir.File("work");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0700));
  EXPECT_FALSE(DeleteTempFolder(Wide(folder)));
  EXPECT_TRUE(Exists(folder + "/sub"));
  EXPECT_FALSE(DeleteTempFolder(Wide(dir.File("missing"))));
}

// Only the deleted file is logged, as two blanks, "Delete" and the full path in single quotes; the
// skipped subfolder and the file inside it produce no line.
TEST(TempFiles, DeleteFilesInFolderKeepsFoldersAndLogsEachFile) {
  hdxtest::TempDir dir;
  const std::string folder = dir.File("work");
  ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
  ASSERT_EQ(0, mkdir((folder + "/sub").c_str(), 0700));
  dir.Write("work/a.jpg", "1");
  dir.Write("work/sub/inner", "2");
  hdxtest::LogCapture log;
  DeleteFilesInFolder(Wide(folder));
  EXPECT_FALSE(Exists(folder + "/a.jpg"));
  EXPECT_TRUE(Exists(folder + "/sub/inner"));
  const std::vector<std::wstring> lines = log.Lines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(L"  Delete '" + Wide(folder) + L"/a.jpg'", lines[0]);
}

// MakeDefaultTempFile uses the prefix HDX, checked through the name; each call gives a new name
// whose file already exists with size 0 and mode 0600, and a prefix containing a slash gives an
// empty name instead of a file.
TEST(TempFiles, TempFilesAreMadeEmptyInThePrivateFolder) {
  const std::wstring first = MakeDefaultTempFile();
  const std::wstring second = MakeTempFile(L"HXR");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_NE(std::wstring::npos, first.find(L"/HDX"));
  EXPECT_NE(std::wstring::npos, second.find(L"/HXR"));
  struct stat st;
  ASSERT_EQ(0, stat(platform::EncodeOsName(first).c_str(), &st));
  EXPECT_EQ(0, st.st_size);
  EXPECT_EQ(0600u, st.st_mode & 0777);
  EXPECT_TRUE(MakeTempFile(L"a/b").empty());  // a prefix may not leave the folder
  unlink(platform::EncodeOsName(first).c_str());
  unlink(platform::EncodeOsName(second).c_str());
}

}  // namespace
