/*
 * Tests the word-list helpers, where a list is text split into words by blanks only. HasCommonTag
 * is true when the two texts share a whole word compared without case, including full-width and
 * accented letters. IsWordInList matches one word against such a list the same way and is false
 * for a null or empty word or list.
 */
#include "util/WordList.h"

#include <gtest/gtest.h>

namespace {

struct TagCase {
  const wchar_t* a;
  const wchar_t* b;
  bool common;
};

// Trace of the second case: "trip  photo" and "  PHOTO " split into {trip, photo} and {PHOTO};
// photo equals PHOTO without case, so the answer is true.
TEST(WordList, HasCommonTag) {
  const TagCase kCases[] = {
      {L"Photo", L"photo trip", true},
      {L"trip  photo", L"  PHOTO ", true},      // runs of blanks, case
      {L"ＡＢＣ", L"ａｂｃ", true},             // full-width letters fold too
      {L"Ärger", L"ärger", true},
      {L"photo", L"photos", false},             // whole words only
      {L"photo trip", L"travel", false},
      {L"", L"photo", false},
      {L"photo", L"", false},
      {L"   ", L"   ", false},                  // blanks hold no word
      {L"a,b", L"a", false},                    // only blanks separate
  };
  for (const TagCase& c : kCases) {
    EXPECT_EQ(c.common, HasCommonTag(c.a, c.b)) << "'" << testing::PrintToString(std::wstring(c.a)) << "' / '"
                                                << testing::PrintToString(std::wstring(c.b)) << "'";
  }
}

struct WordCase {
  const wchar_t* word;
  const wchar_t* list;
  bool found;
};

// Dots are no separators, so tar.gz matches as one word; a word that is only a prefix of a listed
// word, or longer than one, does not match.
TEST(WordList, IsWordInList) {
  const WordCase kCases[] = {
      {L"jpg", L"bmp jpg png", true},
      {L"JPG", L"bmp jpg png", true},
      {L"jpg", L"  BMP   JPG  ", true},
      {L"jp", L"bmp jpg png", false},       // no prefix match
      {L"jpgx", L"bmp jpg png", false},
      {L"jpg", L"", false},
      {L"", L"bmp jpg", false},
      {L"", L"", false},
      {nullptr, L"jpg", false},
      {L"jpg", nullptr, false},
      {L"tar.gz", L"zip tar.gz", true},
  };
  for (const WordCase& c : kCases) {
    EXPECT_EQ(c.found, IsWordInList(c.word, c.list))
        << testing::PrintToString(c.word ? std::wstring(c.word) : L"(null)") << " in "
        << testing::PrintToString(c.list ? std::wstring(c.list) : L"(null)");
  }
}

}  // namespace
