// The path filter of a make-catalog run: the preset's include and exclude
// wildcard lists compiled once, tested on file names while the disk is
// walked, and on folder paths afterwards, when the finished tree is visited
// and the folders that fail are marked for removal.
//
// A pattern holding "/" is a path pattern: its backslashes become "/" and it
// gets a "*" on each side, so "/tmp/" matches every folder path containing
// "/tmp/". Any other pattern is a name pattern. Folder paths are tested in
// the form "/Data/Music/"; the root is never tested.
//
// Made, set up and used by one task on the engine's worker thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Catalog/CatalogItem.h"

struct MakeCatalogPreset;

namespace fqx {
class FqxWildcard;
}

namespace hdx {

class CMakeCatalogFilter : public CatalogItemTraverser {
 public:
  CMakeCatalogFilter();
  ~CMakeCatalogFilter() override;

  // Compiles the include patterns, then the exclude patterns, skipping
  // empty ones. False at the first pattern that does not compile; that
  // pattern, as the preset holds it, is then in FailedPattern(), and the
  // filter must not be used.
  bool Setup(const MakeCatalogPreset& preset);
  const std::wstring& FailedPattern() const { return m_failedPattern; }

  // Each test looks at the whole text. Without name (path) includes every
  // name (path) is included; without excludes nothing is excluded.
  bool IncludeName(const std::wstring& name) const;
  bool ExcludeName(const std::wstring& name) const;
  bool IncludePath(const std::wstring& path) const;
  bool ExcludePath(const std::wstring& path) const;
  // Included and not excluded.
  bool PassesName(const std::wstring& name) const { return IncludeName(name) && !ExcludeName(name); }
  bool HasNamePatterns() const { return m_hasNameIncludes || m_hasNameExcludes; }

  // Files are not looked at.
  void Visit(CatalogItem*) override {}
  // Marks a failing folder with ITEM_STATE_EXCLUDED; a passing one clears
  // that mark on all its ancestors. Failing folders are descended too.
  void VisitFolder(CatalogFolder* folder) override;

 private:
  struct Entry {
    std::shared_ptr<fqx::FqxWildcard> wildcard;
    int isPath = 0;
  };

  bool AddPattern(const std::wstring& pattern, bool include);
  static bool AnyMatches(const std::vector<Entry>& list, int isPath, const std::wstring& text);

  std::vector<Entry> m_includes;
  int m_hasNameIncludes = 0;
  int m_hasPathIncludes = 0;
  std::vector<Entry> m_excludes;
  int m_hasNameExcludes = 0;
  int m_hasPathExcludes = 0;
  std::wstring m_failedPattern;
};

// "/" between the names from below the catalog root, with "/" added in
// front and behind: the form folder paths are tested in. Empty for the root.
std::wstring FilterFolderPath(const CatalogItem& folder);

}  // namespace hdx
