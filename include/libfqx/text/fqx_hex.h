// Hexadecimal text of bytes and back: the digests items and documents keep,
// and escapes in logs. Reentrant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fqx {

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// Two lower-case digits per byte, in order; `out` is replaced.
void BytesToHex(std::string& out, const unsigned char* data, unsigned count);
// The same as wide text.
std::wstring BytesToWideHex(const uint8_t* data, size_t count);

// 0 to 15 for a digit of either case, -1 for any other character.
int HexDigitValue(wchar_t c);
// Reads exactly 2 × count digits of either case into `out`. False when the
// text has another length or holds anything but digits; `out` may then be
// partly written.
bool HexToBytes(std::wstring_view text, uint8_t* out, size_t count);

}  // namespace fqx
