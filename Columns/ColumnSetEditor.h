// What the column sets dialog does to the named column sets, without the
// window: it works on copies of the sets, reads and writes the column text
// (keys separated by commas), and asks its questions through the Prompter.
// The sets given in reach the caller again only through Commit. UI thread.
#pragma once

#include <string>
#include <vector>

#include "Main/ColumnDefinitionTable.h"
#include "Main/ColumnSetting.h"
#include "Main/Prompter.h"

class ColumnSetEditor {
 public:
  // Copies name and arrays of every set, in order.
  ColumnSetEditor(const std::vector<hdx::ColumnSettingPtr>& sets, hdx::Prompter& prompter);

  const std::vector<hdx::ColumnSettingPtr>& Sets() const { return m_sets; }
  // The first set named exactly `name`; null when there is none.
  hdx::ColumnSettingPtr FindSet(const std::wstring& name) const;
  // Empties `target` and gives it the working sets in their order.
  void Commit(std::vector<hdx::ColumnSettingPtr>& target) const;

  // The column text into the edit buffer. Each comma-separated piece,
  // trimmed, must be a key (case counts), no kind may come twice, and Name
  // must be among them; a refusal is told in a message box and gives false,
  // the buffer then holding the kinds accepted before it.
  bool ParseColumnText(const std::wstring& text);
  const hdx::ColumnSetting& Buffer() const { return m_buffer; }

  // Asks for a name (again while it is taken) and adds a set holding the
  // kinds of `columnText`, or Name alone when that is empty. True with the
  // new set's name in `*name`; false when the name was cancelled or the
  // text refused.
  bool NewSet(const std::wstring& columnText, std::wstring* name);
  // Asks whether to delete the set of that name; true when it was removed.
  bool DeleteSet(const std::wstring& name);
  // Gives the set of that name the kinds of `columnText` and automatic
  // widths; false when the text is refused or no set has the name.
  bool UpdateSet(const std::wstring& name, const std::wstring& columnText);

  // The keys of the set's kinds in position order, joined with ", ".
  static std::wstring BuildColumnText(const hdx::ColumnSetting& set);
  // The Browse menu: one submenu per group, listing the item kinds of the
  // group; a command's id is its kind + 1.
  static std::vector<hdx::PopupMenuEntry> BrowseMenu();
  // `text` with the key of `kind` appended, after ", " unless the last
  // character that is not a blank is a comma already.
  static std::wstring AppendColumnKey(const std::wstring& text, ColumnKind kind);

 private:
  void Tell(const std::wstring& text);

  hdx::Prompter& m_prompter;
  std::vector<hdx::ColumnSettingPtr> m_sets;
  hdx::ColumnSetting m_buffer;
};
