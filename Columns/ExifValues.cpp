#include "Columns/ExifValues.h"

#include <cstring>

#include "Catalog/CatalogExtension.h"
#include "Catalog/CatalogItem.h"
#include "libfqx/text/fqx_convert.h"

using namespace hdx;

const FqxDict* FindExifDict(const CatalogItem* item) {
  if (!item) return nullptr;
  // Only the "Exif" record has this type; looking by type spares the sort
  // orders a name copy per record and comparison.
  for (const auto& extension : item->Extensions())
    if (const auto* exif = dynamic_cast<const CatalogExtensionExif*>(extension.get())) return &exif->m_dict;
  return nullptr;
}

const FqxValue* FindExifValue(const CatalogItem* item, std::string_view key) {
  const FqxDict* dict = FindExifDict(item);
  return dict ? dict->Find(key) : nullptr;
}

bool GetExifByteString(const FqxValue& value, const uint8_t** bytes, unsigned* size) {
  if (value.GetType() != FqxValue::Type::kBytes) return false;
  *bytes = value.GetBytes();
  *size = *bytes ? value.GetSize() : 0;
  return true;
}

std::wstring ExifBytesText(const FqxValue& value) {
  const uint8_t* bytes;
  unsigned size;
  if (!GetExifByteString(value, &bytes, &size) || size == 0) return std::wstring();
  const void* zero = std::memchr(bytes, 0, size);
  unsigned length = zero ? static_cast<unsigned>(static_cast<const uint8_t*>(zero) - bytes) : size;
  std::wstring text;
  fqx::WidenBytes(length, text, reinterpret_cast<const char*>(bytes));
  return text;
}

bool ReadExifRational(const FqxValue& value, ExifRational* out) { return ExifRational::ReadFrom(value, out); }

void AppendExifReference(std::wstring& text, const FqxValue& reference) {
  const uint8_t* bytes;
  unsigned size;
  if (!GetExifByteString(reference, &bytes, &size) || size == 0) return;
  text += L' ';
  // A zero byte ends the text there, as the letter's C string would.
  if (bytes[0] != 0) text += ExifBytesText(reference).substr(0, 1);
}
