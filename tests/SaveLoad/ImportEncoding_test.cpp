// The importers' encoding choice: the same answer however the bytes are cut.
#include "SaveLoad/ImportEncoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

namespace {

using hdx::ImportEncodingChoice;

// Feeds the bytes in pieces of the given size, the last one possibly shorter, and returns the
// final answer. Empty bytes make no Feed call at all.
bool Choose(std::string_view bytes, size_t piece) {
  ImportEncodingChoice choice;
  for (size_t at = 0; at < bytes.size(); at += piece) choice.Feed(bytes.substr(at, piece));
  return choice.IsUtf8();
}

TEST(ImportEncodingChoice, PiecesOfEverySizeGiveTheWholesAnswer) {
  const std::string jp = platform::WideToUtf8Lossy(L"日本語のファイル名");
  const struct {
    const char* name;
    std::string bytes;
    // Well-formed UTF-8 counts as UTF-8 even when it was written as CP932. The mark decides only
    // at the very start, and a character cut short at the end counts against UTF-8.
    bool utf8;
  } kCases[] = {
      {"nothing", "", true},
      {"ASCII", "Dir,Name,\r\n\"\",\"a.txt\",\r\n", true},
      {"UTF-8", jp + "\r\n" + jp, true},
      {"UTF-8, four bytes", "a\xF0\x9F\x98\x80!", true},
      {"CP932", platform::WideToCp932(L"表.txt\r\n日本"), false},
      // CP932 whose bytes are also well-formed UTF-8.
      {"CP932 that is UTF-8", platform::WideToCp932(L"凜ア.txt\r\n縺Ａ.txt\r\n"), true},
      {"the same, then one CP932 name", platform::WideToCp932(L"凜ア.txt\r\n縺Ａ.txt\r\n表.txt"), false},
      {"mark", "\xEF\xBB\xBF", true},
      {"mark, then CP932", "\xEF\xBB\xBF" + platform::WideToCp932(L"表.txt"), true},
      {"mark cut short", "\xEF\xBB", false},
      {"mark later", "a\xEF\xBB\xBF" + platform::WideToCp932(L"表"), false},
      {"last character cut short", jp + "\xE6\x97", false},
      {"lone continuation byte", "ab\x80", false},
      {"overlong", "a\xC0\xAF", false},
      {"overlong, three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"five-byte form", "\xF8\x88\x80\x80\x80", false},
      {"lead, then ASCII", "\xE3\x81!\x82", false},
      {"one bad byte at the very end", std::string(300, 'x') + jp + "\xFF", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A piece longer than the bytes feeds the whole at once. That answer must hold before smaller
    // pieces are tried.
    ASSERT_EQ(Choose(c.bytes, c.bytes.size() + 1), c.utf8);
    for (size_t piece = 1; piece <= c.bytes.size(); ++piece) EXPECT_EQ(Choose(c.bytes, piece), c.utf8) << piece;
    // Two pieces cut anywhere, the first of them possibly empty.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      ImportEncodingChoice choice;
      choice.Feed(std::string_view(c.bytes).substr(0, cut));
      choice.Feed(std::string_view(c.bytes).substr(cut));
      EXPECT_EQ(choice.IsUtf8(), c.utf8) << cut;
    }
  }
}

TEST(ImportEncodingChoice, SettlesOnlyWhenNoByteCanChangeTheAnswer) {
  // Once the whole mark has arrived, the answer is UTF-8 and settled, so the invalid byte that
  // follows cannot change it.
  ImportEncodingChoice marked;
  marked.Feed("\xEF\xBB");
  EXPECT_FALSE(marked.Settled());
  marked.Feed("\xBF\xFF");
  EXPECT_TRUE(marked.Settled());
  EXPECT_TRUE(marked.IsUtf8());

  ImportEncodingChoice plain;
  // A lead byte still waiting for its continuation leaves the answer open, and for now not UTF-8.
  plain.Feed("abc\xE3\x81");
  EXPECT_FALSE(plain.Settled());
  EXPECT_FALSE(plain.IsUtf8());  // if that were all
  plain.Feed("\x82");
  EXPECT_TRUE(plain.IsUtf8());
  // A continuation byte with no lead fixes the answer at not UTF-8, so the ASCII fed after it
  // cannot bring UTF-8 back.
  plain.Feed("\x95\\");
  EXPECT_TRUE(plain.Settled());
  plain.Feed("abc");
  EXPECT_FALSE(plain.IsUtf8());
}

}  // namespace
