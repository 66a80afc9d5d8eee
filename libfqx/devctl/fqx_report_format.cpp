/*
 * Builds the text of the device report: printf-style formatting, lines padded to fixed columns,
 * size and digit-grouped numbers, text copied from SCSI inquiry and ATA identify data, and three
 * hex-dump layouts. Every output goes through ITextStream::Write or Printf, one whole line per
 * call except PrintColumns with a nonzero end, which leaves the line open.
 */
#include "libfqx/devctl/fqx_report_format.h"

#include <cinttypes>
#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace libfqx_devctl {
namespace {

// Bytes outside printable ASCII show as a dot in the dump text columns.
char Printable(uint8_t b) { return b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.'; }

}  // namespace

// Output longer than 1023 characters is cut off by vsnprintf.
std::string FormatText(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Each text is padded with spaces out to its column. A line already past that column gets the text
// appended with no space. A nonzero end leaves the line without a newline.
void PrintColumns(ITextStream& out, std::initializer_list<ColumnText> texts, int end) {
  std::string line;
  for (const ColumnText& t : texts) {
    if (static_cast<int>(line.size()) < t.column) line.append(static_cast<size_t>(t.column) - line.size(), ' ');
    line += t.text;
  }
  if (end == 0) line += "\n";
  out.Write(line.c_str());
}

// Below one unit, the count is shown as bytes. Otherwise the largest unit under 1000 or 1024 of it
// is used, up to P, with one truncated tenth; 1536 bytes in binary gives "   1.5K".
std::string FormatSizeText(bool decimal, uint64_t bytes) {
  const uint64_t u = decimal ? 1000 : 1024;
  if (bytes < u) return FormatText("%4u.0B", static_cast<unsigned>(bytes));
  static const char kUnits[] = "?MGTP";
  uint64_t unit = u;
  int index = 0;
  while (index < 4 && bytes / unit >= u) {
    unit *= u;
    ++index;
  }
  const unsigned whole = static_cast<unsigned>(bytes / unit);
  const unsigned tenth = static_cast<unsigned>((bytes % unit) * 10 / unit);
  const char letter = index == 0 ? (decimal ? 'k' : 'K') : kUnits[index];
  return FormatText("%4u.%1u%c", whole, tenth, letter);
}

// Commas go before each digit with a multiple of groupSize digits left after the sign, so
// "-1234567" gives "-1,234,567". A result that, with a terminator, would not fit outSize comes
// back empty.
std::string GroupDigits(std::string_view digits, int groupSize, size_t outSize) {
  std::string out;
  size_t start = 0;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    out += digits[0];
    start = 1;
  }
  const size_t n = digits.size() - start;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && groupSize > 0 && (n - i) % static_cast<size_t>(groupSize) == 0) out += ',';
    out += digits[start + i];
  }
  if (out.size() + 1 > outSize) return std::string();
  return out;
}

std::string GroupedNumber(int64_t value) { return GroupDigits(FormatText("%" PRId64, value), 3); }

// Stops at a zero byte. Every byte other than a letter or digit becomes a space, and nothing is
// trimmed.
std::string CopyInquiryText(const uint8_t* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && bytes[i] != 0; ++i) {
    const uint8_t b = bytes[i];
    const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    out += alnum ? static_cast<char>(b) : ' ';
  }
  return out;
}

// ATA text swaps each byte pair, so bytes "EMOD" read "MODE". The count is capped at 79, and
// leading and trailing spaces and tabs are trimmed; all blank gives an empty string.
std::string CopyAtaText(size_t count, const uint8_t* bytes) {
  if (count > 79) count = 79;
  std::string out;
  // A zero byte ends the text, as it ends a C string.
  for (size_t i = 0; i < count && bytes[i ^ 1] != 0; ++i) out += static_cast<char>(bytes[i ^ 1]);
  const size_t first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = out.find_last_not_of(" \t");
  return out.substr(first, last - first + 1);
}

