/*
 * Checks the report text helpers on fixed inputs: size texts and digit-grouped numbers, the
 * copying of INQUIRY and ATA strings, peripheral type names, column placement and four hex-dump
 * layouts. Each case compares the whole output text, so changing a width, padding or separator in
 * the helpers breaks these strings. The printing helpers write to a StringTextStream that is read
 * back with Text().
 */
#include "libfqx/devctl/fqx_report_format.h"

#include <gtest/gtest.h>

namespace {

using namespace libfqx_devctl;

std::string Blanks(size_t n) { return std::string(n, ' '); }

TEST(ReportFormat, SizeTexts) {
  struct Case {
    bool decimal;
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {true, 999, " 999.0B"},      {true, 1000, "   1.0k"},     {true, 1999, "   1.9k"},
      {true, 1500000, "   1.5M"},  {false, 1536, "   1.5K"},    {false, 1023, "1023.0B"},
      {false, 1ull << 40, "   1.0T"}, {true, 2500000000000000ull, "   2.5P"},
  };
  // Sizes print with one decimal in 7 columns and are cut, not rounded: 1999 gives 1.9k. Decimal
  // steps of 1000 use a lowercase k, binary steps of 1024 an uppercase K, so 1536 is 1.5K and 1023
  // stays in bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.text, FormatSizeText(c.decimal, c.bytes));
  }
}

TEST(ReportFormat, GroupsDigits) {
  EXPECT_EQ("1,234,567", GroupDigits("1234567", 3));
  EXPECT_EQ("123", GroupDigits("123", 3));
  // With a limit of 9 the 9-character grouped text gives an empty result, with 10 it is returned;
  // a minus sign stays ahead of the grouping.
  EXPECT_EQ("", GroupDigits("1234567", 3, 9));
  EXPECT_EQ("1,234,567", GroupDigits("1234567", 3, 10));
  EXPECT_EQ("-1,000", GroupedNumber(-1000));
}

TEST(ReportFormat, InquiryAndAtaTexts) {
  const uint8_t inquiry[] = {'A', 'B', '-', 'c', 0xE9, 'd', 0, 'x'};
  // Copying stops at the NUL; '-' and the byte 0xE9 both come out as spaces, so the 8 bytes give
  // "AB c d".
  EXPECT_EQ("AB c d", CopyInquiryText(inquiry, sizeof inquiry));
  EXPECT_EQ("AB", CopyInquiryText(inquiry, 2));
  const uint8_t ata[] = {'A', 'S', 'S', 'M', 'N', 'U', ' ', 'G', ' ', ' ', 'x', 'x'};
  // Each stored pair is swapped back and trailing spaces are trimmed; a NUL met after swapping
  // ends the text, so B A 0 C gives ABC.
  EXPECT_EQ("SAMSUNG", CopyAtaText(10, ata));
  EXPECT_EQ("SA", CopyAtaText(2, ata));
  const uint8_t cut[] = {'B', 'A', 0, 'C', 'D', 'E'};
  EXPECT_EQ("ABC", CopyAtaText(6, cut));
}

TEST(ReportFormat, PeripheralTypeNames) {
  EXPECT_STREQ("Scaner device", GetPeripheralTypeName(6));
  EXPECT_STREQ("Unknown", GetPeripheralTypeName(10));
  EXPECT_STREQ("Unknown", GetPeripheralTypeName(0x15));
  EXPECT_STREQ("Optical card r/w dev.", GetPeripheralTypeName(15));
}

TEST(ReportFormat, ColumnsAndRightAlignment) {
  StringTextStream out;
  // At(4, "ab") starts at column 4, RightTo(10, "xyz") ends at column 10 after the 6 used, and
  // At(3, "!") follows directly since column 3 is passed; -1 leaves the newline off the second
  // line.
  PrintColumns(out, {At(4, "ab"), RightTo(10, "xyz"), At(3, "!")});
  PrintColumns(out, {At(2, "open")}, -1);
  EXPECT_EQ("    ab xyz!\n  open", out.Text());
}

