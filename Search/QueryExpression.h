// The tree of a parsed query: AND and OR groups whose leaves test one
// property of an item or a catalog against a value.
//
// A tree is built by QueryParser and read only afterwards, so several
// threads may evaluate one tree at once, each with its own QueryRunState.
// Its depth is bounded by the parser (kMaxQueryDepth), which keeps the
// recursion of Evaluate, ToString and the release small.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Search/QueryOperator.h"
#include "Search/QueryValue.h"

class HDXDoc;
class QueryRunState;
struct QueryPropertyDef;

namespace hdx {
class Catalog;
class CatalogItem;
}  // namespace hdx

// What one evaluation tests: a catalog or an item (the other one null).
struct QueryTarget {
  const hdx::Catalog* catalog = nullptr;
  const hdx::CatalogItem* item = nullptr;
  // The document the catalogs belong to, for the category path; may be null.
  const HDXDoc* document = nullptr;
  // The evaluating thread's compiled patterns and caches; null compiles and
  // computes afresh for every test.
  QueryRunState* state = nullptr;
};

namespace hdx {

class IQuerySearchExpression {
 public:
  virtual ~IQuerySearchExpression() = default;
  virtual bool Evaluate(const QueryTarget& target) const = 0;
  virtual std::wstring ToString() const = 0;
  // True, with the node in `out`, when `className` is the node's class
  // name ("QuerySearchExpressionGroup" or "QuerySearchExpression").
  virtual bool CastTo(const char* className, void** out) = 0;
};

using QueryExpressionPtr = std::shared_ptr<IQuerySearchExpression>;

class QuerySearchExpressionGroup : public IQuerySearchExpression {
 public:
  static constexpr int kAnd = 0;
  static constexpr int kOr = 1;

  explicit QuerySearchExpressionGroup(int kind = kAnd) : m_kind(kind) {}

  // AND: true unless a child is false (true without children); OR: true
  // when a child is (false without children); both stop at the first child
  // that decides. Any other kind: true.
  bool Evaluate(const QueryTarget& target) const override;
  // "{", the children's texts joined by " & " (AND) or " | " (OR), "}".
  std::wstring ToString() const override;
  bool CastTo(const char* className, void** out) override;

  int m_kind;
  std::vector<QueryExpressionPtr> m_children;
};

class QuerySearchExpression : public IQuerySearchExpression {
 public:
  QuerySearchExpression(QueryValue property, QueryOperator op, QueryValue value);

  // False unless the property is a string and the value has a type; then
  // the property named by the property's text, read from the target and
  // compared by its kind (QueryProperties.h).
  bool Evaluate(const QueryTarget& target) const override;
  // The property's token ("nil " without one), a blank, the operator and a
  // blank, the value's token ("nil" without one).
  std::wstring ToString() const override;
  bool CastTo(const char* className, void** out) override;

  const QueryValue& Property() const { return m_property; }
  const QueryValue& Value() const { return m_value; }
  QueryOperator Operator() const { return m_operator; }

 private:
  QueryValue m_property;
  QueryValue m_value;
  QueryOperator m_operator;
  // Looked up once here instead of by name for every target; null when the
  // target kind has no property of that name.
  const ::QueryPropertyDef* m_catalogProperty = nullptr;
  const ::QueryPropertyDef* m_itemProperty = nullptr;
};

}  // namespace hdx
