/*
 * Formats a byte count as the shell's size text: a plain count of bytes below 1024, otherwise
 * three significant digits, truncated rather than rounded, with a binary unit from KB up to EB.
 */
#include "platform/byte_size_text.h"

#include <cwchar>

namespace platform {

std::wstring FormatByteSize(uint64_t bytes) {
  wchar_t buf[64];
  if (bytes < 1024) {
    std::swprintf(buf, 64, L"%llu バイト", static_cast<unsigned long long>(bytes));
    return buf;
  }
  static const wchar_t* const kUnits[] = {L"KB", L"MB", L"GB", L"TB", L"PB", L"EB"};
  int unit = 0;
  // Hundredths of the unit, kept as an integer so nothing rounds up.
  uint64_t whole = bytes >> 10;
  uint64_t rest = bytes & 1023;
  // Each step keeps the ten bits it drops as rest, so the fraction comes from the unit below. For
  // example, 1536 bytes gives whole 1, rest 512 and hundredths 50, so the text is "1.50 KB".
  while (whole >= 1024 && unit < 5) {
    rest = whole & 1023;
    whole >>= 10;
    ++unit;
  }
  uint64_t hundredths = rest * 100 / 1024;
  if (whole < 10)
    std::swprintf(buf, 64, L"%llu.%02llu %ls", static_cast<unsigned long long>(whole),
                  static_cast<unsigned long long>(hundredths), kUnits[unit]);
  else if (whole < 100)
    std::swprintf(buf, 64, L"%llu.%llu %ls", static_cast<unsigned long long>(whole),
                  static_cast<unsigned long long>(hundredths / 10), kUnits[unit]);
  else
    std::swprintf(buf, 64, L"%llu %ls", static_cast<unsigned long long>(whole), kUnits[unit]);
  return buf;
}

}  // namespace platform
