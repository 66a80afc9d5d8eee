// The keyword search's expression language: words and quoted phrases joined
// by AND, OR, NOT and parentheses, with an AND understood between adjacent
// words. Splitting, classifying and ordering into postfix; the finders
// (DefaultFinder and its subclasses) test the operands. Reentrant.
//
// Binding, tightest first: NOT, OR, AND (an understood AND is a plain AND),
// equal operators grouping from the left: 'a b OR c' is a AND (b OR c).
// NOT takes two operands ('a NOT b' is a AND NOT b), except at the start of
// the text or right after "(", where it negates the one that follows.
//
// A text that is not a well-formed expression is refused as a whole: a
// quote that opens after other characters of a token, no token at all, an
// empty quoted token, an operator without its operands, a ")" without its
// "(", parentheses or operators only. An unclosed "(" or quote is accepted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The class of a token; the number is also its binding strength.
enum class QueryToken : int {
  kEmpty = -1,
  kClose = 0,  // ")"
  kAnd = 1,
  kOr = 2,
  kNot = 3,
  kOperand = 4,
  kOpen = 5,  // "("
};

// By the token's text alone: AND, OR and NOT in any case, whole tokens.
QueryToken ClassifySearchToken(std::wstring_view token);

// Whether an AND is understood between the two: after an operand or ")",
// before an operand or "(".
bool NeedsImplicitAnd(std::wstring_view previous, std::wstring_view next);

// The tokens of `text` into `tokens` (emptied first), understood ANDs
// included; returns their number, 0 for a text without any token or with a
// misplaced quote (`tokens` then holds what was split before the fault).
size_t SplitSearchTokens(std::wstring_view text, std::vector<std::wstring>& tokens);

// One step of a prepared expression, in postfix order.
struct SearchStep {
  enum class Op : unsigned char {
    kOperand,  // push the test of operand `operand`
    kAnd,      // pop right, left; push left AND right
    kOr,       // pop right, left; push left OR right
    kNot,      // pop right, left; push left AND NOT right
    kNegate,   // pop one; push NOT it (a NOT at the start or after "(")
  };
  Op op;
  unsigned operand = 0;  // index into the operands, for kOperand
  // When this step begins the right operand of an AND, OR or NOT and the
  // left one's value (on top) is `decidesWhen`, that value is the result:
  // the evaluation goes on at step `skipTo` (0: no such operator).
  unsigned skipTo = 0;
  bool decidesWhen = false;
};

// A text ordered for evaluation.
struct SearchExpression {
  std::vector<std::wstring> postfix;   // the tokens in postfix order ("(" of an unclosed pair included)
  std::vector<std::wstring> operands;  // the operand tokens, in postfix order
  std::vector<SearchStep> steps;
  size_t maxDepth = 0;  // the most truth values the evaluation holds at once
};

// Splits and orders `text`; false, with `out` untouched, when the text is
// refused (see above).
bool ParseSearchExpression(std::wstring_view text, SearchExpression* out);

// Drops from every chain of ANDs, or of ORs, each operand that chain holds
// already, parentheses aside: `same[i]` is the first operand equal to
// operand i, so "a a" keeps one a and "a OR (b OR a)" is "a OR b". The
// result is the same for every text, as testing an operand has no effect.
// The steps are rewritten in postfix order with their skips set; returns
// the most truth values the evaluation then holds at once.
size_t DropRepeatedSearchOperands(std::vector<SearchStep>& steps, const std::vector<unsigned>& same);

// The postfix tokens of `text` into `out` (emptied first); false, with
// `out` untouched, when the text is refused.
bool ToPostfixTokens(std::wstring_view text, std::vector<std::wstring>& out);

// Runs the steps with `test(i)` as the value of operand i, testing no
// operand whose value cannot change the result; `stack` is the caller's
// room of at least maxDepth values, so nothing is allocated.
template <class OperandTest>
bool EvaluateSearchSteps(const std::vector<SearchStep>& steps, bool* stack, OperandTest&& test) {
  size_t depth = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const SearchStep& step = steps[i];
    // A decided AND, OR or NOT skips its right operand's tests.
    if (step.skipTo != 0 && depth > 0 && stack[depth - 1] == step.decidesWhen) {
      i = step.skipTo - 1;
      continue;
    }
    switch (step.op) {
      case SearchStep::Op::kOperand: stack[depth++] = test(step.operand); break;
      case SearchStep::Op::kAnd: --depth; stack[depth - 1] = stack[depth - 1] && stack[depth]; break;
      case SearchStep::Op::kOr: --depth; stack[depth - 1] = stack[depth - 1] || stack[depth]; break;
      case SearchStep::Op::kNot: --depth; stack[depth - 1] = stack[depth - 1] && !stack[depth]; break;
      case SearchStep::Op::kNegate: stack[depth - 1] = !stack[depth - 1]; break;
    }
  }
  return depth > 0 && stack[depth - 1];
}
