// What one thread keeps while it evaluates a query over many targets:
// each REGEXP pattern and LIKE mask compiled once, with the thread's own
// match region, the path and archive state of the last folder seen, and
// room for texts that a property builds. One thread at a time; a walk over
// several threads gives each its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace libfqx_onig {
class Pattern;
class Region;
}  // namespace libfqx_onig

namespace hdx {
class CatalogFolder;
class CatalogItem;
class ShellWildcard;
}  // namespace hdx

// Compiles a REGEXP or IREGEXP (`ignoreCase`) value as queries run it:
// Ruby syntax over the whole text, NUL characters included.
bool CompileQueryPattern(libfqx_onig::Pattern& pattern, const std::wstring& text, bool ignoreCase);

class QueryRunState {
 public:
  QueryRunState();
  ~QueryRunState();
  QueryRunState(const QueryRunState&) = delete;
  QueryRunState& operator=(const QueryRunState&) = delete;

  // Whether the pattern is found in `text`, the pattern compiled at its
  // first use in this state. False for a pattern that does not compile.
  bool RegexpFinds(const std::wstring& pattern, bool ignoreCase, std::wstring_view text);
  // Whether the whole text matches the shell mask, compiled at first use.
  bool WildcardMatches(const std::wstring& mask, std::wstring_view text);

  // The item's path below its catalog root, names joined by "/", as
  // CatalogItem::GetPath gives it; valid until the next call.
  const std::wstring& ItemPath(const hdx::CatalogItem& item);
  // Whether an ancestor of the item is an archive.
  bool InsideArchive(const hdx::CatalogItem& item);

  // Room for one property text at a time.
  std::wstring& Buffer() { return m_buffer; }

 private:
  struct CompiledPattern;
  struct CompiledMask;

  // The last folder asked about: siblings come one after another in a walk.
  void RememberParent(const hdx::CatalogFolder* parent);

  std::vector<std::unique_ptr<CompiledPattern>> m_patterns;
  std::vector<std::unique_ptr<CompiledMask>> m_masks;
  const hdx::CatalogFolder* m_parent = nullptr;
  bool m_parentKnown = false;
  std::wstring m_parentPath;  // with a trailing "/" unless the parent is a root
  bool m_parentInsideArchive = false;  // the parent is an archive or lies in one
  std::wstring m_path;
  std::wstring m_buffer;
};
