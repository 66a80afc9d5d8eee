#include "util/IconDB.h"

#include <wx/app.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ui/support/GuiTest.h"

namespace {

TEST(IconDB, ExtensionsGetThemeIconsInBothLists) {
  CIconDB db;
  EXPECT_EQ(-1, db.GetIconIndex(L".jpg"));  // no image lists yet: tried again later
  db.AttachSystemImageLists();
  ASSERT_NE(nullptr, db.GetSmallImageList());
  EXPECT_EQ(1, db.GetSmallImageList()->GetImageCount());  // the generic file icon

  const int jpg = db.GetIconIndex(L".jpg");
  EXPECT_GT(jpg, CIconDB::kGenericFileIndex);
  EXPECT_EQ(jpg, db.GetIconIndex(L".JPG"));  // another entry, the same icon
  const int txt = db.GetIconIndex(L".txt");
  EXPECT_NE(jpg, txt);
  EXPECT_GE(db.GetIconIndex(L".qqqzz"), 0);
  EXPECT_GE(db.GetIconIndex(L""), 0);
  EXPECT_EQ(db.GetSmallImageList()->GetImageCount(), db.GetLargeImageList()->GetImageCount());
  int w = 0, h = 0;
  db.GetLargeImageList()->GetSize(jpg, w, h);
  EXPECT_EQ(CIconDB::kLargeSize, w);

  EXPECT_EQ(-1, db.GetSmallFolderIndex());
  EXPECT_TRUE(db.PrepareFolderIcon());
  EXPECT_GT(db.GetSmallFolderIndex(), CIconDB::kGenericFileIndex);
  EXPECT_EQ(db.GetSmallFolderIndex(), db.GetLargeFolderIndex());
  EXPECT_EQ(-1, db.IndexOfIconName("no-such-icon-anywhere"));
}

TEST(IconDB, KnownAndUnknownExtensionsFromTwoThreads) {
  ReleaseIconDB();  // a fresh cache: earlier window tests may have looked up ".mp3"
  CIconDB& db = GetIconDB();
  db.AttachSystemImageLists();
  const int png = db.GetIconIndex(L".png");
  ASSERT_GT(png, CIconDB::kGenericFileIndex);

  std::atomic<int> knownThere{-1}, unknownFirst{-1};
  auto ask = [&] {
    knownThere = db.GetIconIndex(L".png");
    unknownFirst = db.GetIconIndex(L".mp3");
  };
  std::thread first(ask), second(ask);
  first.join();
  second.join();
  EXPECT_EQ(png, knownThere.load());
  // Off the UI thread a miss gets the generic icon and waits for the UI thread.
  EXPECT_EQ(CIconDB::kGenericFileIndex, unknownFirst.load());

  guitest::Pump(3);  // the UI thread looks it up
  std::atomic<int> unknownLater{-1};
  std::thread([&] { unknownLater = db.GetIconIndex(L".mp3"); }).join();
  EXPECT_GT(unknownLater.load(), CIconDB::kGenericFileIndex);
  EXPECT_EQ(unknownLater.load(), db.GetIconIndex(L".mp3"));
  ReleaseIconDB();
}

}  // namespace
