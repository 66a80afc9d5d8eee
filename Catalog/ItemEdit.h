// The item dialog's rules without the window: the values it shows, the
// checks of its OK, and how the values are stored back into the item.
#pragma once

#include <string>

#include "Catalog/CatalogItem.h"
#include "platform/win_time.h"

namespace hdx {

// One of the item's times as the pickers show it: local wall time. Times of
// items inside an archive are local already; all others are stored in UTC.
struct ItemEditTime {
  bool present = false;                // absent times show 1970-01-01 local
  platform::SYSTEMTIME local{};
};

struct ItemEditValues {
  std::wstring name;
  bool hasAttributes = false;
  bool readOnly = false, hidden = false, archive = false, system = false;
  ItemEditTime create, update, access;
  // Digest texts in CRC32, MD5, SHA1, SHA2-256, SHA2-512 order.
  std::wstring digests[5];
  std::wstring comment;
};

// The order of ItemEditValues::digests.
extern const DigestKind kItemEditDigests[5];

ItemEditValues ReadItemEditValues(const CatalogItem& item);

// The message of the first check `values` fail ("名前がありません", a
// sibling of the same name, a digest that is not hexadecimal of its
// length), empty when they pass.
std::wstring CheckItemEditValues(const CatalogItem& item, const ItemEditValues& values);

// Stores checked values. Attribute bits other than the four boxes stay; a
// time is written only when it differs from what ReadItemEditValues gave
// (so sub-second parts survive an edit of something else); digests are
// stored as bytes (shown lower-case) and an empty text clears one.
void ApplyItemEditValues(CatalogItem& item, const ItemEditValues& values);

}  // namespace hdx
