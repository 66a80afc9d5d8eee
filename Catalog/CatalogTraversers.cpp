/*
 * Implements the tree walks and helpers that several subsystems share. Each traverser's Visit runs
 * once per walked item, and setting m_stop ends the walk early. The property serialiser stores
 * presence bits into a PropertyArchive and later reloads them from it in the same walk order, so
 * both walks must cover the same tree. The free functions match items between two trees by path
 * and decide, with a trace line for each mismatch, whether a re-scanned item is the catalogued
 * one.
 */
#include "Catalog/CatalogTraversers.h"

#include "Catalog/ItemTexts.h"
#include "Main/LibraryLog.h"
#include "libfqx/log/fqx_logging.h"

namespace hdx {

// The first match wins: m_stop ends the walk, and the m_found test keeps any later visit from
// replacing it.
void CatalogTrvFindItemFromName::Visit(CatalogItem* item) {
  if (!m_found && item->GetName() == m_name) {
    m_found = item;
    m_stop = 1;
  }
}

void CatalogTrvEraseProperty::Visit(CatalogItem* item) {
  // Bit 0x1 and every bit above 0x800 survive whatever mask is given; a mask of 0xFFFFFFFF clears
  // exactly 0xFFE.
  constexpr uint32_t kErasable = 0xFFE;  // 0x2 .. 0x800
  item->m_properties &= ~(m_mask & kErasable);
}

// Little-endian: 0x11223344 appends the bytes 44 33 22 11.
void PropertyArchive::PutU32(uint32_t value) {
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads the four bytes at m_pos low byte first and advances only on success; Rewind lets a second
// load start over.
bool PropertyArchive::GetU32(uint32_t* value) {
  if (m_bytes.size() - m_pos < 4) return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{m_bytes[m_pos + i]} << (8 * i);
  m_pos += 4;
  *value = v;
  return true;
}

// Storing appends one u32 per visited item. Loading takes them back in the same order, so item N
// of the walk gets the Nth stored value.
void CatalogTrvItemPropSerializer::Visit(CatalogItem* item) {
  if (!m_loading) {
    m_archive.PutU32(item->m_properties);
    return;
  }
  uint32_t bits;
  // A stream from another tree runs out: the rest keeps its bits.
  if (m_archive.GetU32(&bits))
    item->m_properties = bits;
  else
    m_stop = 1;
}

// Collects the folders between the item and its root, then descends from otherRoot through them by
// name, from the top down. It finally looks for the item by name among the last folder's children;
// an item directly under the root is looked for among otherRoot's children.
CatalogItem* FindCorrespondingItem(CatalogFolder* otherRoot, const CatalogItem* item) {
  if (!otherRoot || !item) return nullptr;
  std::vector<const CatalogItem*> ancestors;
  // The root itself is left out: its m_parent is null, which ends the loop.
  for (const CatalogFolder* p = item->m_parent; p && p->m_parent; p = p->m_parent) ancestors.push_back(p);
  CatalogFolder* folder = otherRoot;
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    folder = folder->FindChildFolder((*it)->GetName(), false, true);
    if (!folder) return nullptr;
  }
  const std::wstring name = item->GetName();
  for (const CatalogItemPtr& child : folder->Children())
    if (child->GetName() == name) return child.get();
  return nullptr;
}

// The search starts at the parent, so an archive item is never its own result.
CatalogFolder* GetArchiveFolder(const CatalogItem* item) {
  for (CatalogFolder* p = item ? item->m_parent : nullptr; p; p = p->m_parent)
    if (p->m_kind == ITEM_KIND_ARCHIVE) return p;
  return nullptr;
}

// Both items need both presence bits; if either lacks one the answer is false, even when the
// stored values are equal.
bool SameSizeAndTimeAsCatalogued(const CatalogItem& item, const CatalogItem& old) {
  constexpr uint32_t kBoth = ITEM_PROP_SIZE | ITEM_PROP_UPDATE_TIME;
  return (item.m_properties & kBoth) == kBoth && (old.m_properties & kBoth) == kBoth && item.m_size == old.m_size &&
         item.m_updateTime == old.m_updateTime;
}

}  // namespace hdx

using namespace hdx;

namespace {

// Logs the reason on the trace channel and returns 0, so that callers can return its result
// directly.
int Mismatch(const std::wstring& line) {
  LibraryLogLine(LOG_CHANNEL_TRACE, line);
  return 0;
}

}  // namespace

int CompareCatalogItemForUpdate(const CatalogItem* item, const CatalogItem* other) {
  if (!item || !other) return Mismatch(L"CompareCatalogItemForUpdate: null pointer. ");
  if (item->GetName() != other->GetName())
    return Mismatch(L"CompareCatalogItemForUpdate: Not match name. '" + item->GetName() + L"' - '" +
                    other->GetName() + L"'");
  if (item->GetSize() != other->GetSize())
    return Mismatch(L"CompareCatalogItemForUpdate: Not match size. '" + ColumnTextSize(item) + L"' - '" +
                    ColumnTextSize(other) + L"'");
  // Times are compared as their column texts, so two times that show the same text count as equal.
  std::wstring timeA = ColumnTextUpdateTime(item), timeB = ColumnTextUpdateTime(other);
  if (timeA != timeB)
    return Mismatch(L"CompareCatalogItemForUpdate: Not match utime. '" + timeA + L"' - '" + timeB + L"'");
  // A digest decides only when both sides have it and the values differ; if one side or neither
  // has it, that kind is skipped.
  static const DigestKind kOrder[] = {DigestKind::Md5, DigestKind::Crc32, DigestKind::Sha1, DigestKind::Sha256,
                                      DigestKind::Sha512};
  for (DigestKind kind : kOrder) {
    std::wstring a = item->GetDigest(kind), b = other->GetDigest(kind);
    if (!a.empty() && !b.empty() && a != b) return Mismatch(L"CompareCatalogItemForUpdate: Not match hash. ");
  }
  return 1;
}
