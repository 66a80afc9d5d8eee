// The comparison's worker on the headless bridge: the match rules as a
// table, the digest reads, the index against a plain pass over every item,
// the listing, the messages and cancelling.
#include "Compare/CompareFilesThread.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <random>

#include "CompareHarness.h"
#include "Catalog/Task/EnumFileTask.h"
#include "Catalog/Task/ReadFileItem.h"
#include "Catalog/Task/ReadFileModule.h"
#include "Main/LogQueue.h"
#include "libfqx/digest/fqx_digest.h"
#include "libfqx/text/fqx_convert.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/unprivileged_child.h"

namespace hdxtest {
namespace {

using fqx::ProgressMessage;
using hdx::CompareFileNode;

// The ids the worker's dialog messages arrive under; EndMessage, the harness's Of and the cancel
// hooks compare recorded messages against them.
constexpr uint32_t kPath = fqx::MessageId(ProgressMessage::WM_APP_COMPARE_PATH);
constexpr uint32_t kPercent = fqx::MessageId(ProgressMessage::WM_APP_COMPARE_PERCENT);
constexpr uint32_t kCaption = fqx::MessageId(ProgressMessage::WM_APP_COMPARE_CAPTION);
constexpr uint32_t kDone = fqx::MessageId(ProgressMessage::WM_APP_WORKER_DONE);
constexpr uint32_t kCancelled = fqx::MessageId(ProgressMessage::WM_APP_WORKER_CANCELLED);

// Counts the reads, and fails those of the paths it is told to.
class CountingDigests : public hdx::CompareDigestSource {
 public:
  // Records every call, including ones that then fail, so a test can check how often a file was
  // read and which digests were asked for. A path ending in `failing` returns false with EACCES in
  // `out`, so the worker logs a permission-denied read. The emptiness check keeps an unset
  // `failing` from matching every path. Any other path is read from disk.
  bool Read(const std::wstring& path, unsigned which, fqx::FqxFileDigests* out,
            const std::atomic<bool>* cancel) const override {
    {
      // The worker may call Read from several threads at once. The count is taken in its own
      // block, so the lock is not held while the file is read.
      std::lock_guard<std::mutex> hold(lock);
      ++reads;
      kinds.push_back(which);
    }
    if (path.ends_with(failing) && !failing.empty()) {
      // The unreadable case expects the log line built from ReadErrorReason(EACCES), so this code
      // must stay EACCES.
      out->error = EACCES;
      return false;
    }
    return hdx::FileDigestSource().Read(path, which, out, cancel);
  }
  // Read on the worker's reading threads.
  mutable std::mutex lock;
  // Mutable because Read is const; guarded by `lock`.
  mutable int reads = 0;
  // One digest mask per read, in the order the calls took the lock.
  mutable std::vector<unsigned> kinds;
  std::wstring failing;
};

// Drains the process-wide log queue. CompareRun calls it once when built, to drop lines left by
// earlier tests, and again after the run, to collect this run's lines.
std::vector<std::wstring> TakeLogLines() {
  std::vector<std::wstring> lines;
  hdx::GetLogQueue().Flush([&](const std::wstring& line) { lines.push_back(line); });
  return lines;
}

// A comparison of the paths given against a document the test fills.
struct CompareRun {
  // The worker matches against whatever catalogs the test later adds to `doc`.
  CompareRun() {
    work->m_document = &doc;
    TakeLogLines();
  }
  // Runs the worker over the paths; false when it did not end.
  bool Run(const std::vector<std::wstring>& paths) {
    work->m_inputPaths = paths;
    // A new worker on each call; ComparedCount is read before it goes out of scope.
    CCompareFilesThread worker(harness.Bridge(), harness.Dialog(), work, harness.MainWindow());
    worker.SetDigestSource(&digests);
    worker.SetClock(&clock);
    // The hook runs on the pumping thread for each message as it arrives. Cancel is called from
    // there, so a test can stop the worker at an exact message, such as the first path or a given
    // percent.
    if (cancelOn) harness.onMessage = [&](const CompareMessage& m) {
      if (cancelOn(m)) worker.Cancel();
    };
    // False only when no done, cancelled or failed message came; the counts and log lines are
    // still collected.
    const bool ended = harness.Run(worker);
    compared = worker.ComparedCount();
    logLines = TakeLogLines();
    return ended;
  }
  // The node of the first input path; at() throws when the run produced none.
  CompareFileNode& Top(size_t i = 0) { return *work->m_root->m_children.at(i); }
  // 0 when nothing was recorded, so a comparison with kDone fails instead of reading an empty
  // vector.
  uint32_t EndMessage() const { return harness.messages.empty() ? 0 : harness.messages.back().msg; }

