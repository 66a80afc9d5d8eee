// Reading the values of an item's "Exif" record for the EXIF column texts
// and sort orders. Values come from image files and document files alike,
// so each reader checks the stored type and length before it reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "libfqx/dict/fqx_dict.h"
#include "libfqx/dict/fqx_exif_rational.h"

namespace hdx {
class CatalogItem;
}

// The dictionary of the item's "Exif" record, or null; the item keeps it.
const FqxDict* FindExifDict(const hdx::CatalogItem* item);

// The value stored under `key`, or null; the item keeps it. Never copied out:
// a copy would change the value's shared count, which is not atomic, and
// lists read one item's values on several threads.
const FqxValue* FindExifValue(const hdx::CatalogItem* item, std::string_view key);

// The bytes of a stored byte string (null bytes for an empty one); false for
// any other value.
bool GetExifByteString(const FqxValue& value, const uint8_t** bytes, unsigned* size);

// A byte string as text, one character per byte, ending at the first zero
// byte; empty for any other value.
std::wstring ExifBytesText(const FqxValue& value);

// A stored 12-byte rational; false for any other value.
bool ReadExifRational(const FqxValue& value, ExifRational* out);

// Appends a blank and the first byte of a stored reference (N, S, E, W, T,
// M) as one character; nothing for a value without bytes.
void AppendExifReference(std::wstring& text, const FqxValue& reference);
