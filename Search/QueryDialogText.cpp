/*
 * Builds the query dialog's insert popup menu from the property table. It has four top submenus,
 * for options, operators, catalog properties and item properties, and some property names open a
 * nested group. Each leaf's name is appended to menu.names, and its id is its 1-based position, so
 * InsertText maps a chosen id back to that name followed by a space. TypedQueryPosition maps a
 * parsed offset, which counts CR LF as one character, back into the typed text.
 */
#include "Search/QueryDialogText.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "Search/QueryProperties.h"

namespace hdx {

namespace {

class Builder {
 public:
  explicit Builder(QueryInsertMenu& menu) : m_menu(menu) {}

  using GroupOf = std::function<const QueryPropertyDef*(std::wstring_view name)>;

  // The entries of `list`; a group entry opens the list `groupOf` gives it.
  std::vector<PopupMenuEntry> Entries(const QueryPropertyDef* list, std::wstring_view prefix, const GroupOf& groupOf) {
    std::vector<PopupMenuEntry> out;
    // A list ends at an entry with an empty name; a null list gives no entries.
    for (const QueryPropertyDef* def = list; def && def->name[0]; ++def) {
      const std::wstring_view name = def->name;
      PopupMenuEntry entry;
      // Nested entries drop their group's prefix, so a 10-character name under a 6-character
      // prefix shows its last 4. std::min guards names shorter than the prefix.
      entry.label = std::wstring(name.substr(std::min(prefix.size(), name.size())));
      entry.detail = def->label;
      // Nested lists are built with no group function, so groups open only one level deep.
      if (const QueryPropertyDef* group = groupOf ? groupOf(name) : nullptr) {
        entry.submenu = Entries(group, name, nullptr);
      } else {
        m_menu.names.emplace_back(name);
        // The id is the size after the push, which is the 1-based index. It is never 0, which
        // InsertText rejects.
        entry.id = static_cast<int>(m_menu.names.size());
      }
      out.push_back(std::move(entry));
    }
    return out;
  }

 private:
  QueryInsertMenu& m_menu;
};

PopupMenuEntry Submenu(const wchar_t* label, std::vector<PopupMenuEntry> entries) {
  PopupMenuEntry entry;
  entry.label = label;
  entry.submenu = std::move(entries);
  return entry;
}

}  // namespace

std::wstring QueryInsertMenu::InsertText(int id) const {
  // An id of 0, a negative id, or one beyond the names gives an empty string.
  if (id <= 0 || static_cast<size_t>(id) > names.size()) return {};
  return names[static_cast<size_t>(id) - 1] + L" ";
}

QueryInsertMenu BuildQueryInsertMenu() {
  const QueryPropertyTable& table = GetQueryPropertyTable();
  QueryInsertMenu menu;
  Builder builder(menu);
  const auto none = [](std::wstring_view) -> const QueryPropertyDef* { return nullptr; };
  const auto catalogGroup = [&](std::wstring_view name) -> const QueryPropertyDef* {
    if (name == L"$.DvdPhysicalFormatInformation") return table.dvdPhysicalFormat;
    if (name == L"$.DvdPreRecordedInformationInLeadIn") return table.dvdPreRecorded;
    return nullptr;
  };
  const auto itemGroup = [&](std::wstring_view name) -> const QueryPropertyDef* {
    if (name == L"$.Mp3Tag") return table.mp3Tag;
    if (name == L"$.Thumb") return table.thumb;
    if (name == L"$.Exif") return table.exif;
    if (name == L"$.Exif.GPS") return table.exifGps;
    return nullptr;
  };
  menu.entries.push_back(Submenu(L"オプション", builder.Entries(table.options, L"", none)));
  menu.entries.push_back(Submenu(L"演算子", builder.Entries(table.operators, L"", none)));
  menu.entries.push_back(Submenu(L"カタログ", builder.Entries(table.catalogProperties, L"", catalogGroup)));
  menu.entries.push_back(Submenu(L"カタログアイテム", builder.Entries(table.itemProperties, L"", itemGroup)));
  return menu;
}

size_t TypedQueryPosition(const std::wstring& typed, size_t parsed) {
  size_t at = 0;
  // A CR followed by LF advances two units for one parsed position. For typed "a\r\nb" and parsed
  // 2, the result is 3, the index of "b"; the loop stops at the end of the typed text.
  for (size_t p = 0; p < parsed && at < typed.size(); ++p)
    at += typed[at] == L'\r' && at + 1 < typed.size() && typed[at + 1] == L'\n' ? 2 : 1;
  return at;
}

}  // namespace hdx
