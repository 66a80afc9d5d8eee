#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "libfqx/cst/fqx_cst_format.h"

namespace fqx {
namespace {

CstHeader Parse(const char* sixteen) {
  uint8_t bytes[kCstHeaderSize];
  std::memcpy(bytes, sixteen, kCstHeaderSize);
  return ParseCstHeader(bytes);
}

TEST(CstHeader, ParsesTagsVersionsAndEncoding) {
  const CstHeader h = Parse("txt 0100txt 03  ");
  EXPECT_EQ(h.tag, 0x20747874u);  // first character in the lowest byte
  EXPECT_EQ(h.tag, kCstTagText);
  EXPECT_EQ(h.majorVersion, 1);
  EXPECT_EQ(h.minorVersion, 0);
  EXPECT_EQ(h.secondTag, kCstTagText);
  EXPECT_EQ(h.encoding, 3);
  EXPECT_EQ(Parse("txt 0100txt 00xx").encoding, 0);  // the last two bytes are not read
}

TEST(CstHeader, PacksCharactersOutsideTheTagSetAsZero) {
  EXPECT_EQ(PackCstTag("tx!t"), 0x74007874u);
  EXPECT_EQ(PackCstTag("A-_9"), 0x395F2D41u);
  EXPECT_EQ(PackCstTag("\x80\t.z"), 0x7A000000u);
  EXPECT_EQ(Parse("TXT 0100t\xE4t 03  ").secondTag, PackCstTag("t\0t "));
}

TEST(CstHeader, NumbersAreNotCheckedForDigits) {
  const CstHeader h = Parse("txt 1:0/txt 0:  ");
  EXPECT_EQ(h.majorVersion, 10 + 10);                       // ':' counts 10
  EXPECT_EQ(h.minorVersion, static_cast<uint16_t>(0 - 1));  // '/' counts -1
  EXPECT_EQ(h.encoding, 10);
}

struct EscapeCase {
  const char* name;
  std::string text;
  int encoding;
  std::string escaped;
};

const EscapeCase kEscapes[] = {
    {"plain", "a b,c;{}=", CST_ENCODING_UTF8, "a b,c;{}="},
    {"quote and backslash", "say \"hi\" C:\\x", CST_ENCODING_UTF8, "say \\\"hi\\\" C:\\\\x"},
    {"line breaks", "a\r\nb\nc\r", CST_ENCODING_UTF8, "a\\r\\nb\\nc\\r"},
    {"utf-8 bytes never hide a backslash", "\xC4\x81\\", CST_ENCODING_UTF8, "\xC4\x81\\\\"},
    // 表 and ソ end in 0x5C: a trail byte, not a backslash.
    {"cp932 trail byte 5C", "\x95\x5C\x83\x5C", CST_ENCODING_ANSI, "\x95\x5C\x83\x5C"},
    // A lone lead byte reads as U+30FB: it is written as that character,
    // so that it cannot take the backslash of an escape as its trail byte.
    {"cp932 lone lead before a quote", "\x81\"", CST_ENCODING_ANSI, "\x81\x45\\\""},
    {"cp932 lone lead before a line end", "\xFC\n", CST_ENCODING_ANSI, "\x81\x45\\n"},
    {"cp932 lone lead at the end", "\\\x81", CST_ENCODING_ANSI, "\\\\\x81\x45"},
    {"cp932 single-byte kana", "\xB1\\", CST_ENCODING_ANSI, "\xB1\\\\"},
    {"empty", "", CST_ENCODING_ANSI, ""},
};

TEST(CstEscape, EscapesQuotesBackslashesAndLineBreaksPerEncoding) {
  for (const EscapeCase& c : kEscapes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeCstText(c.text, c.encoding), c.escaped);
    EXPECT_EQ(QuoteCstText(c.text, c.encoding), '"' + c.escaped + '"');
  }
}

}  // namespace
}  // namespace fqx
