/*
 * Compares blank-separated word lists without regard to case. HasCommonTag folds both texts and
 * looks for a shared word, and IsWordInList checks one word against a list. Both walk the words
 * through AnyWord, which stops at the first word its visitor accepts.
 */
#include "util/WordList.h"

#include <string_view>
#include <vector>

#include "util/TextCompare.h"

namespace {

std::wstring ToLower(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = FoldNoCase(c);
  return out;
}

// Calls `visit` with each word until it returns true; returns whether it did.
template <class Visit>
bool AnyWord(std::wstring_view text, Visit visit) {
  size_t pos = 0;
  while (pos < text.size()) {
    // Only the space character separates words, so runs of spaces and leading or trailing spaces
    // never yield an empty word.
    const size_t start = text.find_first_not_of(L' ', pos);
    if (start == std::wstring_view::npos) break;
    size_t end = text.find(L' ', start);
    if (end == std::wstring_view::npos) end = text.size();
    if (visit(text.substr(start, end - start))) return true;
    pos = end;
  }
  return false;
}

}  // namespace

bool HasCommonTag(const std::wstring& a, const std::wstring& b) {
  if (a.empty() || b.empty()) return false;
  const std::wstring lowerA = ToLower(a);
  const std::wstring lowerB = ToLower(b);
  // The views point into lowerB, which lives until the function returns; for "Cat dog" and "DOG
  // bird" the shared word dog gives true.
  std::vector<std::wstring_view> wordsB;
  AnyWord(lowerB, [&](std::wstring_view w) {
    wordsB.push_back(w);
    return false;
  });
  return AnyWord(lowerA, [&](std::wstring_view w) {
    for (std::wstring_view other : wordsB)
      if (w == other) return true;
    return false;
  });
}

bool IsWordInList(const wchar_t* word, const wchar_t* list) {
  if (!word || !list) return false;
  const std::wstring_view target(word);
  return AnyWord(list, [&](std::wstring_view w) { return EqualsNoCase(w, target); });
}
