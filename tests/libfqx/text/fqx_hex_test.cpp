/*
 * Checks the hex helpers: bytes to lower-case digits in narrow or wide text, the value of a single
 * digit, and strict parsing that needs exactly two digits for each output byte. The last test
 * round-trips all 256 byte values.
 */
#include "libfqx/text/fqx_hex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace fqx {
namespace {

TEST(BytesToHex, TwoLowerCaseDigitsPerByteReplacingTheText) {
  const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
  std::string text = "old text";
  BytesToHex(text, bytes, 5);
  EXPECT_EQ(text, "000fa0ff5c");
  // A count of zero empties the text.
  BytesToHex(text, bytes, 0);
  EXPECT_EQ(text, "");
}

TEST(BytesToHex, WideTextHasTheSameDigits) {
  const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
  EXPECT_EQ(BytesToWideHex(bytes, 5), L"000fa0ff5c");
  EXPECT_EQ(BytesToWideHex(bytes, 0), L"");
}

TEST(HexDigitValue, DigitsOfEitherCaseAndNothingElse) {
  const struct {
    wchar_t c;
    int value;
  } kCases[] = {
      {L'0', 0},   {L'9', 9},   {L'a', 10},  {L'f', 15},  {L'A', 10},      {L'F', 15},
      {L'g', -1},  {L'G', -1},  {L'/', -1},  {L':', -1},  {L'`', -1},      {L'@', -1},
      {L' ', -1},  {L'\0', -1}, {L'０', -1}, {L'ａ', -1}, {L'\xDC41', -1}, {static_cast<wchar_t>(-1), -1},
  };
  for (const auto& c : kCases) EXPECT_EQ(HexDigitValue(c.c), c.value) << static_cast<int>(c.c);
}

TEST(HexToBytes, ExactlyTwoDigitsPerByte) {
  uint8_t out[3] = {};
  ASSERT_TRUE(HexToBytes(L"00fFa5", out, 3));
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0xff);
  EXPECT_EQ(out[2], 0xa5);
  EXPECT_TRUE(HexToBytes(L"", out, 0));
  // Too few digits, too many, an odd count, a non-hex character, a space and a sign all fail; the
  // output's contents after a failure are not checked.
  for (const wchar_t* bad : {L"00ff", L"00ffa", L"00ffa50", L"00fga5", L"00 fa5", L"-1ffa5"})
    EXPECT_FALSE(HexToBytes(bad, out, 3)) << bad;
}

TEST(HexToBytes, ReadsWhatBytesToHexWrote) {
  uint8_t all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  uint8_t back[256] = {};
  ASSERT_TRUE(HexToBytes(BytesToWideHex(all, 256), back, 256));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(back[i], i);
}

}  // namespace
}  // namespace fqx
