/*
 * Turns a keyword-search text into tokens, the tokens into postfix evaluation steps, and can
 * rewrite those steps without repeated operands. SplitSearchTokens cuts the text at spaces,
 * parentheses and quotes, and Emit inserts the understood ANDs. ParseSearchExpression orders the
 * tokens with an operator stack, using each class's number as its binding strength, then checks
 * operand counts with a running depth. LinkSkips then marks, on the first step of each right
 * operand, where evaluation jumps when the left value already decides. DropRepeatedSearchOperands
 * rebuilds a tree from the steps, flattens each chain of one operator, writes the steps out again
 * and relinks them.
 */
#include "Search/SearchTokens.h"

#include <algorithm>
#include <utility>

namespace {

// `upper` must already be upper case; only a to z in `token` are folded, so "and" and "AnD" both
// match "AND", while other characters must be equal as they are.
bool EqualsIgnoringAsciiCase(std::wstring_view token, std::wstring_view upper) {
  if (token.size() != upper.size()) return false;
  for (size_t i = 0; i < token.size(); ++i) {
    wchar_t c = token[i];
    if (c >= L'a' && c <= L'z') c -= L'a' - L'A';
    if (c != upper[i]) return false;
  }
  return true;
}

// ParseSearchExpression compares classes as plain numbers with <=, so the enum is read as an int.
int ClassOf(std::wstring_view token) { return static_cast<int>(ClassifySearchToken(token)); }

bool IsOperandOr(std::wstring_view token, QueryToken paren) {
  const QueryToken c = ClassifySearchToken(token);
  return c == QueryToken::kOperand || c == paren;
}

void Emit(std::vector<std::wstring>& tokens, std::wstring&& token) {
  // For example, "a" followed by "(" gets an AND between them, so "a(b)" becomes a AND ( b ).
  if (!tokens.empty() && NeedsImplicitAnd(tokens.back(), token)) tokens.emplace_back(L"AND");
  tokens.push_back(std::move(token));
}

// Where each operator's right operand begins: a stack of the first step of
// every value. No two operators share that first step.
void LinkSkips(std::vector<SearchStep>& steps) {
  std::vector<unsigned> starts;
  for (unsigned i = 0; i < steps.size(); ++i) {
    SearchStep& step = steps[i];
    // Cleared first, so a step that no longer begins a right operand keeps no jump from earlier
    // steps.
    step.skipTo = 0;
    step.decidesWhen = false;
  }
  for (unsigned i = 0; i < steps.size(); ++i) {
    const SearchStep& step = steps[i];
    if (step.op == SearchStep::Op::kOperand) {
      starts.push_back(i);
    } else if (step.op != SearchStep::Op::kNegate) {
      // A binary operator's right value began last, so its start is on top; the left value's start
      // stays below and becomes the start of the combined value. For "a OR b" (steps 0, 1, 2),
      // step 1 gets skipTo 3 and decidesWhen true.
      const unsigned right = starts.back();
      starts.pop_back();
      SearchStep& first = steps[right];
      first.skipTo = i + 1;
      first.decidesWhen = step.op == SearchStep::Op::kOr;  // AND and NOT: a false left is the result
    }
  }
}

}  // namespace

QueryToken ClassifySearchToken(std::wstring_view token) {
  // Only A to Z upper-case into these words, so folding ASCII is enough.
  if (token.empty()) return QueryToken::kEmpty;
  if (token == L")") return QueryToken::kClose;
  if (token == L"(") return QueryToken::kOpen;
  // The class comes from the text alone, so a quoted AND is classified as an operator as well.
  if (EqualsIgnoringAsciiCase(token, L"AND")) return QueryToken::kAnd;
  if (EqualsIgnoringAsciiCase(token, L"OR")) return QueryToken::kOr;
  if (EqualsIgnoringAsciiCase(token, L"NOT")) return QueryToken::kNot;
  return QueryToken::kOperand;
}

bool NeedsImplicitAnd(std::wstring_view previous, std::wstring_view next) {
  return IsOperandOr(previous, QueryToken::kClose) && IsOperandOr(next, QueryToken::kOpen);
}

