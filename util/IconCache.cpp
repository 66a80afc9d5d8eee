/*
 * Maps extensions to icon indices under one mutex, and asks the resolver only on the thread that
 * built the cache. A miss on another thread records the extension in a pending set and answers the
 * placeholder. It fires the notifier only when the extension newly enters the set. ResolvePending
 * on the UI thread then drains the set through AddExtension.
 */
#include "util/IconCache.h"

#include <utility>

IconCache::IconCache(IconResolver& resolver) : m_resolver(resolver), m_uiThread(std::this_thread::get_id()) {}

int IconCache::GetIconIndex(const std::wstring& extension) {
  bool first = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it = m_indices.find(extension);
    if (it != m_indices.end()) return it->second;
    if (!OnUiThread()) {
      // insert reports true only for the first asker; later askers get the placeholder without
      // notifying again.
      first = m_pending.insert(extension).second;
      const int placeholder = m_placeholder;
      if (!first) return placeholder;
    }
  }
  if (first) {
    // The notifier runs with the lock released, and the placeholder is read again afterwards.
    if (m_notify) m_notify();
    std::lock_guard<std::mutex> hold(m_lock);
    return m_placeholder;
  }
  // A UI-thread miss resolves at once; a failure is not stored, so the next call tries again.
  if (!AddExtension(extension)) return -1;
  std::lock_guard<std::mutex> hold(m_lock);
  const auto it = m_indices.find(extension);
  return it == m_indices.end() ? -1 : it->second;
}

bool IconCache::AddExtension(const std::wstring& extension) {
  if (!OnUiThread()) return false;
  // The resolver runs without the lock, so other threads keep finding the
  // icons already known meanwhile.
  const int index = m_resolver.ResolveExtension(extension);
  std::lock_guard<std::mutex> hold(m_lock);
  // The extension leaves the pending set even when resolving fails.
  m_pending.erase(extension);
  if (index < 0) return false;
  // emplace never overwrites, so an index already present stays.
  m_indices.emplace(extension, index);
  return true;
}

bool IconCache::PrepareFolderIcon() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Once known, the folder icon is never resolved again.
    if (m_smallFolder != -1) return true;
  }
  if (!OnUiThread()) return false;
  int small = -1, large = -1;
  // A negative small index counts as failure; the large index is stored as given.
  if (!m_resolver.ResolveFolder(&small, &large) || small < 0) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  m_smallFolder = small;
  m_largeFolder = large;
  return true;
}

int IconCache::SmallFolderIndex() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_smallFolder;
}

int IconCache::LargeFolderIndex() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_largeFolder;
}

void IconCache::SetPlaceholder(int index) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_placeholder = index;
}

void IconCache::SetPendingNotifier(std::function<void()> notify) { m_notify = std::move(notify); }

void IconCache::ResolvePending() {
  if (!OnUiThread()) return;
  std::set<std::wstring> pending;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Swapping takes the whole set at once, so extensions asked for meanwhile start a new set and
    // notify again.
    pending.swap(m_pending);
  }
  for (const std::wstring& extension : pending) {
    bool known;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // Skips extensions already added since they were queued, such as by a UI-thread
      // GetIconIndex.
      known = m_indices.count(extension) != 0;
    }
    if (!known) AddExtension(extension);
  }
}

size_t IconCache::PendingCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_pending.size();
}