  HDXDoc doc;
  hdx::CompareFileWorkPtr work = std::make_shared<hdx::CompareFileWork>();
  CompareHarness harness;
  CountingDigests digests;
  FakeClock clock;
  std::function<bool(const CompareMessage&)> cancelOn;
  uint64_t compared = 0;
  std::vector<std::wstring> logLines;
};

// One file "photo.jpg" holding "abcdef" against the items a case adds.
struct MatchCase {
  const char* name;
  void (*fill)(HDXDoc& doc, const ItemDigests& file);
  // The node's status: 0 when nothing matched, 1 when only names matched, 2 when a digest matched,
  // as the cases below pair them with their results.
  int status;
  // Levels as the cases show them: 1 name, 2 CRC32, 3 MD5, 4 SHA-1, 5 SHA-256, 6 SHA-512. Catalog
  // and item ids count from 1 within each catalog, in the order items are added.
  const char* results;  // "level@catalog/item ..."
  // Makes the digest read of "photo.jpg" fail with EACCES.
  bool unreadable = false;
};

const MatchCase kMatchCases[] = {
    {"a different size never matches, not even by name",
     [](HDXDoc& doc, const ItemDigests&) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       // Size 7 against the file's 6 bytes, so the equal name does not count.
       AddFileItem(c, c.m_root.get(), L"photo.jpg", 7);
     },
     0, ""},
    {"no size and no digests: the name matches",
     [](HDXDoc& doc, const ItemDigests&) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       // A negative size clears the size bit, so the item is a candidate by name alone.
       AddFileItem(c, c.m_root.get(), L"photo.jpg", -1);
     },
     1, "1@1/1"},
    {"names compare with case",
     [](HDXDoc& doc, const ItemDigests&) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       AddFileItem(c, c.m_root.get(), L"Photo.jpg", 6);
     },
     0, ""},
    {"an item without its name bit matches by nothing but digests",
     [](HDXDoc& doc, const ItemDigests&) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       // With named false the name bit is cleared, and the item carries no digests, so nothing
       // remains to match on.
       AddFileItem(c, c.m_root.get(), L"photo.jpg", 6, {}, false);
     },
     0, ""},
    {"SHA-1 on one item and the name on another",
     [](HDXDoc& doc, const ItemDigests& file) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       // other.bin becomes item 1 and matches at level 4 by SHA-1. photo.jpg has no size, becomes
       // item 2 and matches at 1. Results come in item order.
       AddFileItem(c, c.m_root.get(), L"other.bin", 6, {.sha1 = file.sha1});
       AddFileItem(c, c.m_root.get(), L"photo.jpg", -1);
     },
     2, "4@1/1 1@1/2"},
    {"two catalogs give two results",
     [](HDXDoc& doc, const ItemDigests& file) {
       hdx::Catalog& a = AddCatalog(doc, L"A");
       AddFileItem(a, a.m_root.get(), L"x", 6, {.md5 = file.md5});
       hdx::Catalog& b = AddCatalog(doc, L"B");
       // The folder takes id 1 in catalog B, so y is item 2 there: "2@2/2".
       hdx::CatalogFolder* sub = AddFolderItem(b, b.m_root.get(), L"sub");
       AddFileItem(b, sub, L"y", 6, {.crc32 = file.crc32});
     },
     2, "3@1/1 2@2/2"},
    {"archive members never match; the archive does",
     [](HDXDoc& doc, const ItemDigests& file) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       // The archive is a folder item of archive kind with its own size and SHA-256. It matches at
       // 5 as item 1, while the member inside (item 2) gives no result despite its MD5.
       hdx::CatalogFolder* archive = AddFolderItem(c, c.m_root.get(), L"photo.jpg", hdx::ITEM_KIND_ARCHIVE);
       archive->m_size = 6;
       archive->SetSha256(file.sha256);
       AddFileItem(c, archive, L"photo.jpg", 6, {.md5 = file.md5});
     },
     2, "5@1/1"},
    {"a wrong SHA-512 falls back to a matching MD5",
     [](HDXDoc& doc, const ItemDigests& file) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       // The SHA-512 text differs from the file's, yet the MD5 still matches, giving 3.
       AddFileItem(c, c.m_root.get(), L"x", 6, {.md5 = file.md5, .sha512 = std::wstring(128, L'0')});
     },
     2, "3@1/1"},
    {"the strongest digest names the level",
     [](HDXDoc& doc, const ItemDigests& file) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       // All five digests are correct, and only the SHA-512 level 6 is reported.
       AddFileItem(c, c.m_root.get(), L"photo.jpg", 6, file);
     },
     2, "6@1/1"},
    {"a file changed since the scan (same size) matches by name",
     [](HDXDoc& doc, const ItemDigests&) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       // Same size, but the digests are those of other bytes. The digest mismatch does not rule
       // the item out, and it still matches by name.
       AddFileItem(c, c.m_root.get(), L"photo.jpg", 6, DigestsOf("zzzzzz"));
     },
     1, "1@1/1"},
    {"an unreadable file matches by name only",
     [](HDXDoc& doc, const ItemDigests& file) {
       hdx::Catalog& c = AddCatalog(doc, L"A");
       // Both items carry the correct digests, but the read fails. x is dropped, and photo.jpg,
       // item 2, matches by name only.
       AddFileItem(c, c.m_root.get(), L"x", 6, file);
       AddFileItem(c, c.m_root.get(), L"photo.jpg", 6, file);
     },
     1, "1@1/2", true},
};

