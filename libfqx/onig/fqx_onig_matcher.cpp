/*
 * Finds successive matches of a compiled expression in a NUL-terminated wide string, one per Find
 * call, using a region the matcher owns. Offsets come back in bytes and are turned into wchar_t
 * indexes. The position moves past each match, and by one character after an empty match, so a
 * loop over Find always ends.
 */
#include <cwchar>

#include "libfqx/onig/fqx_onig_entries.h"
#include "libfqx/onig/fqx_onig_pattern.h"

namespace libfqx_onig {

Matcher::Matcher(void* regex, const wchar_t* text)
    : m_regex(regex),
      m_start(text),
      m_end(text ? text + std::wcslen(text) : text),
      m_current(text),
      m_lastSearch(text) {
  // With the entry missing, the region stays null and every Find reports no match.
  if (auto regionNew = detail::Function<detail::RegionNewFn>(OnigEntry::kRegionNew))
    m_region = regionNew();
}

Matcher::~Matcher() {
  if (!m_region) return;
  if (auto regionFree = detail::Function<detail::RegionFreeFn>(OnigEntry::kRegionFree)) {
    std::lock_guard<std::mutex> guard(detail::OnigLock());
    regionFree(static_cast<OnigRegion*>(m_region), 1);
  }
}

bool Matcher::Find() {
  if (m_current == m_end) return false;
  m_lastSearch = m_current;
  auto* region = static_cast<OnigRegion*>(m_region);
  if (m_matched) {
    if (auto regionClear = detail::Function<detail::RegionClearFn>(OnigEntry::kRegionClear))
      regionClear(region);
    m_matched = false;
  }

  int result = ONIG_MISMATCH;
  auto search = detail::Function<detail::SearchFn>(OnigEntry::kSearch);
  // Without a region the match could not be read back: count it as none.
  if (search && m_regex && region) {
    const auto* start = reinterpret_cast<const OnigUChar*>(m_start);
    const auto* end = reinterpret_cast<const OnigUChar*>(m_end);
    result = search(static_cast<OnigRegex>(m_regex), start, end,
                    reinterpret_cast<const OnigUChar*>(m_current), end, region,
                    ONIG_OPTION_NONE);
  }
  // A failed search, a missing region or offsets outside the text all end the iteration by moving
  // to the end.
  const size_t length = static_cast<size_t>(m_end - m_start);
  if (result < 0 || region->num_regs < 1 || region->beg[0] < 0 ||
      region->end[0] < region->beg[0] ||
      static_cast<size_t>(region->end[0]) / sizeof(wchar_t) > length) {
    m_current = m_end;
    return false;
  }

  m_matchStart = static_cast<size_t>(region->beg[0]) / sizeof(wchar_t);
  m_matchEnd = static_cast<size_t>(region->end[0]) / sizeof(wchar_t);
  const size_t current = static_cast<size_t>(m_current - m_start);
  // At index 3, an empty match 3..3 moves the position to 4, and a match 3..7 moves it to 7.
  m_current = m_matchEnd == current ? m_current + 1 : m_start + m_matchEnd;
  m_matched = true;
  return true;
}

}  // namespace libfqx_onig
