/*
 * Keeps a private list of copied column sets and changes it for the dialog. ParseColumnText turns
 * column text into m_buffer, which NewSet and UpdateSet then copy into a set. BuildColumnText and
 * AppendColumnKey produce text for the edit box, and BrowseMenu lists the kinds a user can pick.
 * Every refusal and every question goes through the Prompter, and the caller's vector changes only
 * through Commit.
 */
#include "Columns/ColumnSetEditor.h"

#include <algorithm>
#include <cwctype>
#include <memory>

#include "libfqx/text/fqx_format.h"

namespace {

constexpr const wchar_t* kCaption = L"確認";

std::wstring Trim(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::iswspace(static_cast<wint_t>(text[begin]))) ++begin;
  while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1]))) --end;
  // Blanks are judged by iswspace; a text of blanks alone gives an empty string.
  return text.substr(begin, end - begin);
}

// A fresh object per set, so edits here leave the caller's sets unchanged until Commit.
hdx::ColumnSettingPtr CopyOf(const hdx::ColumnSetting& set) {
  auto copy = std::make_shared<hdx::ColumnSetting>();
  copy->m_name = set.m_name;
  copy->m_columns = set.m_columns;
  copy->m_order = set.m_order;
  copy->m_widths = set.m_widths;
  return copy;
}

}  // namespace

ColumnSetEditor::ColumnSetEditor(const std::vector<hdx::ColumnSettingPtr>& sets, hdx::Prompter& prompter)
    : m_prompter(prompter) {
  for (const hdx::ColumnSettingPtr& set : sets) {
    // Null entries are left out, so every pointer in m_sets can be dereferenced.
    if (set) m_sets.push_back(CopyOf(*set));
  }
}

hdx::ColumnSettingPtr ColumnSetEditor::FindSet(const std::wstring& name) const {
  for (const hdx::ColumnSettingPtr& set : m_sets) {
    // Case-sensitive, exact comparison; of two sets with the same name, the earlier one is
    // returned.
    if (set->m_name == name) return set;
  }
  return nullptr;
}

void ColumnSetEditor::Commit(std::vector<hdx::ColumnSettingPtr>& target) const {
  target.clear();
  // The shared pointers are copied, so target then shares the set objects with this editor.
  target = m_sets;
}

void ColumnSetEditor::Tell(const std::wstring& text) {
  m_prompter.Message(text, kCaption, hdx::MessageButtons::Ok, hdx::MessageIcon::Information);
}

bool ColumnSetEditor::ParseColumnText(const std::wstring& text) {
  m_buffer.Clear();
  int count = 0;
  size_t at = 0;
  // Example: "Name, Size" puts Name at position 0 and Size at position 1, each with its position
  // as its order, and count ends at 2.
  while (at < text.size()) {
    size_t comma = text.find(L',', at);
    if (comma == std::wstring::npos) comma = text.size();
    if (comma == at) {  // runs of commas make one cut
      ++at;
      continue;
    }
    const std::wstring piece = Trim(text.substr(at, comma - at));
    // When the last piece ends at the text's end, at moves one past the end and the loop stops.
    at = comma + 1;
    const ColumnKind kind = FindColumnKindByKey(piece);
    if (kind < 0) {
      Tell(fqx::FormatString(L"無効な項目名です：%s", piece.c_str()));
      return false;
    }
    // Only the positions filled so far are searched, so "Name, Size, Name" is refused at the third
    // piece.
    const auto used = m_buffer.m_columns.begin() + count;
    if (std::find(m_buffer.m_columns.begin(), used, kind) != used) {
      Tell(L"同じ項目が含まれています");
      return false;
    }
    // No kind comes twice, so there is always a free position.
    m_buffer.m_columns[static_cast<size_t>(count)] = kind;
    m_buffer.m_order[static_cast<size_t>(count)] = count;
    ++count;
  }
  const auto used = m_buffer.m_columns.begin() + count;
  // Checked only after every piece was accepted, so "Size" alone is refused here with Size already
  // in the buffer.
  if (std::find(m_buffer.m_columns.begin(), used, COL_NAME) == used) {
    Tell(L"「名前(Name)」がありません。必ず入れてください");
    return false;
  }
  return true;
}

