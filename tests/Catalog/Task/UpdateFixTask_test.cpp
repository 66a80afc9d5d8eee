/*
 * Tests the update step of a rescan: comments on the old catalog tree must reach the new tree only
 * where an item has the same exact path, for folders, files and archive members alike. The task
 * must also give -1 when it has no context or has been cancelled. The fixture scans its temporary
 * folder with archives on. The first scan builds the old tree and comments are set on it. The
 * folder is then changed on disk, and a second scan gets that tree as oldRoot. Comment and
 * CommentAt reach items by slash-separated path through ItemAt.
 */
#include "Catalog/Task/UpdateFixTask.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "Catalog/Task/MakeCatalogContext.h"
#include "Catalog/Task/ScanHarness.h"
#include "platform/codepage.h"
#include "support/archive_writer.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace hdx::MakeCatalog {
namespace {

using hdxtest::ItemAt;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

// Sets both the text and the comment property bit. If the path has no item, the ASSERT records a
// fatal failure and returns from this helper only, so the calling test goes on.
void Comment(const CatalogFolder& root, const wchar_t* path, const wchar_t* text) {
  CatalogItem* item = ItemAt(root, path);
  ASSERT_NE(nullptr, item) << platform::EncodeOsName(path);
  item->SetComment(text);
  item->m_properties |= ITEM_PROP_COMMENT;
}

std::wstring CommentAt(const CatalogFolder& root, const wchar_t* path) {
  const CatalogItem* item = ItemAt(root, path);
  // A missing item gives "(no item)" rather than an empty text, so a test expecting an empty
  // comment cannot pass when the item is absent.
  return item ? item->GetComment() : L"(no item)";
}

class CommentScan : public testing::Test {
 protected:
  // A null oldRoot gives a plain scan. Otherwise the context is marked as an update from that tree
  // before the standard tasks are added and run. A run that does not complete fails through
  // EXPECT, and the run is still returned.
  std::unique_ptr<ScanRun> Scan(const CatalogFolderPtr& oldRoot) {
    auto run = std::make_unique<ScanRun>();
    run->UseArchives();
    run->ScanFolder(m_dir.path());
    if (oldRoot) {
      run->Context().update = 1;
      run->Context().oldRoot = oldRoot;
    }
    run->AddStandardTasks();
    EXPECT_EQ(Outcome::Completed, run->Run());
    return run;
  }
  hdxtest::TempDir m_dir;
};

TEST_F(CommentScan, CommentsFollowExactPaths) {
  mkdir(m_dir.File("docs").c_str(), 0755);
  m_dir.Write("docs/keep.txt", "1");
  m_dir.Write("docs/old-name.txt", "2");
  m_dir.Write("docs/Case.txt", "3");
  m_dir.Write("docs/plain.txt", "4");
  m_dir.Write("pack.zip", hdxtest::WriteArchive("zip", nullptr, {hdxtest::MemberFile("in/m.txt", "member")}));
  std::unique_ptr<ScanRun> first = Scan(nullptr);
  // The comments go on the first run's tree, which the second scan then reads as its old root.
  const CatalogFolder& oldRoot = *first->Context().catalog->GetRootFolder();
  Comment(oldRoot, L"docs", L"フォルダ");
  Comment(oldRoot, L"docs/keep.txt", L"残る");
  Comment(oldRoot, L"docs/old-name.txt", L"消える");
  Comment(oldRoot, L"docs/Case.txt", L"大文字");
  Comment(oldRoot, L"pack.zip", L"書庫");
  Comment(oldRoot, L"pack.zip/in", L"書庫内フォルダ");
  Comment(oldRoot, L"pack.zip/in/m.txt", L"書庫内");

  // Both renames make paths the old tree never had, so those files lose their comments. The second
  // rename differs from the old name only in case, which exact path matching treats as a new path.
  // keep.txt keeps its path and changes only its content.
  ASSERT_EQ(0, rename(m_dir.File("docs/old-name.txt").c_str(), m_dir.File("docs/new-name.txt").c_str()));
  ASSERT_EQ(0, rename(m_dir.File("docs/Case.txt").c_str(), m_dir.File("docs/case.txt").c_str()));
  m_dir.Write("docs/keep.txt", "changed content");
  hdxtest::LogCapture log;
  std::unique_ptr<ScanRun> again = Scan(first->Context().catalog->GetRootFolder());
  const CatalogFolder& root = *again->Context().catalog->GetRootFolder();
  EXPECT_EQ(L"フォルダ", CommentAt(root, L"docs"));
  EXPECT_EQ(L"残る", CommentAt(root, L"docs/keep.txt"));  // a changed file keeps its comment
  EXPECT_EQ(L"", CommentAt(root, L"docs/new-name.txt"));
  EXPECT_EQ(L"", CommentAt(root, L"docs/case.txt"));
  EXPECT_EQ(L"", CommentAt(root, L"docs/plain.txt"));
  EXPECT_EQ(L"書庫", CommentAt(root, L"pack.zip"));
  EXPECT_EQ(L"書庫内フォルダ", CommentAt(root, L"pack.zip/in"));
  EXPECT_EQ(L"書庫内", CommentAt(root, L"pack.zip/in/m.txt"));
  EXPECT_TRUE(log.Contains(L"UpdateFixTask : m_total = 9"));  // the root, docs and 4 files, zip, in, m.txt
  EXPECT_TRUE(log.Contains(L"UpdateFixTask : DB size = 9"));

  // The task is the last of the run; its label is shown.
  bool sawLabel = false;
  // Looks through the recorded dialog events for a Begin event that carries the task's label.
  for (const hdxtest::DialogEvent& e : again->dialog.events)
    if (e.kind == hdxtest::DialogEvent::Begin && e.label == L"[ 更新しています... ]") sawLabel = true;
  EXPECT_TRUE(sawLabel);
}

// A task built with no context returns -1. A task attached to a context whose old root holds one
// child also returns -1 once Cancel has been called before Run.
TEST(UpdateFixTask, WithoutContextOrCancelled) {
  UpdateFixTask bare;
  EXPECT_EQ(-1, bare.Run());

  MakeCatalogContext context;
  context.catalog = std::make_shared<Catalog>();
  context.oldRoot = std::make_shared<CatalogFolder>();
  auto file = std::make_shared<CatalogItem>();
  file->m_name = L"a";
  context.oldRoot->AddChild(file, 1);
  UpdateFixTask task;
  task.Attach({}, &context);
  task.Cancel();
  EXPECT_EQ(-1, task.Run());
}

}  // namespace
}  // namespace hdx::MakeCatalog
