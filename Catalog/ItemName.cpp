/*
 * Keeps a name's characters after a one-character word that holds the length, with the top bit
 * marking an arena piece. Store lays out the block, and Free reads the word back to choose between
 * an arena release and delete[]. Both Assign overloads allocate the new block before freeing the
 * old one.
 */
#include "Catalog/ItemName.h"

#include <stdexcept>
#include <utility>

#include "Catalog/ItemArena.h"

namespace hdx {

static_assert(sizeof(wchar_t) == sizeof(uint32_t), "the length word is one character");

std::wstring ItemName::Joined(std::wstring_view a, std::wstring_view b) {
  std::wstring text;
  text.reserve(a.size() + b.size());
  text.append(a);
  text.append(b);
  return text;
}

void ItemName::Store(std::wstring_view text, wchar_t* word, uint32_t flags) {
  // For "abc" the block is the word 3 (plus kInArena when carved), then 'a', 'b', 'c' and a NUL,
  // five characters in all; m_chars points at 'a'.
  word[0] = static_cast<wchar_t>(static_cast<uint32_t>(text.size()) | flags);
  text.copy(word + 1, text.size());
  word[1 + text.size()] = L'\0';
  m_chars = word + 1;
}

void ItemName::Free(const wchar_t* chars) {
  if (!chars) return;
  wchar_t* start = const_cast<wchar_t*>(chars) - 1;
  const uint32_t word = static_cast<uint32_t>(start[0]);
  // Released with the size it was carved with: the length plus the word plus the NUL.
  if (word & kInArena)
    ItemArena::Release(start, ((word & kLengthMask) + 2) * sizeof(wchar_t));
  else
    delete[] start;
}

void ItemName::Assign(std::wstring_view text) {
  // The word's top bit is the arena flag, so a length must fit in the lower 31 bits.
  if (text.size() > kLengthMask) throw std::length_error("item name");
  // The new characters first: should they fail, the name keeps its text.
  // The text may be this name's own characters, so the old go last.
  wchar_t* word = text.empty() ? nullptr : new wchar_t[text.size() + 2];
  const wchar_t* old = std::exchange(m_chars, nullptr);
  if (word) Store(text, word, 0);
  Free(old);
}

void ItemName::Assign(std::wstring_view text, ItemArena& arena) {
  if (text.size() > kLengthMask) throw std::length_error("item name");
  wchar_t* word = text.empty()
                      ? nullptr
                      : static_cast<wchar_t*>(arena.Allocate((text.size() + 2) * sizeof(wchar_t), alignof(wchar_t)));
  const wchar_t* old = std::exchange(m_chars, nullptr);
  if (word) Store(text, word, kInArena);
  Free(old);
}

}  // namespace hdx
