/*
 * Ranks a catalog folder's direct children the way a file manager lists them: folders before
 * everything else, then names under a case-folding comparison that reads runs of digits as
 * numbers. CompareLogically gives that comparison, CompareShellNames breaks its ties so only
 * identical names compare equal, and ShellOrderBefore puts folders first. GetItemOrderOnWindows
 * checks each child under the opened directory, sorts child positions with ShellOrderBefore and
 * stores each rank in the child's m_orderIndex.
 */
#include "Catalog/Task/ShellOrder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "Catalog/CatalogItem.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "util/TextCompare.h"

namespace hdx {
namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The logical comparison; 0 also for texts that differ only in case or in
// leading zeros.
int CompareLogically(std::wstring_view a, std::wstring_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t si = i, sj = j;
      while (si < a.size() && a[si] == L'0') ++si;
      while (sj < b.size() && b[sj] == L'0') ++sj;
      size_t ei = si, ej = sj;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // Without leading zeros the longer run is the larger number.
      if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
      // Runs of equal length compare digit by digit: "a2" against "a10" is settled by the length
      // test (-1), while "a007" against "a7" passes as equal.
      for (size_t k = 0; k < ei - si; ++k)
        if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
      i = ei;
      j = ej;
      continue;
    }
    const wchar_t ca = FoldNoCase(a[i]), cb = FoldNoCase(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // A text that runs out first is a folded prefix of the other and goes first: "ab" before "ab1".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

int CompareShellNames(std::wstring_view a, std::wstring_view b) {
  if (const int r = CompareLogically(a, b)) return r;
  // A fixed order among names the logical comparison finds equal.
  const size_t n = std::min(a.size(), b.size());
  // Leading zeros count in this tie-break: "a007" against "a7" meets '0' before '7' and goes
  // first.
  for (size_t k = 0; k < n; ++k) {
    const wchar_t ca = FoldNoCase(a[k]), cb = FoldNoCase(b[k]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Only letter case is left here: "File" against "file" falls to the raw code units, where 'F' is
  // lower.
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

bool ShellOrderBefore(bool aIsFolder, std::wstring_view a, bool bIsFolder, std::wstring_view b) {
  if (aIsFolder != bIsFolder) return aIsFolder;
  return CompareShellNames(a, b) < 0;
}

void GetItemOrderOnWindows(const std::wstring& path, CatalogFolder* folder) {
  if (!folder || folder->Children().empty()) return;
  platform::PosixFile dir;
  // O_DIRECTORY and O_NOFOLLOW make the open fail on a non-directory or a symlink at `path`, and
  // then no order index is written.
  if (!dir.Open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW)) return;
  const std::vector<CatalogItemPtr>& children = folder->Children();
  for (const CatalogItemPtr& child : children) {
    struct stat st;
    // A child that cannot be stat'ed ends the call before any index is written, and the folder
    // stays without ITEM_STATE_ORDERED.
    if (fstatat(dir.fd(), platform::EncodeOsName(child->m_name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  }
  // Positions are sorted, not the children, so the folder's child list keeps its order;
  // stable_sort keeps entries of equal kind and name in list order.
  std::vector<size_t> order(children.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    // Only ITEM_KIND_FOLDER counts as a folder here.
    return ShellOrderBefore(children[x]->m_kind == ITEM_KIND_FOLDER, children[x]->m_name,
                            children[y]->m_kind == ITEM_KIND_FOLDER, children[y]->m_name);
  });
  // Example: children [b.txt, Dir, a10, a2], with Dir a folder, sort to positions [1, 3, 2, 0],
  // giving Dir 0, a2 1, a10 2 and b.txt 3.
  for (size_t rank = 0; rank < order.size(); ++rank) children[order[rank]]->m_orderIndex = static_cast<int>(rank);
  folder->m_state |= ITEM_STATE_ORDERED;
}

}  // namespace hdx
