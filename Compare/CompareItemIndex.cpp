/*
 * Builds the candidate index with one pre-order walk over every catalog's tree, numbering each
 * non-folder item by its place in that walk. Items with a size are then sorted by size. Candidates
 * gathers three runs: the items of the file's size, every unsized item with digests, and the
 * unsized named items of the file's name. It then merges the runs by number, so the result follows
 * walk order.
 */
#include "Compare/CompareItemIndex.h"

#include <algorithm>

#include "Catalog/HDXDoc.h"
#include "libfqx/digest/fqx_digest.h"

namespace hdx {
namespace {

constexpr uint32_t kDigestProperties =
    ITEM_PROP_CRC32 | ITEM_PROP_MD5 | ITEM_PROP_SHA1 | ITEM_PROP_SHA256 | ITEM_PROP_SHA512;

// Merges the sorted runs of `out` that start at the given offsets.
void MergeRuns(std::vector<CompareCandidate>* out, size_t second, size_t third) {
  // Each run is already in ordinal order. The first merge joins runs one and two, the second joins
  // that with run three: [2,7] [0,5] [3] gives [0,2,5,7], then [0,2,3,5,7].
  auto byOrdinal = [](const CompareCandidate& a, const CompareCandidate& b) { return a.ordinal < b.ordinal; };
  std::inplace_merge(out->begin(), out->begin() + second, out->begin() + third, byOrdinal);
  std::inplace_merge(out->begin(), out->begin() + third, out->end(), byOrdinal);
}

}  // namespace

unsigned ItemDigestKinds(const CatalogItem& item) {
  const uint32_t p = item.m_properties;
  unsigned kinds = 0;
  if (p & ITEM_PROP_CRC32) kinds |= fqx::kDigestCrc32;
  if (p & ITEM_PROP_MD5) kinds |= fqx::kDigestMd5;
  if (p & ITEM_PROP_SHA1) kinds |= fqx::kDigestSha1;
  if (p & ITEM_PROP_SHA256) kinds |= fqx::kDigestSha256;
  if (p & ITEM_PROP_SHA512) kinds |= fqx::kDigestSha512;
  return kinds;
}

CompareItemIndex::CompareItemIndex(const HDXDoc* document, const std::function<bool()>& cancelled) {
  if (!document) return;
  uint32_t ordinal = 0;
  std::vector<std::pair<const CatalogFolder*, size_t>> stack;
  for (const CatalogPtr& catalog : document->m_catalogs) {
    // The cancel is polled once per catalog, so a catalog whose walk has started is indexed fully.
    if (!catalog || !catalog->GetRootFolder()) continue;
    if (cancelled && cancelled()) break;
    stack.assign(1, {catalog->GetRootFolder().get(), 0});
    while (!stack.empty()) {
      auto& [folder, next] = stack.back();
      if (next == folder->Children().size()) {
        stack.pop_back();
        continue;
      }
      const CatalogItem* item = folder->Children()[next++].get();
      // A folder item that is not a CatalogFolder is skipped with anything below it.
      if (!item) continue;
      if (item->m_kind == ITEM_KIND_FOLDER) {
        if (const auto* sub = dynamic_cast<const CatalogFolder*>(item)) stack.push_back({sub, 0});
        continue;
      }
      // The ordinal advances for every non-folder item, including those that go into no list, so
      // ordinals can skip values; only their order is used.
      const CompareCandidate candidate{ordinal++, catalog->m_id, item};
      // Size wins: an item with a size goes only to m_sized, whatever else it carries.
      if (item->m_properties & ITEM_PROP_SIZE) {
        m_sized.push_back({item->m_size, candidate});
      } else if (item->m_properties & kDigestProperties) {
        m_unsizedWithDigests.push_back(candidate);
      } else if (item->m_properties & ITEM_PROP_NAME) {
        // The key views the item's own name, which is why the items must not change while the
        // index lives.
        m_unsizedByName[item->m_name].push_back(candidate);
        ++m_unsizedNamed;
      }
    }
  }
  // A stable sort keeps walk order among equal sizes, which the merge in Candidates relies on.
  std::stable_sort(m_sized.begin(), m_sized.end(), [](const Sized& a, const Sized& b) { return a.size < b.size; });
}

unsigned CompareItemIndex::Candidates(uint64_t size, std::wstring_view name,
                                      std::vector<CompareCandidate>* out) const {
  out->clear();
  unsigned kinds = 0;
  // With sizes [10, 10, 20] and size 10 this finds the first 10, and the loop takes both.
  auto first = std::lower_bound(m_sized.begin(), m_sized.end(), size,
                                [](const Sized& s, uint64_t value) { return s.size < value; });
  for (; first != m_sized.end() && first->size == size; ++first) {
    out->push_back(first->candidate);
    kinds |= ItemDigestKinds(*first->candidate.item);
  }
  const size_t second = out->size();
  for (const CompareCandidate& c : m_unsizedWithDigests) {
    out->push_back(c);
    kinds |= ItemDigestKinds(*c.item);
  }
  const size_t third = out->size();
  if (auto named = m_unsizedByName.find(name); named != m_unsizedByName.end())
    out->insert(out->end(), named->second.begin(), named->second.end());
  MergeRuns(out, second, third);
  // Name-only items add no kinds, since by construction they carry no digest.
  return kinds;
}

}  // namespace hdx
