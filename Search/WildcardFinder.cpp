/*
 * Turns the finder's operands into compiled shell masks. PrepareOperands folds each mask by the
 * case and width settings, writes the folded mask back into the operand list and compiles it.
 * TestOperand then matches a folded text against the mask with the same index.
 */
#include "Search/WildcardFinder.h"

#include <unordered_map>

#include "Search/SearchFolding.h"

namespace hdx {

std::shared_ptr<DefaultFinder> WildcardFinder::NewOfSameClass() const { return std::make_shared<WildcardFinder>(); }

bool WildcardFinder::PrepareOperands(std::vector<std::wstring>& operands) {
  const unsigned folds = SearchFolds(IgnoreCase(), IgnoreWidth());
  std::vector<ShellWildcard> masks(operands.size());
  std::wstring folded;
  std::unordered_map<std::wstring, size_t> compiled;  // a mask typed again shares the first one's matcher
  for (size_t i = 0; i < operands.size(); ++i) {
    FoldWildcardMask(operands[i], folds, folded);
    operands[i] = folded;
    // Two masks that fold to the same text compile once; the later one copies the earlier matcher.
    const auto [first, added] = compiled.emplace(folded, i);
    if (!added)
      masks[i] = masks[first->second];
    else if (!masks[i].Compile(operands[i]))
      return false;
  }
  // m_masks changes only when every mask compiled, so a failed compile keeps the previous masks.
  m_masks = std::move(masks);
  return true;
}

bool WildcardFinder::TestOperand(size_t index, std::wstring_view folded) { return m_masks[index].Match(folded); }

}  // namespace hdx
