#include "SaveLoad/CatalogText.h"

#include "SaveLoad/CatalogFileLayout.h"
#include "libfqx/io/fqx_little_endian.h"
#include "platform/codepage.h"
#include "platform/utf16.h"

namespace hdx {

void AppendUtf16Le(std::string& out, std::wstring_view text) {
  char16_t units[2];
  for (wchar_t c : text) {
    const int n = platform::ToUtf16Units(c, units);
    for (int i = 0; i < n; ++i) {
      out.push_back(static_cast<char>(units[i] & 0xFF));
      out.push_back(static_cast<char>(units[i] >> 8));
    }
  }
}

uint64_t Utf16ByteLength(std::wstring_view text) { return 2 * uint64_t{platform::Utf16Length(text)}; }

std::wstring DecodeUtf16Le(const uint8_t* p, size_t size) {
  size_t units = 0;
  while (units < size / 2 && (p[2 * units] | p[2 * units + 1]) != 0) ++units;
  std::wstring out;
  out.reserve(units);  // names are most of a document: one allocation each
  for (size_t i = 0; i < units; ++i) {
    const char16_t u = fqx::GetU16(p + 2 * i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const char16_t low = fqx::GetU16(p + 2 * i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
        ++i;
        continue;
      }
    }
    out.push_back(static_cast<wchar_t>(u));
  }
  return out;
}

std::wstring DecodeAnsi(const uint8_t* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  if (n == 0) return std::wstring();
  return platform::Cp932ToWide(std::string_view(reinterpret_cast<const char*>(p), n));
}

SlotResult ReadSlotString(const uint8_t* area, uint64_t areaSize, uint32_t offset, uint32_t length,
                          uint8_t encoding, std::wstring* out) {
  out->clear();
  if (length == 0) return SlotResult::Ok;
  if (uint64_t{offset} + length > areaSize) return SlotResult::BadLength;
  const size_t unit = encoding == layout::kEncodingUtf16 ? 2 : encoding == layout::kEncodingAnsi ? 1 : 0;
  if (unit == 0) return SlotResult::BadEncoding;
  bool nonZero = false;
  for (uint64_t i = offset; i + unit <= areaSize && !nonZero; i += unit)
    nonZero = area[i] != 0 || (unit == 2 && area[i + 1] != 0);
  if (!nonZero) return SlotResult::BadValue;
  *out = unit == 2 ? DecodeUtf16Le(area + offset, length) : DecodeAnsi(area + offset, length);
  return SlotResult::Ok;
}

}  // namespace hdx