const char* GetPeripheralTypeName(uint8_t type) {
  static const char* const kNames[16] = {
      "Direct access device",  "Sequential device",     "Printer device",        "Processor device",
      "Write-once device",     "CD/DVD-ROM device",     "Scaner device",         "Optical memory device",
      "Medium changer device", "Communication device",  "Unknown",               "Unknown",
      "Storage array device",  "Enclosure services d.", "Simplified D-A device", "Optical card r/w dev.",
  };
  // Any type with bit 0x10 set is "Unknown"; otherwise the low four bits index the table.
  return type & 0x10 ? "Unknown" : kNames[type & 0x0F];
}

// Eight bytes per row, with the title only on the first row and the offset and printable text
// after the hex.
void DumpLabelled(ITextStream& out, std::string_view title, const uint8_t* bytes, size_t size) {
  const std::string label(title);
  for (size_t at = 0; at < size; at += 8) {
    std::string line = FormatText("    %-33s  %04X:", at == 0 ? label.c_str() : "", static_cast<unsigned>(at));
    std::string chars;
    for (size_t i = at; i < at + 8; ++i) {
      if (i < size) {
        line += FormatText(" %02X", bytes[i]);
        chars += Printable(bytes[i]);
      } else {
        line += "   ";
      }
    }
    out.Write((line + "  " + chars + "\n").c_str());
  }
}

// Sixteen bytes per row, with the offset printed as two 16-bit halves and a dash after the eighth
// byte. A short last row is padded with blanks.
void DumpAddressed(ITextStream& out, const uint8_t* bytes, size_t size) {
  out.Write("ADDRESS    +0 +1 +2 +3 +4 +5 +6 +7 - +8 +9 +A +B +C +D +E +F  ----------------\n");
  for (size_t at = 0; at < size; at += 16) {
    std::string line = FormatText("%04X-%04X ", static_cast<unsigned>(at >> 16 & 0xFFFF), static_cast<unsigned>(at & 0xFFFF));
    std::string chars;
    for (size_t i = at; i < at + 16; ++i) {
      line += i < size ? FormatText(" %02X", bytes[i]) : std::string("   ");
      if (i == at + 7) line += " -";
      chars += i < size ? Printable(bytes[i]) : ' ';
    }
    out.Write((line + "  " + chars + "\n").c_str());
  }
}

// Writes the bytes as a C initializer, eight per row, each row followed by its text in a line
// comment; zero bytes write nothing.
void DumpArray(ITextStream& out, const uint8_t* bytes, size_t size) {
  if (size == 0) return;
  out.Write("{\n");
  for (size_t at = 0; at < size; at += 8) {
    std::string line = "\t";
    std::string chars;
    for (size_t i = at; i < at + 8; ++i) {
      line += i < size ? FormatText("0x%02X,", bytes[i]) : std::string("     ");
      chars += i < size ? Printable(bytes[i]) : ' ';
    }
    out.Write((line + "\t// " + chars + "\n").c_str());
  }
  out.Write("};\n");
}

// Rows start at firstOffset rounded down to 16, leaving bytes before firstOffset blank. Sixteen or
// more trailing zeros are cut, but at least 16 bytes from firstOffset stay shown. For 64 bytes
// with 40 trailing zeros, bytes 0 to 23 are shown and 40 are reported as remaining zero.
void DumpOffsets(ITextStream& out, const uint8_t* bytes, size_t count, size_t firstOffset) {
  if (firstOffset >= count) return;
  size_t zeros = 0;
  while (zeros < count - firstOffset && bytes[count - 1 - zeros] == 0) ++zeros;
  size_t shownEnd = count;
  if (zeros >= 16) shownEnd = std::max(count - zeros, std::min(count, firstOffset + 16));
  out.Write("          OFFS +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F ----------------\n");
  for (size_t line = firstOffset & ~size_t{15}; line < shownEnd; line += 16) {
    std::string text = FormatText("          %04X", static_cast<unsigned>(line));
    std::string chars;
    for (size_t i = line; i < line + 16; ++i) {
      const bool shown = i >= firstOffset && i < shownEnd;
      text += shown ? FormatText(" %02X", bytes[i]) : std::string("   ");
      chars += shown ? Printable(bytes[i]) : ' ';
    }
    out.Write((text + " " + chars + "\n").c_str());
  }
  if (shownEnd < count) {
    out.Printf("          Remain %u bytes all zero\n", static_cast<unsigned>(count - shownEnd));
  }
}

}  // namespace libfqx_devctl
