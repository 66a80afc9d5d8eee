// The regular-expression finder (search mode 2): each operand is an
// Oniguruma expression (Ruby syntax) found anywhere in the text; an empty
// text never matches. Preparing turns ignore width off, since the patterns
// are compiled as typed; ignore case compiles them ignoring case. See
// DefaultFinder for the contract.
#pragma once

#include <memory>
#include <vector>

#include "Search/DefaultFinder.h"
#include "libfqx/onig/fqx_onig_pattern.h"

namespace hdx {

class RegexpFinder : public DefaultFinder {
 public:
  RegexpFinder();
  ~RegexpFinder() override;

  bool Prepare() override;

  // One compiled pattern per operand, in postfix order.
  std::vector<std::shared_ptr<libfqx_onig::Pattern>> m_patterns;

 protected:
  std::shared_ptr<DefaultFinder> NewOfSameClass() const override;
  bool PrepareOperands(std::vector<std::wstring>& operands) override;
  bool TestOperand(size_t index, std::wstring_view folded) override;

 private:
  // Reused by every search of this finder, so a test allocates nothing.
  std::unique_ptr<libfqx_onig::Region> m_region;
};

}  // namespace hdx
