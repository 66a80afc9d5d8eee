/*
 * Converts between wide strings and the document's byte texts: UTF-16LE going out, UTF-16LE or
 * CP932 coming in, each decoder stopping at the first zero unit. ReadSlotString checks a slot
 * against its area and picks the decoder from the encoding byte.
 */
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
      // Low byte first; a character needing a surrogate pair gives two units, four bytes.
      out.push_back(static_cast<char>(units[i] & 0xFF));
      out.push_back(static_cast<char>(units[i] >> 8));
    }
  }
}

uint64_t Utf16ByteLength(std::wstring_view text) { return 2 * uint64_t{platform::Utf16Length(text)}; }

void DecodeUtf16Le(const uint8_t* p, size_t size, std::wstring* out) {
  size_t units = 0;
  while (units < size / 2 && (p[2 * units] | p[2 * units + 1]) != 0) ++units;
  out->resize(units);
  wchar_t* to = out->data();
  for (size_t i = 0; i < units; ++i) {
    const char16_t u = fqx::GetU16(p + 2 * i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const char16_t low = fqx::GetU16(p + 2 * i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        *to++ = static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    *to++ = static_cast<wchar_t>(u);
  }
  // Shorter by one character for each joined pair.
  out->resize(static_cast<size_t>(to - out->data()));
}

std::wstring DecodeUtf16Le(const uint8_t* p, size_t size) {
  std::wstring out;
  DecodeUtf16Le(p, size, &out);
  return out;
}

void DecodeAnsi(const uint8_t* p, size_t size, std::wstring* out) {
  size_t n = 0;
  uint8_t high = 0;  // any byte of a two-byte character sets the top bit
  for (; n < size && p[n] != 0; ++n) high |= p[n];
  // Only a byte with its top bit set needs the CP932 conversion; text without one is widened byte
  // by byte.
  if (high & 0x80) {
    *out = platform::Cp932ToWide(std::string_view(reinterpret_cast<const char*>(p), n));
    return;
  }
  // Below 0x80 CP932 is ASCII, backslash and tilde included.
  out->resize(n);
  for (size_t i = 0; i < n; ++i) (*out)[i] = static_cast<wchar_t>(p[i]);
}

std::wstring DecodeAnsi(const uint8_t* p, size_t size) {
  std::wstring out;
  DecodeAnsi(p, size, &out);
  return out;
}

SlotResult ReadSlotString(const uint8_t* area, uint64_t areaSize, uint32_t offset, uint32_t length,
                          uint8_t encoding, std::wstring* out) {
  out->clear();
  if (length == 0) return SlotResult::Ok;
  if (uint64_t{offset} + length > areaSize) return SlotResult::BadLength;
  // Any other encoding byte gives unit 0, and so BadEncoding.
  const size_t unit = encoding == layout::kEncodingUtf16 ? 2 : encoding == layout::kEncodingAnsi ? 1 : 0;
  if (unit == 0) return SlotResult::BadEncoding;
  bool nonZero = false;
  // The scan runs from the offset to the end of the area, not just the slot; only all-zero bytes
  // up to there give BadValue.
  for (uint64_t i = offset; i + unit <= areaSize && !nonZero; i += unit)
    nonZero = area[i] != 0 || (unit == 2 && area[i + 1] != 0);
  if (!nonZero) return SlotResult::BadValue;
  if (unit == 2)
    DecodeUtf16Le(area + offset, length, out);
  else
    DecodeAnsi(area + offset, length, out);
  return SlotResult::Ok;
}

}  // namespace hdx