bool ColumnSetEditor::NewSet(const std::wstring& columnText, std::wstring* name) {
  std::wstring entered;
  // The prompt repeats until a name no set has is entered; cancelling adds nothing.
  for (;;) {
    entered.clear();
    if (!m_prompter.InputText(L"セット名を入力してください", false, &entered)) return false;
    if (!FindSet(entered)) break;
    Tell(L"既にその名前は使用されています");
  }
  m_buffer.Clear();
  // An empty text is not parsed, because ParseColumnText would refuse it for lacking Name.
  if (columnText.empty()) {
    m_buffer.m_columns[0] = COL_NAME;
    m_buffer.m_order[0] = 0;
  } else if (!ParseColumnText(columnText)) {
    return false;
  }
  auto set = std::make_shared<hdx::ColumnSetting>();
  set->m_name = entered;
  set->m_columns = m_buffer.m_columns;
  set->m_order = m_buffer.m_order;
  // The new set goes to the end of m_sets; the dialog places its name in the sorted list itself.
  m_sets.push_back(set);
  *name = entered;
  return true;
}

bool ColumnSetEditor::DeleteSet(const std::wstring& name) {
  const auto it = std::find_if(m_sets.begin(), m_sets.end(),
                               [&](const hdx::ColumnSettingPtr& set) { return set->m_name == name; });
  if (it == m_sets.end()) return false;
  // Only a Yes removes the set.
  const hdx::MessageAnswer answer =
      m_prompter.Message(fqx::FormatString(L"「%s」を削除してもよろしいですか？", name.c_str()), kCaption,
                         hdx::MessageButtons::YesNo, hdx::MessageIcon::None);
  if (answer != hdx::MessageAnswer::Yes) return false;
  m_sets.erase(it);
  return true;
}

bool ColumnSetEditor::UpdateSet(const std::wstring& name, const std::wstring& columnText) {
  // Parsing comes first, so a refused text is reported even when no set has that name.
  if (!ParseColumnText(columnText)) return false;
  const hdx::ColumnSettingPtr set = FindSet(name);
  if (!set) return false;
  set->m_columns = m_buffer.m_columns;
  set->m_order = m_buffer.m_order;
  // -1 is the width InsertColumns reads as automatic.
  set->m_widths.fill(-1);
  return true;
}

std::wstring ColumnSetEditor::BuildColumnText(const hdx::ColumnSetting& set) {
  std::wstring text;
  for (const int kind : set.m_columns) {
    if (!IsColumnKind(kind)) break;  // -1 ends the list; a broken value ends it too
    if (!text.empty()) text += L", ";
    text += ColumnDefinitionTable[kind].m_key;
  }
  return text;
}

std::vector<hdx::PopupMenuEntry> ColumnSetEditor::BrowseMenu() {
  std::vector<hdx::PopupMenuEntry> menu;
  for (int group = 0; group < COLUMN_GROUP_COUNT; ++group) {
    hdx::PopupMenuEntry sub;
    // A group without item kinds still gets a submenu, left empty.
    sub.label = ColumnGroupLabels[group];
    for (const ColumnDefinition& def : ColumnDefinitionTable) {
      if (def.m_group != group || !def.m_forItems) continue;
      hdx::PopupMenuEntry item;
      // The + 1 keeps id 0 free, which the dialog reads as no choice.
      item.id = def.m_kind + 1;
      item.label = def.m_label;
      sub.submenu.push_back(std::move(item));
    }
    menu.push_back(std::move(sub));
  }
  return menu;
}

std::wstring ColumnSetEditor::AppendColumnKey(const std::wstring& text, ColumnKind kind) {
  std::wstring out = text;
  if (!out.empty()) {
    // Only spaces are skipped: "Name," and "Name, " get the key directly, while "Name" gets ", "
    // first.
    const size_t last = out.find_last_not_of(L' ');
    if (last == std::wstring::npos || out[last] != L',') out += L", ";
  }
  if (IsColumnKind(kind)) out += ColumnDefinitionTable[kind].m_key;
  return out;
}
