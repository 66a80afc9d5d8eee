/*
 * Turns byte arrays into hex text, two characters per byte, through one template for narrow and
 * wide strings, and parses such text back into a byte array of a given size.
 */
#include "libfqx/text/fqx_hex.h"

namespace fqx {
namespace {

template <class Text>
Text ToHex(const uint8_t* data, size_t count) {
  // Sized exactly once; every position is overwritten below, so the '0' fill never survives, and a
  // count of zero yields an empty string.
  Text text(2 * count, '0');
  for (size_t i = 0; i < count; ++i) {
    text[2 * i] = kLowerHexDigits[data[i] >> 4];
    text[2 * i + 1] = kLowerHexDigits[data[i] & 0xf];
  }
  return text;
}

}  // namespace

void BytesToHex(std::string& out, const unsigned char* data, unsigned count) {
  out = ToHex<std::string>(data, count);
}

std::wstring BytesToWideHex(const uint8_t* data, size_t count) { return ToHex<std::wstring>(data, count); }

int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

bool HexToBytes(std::wstring_view text, uint8_t* out, size_t count) {
  // The text must be exactly two digits per byte; on a bad digit false is returned, but bytes
  // before it are already written to out.
  if (text.size() != 2 * count) return false;
  for (size_t i = 0; i < count; ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // Example: "a5" gives high 10 and low 5, so 10 << 4 | 5 = 165.
    out[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return true;
}

}  // namespace fqx
