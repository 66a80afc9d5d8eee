// What the comparison's result dialog shows, decided without a window: the
// summary, the filter, the file list and its order, the clipboard text and
// the match rows of one file. Reads a work whose worker has ended; UI
// thread.
#pragma once

#include <string>
#include <vector>

#include "Compare/CompareFileWork.h"

namespace hdx {

class Catalog;
class CatalogItem;

// "ファイル数: %d    見つかった数: %d    見つからなかった数: %d", and
// "    読み取れなかった数: %d" after it when anything could not be read.
std::wstring CompareSummaryText(const CompareFileWork& work);

// The filter's choices, by their index in the drop-down list.
enum CompareFilterIndex : int {
  COMPARE_FILTER_FOUND = 0,      // "見つかったファイル"
  COMPARE_FILTER_NOT_FOUND = 1,  // "見つからなかったファイル"
};
// Whether a search or a copy takes the node; folders never.
bool CompareFilterTakes(const CompareFileNode& node, int filter);

// Every file node (not folders), depth first in listing order.
std::vector<CompareFileNodePtr> CompareFileList(const CompareFileWork& work);

// The file list's columns.
enum CompareListColumn : int { COMPARE_COLUMN_NAME = 0, COMPARE_COLUMN_PATH = 1, COMPARE_COLUMN_RESULT = 2 };
// The text of a file-list cell: the name, the file's folder (its path cut
// at the last "/"), or the status label.
std::wstring CompareListText(const CompareFileNode& node, int column);
// Sorts by a column's text compared without case (A to Z folded), either
// way; equal texts keep no particular order.
void SortCompareFiles(std::vector<CompareFileNodePtr>& files, int column, bool ascending);

// Tree order among siblings: folders first, then names without case.
bool CompareTreeBefore(const CompareFileNode& a, const CompareFileNode& b);

// The full paths of the files the filter takes, in listing order, each but
// the last followed by CR LF.
std::wstring CompareClipboardText(const CompareFileWork& work, int filter);

// One row of the match list: a result whose catalog and item still exist.
struct CompareMatchRow {
  const Catalog* catalog = nullptr;
  CatalogItem* item = nullptr;
  std::wstring resultText;  // "%s が一致" with the level label
};
// The rows of a file's results, in order; none for a folder, none for a
// result whose catalog or item has gone.
std::vector<CompareMatchRow> CompareMatchRows(const HDXDoc* document, const CompareFileNode& node);

}  // namespace hdx
