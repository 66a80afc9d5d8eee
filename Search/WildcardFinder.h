// The wildcard finder (search mode 1): each operand is a shell mask that the
// whole text must match (ShellWildcard.h). See DefaultFinder for the
// contract.
#pragma once

#include <vector>

#include "Search/DefaultFinder.h"
#include "Search/ShellWildcard.h"

namespace hdx {

class WildcardFinder : public DefaultFinder {
 protected:
  std::shared_ptr<DefaultFinder> NewOfSameClass() const override;
  // Folds each mask as the texts are folded, "?" and "*" excepted, and
  // compiles it once.
  bool PrepareOperands(std::vector<std::wstring>& operands) override;
  bool TestOperand(size_t index, std::wstring_view folded) override;

 private:
  std::vector<ShellWildcard> m_masks;  // one per operand
};

}  // namespace hdx
