// Adding columns of given kinds to a report list: header text, alignment and
// width. The list and the text measurer are interfaces so the rules run
// without a display; the list control implements both with its header and a
// client device context holding the list's font.
#pragma once

#include <string>

#include "Main/ColumnDefinitionTable.h"

enum class ColumnAlign { Left, Right, Centre };

// The header of a report list.
class ColumnHeaderList {
 public:
  virtual ~ColumnHeaderList() = default;
  virtual int GetColumnCount() const = 0;
  // Appends a column after the last one.
  virtual void AppendColumn(const std::wstring& header, ColumnAlign align, int width) = 0;
};

// Pixel widths of texts in the list's font.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual int TextWidth(const std::wstring& text) const = 0;
};

// Appends one column of its kind; `width` -1 asks for the automatic width.
using ColumnInserter = void (*)(ColumnHeaderList& list, const TextMeasurer& measurer, int width);

// Every kind gets its inserter.
void MakeColumnInserterTable(ColumnInserter (&table)[COLUMN_KIND_COUNT]);

// Appends a column; width -1 becomes the width of `sample` plus 20 pixels.
void InsertColumnAutoWidth(const std::wstring& sample, int width, ColumnHeaderList& list, const TextMeasurer& measurer,
                           const std::wstring& header, ColumnAlign align);

// Appends, in position order, one column for every position of `kinds`
// (74 entries) that holds a kind; -1 positions are skipped. A kind's width
// is widths[kind], or automatic without `widths`. Columns already in the
// list stay. Returns the list's column count afterwards, or 0 without
// `kinds`.
int InsertColumns(ColumnHeaderList& list, const int* kinds, const TextMeasurer& measurer, const int* widths);