TEST(CompareMatching, RulesAsATable) {
  const std::string content = "abcdef";
  const ItemDigests file = DigestsOf(content);
  // Each case gets its own file, run and document, so no counts or log lines carry over between
  // cases.
  for (const MatchCase& c : kMatchCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Write("photo.jpg", content);
    CompareRun run;
    c.fill(run.doc, file);
    if (c.unreadable) run.digests.failing = L"photo.jpg";
    ASSERT_TRUE(run.Run({platform::DecodeOsName(path)}));
    EXPECT_EQ(kDone, run.EndMessage());
    CompareFileNode& node = run.Top();
    EXPECT_EQ(c.status, node.m_status);
    EXPECT_EQ(c.results, ResultText(node));
    // m_fileCount counts the files compared, m_foundCount those with any match, and m_unreadCount
    // the reads that failed.
    EXPECT_EQ(1u, run.work->m_fileCount);
    EXPECT_EQ(c.status ? 1u : 0u, run.work->m_foundCount);
    EXPECT_EQ(c.unreadable ? 1u : 0u, run.work->m_unreadCount);
    // Read once at most, whatever the candidates carry.
    EXPECT_LE(run.digests.reads, 1);
    // A failed read gives exactly one log line and one WM_APP_FLUSH_LOG to the main window; a
    // clean run gives neither.
    if (c.unreadable) {
      const std::wstring line = hdx::MakeCatalog::FileNotReadLine(platform::DecodeOsName(path),
                                                                  hdx::MakeCatalog::ReadErrorReason(EACCES));
      EXPECT_EQ(std::vector<std::wstring>{line}, run.logLines);
      EXPECT_EQ(1, run.harness.flushes);
    } else {
      EXPECT_TRUE(run.logLines.empty());
      EXPECT_EQ(0, run.harness.flushes);
    }
  }
}

TEST(CompareMatching, EmptyFilesMatchEmptyItemsByDigest) {
  TempDir dir;
  const std::string path = dir.Write("empty", "");
  CompareRun run;
  hdx::Catalog& c = AddCatalog(run.doc, L"A");
  // Item a has size 0 and the MD5 of no bytes, so it matches at 3. Item b, of size 0, has neither
  // digests nor the same name. The item named "empty" has size 1, so its name does not count.
  AddFileItem(c, c.m_root.get(), L"a", 0, {.md5 = DigestsOf("").md5});
  AddFileItem(c, c.m_root.get(), L"b", 0);
  AddFileItem(c, c.m_root.get(), L"empty", 1);
  ASSERT_TRUE(run.Run({platform::DecodeOsName(path)}));
  EXPECT_EQ("3@1/1", ResultText(run.Top()));
}

