/*
 * Turns query text into the expression tree. The whole text is first scanned into tokens, then one
 * pass runs a three-state machine (property, operator, value) over a stack of open groups. Each
 * "(" opens a sequence and its first alternative, and each "OR" closes the current alternative
 * behind an empty OR marker. Each ")", and the end of the text, folds a sequence's markers into
 * one OR group through NormalizeQueryGroup. The tree is built in a local root and moved into the
 * result only on success; every failure records a code and the offending span through Fail.
 */
#include "Search/QueryParser.h"

#include <cwchar>
#include <memory>
#include <optional>
#include <vector>

#include "Search/QueryCompare.h"

using hdx::QuerySearchExpression;
using hdx::QuerySearchExpressionGroup;

namespace {

// The expression waiting for its operator and value.
struct Pending {
  QueryValue property;
  size_t pos;  // where its property token began
  QueryOperator op = QueryOperator::Equal;
};

// Parent's shared_ptr owns the new group, so the returned raw pointer stays valid while the group
// lives in the tree, even after normalisation moves it into an OR group.
QuerySearchExpressionGroup* AddGroup(QuerySearchExpressionGroup& parent, int kind) {
  auto group = std::make_shared<QuerySearchExpressionGroup>(kind);
  parent.m_children.push_back(group);
  return group.get();
}

}  // namespace

QueryParser::QueryParser(const wchar_t* text) : m_text(text), m_length(text ? std::wcslen(text) : 0) {}

QueryParser::QueryParser(const wchar_t* text, size_t length) : m_text(text), m_length(text ? length : 0) {}

// For a null text only the span 0..0 is used, so the fragment copy reads nothing; the fragment
// keeps its own copy of the span.
bool QueryParser::Fail(QueryCode code, size_t from, size_t to) {
  m_status.code = code;
  m_status.position = from;
  m_status.length = to - from;
  m_status.fragment.assign(m_text ? m_text + from : L"", to - from);
  return false;
}

bool QueryParser::Parse(ParsedQuery* result) {
  m_status = QueryParseStatus();
  if (!m_text) return Fail(QueryCode::NullText, 0, 0);
  // A text that is too long is reported as an empty span at the limit, pointing where the text
  // exceeds it.
  if (m_length > kMaxQueryLength) return Fail(QueryCode::TooLong, kMaxQueryLength, kMaxQueryLength);

  // Built aside, so a failure leaves the result as it was.
  QuerySearchExpressionGroup root(QuerySearchExpressionGroup::kAnd);
  bool catalog = false;
  if (!ParseTokens(root, &catalog)) return false;
  result->m_kind = root.m_kind;
  result->m_children = std::move(root.m_children);
  result->m_catalog = catalog;
  return true;
}

