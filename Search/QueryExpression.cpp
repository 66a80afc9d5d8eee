/*
 * Evaluates and prints the parsed query tree. Groups combine their children's results by AND or OR
 * and join their texts. Each leaf resolves its property name once, at construction, into a catalog
 * definition and an item definition, then tests a target through TestQueryProperty. CastTo is a
 * downcast checked by class name, which the parser uses to recognise group children.
 */
#include "Search/QueryExpression.h"

#include <cstring>

#include "Search/QueryProperties.h"

namespace hdx {

bool QuerySearchExpressionGroup::Evaluate(const QueryTarget& target) const {
  if (m_kind == kAnd) {
    for (const auto& child : m_children)
      if (!child->Evaluate(target)) return false;
    return true;
  }
  if (m_kind == kOr) {
    for (const auto& child : m_children)
      if (child->Evaluate(target)) return true;
    return false;
  }
  return true;
}

std::wstring QuerySearchExpressionGroup::ToString() const {
  std::wstring text = L"{";
  for (size_t i = 0; i < m_children.size(); ++i) {
    // The separator goes only between children, so an empty group prints "{}" and one child prints
    // "{a = 1}".
    if (i) text += m_kind == kOr ? L" | " : L" & ";
    text += m_children[i]->ToString();
  }
  return text + L"}";
}

// Only the exact class name matches, so asking a group for "QuerySearchExpression" fails and
// leaves `out` untouched.
bool QuerySearchExpressionGroup::CastTo(const char* className, void** out) {
  if (!className || std::strcmp(className, "QuerySearchExpressionGroup") != 0) return false;
  *out = this;
  return true;
}

QuerySearchExpression::QuerySearchExpression(QueryValue property, QueryOperator op, QueryValue value)
    : m_property(std::move(property)), m_value(std::move(value)), m_operator(op) {
  // Both lookups run because a leaf does not yet know whether it will test catalogs or items; a
  // name such as "$.Name" exists in both lists and resolves twice.
  if (m_property.IsString()) {
    m_catalogProperty = FindQueryCatalogProperty(m_property.ToText());
    m_itemProperty = FindQueryItemProperty(m_property.ToText());
  }
}

bool QuerySearchExpression::Evaluate(const QueryTarget& target) const {
  if (!m_property.IsString() || m_value.Type() == QueryValueType::None) return false;
  // When both pointers are set, the catalog is tested. A name unknown for the target's kind gives
  // false, not an error.
  if (target.catalog) return m_catalogProperty && TestQueryProperty(*m_catalogProperty, m_operator, m_value, target);
  if (target.item) return m_itemProperty && TestQueryProperty(*m_itemProperty, m_operator, m_value, target);
  return false;
}

std::wstring QuerySearchExpression::ToString() const {
  std::wstring text = m_property.Type() == QueryValueType::None ? L"nil " : m_property.Text();
  text += L' ';
  text += QueryOperatorText(m_operator);
  text += L' ';
  text += m_value.Type() == QueryValueType::None ? L"nil" : m_value.Text();
  return text;
}

bool QuerySearchExpression::CastTo(const char* className, void** out) {
  if (!className || std::strcmp(className, "QuerySearchExpression") != 0) return false;
  *out = this;
  return true;
}

}  // namespace hdx