TEST(CompareDigestReads, OnlyForCandidatesThatCarryDigestsAndOncePerFile) {
  TempDir dir;
  // Each file's size picks its candidates: six bytes has x and y, five bytes has the item "five",
  // and nothing has size 4. z, at 9 bytes, matches no file.
  dir.Write("six", "abcdef");
  dir.Write("five", "abcde");
  dir.Write("four", "abcd");
  CompareRun run;
  hdx::Catalog& c = AddCatalog(run.doc, L"A");
  // "six" has two candidates carrying three digests; "five" one without
  // digests; "four" none at all.
  AddFileItem(c, c.m_root.get(), L"x", 6, {.md5 = L"00000000000000000000000000000000"});
  // The asked mask is the union of the kinds the candidates carry: MD5 from x and CRC32 and
  // SHA-256 from y, read in one pass.
  AddFileItem(c, c.m_root.get(), L"y", 6, {.crc32 = L"00000000", .sha256 = std::wstring(64, L'0')});
  AddFileItem(c, c.m_root.get(), L"five", 5);
  AddFileItem(c, c.m_root.get(), L"z", 9, {.sha512 = std::wstring(128, L'0')});
  ASSERT_TRUE(run.Run({platform::DecodeOsName(dir.path())}));
  // Only "six" is read, since "five"'s candidate has no digests. "five" matches by name, which is
  // the one found; "six"'s digest texts are not the file's.
  EXPECT_EQ(1, run.digests.reads);
  EXPECT_EQ(std::vector<unsigned>{fqx::kDigestCrc32 | fqx::kDigestMd5 | fqx::kDigestSha256}, run.digests.kinds);
  EXPECT_EQ(3u, run.compared);
  EXPECT_EQ(1u, run.work->m_foundCount);
}

// Where the user's process limit leaves the worker no thread to read ahead
// on, nor the digests of a large file one to spread over, the worker reads
// every file itself and each matches by its digest all the same. A uid of
// this test's own: the limit counts every process of the user.
TEST(CompareDigestReads, WithNoThreadToSpareTheWorkerReadsItself) {
  // InUnprivilegedChild switches to another uid, which needs root.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become a user of its own";
  TempDir dir;
  // Lets the child's uid enter the folder; the files get 0644 for the same reason.
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
  std::string big(size_t{6} * 1024 * 1024, '\0');
  // Bytes computed from their index, so the digests are the same on every run.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  ASSERT_EQ(0, chmod(dir.Write("big.bin", big).c_str(), 0644));
  ASSERT_EQ(0, chmod(dir.Write("small.txt", "small").c_str(), 0644));
  // Computed in this process, before the child's limit applies.
  const ItemDigests bigDigests = DigestsOf(big);
  const std::string report = InUnprivilegedChild(
      [&] {
        // This process and the worker's thread, no more.
        const struct rlimit two = {2, 2};
        // Failures come back as text in the report, so the parent's single comparison shows them.
        if (setrlimit(RLIMIT_NPROC, &two) != 0) return std::string("!setrlimit");
        CompareRun run;
        hdx::Catalog& c = AddCatalog(run.doc, L"A");
        AddFileItem(c, c.m_root.get(), L"copy.bin", static_cast<int64_t>(big.size()),
                    {.md5 = bigDigests.md5, .sha512 = bigDigests.sha512});
        AddFileItem(c, c.m_root.get(), L"copy.txt", 5, {.md5 = DigestsOf("small").md5});
        if (!run.Run({platform::DecodeOsName(dir.path())})) return std::string("!run");
        std::string out = run.EndMessage() == kDone ? "done" : "ended " + std::to_string(run.EndMessage());
        for (const hdx::CompareFileNodePtr& file : run.Top().m_children)
          out += " " + platform::EncodeOsName(file->m_findData.name) + "=" + ResultText(*file);
        return out;
      },
      65530);
  // big.bin matches item 1 at 6 by SHA-512; small.txt matches item 2 at 3 by MD5.
  EXPECT_EQ("done big.bin=6@1/1 small.txt=3@1/2", report);
}

