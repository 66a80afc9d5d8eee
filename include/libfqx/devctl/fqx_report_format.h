// The number, size and text formatting and the hex dumps of the device
// report. Every function reads only the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "libfqx/devctl/fqx_text_stream.h"

namespace libfqx_devctl {

// A text placed at a column (counted from 0) of a line.
struct ColumnText {
  int column;
  std::string text;
};
inline ColumnText At(int column, std::string text) { return ColumnText{column, std::move(text)}; }
// The text ending just before `column`: written at column minus its length.
inline ColumnText RightTo(int column, std::string text) {
  const int length = static_cast<int>(text.size());
  return ColumnText{column > length ? column - length : 0, std::move(text)};
}

// snprintf into a string (texts up to 1023 bytes).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the texts of one line, each after blanks up to its column while
// the line is shorter. `end` 0 ends the line with "\n"; negative leaves it
// open.
void PrintColumns(ITextStream& out, std::initializer_list<ColumnText> texts, int end = 0);

// "%4u.%1u" and a unit letter: B, k/K, M, G, T, P (decimal: 1000s, else
// 1024s); the decimal digit truncated.
std::string FormatSizeText(bool decimal, uint64_t bytes);
// Digits with "," between groups counted from the right; empty when the
// result would not fit `outSize` bytes with its terminating zero.
std::string GroupDigits(std::string_view digits, int groupSize, size_t outSize = 256);
// "%I64d" grouped by three.
std::string GroupedNumber(int64_t value);

// Up to n bytes, stopping at a zero byte; each byte that is no ASCII
// letter or digit becomes a blank.
std::string CopyInquiryText(const uint8_t* bytes, size_t n);
// ATA string: the bytes of each 16-bit word swapped, `count` bytes (at most
// 79) or up to a zero byte, blanks and tabs trimmed at both ends.
std::string CopyAtaText(size_t count, const uint8_t* bytes);

const char* GetPeripheralTypeName(uint8_t type);

void DumpLabelled(ITextStream& out, std::string_view title, const uint8_t* bytes, size_t size);
void DumpAddressed(ITextStream& out, const uint8_t* bytes, size_t size);
void DumpArray(ITextStream& out, const uint8_t* bytes, size_t size);
// Bytes from `firstOffset` to `count`; a run of 16 or more trailing zero
// bytes is left out (but the first 16 are always shown) and counted on a
// last line.
void DumpOffsets(ITextStream& out, const uint8_t* bytes, size_t count, size_t firstOffset);

}  // namespace libfqx_devctl
