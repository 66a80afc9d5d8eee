// The tag menu of the catalog, preset and search dialogs: the open
// document's tags, those already in the text ticked; choosing one toggles
// it in the text. UI thread.
#pragma once

#include <string>
#include <vector>

#include "Main/Prompter.h"

// The words of a tag text: ideographic spaces count as blanks, empty words
// are skipped, and the words are sorted by their UTF-16 units.
std::vector<std::wstring> SortedTagWords(const std::wstring& tagText);

// The menu for `tags`, in their order, with the ids 1, 2, 3 ...; a tag
// equal to a word of the text carries a check mark.
std::vector<hdx::PopupMenuEntry> TagMenuEntries(const std::wstring& tagText, const std::vector<std::wstring>& tags);

// The text after choosing `tag`: a ticked tag is taken out (the remaining
// words in sorted order, blank-separated); any other tag is appended after
// a blank. Ideographic spaces become blanks either way.
std::wstring ToggleTag(const std::wstring& tagText, const std::wstring& tag);

// The tag text as stored: every ideographic space made a blank.
std::wstring BlankIdeographicSpaces(const std::wstring& tagText);

// Shows the tag menu of the open document (g_pCurrentDoc) through the
// Prompter and returns the text after the choice; without a choice, the
// text with its ideographic spaces made blanks.
std::wstring PickTagFromMenu(const std::wstring& tagText);