// The Part's own loop: every file against every item of every catalog.
void PlainPass(CompareFileNode& node, const HDXDoc& doc) {
  if (!node.IsFolder()) {
    for (const hdx::CatalogPtr& catalog : doc.m_catalogs) {
      std::vector<const hdx::CatalogItem*> stack;
      for (auto it = catalog->m_root->Children().rbegin(); it != catalog->m_root->Children().rend(); ++it)
        stack.push_back(it->get());
      while (!stack.empty()) {
        const hdx::CatalogItem* item = stack.back();
        stack.pop_back();
        if (item->m_kind == hdx::ITEM_KIND_FOLDER) {
          const auto& children = static_cast<const hdx::CatalogFolder*>(item)->Children();
          for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
          continue;
        }
        CCompareFilesThread::MatchCatalogItem(node, catalog->m_id, *item);
      }
    }
  }
  for (const hdx::CompareFileNodePtr& child : node.m_children) PlainPass(*child, doc);
}

// One line per node, "name=status:results", in preorder, so both the results and their order are
// compared.
std::string AllResults(const CompareFileNode& node) {
  std::string out = platform::EncodeOsName(node.m_findData.name) + "=" + std::to_string(node.m_status) + ":" +
                    ResultText(node) + "\n";
  for (const hdx::CompareFileNodePtr& child : node.m_children) out += AllResults(*child);
  return out;
}

TEST(CompareIndex, GivesThePlainPassResultsInItsOrder) {
  // "bb"/"cc" and "eeee"/"ffff" share a size with different bytes, so equal sizes still need
  // digests to tell items apart.
  const std::vector<std::string> contents = {"", "a", "bb", "cc", "ddd", "eeee", "ffff"};
  std::vector<ItemDigests> digests;
  for (const std::string& bytes : contents) digests.push_back(DigestsOf(bytes));
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    TempDir dir;
    for (int i = 0; i < 12; ++i) {
      // One write in three goes to d0 or d1, the rest to the top. mkdir fails harmlessly once the
      // folder exists.
      const std::string sub = i % 3 ? "" : "d" + std::to_string(i % 2) + "/";
      if (!sub.empty()) mkdir(dir.File(sub).c_str(), 0755);
      // Only six names exist, so later writes can overwrite earlier files and the tree's size
      // varies by seed.
      dir.Write(sub + "f" + std::to_string(pick(6)), contents[pick(contents.size())]);
    }
    CompareRun run;
    for (int k = 0; k < 3; ++k) {
      hdx::Catalog& c = AddCatalog(run.doc, L"C" + std::to_wstring(k));
      std::vector<hdx::CatalogFolder*> folders{c.m_root.get()};
      for (int i = 0; i < 40; ++i) {
        hdx::CatalogFolder* at = folders[pick(folders.size())];
        const std::wstring name = L"f" + std::to_wstring(pick(6));
        // One pick in six makes a folder; the rest make file items.
        switch (pick(6)) {
          case 0:
            folders.push_back(AddFolderItem(c, at, name, pick(2) ? hdx::ITEM_KIND_FOLDER : hdx::ITEM_KIND_ARCHIVE));
            // Archives get a small random size, so they can match files of 0 to 4 bytes.
            folders.back()->m_size = pick(5);
            break;
          default: {
            const size_t which = pick(contents.size());
            const std::string& bytes = contents[which];
            const ItemDigests& all = digests[which];
            ItemDigests some;
            if (pick(2)) some.md5 = all.md5;
            if (pick(3) == 0) some.sha1 = all.sha1;
            // Half of the CRC32 texts that are set are not the content's, to exercise digest
            // mismatches.
            if (pick(4) == 0) some.crc32 = pick(2) ? all.crc32 : L"01020304";
            // A quarter of the items have no size and a fifth have no name bit.
            AddFileItem(c, at, name, pick(4) ? static_cast<int64_t>(bytes.size()) : -1, some, pick(5) != 0);
          }
        }
      }
    }
    ASSERT_TRUE(run.Run({platform::DecodeOsName(dir.path())}));
    const std::string indexed = AllResults(*run.work->m_root);
    for (const hdx::CompareFileNodePtr& child : run.work->m_root->m_children) {
      std::vector<CompareFileNode*> nodes{child.get()};
      while (!nodes.empty()) {
        CompareFileNode* n = nodes.back();
        nodes.pop_back();
        // Every node below the root is reset, so PlainPass starts from no matches and its results
        // can be compared whole with the worker's.
        n->m_matches.clear();
        n->m_status = hdx::COMPARE_STATUS_NOT_FOUND;
        for (const auto& c : n->m_children) nodes.push_back(c.get());
      }
    }
    PlainPass(*run.work->m_root, run.doc);
    EXPECT_EQ(AllResults(*run.work->m_root), indexed);
  }
}

