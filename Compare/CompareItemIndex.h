// The items of a document that a file on disk can match, indexed once per
// comparison so that a file costs a look-up, not a pass over every item.
//
// Candidates are the items a pass over every catalog (in document order,
// each tree in pre-order) would test: every item but folders, archives
// included and their members left out. An item with a size is a candidate
// only for files of that size; one without a size for every file, but one
// that also has no digest can only match by name, so those are found by
// name. Items without size, digest or name can never match and are left out.
//
// The items must stay unchanged while the index lives. Reentrant once built.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

class HDXDoc;

namespace hdx {

class CatalogItem;

struct CompareCandidate {
  uint32_t ordinal = 0;  // position in the pass over every item
  uint32_t catalogId = 0;
  const CatalogItem* item = nullptr;
};

class CompareItemIndex {
 public:
  // `cancelled` (may be null) is polled while the document is walked; a
  // cancelled build leaves a part of the index.
  explicit CompareItemIndex(const HDXDoc* document, const std::function<bool()>& cancelled = {});

  // The candidates of a file of `size` named `name`, in the order of the
  // pass over every item, into `out` (cleared first). Returns the fqx digest
  // kinds they carry, the digests the file needs for them.
  unsigned Candidates(uint64_t size, std::wstring_view name, std::vector<CompareCandidate>* out) const;

  size_t ItemCount() const { return m_sized.size() + m_unsizedWithDigests.size() + m_unsizedNamed; }

 private:
  struct Sized {
    uint64_t size;
    CompareCandidate candidate;
  };

  std::vector<Sized> m_sized;  // by size, in pass order within a size
  std::vector<CompareCandidate> m_unsizedWithDigests;
  std::unordered_map<std::wstring_view, std::vector<CompareCandidate>> m_unsizedByName;
  size_t m_unsizedNamed = 0;
};

// The fqx digest kinds whose presence bits the item has.
unsigned ItemDigestKinds(const CatalogItem& item);

}  // namespace hdx
