// Running out of memory while an archive is listed: whichever allocation
// fails, the run reports it and the process goes on. The listing's thread
// is starved from its n-th allocation on, for every n the listing of a
// small archive makes, and stays starved until the archive is closed, so
// nothing on the unwinding path may allocate.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Catalog/Task/ScanHarness.h"
#include "allocation/AllocationSeam.h"
#include "libfqx/arc/fqx_arc_libarchive.h"
#include "libfqx/arc/fqx_arc_mgr.h"
#include "support/archive_writer.h"
#include "support/temp_dir.h"

namespace hdx {
namespace {

using hdxtest::MemberFile;
using hdxtest::MemberFolder;
using Outcome = CMakeCatalogThread2::Outcome;

// The program's zip archiver, whose listing thread is starved from its
// `failAt`-th allocation after the open until the close.
struct StarvedZip {
  uint64_t failAt = 0;
  int opens = 0, closes = 0;
  bool starved = false;  // an allocation failed during the last listing

  fqx::FqxPtr<fqx::FqxArcMgr> Manager() {
    fqx::FqxPtr<fqx::FqxArcMgr> manager = fqx::FqxAdopt(fqx::CreateFqxArcMgr(FQX_HERE));
    manager->SetLoader([this](const std::wstring&, const std::string&) {
      std::unique_ptr<fqx::FqxArcLibrary> library = fqx::CreateLibarchiveLibrary(fqx::ARCHIVER_UNZIP);
      fqx::FqxArcEntryPoints& e = library->entries;
      e.openArchive = [this, open = e.openArchive](const std::wstring& path, int mode) {
        const fqx::FqxArcHandle handle = open(path, mode);
        if (handle) {
          ++opens;
          hdxtest::ArmAllocationFailure(failAt);
        }
        return handle;
      };
      e.closeArchive = [this, close = e.closeArchive](fqx::FqxArcHandle handle) {
        starved = hdxtest::AllocationFailed();
        hdxtest::DisarmAllocationFailure();
        ++closes;
        return close(handle);
      };
      return library;
    });
    manager->AddArchiver(L"starved", "", L"zip", fqx::ARCHIVER_UNZIP);
    return manager;
  }
};

TEST(ArchiveListingOutOfMemory, EveryFailedAllocationIsReportedAndTheRunGoesOn) {
  hdxtest::TempDir dir;
  // Folders within folders, some named before their members, some not.
  dir.Write("x.zip", hdxtest::WriteArchive("zip", nullptr,
                                           {MemberFolder("a/"), MemberFile("a/b/c/deep.txt", "d"),
                                            MemberFile("a/b/c/deeper/e.txt", "e"), MemberFile("a/f.txt", "f"),
                                            MemberFile("top.txt", "t"), MemberFolder("g/"), MemberFile("g/h.txt", "h")}));
  dir.Write("plain.txt", "p");
  StarvedZip zip;
  fqx::FqxPtr<fqx::FqxArcMgr> manager = zip.Manager();
  uint64_t failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt));
    zip.failAt = failAt;
    hdxtest::ScanRun run;
    run.preset.EnableBrowseArchive = 1;
    run.ScanFolder(dir.path());
    run.Context().arcMgr = manager.get();
    run.Context().workers = 1;
    run.AddStandardTasks();
    const Outcome outcome = run.Run();
    ASSERT_EQ(zip.opens, zip.closes);
    const std::vector<std::string> tree = hdxtest::TreeLines(*run.Context().catalog->GetRootFolder());
    if (!zip.starved) {
      // Past the listing's last allocation: the whole archive is there.
      EXPECT_EQ(Outcome::Completed, outcome);
      EXPECT_NE(tree.end(), std::find(tree.begin(), tree.end(), "x.zip/a/b/c/deeper/e.txt|0"));
      break;
    }
    ASSERT_EQ(Outcome::Failed, outcome);
    EXPECT_EQ(L"メモリが足りません", run.Engine().GetFailure());
    const auto& lines = run.mainWindow.lines;
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), L"error: メモリが足りません"));
    // The archive stays a file.
    EXPECT_NE(tree.end(), std::find(tree.begin(), tree.end(), "x.zip|0"));
  }
  EXPECT_GT(failAt, 10u);  // the listing allocated, and each of those failed once
}

// A tree is released without a single allocation, whatever its shape.
TEST(ArchiveListingOutOfMemory, ReleasingATreeAllocatesNothing) {
  auto root = std::make_shared<CatalogFolder>();
  CatalogFolder* deepest = root.get();
  for (int level = 0; level < 2000; ++level) {
    auto sub = std::make_shared<CatalogFolder>();
    for (int i = 0; i < 3; ++i) {
      auto file = std::make_shared<CatalogItem>();
      file->SetName(L"file" + std::to_wstring(i));
      file->SetComment(L"c");
      deepest->AddChild(file, 0);
    }
    auto empty = std::make_shared<CatalogFolder>();
    deepest->AddChild(empty, 0);
    deepest->AddChild(sub, 0);
    deepest = sub.get();
  }
  // A folder also held elsewhere outlives the tree, its own tree whole.
  CatalogItemPtr kept = root->Children()[4];
  hdxtest::ArmAllocationFailure(1);
  root.reset();
  bool failed = hdxtest::AllocationFailed();
  hdxtest::DisarmAllocationFailure();
  EXPECT_FALSE(failed);
  ASSERT_EQ(1, kept.use_count());
  EXPECT_EQ(5u, static_cast<CatalogFolder*>(kept.get())->Children().size());
  hdxtest::ArmAllocationFailure(1);
  kept.reset();
  failed = hdxtest::AllocationFailed();
  hdxtest::DisarmAllocationFailure();
  EXPECT_FALSE(failed);
}

}  // namespace
}  // namespace hdx
