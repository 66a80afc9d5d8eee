#include "libfqx/cst/fqx_cst_format.h"

namespace fqx {
namespace {

uint16_t TwoDigits(const uint8_t* p) {
  return static_cast<uint16_t>(10 * (p[0] - 48) + (p[1] - 48));
}

// The CP932 rules the reader's decoder follows: a lead byte takes the next
// byte with it only when that byte can be a trail byte.
bool IsAnsiLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsAnsiTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

}  // namespace

CstHeader ParseCstHeader(const uint8_t (&bytes)[kCstHeaderSize]) {
  const char* text = reinterpret_cast<const char*>(bytes);
  CstHeader header;
  header.tag = PackCstTag(text);
  header.majorVersion = TwoDigits(bytes + 4);
  header.minorVersion = TwoDigits(bytes + 6);
  header.secondTag = PackCstTag(text + 8);
  header.encoding = TwoDigits(bytes + 12);
  return header;
}

std::string EscapeCstText(std::string_view text, int encoding) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const uint8_t b = static_cast<uint8_t>(c);
    if (encoding == CST_ENCODING_ANSI && IsAnsiLeadByte(b)) {
      if (i + 1 < text.size() && IsAnsiTrailByte(static_cast<uint8_t>(text[i + 1]))) {
        out += c;
        out += text[++i];
      } else {
        // A lone lead byte reads as U+30FB anyway; written as it is, it would
        // pair with the backslash of a following escape.
        out += "\x81\x45";
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::string QuoteCstText(std::string_view text, int encoding) {
  return '"' + EscapeCstText(text, encoding) + '"';
}

}  // namespace fqx