// Two spaces per depth, with "/" after folders; used to check the order of entries.
std::string Listing(const CompareFileNode& node, int depth = 0) {
  std::string out;
  for (const hdx::CompareFileNodePtr& child : node.m_children) {
    out += std::string(depth * 2, ' ') + platform::EncodeOsName(child->m_findData.name) +
           (child->IsFolder() ? "/" : "") + "\n";
    out += Listing(*child, depth + 1);
  }
  return out;
}

TEST(CompareListing, NestedFoldersDotFilesLinksAndFifosInShellOrder) {
  TempDir dir;
  const std::string top = dir.File("top");
  ASSERT_EQ(0, mkdir(top.c_str(), 0755));
  ASSERT_EQ(0, mkdir((top + "/b").c_str(), 0755));
  ASSERT_EQ(0, mkdir((top + "/A").c_str(), 0755));
  dir.Write("top/file10", "x");
  dir.Write("top/file9", "x");
  dir.Write("top/.hidden", "x");
  dir.Write("top/b/inner", "x");
  ASSERT_EQ(0, symlink("..", (top + "/b/loop").c_str()));
  ASSERT_EQ(0, mkfifo((top + "/A/pipe").c_str(), 0644));
  CompareRun run;
  hdx::Catalog& c = AddCatalog(run.doc, L"A");
  // Candidates that carry digests, so a FIFO opened for reading would hang.
  AddFileItem(c, c.m_root.get(), L"fifo item", 0, {.md5 = L"00000000000000000000000000000000"});
  // Has no size, so the link is matched by name alone.
  AddFileItem(c, c.m_root.get(), L"loop", -1);
  // The missing second path adds no node to the listing and no file to the count.
  ASSERT_TRUE(run.Run({platform::DecodeOsName(top), platform::DecodeOsName(dir.File("missing"))}));
  // Folders come before files. "A" sorts before "b", and file9 before file10. The link to ".." is
  // listed as an entry and not followed.
  EXPECT_EQ("top/\n  A/\n    pipe\n  b/\n    inner\n    loop\n  .hidden\n  file9\n  file10\n",
            Listing(*run.work->m_root));
  EXPECT_EQ(6u, run.work->m_fileCount);
  EXPECT_EQ(6u, run.compared);
  // Index 1 because "A" sorts first.
  CompareFileNode& b = *run.Top().m_children[1];
  EXPECT_EQ(platform::DecodeOsName(top) + L"/b", b.m_path);
  EXPECT_EQ(&run.Top(), b.m_parent);
  EXPECT_EQ(platform::DecodeOsName(top) + L"/b/loop", b.m_children[1]->m_path);
  // The link matches by name; the FIFO's empty digest matches nothing.
  EXPECT_EQ("1@1/2", ResultText(*b.m_children[1]));
  EXPECT_EQ("", ResultText(*run.Top().m_children[0]->m_children[0]));
  EXPECT_EQ(1u, run.work->m_foundCount);
}

// Walks down `levels` folders named `part` below `top` and back up,
// removing them: neither mkdir nor the test folder's removal takes paths
// beyond PATH_MAX.
void RemoveDeepChain(const std::string& top, const std::string& part, int levels, const char* file) {
  // Each step is a short relative chdir, and each folder is removed from its parent by its own
  // name, so no call takes the full path.
  ASSERT_EQ(0, chdir(top.c_str()));
  for (int i = 0; i < levels; ++i) ASSERT_EQ(0, chdir(part.c_str()));
  unlink(file);
  for (int i = 0; i < levels; ++i) {
    ASSERT_EQ(0, chdir(".."));
    ASSERT_EQ(0, rmdir(part.c_str()));
  }
  ASSERT_EQ(0, chdir(".."));
  ASSERT_EQ(0, rmdir(top.substr(top.rfind('/') + 1).c_str()));
}

