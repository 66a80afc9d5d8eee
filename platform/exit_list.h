// What a process undoes when it ends by a signal or by exit() (the saves'
// named temporaries, the lock files it holds), one list of each kind. In
// static storage and never destroyed: nothing is allocated for it, no
// destructor is registered (this code is also linked into a library that
// is loaded and unloaded), and exit handlers still find it. Entries are
// added, removed and walked under its mutex; each entry of type T has the
// links m_prev and m_next, and befriends the list.
#pragma once

#include <mutex>
#include <new>

namespace platform {

template <class T>
class ExitList {
 public:
  static ExitList& The() {
    alignas(ExitList) static unsigned char storage[sizeof(ExitList)];
    static ExitList* const list = new (storage) ExitList;
    return *list;
  }

  std::mutex mutex;
  bool closed = false;  // the process is ending: nothing new is taken on

  // These under `mutex`.
  void Add(T* entry) {
    entry->m_prev = nullptr;
    entry->m_next = m_head;
    if (m_head != nullptr) m_head->m_prev = entry;
    m_head = entry;
  }
  void Remove(T* entry) {
    if (entry->m_prev != nullptr) {
      entry->m_prev->m_next = entry->m_next;
    } else {
      m_head = entry->m_next;
    }
    if (entry->m_next != nullptr) entry->m_next->m_prev = entry->m_prev;
    entry->m_prev = entry->m_next = nullptr;
  }
  template <class F>
  void ForEach(F each) {
    for (T* entry = m_head; entry != nullptr; entry = entry->m_next) each(*entry);
  }

 private:
  T* m_head = nullptr;
};

}  // namespace platform