TEST(ReportFormat, LabelledDump) {
  StringTextStream out;
  const uint8_t bytes[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 0x01};
  DumpLabelled(out, "T", bytes, sizeof bytes);
  // The label fills a 37-character field (4 indent, T, 32 blanks) that later lines repeat as
  // blanks; eight bytes a line, 0x01 shown as '.', and the short line padded to keep the text
  // column.
  EXPECT_EQ("    T" + Blanks(32) + "  0000: 41 42 43 44 45 46 47 48  ABCDEFGH\n" +
                "    " + Blanks(33) + "  0008: 49 01" + Blanks(18) + "  I.\n",
            out.Text());
  StringTextStream none;
  DumpLabelled(none, "T", bytes, 0);
  EXPECT_EQ("", none.Text());
}

TEST(ReportFormat, AddressedDump) {
  StringTextStream out;
  const uint8_t bytes[] = {'a', 0x7F, 'b'};
  DumpAddressed(out, bytes, sizeof bytes);
  // 0x7F shows as '.', and the single short row is padded on both sides of the '-' divider and in
  // the text column.
  EXPECT_EQ("ADDRESS    +0 +1 +2 +3 +4 +5 +6 +7 - +8 +9 +A +B +C +D +E +F  ----------------\n"
            "0000-0000  61 7F 62" + Blanks(15) + " -" + Blanks(24) + "  a.b" + Blanks(13) + "\n",
            out.Text());
}

TEST(ReportFormat, ArrayDump) {
  StringTextStream out;
  const uint8_t bytes[] = {'A', 'B', 0x01};
  DumpArray(out, bytes, sizeof bytes);
  // Bytes become a C initializer, each with a trailing comma, padded out before the line's text
  // comment.
  EXPECT_EQ("{\n\t0x41,0x42,0x01," + Blanks(25) + "\t// AB." + Blanks(5) + "\n};\n", out.Text());
}

TEST(ReportFormat, OffsetDumpLeavesTrailingZerosOut) {
  uint8_t bytes[64] = {};
  for (int i = 0; i < 24; ++i) bytes[i] = static_cast<uint8_t>('a' + i);
  StringTextStream out;
  // 16 bytes a row; the first 24 are letters and the remaining 64 - 24 = 40 zero bytes are summed
  // up in one line instead of dumped. The second row pads its 8 missing bytes with 24 blanks.
  DumpOffsets(out, bytes, sizeof bytes, 0);
  std::string first = "          0000", second = "          0010", chars1, chars2;
  for (int i = 0; i < 16; ++i) {
    first += " " + std::string(1, "0123456789ABCDEF"[(0x61 + i) >> 4]) + "0123456789ABCDEF"[(0x61 + i) & 15];
    chars1 += static_cast<char>('a' + i);
  }
  for (int i = 16; i < 24; ++i) {
    second += " " + std::string(1, "0123456789ABCDEF"[(0x61 + i) >> 4]) + "0123456789ABCDEF"[(0x61 + i) & 15];
    chars2 += static_cast<char>('a' + i);
  }
  second += Blanks(24);
  chars2 += Blanks(8);
  EXPECT_EQ("          OFFS +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F ----------------\n" + first + " " + chars1 +
                "\n" + second + " " + chars2 + "\n          Remain 40 bytes all zero\n",
            out.Text());
}

TEST(ReportFormat, OffsetDumpShowsShortZeroTailsAndStartsMidLine) {
  uint8_t bytes[20] = {};
  bytes[17] = 0x41;
  StringTextStream out;
  // Starting at 17 opens row 0x10 with one blank slot for byte 16; the zero tail is only 2 bytes,
  // so it is shown, and slots 20 to 31 become 12 * 3 = 36 blanks.
  DumpOffsets(out, bytes, sizeof bytes, 17);
  EXPECT_EQ("          OFFS +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F ----------------\n"
            "          0010" + Blanks(3) + " 41 00 00" + Blanks(36) + " " + Blanks(1) + "A.." + Blanks(12) + "\n",
            out.Text());
}

}  // namespace
