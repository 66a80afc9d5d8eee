// Bytes as upper-case hexadecimal text, two digits a byte: the form device
// replays and reports spell their data in.
#pragma once

#include <string>

namespace hdxtest {

inline std::string HexText(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

}  // namespace hdxtest
