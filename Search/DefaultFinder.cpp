/*
 * Parses the search text into postfix steps, folds the operands, and evaluates the expression on
 * each text by substring search. Subclasses change only PrepareOperands and TestOperand. Prepare
 * must succeed before Match or Evaluate can return true. When operands repeat, each distinct one
 * is tested once per text, with a round counter marking which cached values are current.
 * ClonePrepared gives another thread its own finder by rerunning Prepare on copied text and
 * switches, so no scratch state is shared.
 */
#include "Search/DefaultFinder.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "Search/SearchFolding.h"

namespace hdx {

DefaultFinder::DefaultFinder() = default;
DefaultFinder::~DefaultFinder() = default;

bool DefaultFinder::Prepare() {
  // Cleared first so that a failed Prepare leaves Evaluate returning false rather than running old
  // steps.
  m_prepared = false;
  SearchExpression expression;
  if (!ParseSearchExpression(m_text, &expression)) return false;
  if (!PrepareOperands(expression.operands)) return false;
  // The tokens show the operands as they are tested; operators and
  // parentheses keep their text, so they keep their class.
  size_t next = 0;
  // Operand tokens are replaced, in order, by the prepared operands, counting only while operands
  // remain; operator and parenthesis tokens keep their text.
  for (std::wstring& token : expression.postfix)
    if (ClassifySearchToken(token) == QueryToken::kOperand && next < expression.operands.size())
      token = expression.operands[next++];
  m_tokens = std::move(expression.postfix);
  m_steps = std::move(expression.steps);
  m_operands = std::move(expression.operands);
  size_t maxDepth = expression.maxDepth;
  // A text of thousands of repeated keywords must not cost thousands of
  // steps per item: a chain keeps each operand once, and an operand that
  // still occurs more than once is tested once per text.
  m_firstEqual.clear();
  m_rounds.clear();
  m_values.clear();
  m_round = 0;
  // The keys are views into m_operands, which stays unchanged during this loop. For operands "a",
  // "b", "a", firstEqual becomes 0, 1, 0 and repeats is set.
  std::unordered_map<std::wstring_view, unsigned> firsts;
  std::vector<unsigned> firstEqual(m_operands.size());
  bool repeats = false;
  for (unsigned i = 0; i < m_operands.size(); ++i) {
    const auto [at, added] = firsts.emplace(m_operands[i], i);
    firstEqual[i] = at->second;
    repeats = repeats || !added;
  }
  if (repeats) {
    // Dropping the repeats rewrites the steps, and the depth it returns may exceed the parsed one,
    // so the larger of the two sizes the stack.
    maxDepth = std::max(maxDepth, DropRepeatedSearchOperands(m_steps, firstEqual));
    m_firstEqual = std::move(firstEqual);
    m_rounds.assign(m_operands.size(), 0);
    m_values.assign(m_operands.size(), 0);
  }
  // The stack gets one slot more than the deepest depth reported.
  m_stack = std::make_unique<bool[]>(maxDepth + 1);
  m_prepared = true;
  return true;
}

bool DefaultFinder::PrepareOperands(std::vector<std::wstring>& operands) {
  const unsigned folds = SearchFolds(IgnoreCase(), IgnoreWidth());
  std::wstring folded;
  for (std::wstring& operand : operands) {
    FoldSearchText(operand, folds, folded);
    operand = folded;
  }
  return true;
}

bool DefaultFinder::Match(std::wstring_view text) {
  const unsigned folds = SearchFolds(IgnoreCase(), IgnoreWidth());
  // With no folding switched on, the text is evaluated in place and no copy is made.
  if (folds == kFoldNone) return Evaluate(text);
  FoldSearchText(text, folds, m_folded);
  return Evaluate(m_folded);
}

bool DefaultFinder::Evaluate(std::wstring_view folded) {
  if (!m_prepared) return false;
  if (m_firstEqual.empty())
    return EvaluateSearchSteps(m_steps, m_stack.get(), [&](unsigned index) { return TestOperand(index, folded); });
  // Each text starts a new round, so values cached for the previous text no longer count. When the
  // counter wraps to 0, every round is reset and counting restarts at 1, so no stale entry can
  // equal the current round.
  if (++m_round == 0) {
    std::fill(m_rounds.begin(), m_rounds.end(), 0);
    m_round = 1;
  }
  return EvaluateSearchSteps(m_steps, m_stack.get(), [&](unsigned index) {
    const unsigned first = m_firstEqual[index];
    // The first occurrence in this round tests the operand's first equal and caches the result;
    // later occurrences of an equal operand read m_values.
    if (m_rounds[first] != m_round) {
      m_rounds[first] = m_round;
      m_values[first] = TestOperand(first, folded);
    }
    return m_values[first] != 0;
  });
}

bool DefaultFinder::TestOperand(size_t index, std::wstring_view folded) {
  return folded.find(m_operands[index]) != std::wstring_view::npos;
}

// Subclasses return their own class here, so a clone keeps the same way of testing operands.
std::shared_ptr<DefaultFinder> DefaultFinder::NewOfSameClass() const { return std::make_shared<DefaultFinder>(); }

std::shared_ptr<DefaultFinder> DefaultFinder::ClonePrepared() const {
  if (!m_prepared) return nullptr;
  std::shared_ptr<DefaultFinder> clone = NewOfSameClass();
  clone->m_text = m_text;
  clone->m_options = m_options;
  // The clone parses and folds afresh with the same switches, getting its own stack, fold buffer
  // and caches.
  if (!clone->Prepare()) return nullptr;
  return clone;
}

}  // namespace hdx
