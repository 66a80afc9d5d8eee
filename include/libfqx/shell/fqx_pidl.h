// Item-identifier lists, kept in the shell's layout: items one after
// another, each a 16-bit little-endian size (counting those two bytes)
// followed by its data, ended by a size of 0. Here an item is one path
// component's native bytes, and a list from the desktop spells a path from
// "/". Lists come from and go back to the task allocator below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fqx {

struct ITEMIDLIST;  // the bytes described above

// The task allocator's free; null is ignored.
void FreeItemIdList(ITEMIDLIST* list);

// A list of the given components; null when one is empty, holds "/" or is
// longer than an item can hold, or when memory runs out.
ITEMIDLIST* ItemIdListFromNames(const std::vector<std::string>& names);
// The components of a list; a size of 1 ends it like 0.
std::vector<std::string> ItemIdListNames(const ITEMIDLIST* list);
// The sum of the item sizes plus 2 for the final zero; 0 for null.
uint32_t ItemIdListSize(const ITEMIDLIST* list);

// Owns one list and knows its size.
class FqxPidl {
 public:
  FqxPidl() = default;
  ~FqxPidl() { Free(); }
  FqxPidl(const FqxPidl&) = delete;
  FqxPidl& operator=(const FqxPidl&) = delete;

  // Frees the list held and takes `list`, computing its size.
  void Attach(ITEMIDLIST* list);
  // Frees the list held; both fields become empty.
  void Free();
  void UpdateSize();

  ITEMIDLIST* Get() const { return m_pidl; }
  uint32_t Size() const { return m_size; }

 private:
  ITEMIDLIST* m_pidl = nullptr;
  uint32_t m_size = 0;
};

}  // namespace fqx
