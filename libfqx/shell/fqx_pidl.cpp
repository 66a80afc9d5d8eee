/*
 * Builds and reads item ID lists stored in one malloc'd block. Each item is a 16-bit size that
 * counts its own two bytes, followed by the name bytes, and a zero size ends the list. FqxPidl
 * owns one such list and caches its byte size.
 */
#include "libfqx/shell/fqx_pidl.h"

#include <cstdlib>
#include <cstring>

#include "libfqx/io/fqx_little_endian.h"

namespace fqx {
namespace {

// A name this long plus its two-byte header still fits the 16-bit size field.
constexpr size_t kItemMax = 0xFFFF - 2;

const uint8_t* Bytes(const ITEMIDLIST* list) { return reinterpret_cast<const uint8_t*>(list); }

uint16_t ItemSize(const uint8_t* item) { return GetU16(item); }

}  // namespace

void FreeItemIdList(ITEMIDLIST* list) { std::free(list); }

ITEMIDLIST* ItemIdListFromNames(const std::vector<std::string>& names) {
  size_t total = 2;
  for (const std::string& name : names) {
    // One empty, oversized or '/'-containing name rejects the whole list with nullptr.
    if (name.empty() || name.size() > kItemMax || name.find('/') != std::string::npos) return nullptr;
    total += 2 + name.size();
  }
  auto* bytes = static_cast<uint8_t*>(std::malloc(total));
  if (!bytes) return nullptr;
  uint8_t* p = bytes;
  for (const std::string& name : names) {
    const size_t size = 2 + name.size();
    PutU16(p, static_cast<uint16_t>(size));
    std::memcpy(p + 2, name.data(), name.size());
    p += size;
  }
  // These two zero bytes, counted in total's starting 2, end the list.
  p[0] = p[1] = 0;
  return reinterpret_cast<ITEMIDLIST*>(bytes);
}

std::vector<std::string> ItemIdListNames(const ITEMIDLIST* list) {
  std::vector<std::string> names;
  if (!list) return names;
  for (const uint8_t* p = Bytes(list); ItemSize(p) >= 2; p += ItemSize(p))
    names.emplace_back(reinterpret_cast<const char*>(p + 2), ItemSize(p) - 2);
  return names;
}

uint32_t ItemIdListSize(const ITEMIDLIST* list) {
  if (!list) return 0;
  // The terminator is counted, so an empty list is 2 bytes and null is 0; for example, {"ab"}
  // gives 4 + 2 = 6.
  uint32_t size = 2;
  for (const uint8_t* p = Bytes(list); ItemSize(p) >= 2; p += ItemSize(p)) size += ItemSize(p);
  return size;
}

void FqxPidl::Attach(ITEMIDLIST* list) {
  // Re-attaching the list already owned only refreshes the size, because freeing it first would
  // leave m_pidl dangling.
  if (list == m_pidl) {
    UpdateSize();
    return;
  }
  Free();
  m_pidl = list;
  UpdateSize();
}

void FqxPidl::Free() {
  FreeItemIdList(m_pidl);
  m_pidl = nullptr;
  m_size = 0;
}

void FqxPidl::UpdateSize() { m_size = ItemIdListSize(m_pidl); }

}  // namespace fqx