size_t SplitSearchTokens(std::wstring_view text, std::vector<std::wstring>& tokens) {
  tokens.clear();
  std::wstring current;
  bool quoted = false;
  bool escape = false;  // waits over other characters for the next quote or backslash
  for (const wchar_t c : text) {
    // A backslash toggles `escape`: "\\" adds one backslash, and "\"" adds a literal quote.
    if (c == L'"') {
      if (escape) {
        current += c;
        escape = false;
      } else if (quoted) {
        quoted = false;
        // An empty pair "" yields an empty token, which ClassifySearchToken calls kEmpty and
        // ParseSearchExpression refuses.
        Emit(tokens, std::move(current));  // even when empty
        current.clear();
      } else if (!current.empty()) {
        return 0;  // a quote may only open a token
      } else {
        quoted = true;
      }
    } else if (c == L'\\') {
      if (escape) current += c;
      escape = !escape;
    } else if (quoted) {
      current += c;
    } else if (c == L' ') {
      // Runs of spaces emit nothing, as only a non-empty token is emitted.
      if (!current.empty()) Emit(tokens, std::move(current));
      current.clear();
    } else if (c == L'(' || c == L')') {
      if (!current.empty()) Emit(tokens, std::move(current));
      current.clear();
      Emit(tokens, std::wstring(1, c));
    } else {
      current += c;
    }
  }
  // The text of an unclosed quote is kept as if the quote had closed.
  if (!current.empty()) Emit(tokens, std::move(current));
  return tokens.size();
}

bool ParseSearchExpression(std::wstring_view text, SearchExpression* out) {
  std::vector<std::wstring> tokens;
  if (SplitSearchTokens(text, tokens) == 0) return false;

  struct Pending {
    std::wstring text;
    int cls;
    bool unary;
  };
  SearchExpression result;
  std::vector<std::pair<std::wstring, bool>> postfix;  // token, unary NOT
  // The sentinel at the bottom is never popped: a ")" that would reach it
  // has no "(" and refuses the text.
  std::vector<Pending> stack{{std::wstring(), static_cast<int>(QueryToken::kEmpty), false}};
  // Used only to tell a unary NOT, one that comes first or right after "(".
  int previous = static_cast<int>(QueryToken::kEmpty);  // none yet
  for (std::wstring& token : tokens) {
    const int cls = ClassOf(token);
    const bool unary = cls == static_cast<int>(QueryToken::kNot) &&
                       (previous == static_cast<int>(QueryToken::kEmpty) || previous == static_cast<int>(QueryToken::kOpen));
    previous = cls;
    if (cls == static_cast<int>(QueryToken::kEmpty)) return false;
    // Pops everything that binds at least as tightly, stopping at "(". For 'a b OR c', that is a
    // AND b OR c, the postfix is a b c OR AND; equal operators pop each other, so they group from
    // the left.
    while (cls <= stack.back().cls && stack.back().text != L"(") {
      postfix.emplace_back(std::move(stack.back().text), stack.back().unary);
      stack.pop_back();
    }
    if (cls == static_cast<int>(QueryToken::kClose)) {
      // A ")" only stops at "(" or at the sentinel, whose text is empty.
      if (stack.back().text != L"(") return false;
      stack.pop_back();
      continue;
    }
    stack.push_back({std::move(token), cls, unary});
  }
  // Stops above the sentinel; any unclosed "(" goes into the postfix here.
  while (stack.size() > 1) {
    postfix.emplace_back(std::move(stack.back().text), stack.back().unary);
    stack.pop_back();
  }

  // Every operator must find its operands, and one value must remain.
  size_t depth = 0;
  // `depth` counts the values the steps leave: an operand adds one, a binary operator takes two
  // and leaves one, a unary NOT needs one.
  for (auto& [token, unary] : postfix) {
    const QueryToken cls = ClassifySearchToken(token);
    SearchStep step{SearchStep::Op::kOperand};
    switch (cls) {
      case QueryToken::kOperand:
        // Operands are numbered in the order they appear in the postfix.
        step.operand = static_cast<unsigned>(result.operands.size());
        result.operands.push_back(token);
        ++depth;
        break;
      case QueryToken::kAnd:
      case QueryToken::kOr:
      case QueryToken::kNot:
        if (unary) {
          if (depth < 1) return false;
          step.op = SearchStep::Op::kNegate;
        } else {
          if (depth < 2) return false;
          --depth;
          step.op = cls == QueryToken::kAnd ? SearchStep::Op::kAnd
                    : cls == QueryToken::kOr ? SearchStep::Op::kOr
                                             : SearchStep::Op::kNot;
        }
        break;
      default:  // the "(" of an unclosed pair stays in the postfix, and does nothing
        result.postfix.push_back(std::move(token));
        continue;
    }
    result.steps.push_back(step);
    // Taken after every step, this gives the stack room EvaluateSearchSteps needs.
    result.maxDepth = std::max(result.maxDepth, depth);
    result.postfix.push_back(std::move(token));
  }
  // Refuses "( )", whose postfix is empty, as well as leftover values.
  if (depth != 1) return false;

  LinkSkips(result.steps);
  *out = std::move(result);
  return true;
}

