/*
 * Tests the file list's commands: stripping extensions, joining copied lines, the text each copy
 * command gives for an item, resolving an item's path against mounted volumes, summing a
 * selection's sizes, and removing thumbnail extensions below an item. The FileListDoc fixture
 * supplies the catalog tree (root, docs, sub, photo, readme, bundle) that the tests share.
 */
#include "View/FileListCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Catalog/CatalogExtension.h"
#include "View/FileListFixture.h"

namespace {

using namespace hdx;

TEST(FileListCommands, RemoveExtensionTable) {
  // Only the last dot counts. A name that starts with its only dot is all extension, a dot before
  // a slash leaves the name alone, and a trailing dot is simply dropped.
  const struct {
    const wchar_t* name;
    const wchar_t* result;
  } cases[] = {
      {L"archive.tar.gz", L"archive.tar"}, {L"README", L"README"}, {L".bashrc", L""},
      {L"photo.jpg", L"photo"},            {L"a.b/c", L"a.b/c"},   {L"", L""},
      {L"trailing.", L"trailing"},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveExtension(c.name), c.result) << std::wstring(c.name).size();
}

TEST(FileListCommands, CopyTextAssembly) {
  EXPECT_EQ(AssembleCopyText({L"one"}), L"one");
  // One line gets no line end. With two or more, each line ends in CRLF, even an empty one, so two
  // empty lines give two CRLFs while one gives nothing.
  EXPECT_EQ(AssembleCopyText({L"one", L"two", L"three"}), L"one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(AssembleCopyText({L""}), L"");
  EXPECT_EQ(AssembleCopyText({L"", L""}), L"\r\n\r\n");
  EXPECT_EQ(AssembleCopyText({}), L"");
}

TEST(FileListCommands, CopyTextPerCommand) {
  viewtest::FileListDoc f;
  // An empty mount table, so no volume can match.
  const std::vector<MountedVolume> none;
  EXPECT_EQ(GetCopyText(f.photo, kCopyName, none), L"photo.jpg");
  EXPECT_EQ(GetCopyText(f.photo, kCopyNameNoExtension, none), L"photo");
  EXPECT_EQ(GetCopyText(f.photo, kCopyMd5, none), L"5d41402abc4b2a76b9719d911017c592");
  EXPECT_EQ(GetCopyText(f.photo, kCopyCrc32, none), L"3610a686");
  // Commands that have no value for photo give empty text, as does a null item.
  EXPECT_EQ(GetCopyText(f.photo, kCopySha1, none), L"");
  EXPECT_EQ(GetCopyText(f.photo, kCopySha512, none), L"");
  EXPECT_EQ(GetCopyText(f.photo, kShowTotalSize, none), L"");
  EXPECT_EQ(GetCopyText(nullptr, kCopyName, none), L"");
}

TEST(FileListCommands, ResolveItemPathWithMountTable) {
  viewtest::FileListDoc f;
  const CatalogItem* deep = f.sub->Children()[0].get();
  const std::vector<MountedVolume> lookAlikes = {
      {L"/mnt/a", L"DISC1", 0x12345678}, {L"/mnt/b", L"DISC1", 0x12345678}, {L"/mnt/c", L"OTHER", 0x12345678}};
  // Each case sets the catalog's root path and lists the "mount point|root folder" pairs that the
  // holds callback reports as present. A volume must match both the label, exactly as written, and
  // the serial. Otherwise the path stays relative: the root path with slashes, then the item's
  // folders.
  const struct {
    const char* name;
    std::vector<MountedVolume> volumes;
    std::wstring rootPath;
    std::vector<std::wstring> holding;  // "mount point|root folder" of the volumes holding it
    std::wstring path;
  } cases[] = {
      {"not mounted", {{L"/", L"", 0}}, L"Photos\\2011", {}, L"Photos/2011/docs/sub/deep.bin"},
      // One volume of the name is it, whether or not the folder is there.
      {"mounted", {{L"/media/u/DISC1", L"DISC1", 0x12345678}}, L"Photos\\2011", {},
       L"/media/u/DISC1/Photos/2011/docs/sub/deep.bin"},
      {"label matches, serial does not", {{L"/media/u/DISC1", L"DISC1", 1}}, L"Photos\\2011", {},
       L"Photos/2011/docs/sub/deep.bin"},
      {"label compared exactly", {{L"/media/u/disc1", L"disc1", 0x12345678}}, L"", {}, L"docs/sub/deep.bin"},
      {"whole volume", {{L"/media/u/DISC1", L"DISC1", 0x12345678}}, L"", {}, L"/media/u/DISC1/docs/sub/deep.bin"},
      {"mounted at the root", {{L"/", L"DISC1", 0x12345678}}, L"", {}, L"/docs/sub/deep.bin"},
      // Several volumes of one name: the one holding the root folder.
      {"the first of two holds it", lookAlikes, L"x\\y", {L"/mnt/a|x/y", L"/mnt/c|x/y"}, L"/mnt/a/x/y/docs/sub/deep.bin"},
      {"the last of two holds it", lookAlikes, L"x", {L"/mnt/b|x"}, L"/mnt/b/x/docs/sub/deep.bin"},
      {"both hold it", lookAlikes, L"x", {L"/mnt/a|x", L"/mnt/b|x"}, L"x/docs/sub/deep.bin"},
      {"neither holds it", lookAlikes, L"x", {L"/mnt/c|x"}, L"x/docs/sub/deep.bin"},
      {"whole volumes cannot be told apart", lookAlikes, L"", {L"/mnt/a|", L"/mnt/b|"}, L"docs/sub/deep.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.catalog->SetRootPath(c.rootPath.c_str());
    // rootPath arrives with forward slashes: the root path "x\\y" is looked up as "x/y".
    const HoldsFolder holds = [&c](const std::wstring& mountPoint, const std::wstring& rootPath) {
      const std::wstring key = mountPoint + L"|" + rootPath;
      return std::find(c.holding.begin(), c.holding.end(), key) != c.holding.end();
    };
    EXPECT_EQ(ResolveItemPath(deep, c.volumes, holds), c.path);
    // The path copy command with the same callback gives the resolved path.
    EXPECT_EQ(GetCopyText(deep, kCopyPath, c.volumes, holds), c.path);
  }
}

TEST(FileListCommands, TotalSizeTexts) {
  viewtest::FileListDoc f;
  CatalogFolder* empty = f.Folder(f.root, L"empty");
  const struct {
    const char* name;
    std::vector<CatalogItem*> items;
    TotalFileSize sum;
    std::wstring text;
  } cases[] = {
      {"one file", {f.photo}, {2048, 1, 0}, L"2.00 KB (2,048)"},
      {"one empty folder", {empty}, {0, 0, 0}, L"0 バイト (0)"},
      {"two files", {f.photo, f.readme}, {2058, 2, 0}, L"2.00 KB (2,058)\n\nﾌｧｲﾙ数:2  ﾌｫﾙﾀﾞ数:0"},
      {"a folder with a sub-folder", {f.docs}, {1150, 3, 1}, L"1.12 KB (1,150)\n\nﾌｧｲﾙ数:3  ﾌｫﾙﾀﾞ数:1"},
      {"an archive row is a file", {f.bundle}, {0, 1, 0}, L"0 バイト (0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TotalFileSize sum = SumSelection(c.items);
    EXPECT_EQ(sum.total, c.sum.total);
    EXPECT_EQ(sum.files, c.sum.files);
    EXPECT_EQ(sum.folders, c.sum.folders);
    EXPECT_EQ(TotalFileSizeText(sum), c.text);
  }
  // An archive below a folder counts as a folder and adds no size.
  CatalogFolder* holder = f.Folder(f.root, L"holder");
  CatalogFolder* zip = f.Folder(holder, L"in.zip", ITEM_KIND_ARCHIVE);
  zip->m_size = 500;
  f.File(zip, L"member", 70);
  const TotalFileSize sum = SumSelection({holder});
  // The archive's own 500 bytes and its member's 70 are both left out, and the member is not
  // counted as a file.
  EXPECT_EQ(sum.total, 0u);
  EXPECT_EQ(sum.files, 0u);
  EXPECT_EQ(sum.folders, 1u);
}

TEST(FileListCommands, RemoveThumbnailsReachesEverythingBelow) {
  viewtest::FileListDoc f;
  auto addThumb = [](CatalogItem* item) {
    auto ext = std::make_shared<CatalogExtensionThumb>();
    ext->AddThumb(4);
    item->AddExtension(ext);
  };
  CatalogItem* inner = f.bundle->Children()[0].get();
  CatalogItem* deep = f.sub->Children()[0].get();
  addThumb(f.photo);
  addThumb(inner);
  addThumb(deep);
  addThumb(f.docs);
  CatalogTrvItemRemoveThumb walk;
  // Walking docs clears docs and everything below it, but not photo, which lies outside docs.
  walk.Walk(f.docs);
  EXPECT_EQ(f.docs->FindExtension(L"Thumbnail"), nullptr);
  EXPECT_EQ(deep->FindExtension(L"Thumbnail"), nullptr);
  EXPECT_NE(f.photo->FindExtension(L"Thumbnail"), nullptr);
  // A walk from root also reaches the member inside the archive bundle.
  walk.Walk(f.root);
  EXPECT_EQ(inner->FindExtension(L"Thumbnail"), nullptr);
  EXPECT_EQ(f.photo->FindExtension(L"Thumbnail"), nullptr);
}

}  // namespace
