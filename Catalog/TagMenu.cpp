/*
 * Keeps a blank-separated tag text in step with the open document's tag list. The text is
 * normalized by turning each ideographic space into a blank and split into sorted words. A
 * document tag is ticked when it equals one of those words. A chosen menu id maps back by position
 * to the tag list and toggles that tag: a present tag is removed and the remaining words are
 * rejoined in sorted order, while an absent tag is appended.
 */
#include "Catalog/TagMenu.h"

#include <algorithm>
#include <cwctype>

#include "Catalog/HDXDoc.h"
#include "platform/utf16.h"

namespace {

constexpr wchar_t kIdeographicSpace = 0x3000;

std::wstring WithBlanks(std::wstring text) {
  std::replace(text.begin(), text.end(), kIdeographicSpace, L' ');
  return text;
}

// Drops the blank that the join in ToggleTag leaves after its last word.
std::wstring TrimWhiteSpace(const std::wstring& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::iswspace(static_cast<wint_t>(text[begin]))) ++begin;
  while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::wstring BlankIdeographicSpaces(const std::wstring& tagText) { return WithBlanks(tagText); }

std::vector<std::wstring> SortedTagWords(const std::wstring& tagText) {
  const std::wstring text = WithBlanks(tagText);
  std::vector<std::wstring> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t blank = text.find(L' ', at);
    if (blank == std::wstring::npos) blank = text.size();
    // A run of blanks gives empty words, which are skipped: "a  b" yields "a" and "b".
    if (blank > at) words.push_back(text.substr(at, blank - at));
    at = blank + 1;
  }
  std::sort(words.begin(), words.end(),
            [](const std::wstring& a, const std::wstring& b) { return platform::CompareUtf16Units(a, b) < 0; });
  return words;
}

std::vector<hdx::PopupMenuEntry> TagMenuEntries(const std::wstring& tagText, const std::vector<std::wstring>& tags) {
  const std::vector<std::wstring> words = SortedTagWords(tagText);
  std::vector<hdx::PopupMenuEntry> menu;
  // Ids start at 1, so PickTagFromMenu maps id n back to tags[n - 1].
  int id = 1;
  for (const std::wstring& tag : tags) {
    hdx::PopupMenuEntry entry;
    entry.id = id++;
    entry.label = tag;
    entry.checked = std::find(words.begin(), words.end(), tag) != words.end();
    menu.push_back(std::move(entry));
  }
  return menu;
}

std::wstring ToggleTag(const std::wstring& tagText, const std::wstring& tag) {
  std::wstring result = WithBlanks(tagText);
  std::vector<std::wstring> words = SortedTagWords(tagText);
  const auto found = std::find(words.begin(), words.end(), tag);
  if (found != words.end()) {
    words.erase(found);
    std::wstring joined;
    // Every word is followed by a blank, and the trailing one is trimmed. Removing "b" from "c a
    // b" gives "a c".
    for (const std::wstring& word : words) joined += word + L" ";
    return TrimWhiteSpace(joined);
  }
  // An added tag keeps the text's own order rather than sorting it: "b a" plus "c" gives "b a c",
  // and an empty text gives the tag alone.
  if (!result.empty()) result += L' ';
  return result + tag;
}

std::wstring PickTagFromMenu(const std::wstring& tagText) {
  const std::vector<std::wstring> none;
  const std::vector<std::wstring>& tags = g_pCurrentDoc ? g_pCurrentDoc->m_tagList : none;
  // An empty menu shows nothing and chooses nothing.
  if (tags.empty()) return WithBlanks(tagText);
  const int chosen = hdx::GetPrompter().PopupMenu(TagMenuEntries(tagText, tags));
  // Any id outside 1..tags.size() leaves the text unchanged apart from its blanks.
  if (chosen < 1 || static_cast<size_t>(chosen) > tags.size()) return WithBlanks(tagText);
  return ToggleTag(tagText, tags[static_cast<size_t>(chosen) - 1]);
}
