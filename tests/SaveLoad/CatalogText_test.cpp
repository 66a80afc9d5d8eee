/*
 * Tests the catalog text decoders DecodeUtf16Le and DecodeAnsi in both forms, the one that fills a
 * caller's string and the one that returns a new one. Each case is decoded into one reused string,
 * and the result must equal the returned form and the platform's own conversion of the bytes up to
 * the first terminator, so room left from an earlier, longer text never leaks into a shorter
 * result.
 */
#include "SaveLoad/CatalogText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/utf16.h"

namespace hdx {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Little-endian order: the low byte of each unit first, then the high byte.
std::vector<uint8_t> Utf16Units(std::initializer_list<char16_t> units) {
  std::vector<uint8_t> bytes;
  for (char16_t u : units) {
    bytes.push_back(static_cast<uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<uint8_t>(u >> 8));
  }
  return bytes;
}

// Decoded one after another into one string, longest first, so every case
// runs in room left by another; each must equal a fresh decoding and the
// platform's own conversion of the same bytes.
TEST(CatalogTextTest, Utf16DecodedIntoReusedRoomMatchesTheFreshDecoding) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::wstring expected;
  };
  const std::wstring longest(32767, L'字');
  // Lone surrogates pass through unchanged, a terminator ends the text even between the halves of
  // a pair, and an odd last byte is dropped.
  const Case cases[] = {
      {"longest", Bytes(platform::ToUtf16LeBytes(longest)), longest},
      {"ascii", Bytes(platform::ToUtf16LeBytes(L"IMG_000001.jpg")), L"IMG_000001.jpg"},
      {"kana and kanji", Bytes(platform::ToUtf16LeBytes(L"写真フォルダ ｶﾒﾗ")), L"写真フォルダ ｶﾒﾗ"},
      {"surrogate pair", Utf16Units({0xD842, 0xDFB7, u'野'}), L"\U00020BB7野"},
      {"lone high surrogate at the end", Utf16Units({u'a', 0xD842}), std::wstring(L"a") + wchar_t(0xD842)},
      {"lone low surrogate", Utf16Units({0xDFB7, u'b'}), std::wstring(1, wchar_t(0xDFB7)) + L"b"},
      {"pair cut by the terminator", Utf16Units({0xD842, 0, 0xDFB7}), std::wstring(1, wchar_t(0xD842))},
      {"terminator inside", Utf16Units({u'a', u'b', 0, u'c'}), L"ab"},
      {"odd last byte", {'x', 0, 'y'}, L"x"},
      {"empty", {}, L""},
      {"terminator only", {0, 0}, L""},
  };
  std::wstring reused;
  for (const Case& c : cases) {
    DecodeUtf16Le(c.bytes.data(), c.bytes.size(), &reused);
    EXPECT_EQ(reused, c.expected) << c.what;
    EXPECT_EQ(reused, DecodeUtf16Le(c.bytes.data(), c.bytes.size())) << c.what;
    const std::wstring reference = platform::FromUtf16LeBytes(c.bytes.data(), c.bytes.size());
    // The platform's result is cut at its first NUL before comparing, since the decoders stop
    // there.
    EXPECT_EQ(reused, reference.substr(0, reference.find(L'\0'))) << c.what;
  }
}

// Plain ASCII takes a path of its own; every text must read as the code
// page conversion reads it, whichever path it takes.
TEST(CatalogTextTest, AnsiDecodedIntoReusedRoomMatchesTheCodePage) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The expected text is whatever the platform's code-page conversion gives, so the ASCII path
  // must agree with it even for backslash and tilde.
  const Case cases[] = {
      {"long kanji", platform::WideToCp932(std::wstring(4000, L'漢'))},
      {"ascii", "IMG_000001.jpg"},
      {"backslash and tilde", "a\\b~c"},
      {"kana and kanji", platform::WideToCp932(L"写真フォルダ")},
      {"half-width kana", platform::WideToCp932(L"ｶﾒﾗ")},
      {"lead byte cut off", "ab\x83"},
      {"terminator inside", std::string("ab\0\x83\x41", 5)},
      {"ascii after kanji", platform::WideToCp932(L"表") + "x"},
      {"empty", ""},
  };
  // Starts non-empty, so the first decoding must replace the old text, not append to it.
  std::wstring reused = L"left over";
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Bytes(c.bytes);
    DecodeAnsi(bytes.data(), bytes.size(), &reused);
    const std::string upToTerminator = c.bytes.substr(0, c.bytes.find('\0'));
    // Empty input is compared with an empty string rather than with a conversion of nothing.
    EXPECT_EQ(reused, upToTerminator.empty() ? std::wstring() : platform::Cp932ToWide(upToTerminator)) << c.what;
    EXPECT_EQ(reused, DecodeAnsi(bytes.data(), bytes.size())) << c.what;
  }
}

}  // namespace
}  // namespace hdx