TEST(CompareListing, PathsHaveNoLengthLimit) {
  TempDir dir;
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  // 25 names of 200 characters, plus the separators, push the file's full path past 4096.
  const std::string part(200, 'p');
  std::string deep = dir.File(part);
  ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
  // Built by descending with chdir, so each mkdir and the fopen below take short relative names.
  ASSERT_EQ(0, chdir(deep.c_str()));
  for (int i = 0; i < 24; ++i) {
    ASSERT_EQ(0, mkdir(part.c_str(), 0755));
    ASSERT_EQ(0, chdir(part.c_str()));
    deep += "/" + part;
  }
  FILE* f = std::fopen("deep.txt", "w");
  ASSERT_NE(nullptr, f);
  std::fputs("abc", f);
  std::fclose(f);
  ASSERT_EQ(0, chdir(cwd));
  ASSERT_GT(deep.size(), 4096u);
  CompareRun run;
  hdx::Catalog& c = AddCatalog(run.doc, L"A");
  AddFileItem(c, c.m_root.get(), L"deep.txt", 3, {.md5 = DigestsOf("abc").md5});
  ASSERT_TRUE(run.Run({platform::DecodeOsName(dir.File(part))}));
  EXPECT_EQ(1u, run.work->m_fileCount);
  const CompareFileNode* node = &run.Top();
  while (!node->m_children.empty()) node = node->m_children[0].get();
  EXPECT_EQ(platform::DecodeOsName(deep + "/deep.txt"), node->m_path);
  EXPECT_EQ("3@1/1", ResultText(*node));
  // Cleans up the chain, which TempDir's removal cannot take at that length.
  RemoveDeepChain(dir.File(part), part, 24, "deep.txt");
  ASSERT_EQ(0, chdir(cwd));
}

// Each gets a line and is counted once: a folder that may be read but not
// searched counts as one, not as each of its entries; a path given that
// cannot be looked at counts too.
TEST(CompareListing, FoldersAndFilesThatCannotBeReadGetLogLinesAndAreCounted) {
  TempDir dir;
  // The child's uid can enter the top folder but not "closed" (0700, not its owner). It can list
  // "listed" (0744) but not search it, and it cannot read "secret" (0600).
  ASSERT_EQ(0, chmod(dir.path().c_str(), 0755));
  ASSERT_EQ(0, mkdir(dir.File("closed").c_str(), 0700));
  dir.Write("closed/inside", "x");
  ASSERT_EQ(0, mkdir(dir.File("listed").c_str(), 0755));
  dir.Write("listed/one", "1");
  dir.Write("listed/two", "2");
  ASSERT_EQ(0, chmod(dir.File("listed").c_str(), 0744));
  ASSERT_EQ(0, chmod(dir.Write("secret", "abc").c_str(), 0600));
  const std::string report = InUnprivilegedChild([&] {
    CompareRun run;
    hdx::Catalog& c = AddCatalog(run.doc, L"A");
    AddFileItem(c, c.m_root.get(), L"secret", 3, {.md5 = DigestsOf("abc").md5});
    // The second path lies inside "closed", so it cannot even be looked at; it gets
    // EntryNotLookedAtLine with EACCES.
    if (!run.Run({platform::DecodeOsName(dir.path()), platform::DecodeOsName(dir.File("closed/inside"))}))
      return std::string("!run");
    std::wstring out;
    for (const std::wstring& line : run.logLines) out += line + L"\n";
    // Index 2 is "secret", after the two folders. Its digest read fails, so it matches by name
    // only.
    out += L"status " + std::to_wstring(run.Top().m_children.at(2)->m_status) + L"\n";
    out += L"files " + std::to_wstring(run.work->m_fileCount) + L", unread " +
           std::to_wstring(run.work->m_unreadCount);
    return platform::EncodeOsName(out);
  });
  // Lines in the order the worker meets each problem: the two folders and the given path while
  // listing, then the file during the comparison. Four unread, yet only "secret" counts as a file.
  const std::wstring expected =
      hdx::MakeCatalog::FolderNotListedLine(platform::DecodeOsName(dir.File("closed"))) + L"\n" +
      hdx::MakeCatalog::FolderNotListedLine(platform::DecodeOsName(dir.File("listed"))) + L"\n" +
      hdx::MakeCatalog::EntryNotLookedAtLine(platform::DecodeOsName(dir.File("closed/inside")), EACCES) + L"\n" +
      hdx::MakeCatalog::FileNotReadLine(platform::DecodeOsName(dir.File("secret")),
                                        hdx::MakeCatalog::ReadErrorReason(EACCES)) +
      L"\n" + L"status 1\n" + L"files 1, unread 4";
  EXPECT_EQ(platform::EncodeOsName(expected), report);
}

