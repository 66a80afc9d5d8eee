// The icon cache's bookkeeping, without the toolkit: the icon index of each
// file extension (keys compared exactly, so ".JPG" and ".jpg" are separate
// entries), the folder icon, and a lock, since the file list's thumbnail
// renderer looks icons up from its own thread.
//
// Only the UI thread asks the resolver (the desktop's icon theme may be
// touched there alone). A look-up on another thread that misses gets the
// placeholder index, and the extension waits for the UI thread, which the
// pending notifier is told to wake.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Finds icons the cache does not know yet. Called on the UI thread only.
class IconResolver {
 public:
  virtual ~IconResolver() = default;
  // The icon index for files with `extension` ("" or ".jpg"); -1 when no
  // icon can be had.
  virtual int ResolveExtension(const std::wstring& extension) = 0;
  // The folder icon's indices in the small and the large list; false when
  // there is none.
  virtual bool ResolveFolder(int* small, int* large) = 0;
};

class IconCache {
 public:
  // The calling thread is the UI thread. The resolver must outlive the
  // cache.
  explicit IconCache(IconResolver& resolver);
  IconCache(const IconCache&) = delete;
  IconCache& operator=(const IconCache&) = delete;

  // Any thread. A miss on the UI thread adds the extension at once (-1 when
  // that fails; it is tried again next time); elsewhere it answers the
  // placeholder and leaves the extension to the UI thread.
  int GetIconIndex(const std::wstring& extension);
  // UI thread. An extension already present keeps its index.
  bool AddExtension(const std::wstring& extension);
  // UI thread: makes the folder indices known, once; a failure leaves them
  // at -1 and the next call tries again.
  bool PrepareFolderIcon();
  int SmallFolderIndex() const;
  int LargeFolderIndex() const;

  // What a miss off the UI thread answers; -1 until set.
  void SetPlaceholder(int index);
  // Called, on the asking thread and without the lock, when an extension
  // starts waiting for the UI thread.
  void SetPendingNotifier(std::function<void()> notify);
  // UI thread: adds the extensions other threads asked for.
  void ResolvePending();
  size_t PendingCount() const;

  bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }

 private:
  IconResolver& m_resolver;
  const std::thread::id m_uiThread;
  mutable std::mutex m_lock;
  std::map<std::wstring, int> m_indices;  // guarded by m_lock
  std::set<std::wstring> m_pending;       // guarded by m_lock
  int m_smallFolder = -1;                 // guarded by m_lock
  int m_largeFolder = -1;                 // guarded by m_lock
  int m_placeholder = -1;                 // guarded by m_lock
  std::function<void()> m_notify;         // set before other threads ask
};