bool QueryParser::ParseTokens(QuerySearchExpressionGroup& root, bool* catalog) {
  QueryScanner scanner(m_text, m_length);
  const std::vector<QueryScanToken> tokens = ScanQueryToken(scanner);

  // The open groups, innermost last: a sequence, then its current
  // alternative, for the root and for every open "(".
  std::vector<QuerySearchExpressionGroup*> stack{&root, AddGroup(root, QuerySearchExpressionGroup::kAnd)};
  std::vector<const QueryScanToken*> openParens;
  State state = State::Property;
  std::optional<Pending> pending;
  const QueryScanToken* last = nullptr;  // the last token that was not a blank

  // Only the very first token counts, and it is checked before blanks are skipped, so a leading
  // blank makes CATALOG an ordinary property token.
  size_t first = 0;
  if (!tokens.empty() && tokens[0].text == L"CATALOG") {
    *catalog = true;
    first = 1;
  }
  for (size_t i = first; i < tokens.size(); ++i) {
    const QueryScanToken& token = tokens[i];
    // Blanks only separate tokens; skipping them before `last` is set makes an Incomplete span end
    // at the last real token.
    if (token.text == L" ") continue;
    last = &token;
    QueryOperator op;
    if (token.text == L"(") {
      // Only open parentheses count, so at kMaxQueryDepth open groups the next "(" fails with its
      // own span.
      if (static_cast<int>(openParens.size()) >= kMaxQueryDepth) return FailAt(QueryCode::TooDeep, token);
      openParens.push_back(&token);
      QuerySearchExpressionGroup* sequence = AddGroup(*stack.back(), QuerySearchExpressionGroup::kAnd);
      stack.push_back(sequence);
      // Each "(" pushes two entries: the new sequence, then its first alternative, which is where
      // the next terms are added.
      stack.push_back(AddGroup(*sequence, QuerySearchExpressionGroup::kAnd));
    } else if (token.text == L")") {
      // The root sequence is never closed: a ")" too many fails instead.
      if (openParens.empty()) return FailAt(QueryCode::UnopenedGroup, token);
      // Pops the alternative, normalises the sequence it belonged to, then pops the sequence,
      // leaving the enclosing alternative on top. A pending expression still waiting for its
      // operator or value survives this.
      openParens.pop_back();
      stack.pop_back();
      NormalizeQueryGroup(*stack.back());
      stack.pop_back();
    } else if (token.text == L"OR") {
      // Popping closes the current alternative; the marker and a fresh alternative are then
      // appended to the sequence now on top. For "a = 1 OR b = 2" the root holds {alt1, marker,
      // alt2} until it is normalised.
      stack.pop_back();
      AddGroup(*stack.back(), QuerySearchExpressionGroup::kOr);  // the marker
      stack.push_back(AddGroup(*stack.back(), QuerySearchExpressionGroup::kAnd));
    } else if (FindQueryOperator(token.text, &op)) {
      // An operator is accepted only right after a property, so "= 1" and "a = = 1" both fail
      // here.
      if (state != State::Operator) return FailAt(QueryCode::MisplacedOperator, token);
      pending->op = op;
      state = State::Value;
    } else if (state == State::Operator) {
      // Two words in a row, as in "a b", fail at the second one.
      return FailAt(QueryCode::MissingOperator, token);
    } else {
      QueryValue value;
      // A token that does not parse as a value is reported by position: as a number used as a
      // property when a property was expected, otherwise as a number too large.
      if (!ParseQueryValue(token.text, &value))
        return FailAt(state == State::Property ? QueryCode::NumberAsProperty : QueryCode::NumberTooLarge, token);
      if (state == State::Property) {
        // Numbers parse as values but cannot name properties, so "5 = 1" fails here.
        if (!value.IsString()) return FailAt(QueryCode::NumberAsProperty, token);
        pending = Pending{std::move(value), token.pos};
        state = State::Operator;
        continue;
      }
      // Compiling here, case-insensitively for IREGEXP, makes a bad pattern fail the parse with
      // the value token's span.
      if (IsRegexpOperator(pending->op) && !QueryPatternCompiles(value.ToText(), pending->op == QueryOperator::Iregexp))
        return FailAt(QueryCode::BadPattern, token);
      // The leaf joins whichever alternative is on top now, which may differ from the one open
      // when its property was read.
      stack.back()->m_children.push_back(
          std::make_shared<QuerySearchExpression>(std::move(pending->property), pending->op, std::move(value)));
      pending.reset();
      state = State::Property;
    }
  }

  // Pops the root's last alternative, normalises the root and pops it, leaving the stack empty.
  // The root then holds either that single alternative or one OR group of all alternatives.
  stack.pop_back();
  NormalizeQueryGroup(*stack.back());
  stack.pop_back();
  // Open groups are checked only after folding, and the status points at the innermost "(" still
  // open.
  if (!openParens.empty()) return FailAt(QueryCode::UnclosedGroup, *openParens.back());
  // Any state other than Property implies a pending property, which also set `last`. The span runs
  // from that property to the last non-blank token, so "a =" reports both tokens.
  if (state != State::Property) return Fail(QueryCode::Incomplete, pending->pos, last->pos + last->len);
  return true;
}

void NormalizeQueryGroup(QuerySearchExpressionGroup& sequence) {
  // A marker is an OR group without children; alternatives are AND groups,
  // and a sequence already normalised holds an OR group with children.
  auto isMarker = [](const hdx::QueryExpressionPtr& child) {
    void* group;
    if (!child->CastTo("QuerySearchExpressionGroup", &group)) return false;
    const auto* g = static_cast<QuerySearchExpressionGroup*>(group);
    return g->m_kind == QuerySearchExpressionGroup::kOr && g->m_children.empty();
  };
  // Only direct children are examined: the sequence's alternatives and markers, never the terms
  // inside an alternative.
  bool marked = false;
  for (const auto& child : sequence.m_children) marked = marked || isMarker(child);
  if (!marked) return;
  auto alternatives = std::make_shared<QuerySearchExpressionGroup>(QuerySearchExpressionGroup::kOr);
  // Children are moved out in order, and markers are dropped. {A1, marker, A2} becomes one OR
  // group {A1, A2}, which then replaces all of the sequence's children.
  for (auto& child : sequence.m_children)
    if (!isMarker(child)) alternatives->m_children.push_back(std::move(child));
  sequence.m_children.assign(1, alternatives);
}

// The status is copied either way, so after a failure the target keeps its old tree next to the
// new failure status.
bool QuerySearch(ParsedQuery& target, const wchar_t* text) {
  QueryParser parser(text);
  bool ok = parser.Parse(&target);
  target.m_status = parser.Status();
  return ok;
}

// Uses the string's own length, so the parse is not cut short at an embedded null character.
bool QuerySearch(ParsedQuery& target, const std::wstring& text) {
  QueryParser parser(text.c_str(), text.size());
  bool ok = parser.Parse(&target);
  target.m_status = parser.Status();
  return ok;
}

std::wstring QueryTextForParsing(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    // A CR followed by LF is consumed as one pair, so "a\r\nb" becomes "a b". Every position after
    // the break is one less than in the typed text.
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    out += (c == L'\r' || c == L'\n') ? L' ' : c;
  }
  return out;
}
