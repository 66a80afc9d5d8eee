/*
 * Compiles each operand once as an Oniguruma pattern and searches the folded text with it for each
 * operand test. The finder shares one match region across all its searches.
 */
#include "Search/RegexpFinder.h"

#include <unordered_map>

#include "platform/debug_output.h"

namespace hdx {

RegexpFinder::RegexpFinder() = default;
RegexpFinder::~RegexpFinder() = default;

std::shared_ptr<DefaultFinder> RegexpFinder::NewOfSameClass() const { return std::make_shared<RegexpFinder>(); }

bool RegexpFinder::Prepare() {
  m_options.m_switches[SearchOptions::kIgnoreWidth] = 0;
  return DefaultFinder::Prepare();
}

bool RegexpFinder::PrepareOperands(std::vector<std::wstring>& operands) {
  const unsigned options = IgnoreCase() ? libfqx_onig::kOptionIgnoreCase : libfqx_onig::kOptionNone;
  std::vector<std::shared_ptr<libfqx_onig::Pattern>> patterns;
  // A repeated operand reuses the first one's pattern, so indexes stay aligned: operands
  // "a","b","a" give patterns P0, P1, P0.
  std::unordered_map<std::wstring, size_t> compiled;  // a pattern typed again shares the first one's
  for (const std::wstring& operand : operands) {
    const auto [first, added] = compiled.emplace(operand, patterns.size());
    if (!added) {
      patterns.push_back(patterns[first->second]);
      continue;
    }
    auto pattern = std::make_shared<libfqx_onig::Pattern>(nullptr, options);
    if (!pattern->Compile(operand.data(), operand.data() + operand.size(), libfqx_onig::DefaultEncoding(),
                          libfqx_onig::RubySyntax(), options)) {
      platform::OutputDebugText("Invalid regexp pattern.\n");
      // One bad pattern fails the whole preparation, and m_patterns and m_region keep their
      // previous contents.
      return false;
    }
    patterns.push_back(std::move(pattern));
  }
  // The members are replaced together only after every pattern compiled and the region is valid.
  auto region = std::make_unique<libfqx_onig::Region>();
  if (!region->IsValid()) return false;
  m_patterns = std::move(patterns);
  m_region = std::move(region);
  return true;
}

bool RegexpFinder::TestOperand(size_t index, std::wstring_view folded) {
  // An empty text is refused before the search, so a pattern that matches empty still fails here.
  if (folded.empty()) return false;
  return m_patterns[index]->Search(folded.data(), folded.data() + folded.size(), *m_region);
}

}  // namespace hdx
