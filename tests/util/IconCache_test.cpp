/*
 * Checks the icon cache through a fake resolver. Each extension is resolved once and kept under
 * its exact text, a failure is tried again, and the folder icon is kept once it succeeds.
 * Resolving happens only on the thread that built the resolver; other threads get a placeholder,
 * and a notification is sent, until ResolvePending runs there. The fake counts calls per extension
 * and flags any call from another thread.
 */
#include "util/IconCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace {

// Hands out a new index per resolved extension and records every call and
// the thread it came on.
class FakeResolver : public IconResolver {
 public:
  // Indices start at 1, so any success is above 0, and the failure value -1 differs from the
  // placeholder 0 that the thread cases set.
  int ResolveExtension(const std::wstring& extension) override {
    ++calls[extension];
    if (std::this_thread::get_id() != uiThread) offThread = true;
    if (failing.count(extension)) return -1;
    return next++;
  }
  bool ResolveFolder(int* small, int* large) override {
    ++folderCalls;
    if (folderFails) return false;
    *small = 100;
    *large = 101;
    return true;
  }
  // Captured when the fake is built, on the test's own thread, which plays the UI thread.
  const std::thread::id uiThread = std::this_thread::get_id();
  std::map<std::wstring, int> calls;
  std::set<std::wstring> failing;
  int next = 1;
  int folderCalls = 0;
  bool folderFails = false;
  std::atomic<bool> offThread{false};
};

TEST(IconCache, EachExtensionIsResolvedOnceAndKeysAreExact) {
  FakeResolver resolver;
  IconCache cache(resolver);
  const int jpg = cache.GetIconIndex(L".jpg");
  EXPECT_GT(jpg, 0);
  EXPECT_EQ(jpg, cache.GetIconIndex(L".jpg"));
  EXPECT_EQ(1, resolver.calls[L".jpg"]);
  // Keys are compared exactly as given: .JPG is a separate entry from .jpg.
  EXPECT_NE(jpg, cache.GetIconIndex(L".JPG"));  // another key, resolved again
  EXPECT_EQ(1, resolver.calls[L".JPG"]);
  const int none = cache.GetIconIndex(L"");
  EXPECT_EQ(none, cache.GetIconIndex(L""));  // no extension is cached like any other
  EXPECT_EQ(1, resolver.calls[L""]);
}

TEST(IconCache, AFailedExtensionIsTriedAgain) {
  FakeResolver resolver;
  resolver.failing.insert(L".bad");
  IconCache cache(resolver);
  EXPECT_EQ(-1, cache.GetIconIndex(L".bad"));
  EXPECT_EQ(-1, cache.GetIconIndex(L".bad"));
  // A -1 answer is not kept, so each ask calls the resolver again.
  EXPECT_EQ(2, resolver.calls[L".bad"]);
  resolver.failing.clear();
  EXPECT_GT(cache.GetIconIndex(L".bad"), 0);
}

TEST(IconCache, FolderIconIsPreparedOnceAndRetriedAfterAFailure) {
  FakeResolver resolver;
  resolver.folderFails = true;
  IconCache cache(resolver);
  EXPECT_FALSE(cache.PrepareFolderIcon());
  EXPECT_EQ(-1, cache.SmallFolderIndex());
  EXPECT_EQ(-1, cache.LargeFolderIndex());
  resolver.folderFails = false;
  EXPECT_TRUE(cache.PrepareFolderIcon());
  EXPECT_TRUE(cache.PrepareFolderIcon());
  // One failed call and one successful one; the third PrepareFolderIcon used the kept indices.
  EXPECT_EQ(2, resolver.folderCalls);
  EXPECT_EQ(100, cache.SmallFolderIndex());
  EXPECT_EQ(101, cache.LargeFolderIndex());
}

TEST(IconCache, OtherThreadsGetThePlaceholderUntilTheUiThreadResolves) {
  FakeResolver resolver;
  IconCache cache(resolver);
  cache.SetPlaceholder(0);
  std::atomic<int> notified{0};
  cache.SetPendingNotifier([&] { ++notified; });
  const int known = cache.GetIconIndex(L".txt");

  int first = -1, second = -1, knownThere = -1;
  std::thread worker([&] {
    first = cache.GetIconIndex(L".png");
    second = cache.GetIconIndex(L".png");
    knownThere = cache.GetIconIndex(L".txt");
    // A worker can neither add an extension nor prepare the folder icon; both return false.
    EXPECT_FALSE(cache.AddExtension(L".gif"));  // never off the UI thread
    EXPECT_FALSE(cache.PrepareFolderIcon());
  });
  worker.join();
  EXPECT_EQ(0, first);
  EXPECT_EQ(0, second);
  EXPECT_EQ(known, knownThere);
  // Two asks for .png give one notification. .txt was already known and .gif was refused, so only
  // .png waits.
  EXPECT_EQ(1, notified.load());  // once per waiting extension
  EXPECT_EQ(1u, cache.PendingCount());
  // Nothing was resolved on the worker.
  EXPECT_EQ(0, resolver.calls.count(L".png"));

  cache.ResolvePending();
  EXPECT_EQ(0u, cache.PendingCount());
  EXPECT_EQ(1, resolver.calls[L".png"]);
  int after = -1;
  // Once ResolvePending has run, another thread gets the real index.
  std::thread([&] { after = cache.GetIconIndex(L".png"); }).join();
  EXPECT_GT(after, 0);
  EXPECT_FALSE(resolver.offThread);
}

TEST(IconCache, TwoThreadsAskingWhileTheUiThreadResolves) {
  FakeResolver resolver;
  IconCache cache(resolver);
  cache.SetPlaceholder(0);
  std::atomic<int> notified{0};
  cache.SetPendingNotifier([&] { ++notified; });
  const std::vector<std::wstring> extensions{L".a", L".b", L".c", L".d", L".e", L".f", L".g", L".h"};
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  auto ask = [&] {
    while (!stop) {
      for (const std::wstring& e : extensions) {
        if (cache.GetIconIndex(e) < 0) ++wrong;
      }
    }
  };
  std::thread a(ask), b(ask);
  // The UI thread alternates emptying the queue with asking for one extension itself, so resolving
  // races the workers' asks. For example, round 13 asks for extensions[13 % 8 = 5], which is .f.
  for (int round = 0; round < 2000; ++round) {
    cache.ResolvePending();
    cache.GetIconIndex(extensions[static_cast<size_t>(round) % extensions.size()]);
  }
  stop = true;
  a.join();
  b.join();
  cache.ResolvePending();
  // The workers saw only the placeholder 0 or an index of 1 or more.
  EXPECT_EQ(0, wrong.load());
  EXPECT_FALSE(resolver.offThread);
  // Each of the eight reached the resolver exactly once, whether through ResolvePending or the UI
  // thread's own ask.
  for (const std::wstring& e : extensions) EXPECT_EQ(1, resolver.calls[e]);  // each resolved once
}

}  // namespace