TEST(CompareMessages, CaptionsPathsOnAClockAndPercentOnChange) {
  TempDir dir;
  for (int i = 0; i < 4; ++i) dir.Write("f" + std::to_string(i), "x");
  CompareRun run;
  // The clock moves 600 ms each time the worker reads it.
  struct Ticking : platform::TickClock {
    uint64_t NowMs() const override { return now += 600; }
    mutable uint64_t now = 0;
  } ticking;
  run.work->m_inputPaths = {platform::DecodeOsName(dir.path())};
  // Built here without CompareRun::Run or a main window, so the ticking clock replaces the fake
  // one and no digest source is set.
  CCompareFilesThread worker(run.harness.Bridge(), run.harness.Dialog(), run.work);
  worker.SetClock(&ticking);
  ASSERT_TRUE(run.harness.Run(worker));
  std::vector<std::wstring> captions;
  for (const CompareMessage& m : run.harness.Of(kCaption)) captions.push_back(m.text);
  // The preparing caption while listing, then the comparing caption.
  EXPECT_EQ((std::vector<std::wstring>{L"準備中...", L"比較しています..."}), captions);
  // Offered: the input, the folder listed, the folder compared, 4 files;
  // at 600 ms a step every other one goes out, the first at once.
  const std::vector<CompareMessage> paths = run.harness.Of(kPath);
  ASSERT_EQ(4u, paths.size());
  EXPECT_EQ(platform::DecodeOsName(dir.path()), paths[0].text);
  EXPECT_EQ(platform::DecodeOsName(dir.path()), paths[1].text);
  std::vector<uint64_t> percents;
  for (const CompareMessage& m : run.harness.Of(kPercent)) percents.push_back(m.value);
  // With 4 files each one adds 25, from 0 before the first to 100 after the last.
  EXPECT_EQ((std::vector<uint64_t>{0, 25, 50, 75, 100}), percents);
  EXPECT_EQ(kDone, run.harness.messages.back().msg);
}

TEST(CompareMessages, PathsWaitASecondOnAStoppedClock) {
  TempDir dir;
  for (int i = 0; i < 3; ++i) dir.Write("f" + std::to_string(i), "x");
  CompareRun run;
  // The clock never moves from 5000, so only the first path offered is sent.
  run.clock.now = 5000;
  ASSERT_TRUE(run.Run({platform::DecodeOsName(dir.path())}));
  EXPECT_EQ(1u, run.harness.Of(kPath).size());
}

TEST(CompareCancel, WhileListingNothingIsCompared) {
  TempDir dir;
  dir.Write("a", "x");
  CompareRun run;
  // Cancels at the first path message, which comes while the inputs are still being listed.
  run.cancelOn = [](const CompareMessage& m) { return m.msg == kPath; };
  ASSERT_TRUE(run.Run({platform::DecodeOsName(dir.path()), platform::DecodeOsName(dir.path())}));
  EXPECT_EQ(kCancelled, run.EndMessage());
  // Only the listing caption went out, with no percent and no file compared.
  EXPECT_TRUE(run.harness.Of(kPercent).empty());
  EXPECT_EQ(1u, run.harness.Of(kCaption).size());
  EXPECT_EQ(0u, run.compared);
}

TEST(CompareCancel, WhileComparingTheRestIsLeft) {
  TempDir dir;
  for (int i = 0; i < 5; ++i) dir.Write("f" + std::to_string(i), "x");
  CompareRun run;
  hdx::Catalog& c = AddCatalog(run.doc, L"A");
  AddFileItem(c, c.m_root.get(), L"f0", 1);
  // 20 is the percent after the first of five files, so only that one has been compared.
  run.cancelOn = [](const CompareMessage& m) { return m.msg == kPercent && m.value == 20; };
  ASSERT_TRUE(run.Run({platform::DecodeOsName(dir.path())}));
  EXPECT_EQ(kCancelled, run.EndMessage());
  EXPECT_EQ(1u, run.compared);
  // The listing had finished, so all five files are counted even though four were left.
  EXPECT_EQ(5u, run.work->m_fileCount);
}

}  // namespace
}  // namespace hdxtest
