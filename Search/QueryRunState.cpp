/*
 * Keeps the caches of one query run. Each distinct REGEXP pattern (per case flag) and each LIKE
 * mask is compiled at its first use and kept for the life of the state; later uses find it again
 * by a linear search on its text. ItemPath and InsideArchive both go through RememberParent, so
 * items that share a parent reuse one computed path prefix and archive flag.
 */
#include "Search/QueryRunState.h"

#include "Catalog/CatalogItem.h"
#include "Search/ShellWildcard.h"
#include "libfqx/onig/fqx_onig_pattern.h"

// Begin and end pointers are passed, so embedded NUL characters are part of the pattern; the
// option is ignore-case or none.
bool CompileQueryPattern(libfqx_onig::Pattern& pattern, const std::wstring& text, bool ignoreCase) {
  return pattern.Compile(text.data(), text.data() + text.size(), libfqx_onig::DefaultEncoding(),
                         libfqx_onig::RubySyntax(),
                         ignoreCase ? libfqx_onig::kOptionIgnoreCase : libfqx_onig::kOptionNone);
}

struct QueryRunState::CompiledPattern {
  CompiledPattern(const std::wstring& text, bool ignoreCase)
      : text(text), ignoreCase(ignoreCase), pattern(nullptr, libfqx_onig::kOptionNone) {
    // The compile result is not kept; a pattern that fails stays uncompiled and is still cached,
    // so it is not compiled again on every call.
    CompileQueryPattern(pattern, text, ignoreCase);
  }
  std::wstring text;
  bool ignoreCase;
  libfqx_onig::Pattern pattern;
  // One region per pattern, reused by every search with it.
  libfqx_onig::Region region;
};

struct QueryRunState::CompiledMask {
  explicit CompiledMask(const std::wstring& text) : text(text) { wildcard.Compile(text); }
  std::wstring text;
  hdx::ShellWildcard wildcard;
};

QueryRunState::QueryRunState() = default;
QueryRunState::~QueryRunState() = default;

bool QueryRunState::RegexpFinds(const std::wstring& pattern, bool ignoreCase, std::wstring_view text) {
  CompiledPattern* compiled = nullptr;
  for (const auto& p : m_patterns)
    if (p->ignoreCase == ignoreCase && p->text == pattern) compiled = p.get();
  if (!compiled) {
    m_patterns.push_back(std::make_unique<CompiledPattern>(pattern, ignoreCase));
    compiled = m_patterns.back().get();
  }
  // An empty text is false before any search, even for a pattern that could match an empty string.
  if (text.empty() || !compiled->pattern.IsCompiled()) return false;
  return compiled->pattern.Search(text.data(), text.data() + text.size(), compiled->region);
}

bool QueryRunState::WildcardMatches(const std::wstring& mask, std::wstring_view text) {
  CompiledMask* compiled = nullptr;
  for (const auto& m : m_masks)
    if (m->text == mask) compiled = m.get();
  if (!compiled) {
    m_masks.push_back(std::make_unique<CompiledMask>(mask));
    compiled = m_masks.back().get();
  }
  return compiled->wildcard.Match(text);
}

void QueryRunState::RememberParent(const hdx::CatalogFolder* parent) {
  // m_parentKnown separates the first call from a cached null parent, so detached items are cached
  // too.
  if (m_parentKnown && parent == m_parent) return;
  m_parent = parent;
  m_parentKnown = true;
  // Below a root (or a detached item) the path is the name alone.
  if (!parent || parent->m_id == 0)
    m_parentPath.clear();
  else
    m_parentPath = parent->GetPath(L'/') + L'/';
  m_parentInsideArchive = parent && (parent->m_kind == hdx::ITEM_KIND_ARCHIVE || parent->HasArchiveAncestor());
}

const std::wstring& QueryRunState::ItemPath(const hdx::CatalogItem& item) {
  RememberParent(item.m_parent);
  m_path.assign(m_parentPath);
  // Without the name bit, the path is the parent prefix alone, with its trailing "/".
  if (item.m_properties & hdx::ITEM_PROP_NAME) m_path += item.m_name;
  return m_path;
}

bool QueryRunState::InsideArchive(const hdx::CatalogItem& item) {
  RememberParent(item.m_parent);
  return m_parentInsideArchive;
}