size_t DropRepeatedSearchOperands(std::vector<SearchStep>& steps, const std::vector<unsigned>& same) {
  using Op = SearchStep::Op;
  // The expression as a tree; the last node is the whole.
  struct Node {
    Op op;
    unsigned operand;
    size_t left, right;  // children of operators; a negation has only `left`
  };
  // Built by replaying the postfix with a stack of node indices, as evaluation would.
  std::vector<Node> nodes;
  std::vector<size_t> values;
  nodes.reserve(steps.size());
  for (const SearchStep& step : steps) {
    Node node{step.op, step.operand, 0, 0};
    if (step.op == Op::kNegate) {
      node.left = values.back();
      values.pop_back();
    } else if (step.op != Op::kOperand) {
      node.right = values.back();
      values.pop_back();
      node.left = values.back();
      values.pop_back();
    }
    values.push_back(nodes.size());
    nodes.push_back(node);
  }
  // Also 0 for no steps; `steps` is then left as it was.
  if (values.size() != 1) return 0;

  // Written out again without recursion: texts of thousands of keywords
  // make trees as deep.
  std::vector<SearchStep> out;
  out.reserve(steps.size());
  struct Task {
    bool emitOp;  // append the operator `op`, else write out node `node`
    Op op;
    size_t node;
  };
  std::vector<Task> tasks{{false, Op::kOperand, values.back()}};
  std::vector<size_t> pending, chain;
  std::vector<bool> inChain(same.size(), false);
  size_t depth = 0, maxDepth = 0;
  while (!tasks.empty()) {
    const Task task = tasks.back();
    tasks.pop_back();
    const Op op = task.emitOp ? task.op : nodes[task.node].op;
    // Operands and deferred operators are appended at once; `depth` follows the same counting as
    // the parse.
    if (task.emitOp || op == Op::kOperand) {
      SearchStep step{op};
      if (op == Op::kOperand) {
        step.operand = nodes[task.node].operand;
        maxDepth = std::max(maxDepth, ++depth);
      } else if (op != Op::kNegate) {
        --depth;
      }
      out.push_back(step);
      continue;
    }
    const Node& node = nodes[task.node];
    // NOT and negation are not flattened: left, then right, then the operator, pushed in reverse
    // order so the left pops first.
    if (op == Op::kNegate || op == Op::kNot) {
      tasks.push_back({true, op, 0});
      if (op == Op::kNot) tasks.push_back({false, Op::kOperand, node.right});
      tasks.push_back({false, Op::kOperand, node.left});
      continue;
    }
    // The members of this chain of one operator, left to right, each
    // operand once.
    chain.clear();
    // Descends through nodes of the same operator, right pushed before left so members come out
    // left to right. Other operators stay whole members, and an operand is kept only if its first
    // equal (same[]) has not been seen in this chain.
    pending.assign({task.node});
    while (!pending.empty()) {
      const size_t at = pending.back();
      pending.pop_back();
      if (nodes[at].op == op) {
        pending.push_back(nodes[at].right);
        pending.push_back(nodes[at].left);
      } else if (nodes[at].op != Op::kOperand) {
        chain.push_back(at);
      } else {
        const unsigned first = same[nodes[at].operand];
        if (!inChain[first]) chain.push_back(at);
        inChain[first] = true;
      }
    }
    // Only the entries this chain set are cleared, so each chain costs its own size.
    for (size_t at : chain)
      if (nodes[at].op == Op::kOperand) inChain[same[nodes[at].operand]] = false;
    // Popping gives chain[0] chain[1] op chain[2] op and so on, a left-deep chain. A chain of one
    // member, as in "a a", writes that member alone.
    for (size_t i = chain.size(); i-- > 1;) {
      tasks.push_back({true, op, 0});
      tasks.push_back({false, Op::kOperand, chain[i]});
    }
    tasks.push_back({false, Op::kOperand, chain[0]});
  }
  LinkSkips(out);
  steps = std::move(out);
  return maxDepth;
}

// The postfix may hold the "(" of an unclosed pair.
bool ToPostfixTokens(std::wstring_view text, std::vector<std::wstring>& out) {
  SearchExpression expression;
  if (!ParseSearchExpression(text, &expression)) return false;
  out = std::move(expression.postfix);
  return true;
}
