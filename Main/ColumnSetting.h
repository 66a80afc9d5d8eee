// One list's choice of columns, or one named column set.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace hdx {

constexpr int COLUMN_KIND_COUNT = 74;

// In the three list settings the order array holds, at each display
// position, the index of the column shown there, and the widths are
// indexed by column kind. In a named set the order and width arrays are
// indexed by position, parallel to the kinds. -1 marks an empty slot (and
// an automatic width).
struct ColumnSetting {
  ColumnSetting() { Clear(); }
  void Clear() {
    m_columns.fill(-1);
    m_order.fill(-1);
    m_widths.fill(-1);
  }

  std::wstring m_name;
  std::array<int, COLUMN_KIND_COUNT> m_columns;
  std::array<int, COLUMN_KIND_COUNT> m_order;
  std::array<int, COLUMN_KIND_COUNT> m_widths;
};

using ColumnSettingPtr = std::shared_ptr<ColumnSetting>;

}  // namespace hdx
