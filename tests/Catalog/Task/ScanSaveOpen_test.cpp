// A scanned folder with a subfolder and an archive, saved and opened again:
// the catalog comes back unchanged.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Catalog/HDXDoc.h"
#include "Catalog/Task/ScanHarness.h"
#include "SaveLoad/CatalogFixtures.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;
using hdxtest::ItemAt;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

// The tree holds a plain file, a larger file in a subfolder and a zip with a nested member, so
// files, folders and archive members all pass through save and read.
TEST(ScanSaveOpen, AScannedCatalogComesBackUnchanged) {
  hdxtest::TempDir dir;
  dir.Write("readme.txt", "hello");
  mkdir(dir.File("photos").c_str(), 0755);
  dir.Write("photos/a.bin", std::string(70000, 'x'));
  dir.Write("bundle.zip", hdxtest::WriteArchive("zip", nullptr,
                                                {hdxtest::MemberFile("docs/note.txt", "note"),
                                                 hdxtest::MemberFile("top.txt", "t")}));
  ScanRun run;
  run.UseArchives();
  run.preset.EnableBrowseArchive = 1;
  // Two digests are switched on so that their values are compared after the catalog is read back.
  run.preset.HashMD5 = run.preset.HashCRC32 = 1;
  run.ScanFolder(dir.path());
  run.AddStandardTasks();
  ASSERT_EQ(Outcome::Completed, run.Run());

  HDXDoc doc;
  doc.AddCatalog(run.Context().catalog);
  const std::string bytes = hdxtest::WriteToBytes(doc);
  ASSERT_FALSE(bytes.empty());

  HDXDoc opened;
  ASSERT_TRUE(hdxtest::ReadFromBytes(opened, bytes).ok());
  ASSERT_EQ(opened.m_catalogs.size(), 1u);
  const CatalogFolder& before = *doc.m_catalogs[0]->GetRootFolder();
  const CatalogFolder& after = *opened.m_catalogs[0]->GetRootFolder();
  // TreeLines compares names, kinds and order; the loop below compares each sampled item's values.
  EXPECT_EQ(hdxtest::TreeLines(before), hdxtest::TreeLines(after));
  for (const wchar_t* path : {L"readme.txt", L"photos/a.bin", L"bundle.zip/docs/note.txt"}) {
    // The trace widens each character to a byte, which is enough for these ASCII paths.
    SCOPED_TRACE(std::string(path, path + wcslen(path)));
    const CatalogItem* a = ItemAt(before, path);
    const CatalogItem* b = ItemAt(after, path);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetSize(), b->GetSize());
    EXPECT_EQ(a->GetUpdateTime(), b->GetUpdateTime());
    EXPECT_EQ(a->GetAttributes(), b->GetAttributes());
    EXPECT_EQ(a->GetMd5(), b->GetMd5());
    EXPECT_EQ(a->GetCrc32(), b->GetCrc32());
  }
  // The digest of readme.txt's contents is checked against a fixed value, so it must be right and
  // not only equal on both sides.
  EXPECT_EQ(ItemAt(after, L"readme.txt")->GetMd5(), L"5d41402abc4b2a76b9719d911017c592");
  // Item ids are given anew in file order when a document is read, so the
  // bytes settle after one round trip.
  const std::string again = hdxtest::WriteToBytes(opened);
  HDXDoc reopened;
  ASSERT_TRUE(hdxtest::ReadFromBytes(reopened, again).ok());
  // The second write is compared with the third, not the first with the second, because only a
  // document that has already been read once has ids in file order.
  EXPECT_EQ(hdxtest::WriteToBytes(reopened), again);
}

}  // namespace
