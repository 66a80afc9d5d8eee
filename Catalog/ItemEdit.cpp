/*
 * Turns a catalog item into the values the item dialog edits and back again. ReadItemEditValues
 * turns stored times into local wall time for the pickers. CheckItemEditValues returns the message
 * of the first failing check. ApplyItemEditValues writes the values back, reading the item again
 * first so that only the times the user changed are converted and stored.
 */
#include "Catalog/ItemEdit.h"

#include <cstring>
#include <cwctype>

#include "Catalog/CatalogTraversers.h"

namespace hdx {

const DigestKind kItemEditDigests[5] = {DigestKind::Crc32, DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256,
                                        DigestKind::Sha512};

namespace {

// The attribute bits behind the four dialog boxes; ApplyItemEditValues keeps every other bit of
// m_attributes.
constexpr uint32_t kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kArchive = 0x20;

// Indexed like kItemEditDigests: message i is returned when digest text i fails its check.
const wchar_t* const kDigestMessages[5] = {L"ハッシュ値(CRC32)が不正です", L"ハッシュ値(MD5)が不正です",
                                           L"ハッシュ値(SHA1)が不正です", L"ハッシュ値(SHA2-256)が不正です",
                                           L"ハッシュ値(SHA2-512)が不正です"};

ItemEditTime ReadTime(FILETIME stored, bool present, bool local) {
  ItemEditTime time;
  time.present = present;
  FILETIME shown = present ? stored : 0;
  // An absent time shows as the Unix epoch in local time, so the pickers always hold a valid date;
  // present stays false, so WriteTime never stores it.
  if (!present) {
    // The pickers' zero: 1970-01-01 local.
    platform::FileTimeToLocalFileTime(platform::kUnixEpochAsFileTime, &shown);
  } else if (!local) {
    platform::FileTimeToLocalFileTime(stored, &shown);
  }
  platform::FileTimeToSystemTime(shown, &time.local);
  return time;
}

void WriteTime(const ItemEditTime& edited, const ItemEditTime& shown, bool local, FILETIME* stored) {
  // The comparison is byte for byte against the values read before the edit, so only changed
  // pickers are converted; an absent time is never written here.
  if (!edited.present || std::memcmp(&edited.local, &shown.local, sizeof edited.local) == 0) return;
  platform::SYSTEMTIME wall = edited.local;
  // The day of week is not part of the stored value and is cleared before the conversion.
  wall.wDayOfWeek = 0;
  FILETIME value = 0;
  // A failed conversion in either direction leaves *stored unchanged.
  if (!platform::SystemTimeToFileTime(wall, &value)) return;
  if (!local && !platform::LocalFileTimeToFileTime(value, &value)) return;
  *stored = value;
}

bool IsHex(const std::wstring& text) {
  for (wchar_t c : text) {
    // iswxdigit may accept digit forms outside ASCII under some locales; the 0x7F bound keeps only
    // 0-9, a-f and A-F.
    if (!std::iswxdigit(static_cast<wint_t>(c)) || c > 0x7F) return false;
  }
  return true;
}

}  // namespace

ItemEditValues ReadItemEditValues(const CatalogItem& item) {
  ItemEditValues v;
  v.name = item.GetName();
  v.hasAttributes = (item.m_properties & ITEM_PROP_ATTRIBUTES) != 0;
  const uint32_t attributes = item.GetAttributes();
  v.readOnly = attributes & kReadOnly;
  v.hidden = attributes & kHidden;
  v.archive = attributes & kArchive;
  v.system = attributes & kSystem;
  const bool local = item.HasArchiveAncestor();
  v.create = ReadTime(item.m_createTime, item.m_properties & ITEM_PROP_CREATE_TIME, local);
  v.update = ReadTime(item.m_updateTime, item.m_properties & ITEM_PROP_UPDATE_TIME, local);
  v.access = ReadTime(item.m_accessTime, item.m_properties & ITEM_PROP_ACCESS_TIME, local);
  for (int i = 0; i < 5; ++i) v.digests[i] = item.GetDigest(kItemEditDigests[i]);
  v.comment = item.GetComment();
  return v;
}

std::wstring CheckItemEditValues(const CatalogItem& item, const ItemEditValues& values) {
  if (values.name.empty()) return L"名前がありません";
  if (item.m_parent) {
    // A match with the item's own id is the item itself, so keeping the current name passes.
    CatalogTrvFindItemFromName find(values.name);
    find.WalkChildren(item.m_parent);
    if (find.m_found && find.m_found->m_id != item.m_id) return L"同じ名前が存在します";
  }
  for (int i = 0; i < 5; ++i) {
    const std::wstring& text = values.digests[i];
    if (text.empty()) continue;
    // Two hex characters per digest byte; an empty text skips the check because applying it clears
    // the digest.
    if (text.size() != 2 * DigestBytes(kItemEditDigests[i]) || !IsHex(text)) return kDigestMessages[i];
  }
  return {};
}

void ApplyItemEditValues(CatalogItem& item, const ItemEditValues& values) {
  // Read before any write, so WriteTime compares against what the dialog was given and not against
  // values already half applied.
  const ItemEditValues shown = ReadItemEditValues(item);
  if (item.m_properties & ITEM_PROP_ATTRIBUTES) {
    uint32_t bits = item.m_attributes & ~(kReadOnly | kHidden | kArchive | kSystem);
    if (values.readOnly) bits |= kReadOnly;
    if (values.hidden) bits |= kHidden;
    if (values.archive) bits |= kArchive;
    if (values.system) bits |= kSystem;
    item.m_attributes = bits;
  }
  const bool local = item.HasArchiveAncestor();
  if (item.m_properties & ITEM_PROP_CREATE_TIME) WriteTime(values.create, shown.create, local, &item.m_createTime);
  if (item.m_properties & ITEM_PROP_UPDATE_TIME) WriteTime(values.update, shown.update, local, &item.m_updateTime);
  if (item.m_properties & ITEM_PROP_ACCESS_TIME) WriteTime(values.access, shown.access, local, &item.m_accessTime);
  item.SetName(values.name);
  // SetDigest sets the presence bit for a stored text and clears it for an
  // empty one.
  for (int i = 0; i < 5; ++i) item.SetDigest(kItemEditDigests[i], values.digests[i]);
  item.SetComment(values.comment);
  if (values.comment.empty()) item.m_properties &= ~ITEM_PROP_COMMENT;
  else item.m_properties |= ITEM_PROP_COMMENT;
}

}  // namespace hdx
