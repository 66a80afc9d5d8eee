// The structured-text (CST) file layout, shared by reader and writer.
//
// A file starts with 16 ASCII bytes, for example "txt 0100txt 03  ": a tag,
// the major and minor version as two decimal digits each, a second tag, the
// text encoding as two digits (00 the ANSI code page, 03 UTF-8) and two
// spaces nobody reads. Text in that encoding follows in CR LF lines, the
// first of them the rest of the header's line:
//
//   Query "label" {
//   	Name = "a \"quoted\" name";
//   	Id = 3, 4;
//   }
//
// Blanks and line ends separate tokens; each of , ; = { } is a token of its
// own. A double quote makes everything up to the next unescaped quote (or
// the line end) ordinary text, so a quoted ";" is a value, not structure. A
// backslash keeps a following " or \ literal and turns r and n into CR and
// LF; before any other character it is dropped. An unquoted token "//"
// starts a comment that runs to the line end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fqx {

constexpr size_t kCstHeaderSize = 16;

constexpr int CST_ENCODING_ANSI = 0;
constexpr int CST_ENCODING_UTF8 = 3;

// Bounds on what a file may cost the reader. The writer flags output that
// would break them, so whatever it writes can be read back.
constexpr size_t kCstMaxLineBytes = 1u << 20;
constexpr size_t kCstMaxDepth = 64;         // open sections, skipped ones too
constexpr size_t kCstMaxValues = 65536;     // values of one key line

struct CstHeader {
  uint32_t tag = 0;
  uint16_t majorVersion = 0;
  uint16_t minorVersion = 0;
  uint32_t secondTag = 0;
  uint16_t encoding = 0;
};

// Four tag characters, the first in the lowest byte; a character outside
// " a-z A-Z 0-9 - _" packs as 0.
constexpr uint32_t PackCstTag(const char* four) {
  uint32_t tag = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = four[i];
    const bool allowed = c == ' ' || c == '-' || c == '_' || (c >= 'a' && c <= 'z') ||
                         (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    tag |= static_cast<uint32_t>(allowed ? static_cast<uint8_t>(c) : 0) << (8 * i);
  }
  return tag;
}

constexpr uint32_t kCstTagText = PackCstTag("txt ");

// The digits are not checked: each two-digit field is
// 10 * (first - '0') + (second - '0'), as files have always been read.
CstHeader ParseCstHeader(const uint8_t (&bytes)[kCstHeaderSize]);

// The text with \ and " escaped and CR and LF written as \r and \n, so it
// reads back unchanged inside quotes. `encoding` is the file's: in the ANSI
// code page the second byte of a double-byte character may be 0x5C and is
// left alone, and a lead byte without its second byte is written as the
// U+30FB it reads as. Text that is not valid in the encoding thus reads
// back as the reader would decode it unescaped.
std::string EscapeCstText(std::string_view text, int encoding);
// EscapeCstText inside double quotes.
std::string QuoteCstText(std::string_view text, int encoding);

}  // namespace fqx
