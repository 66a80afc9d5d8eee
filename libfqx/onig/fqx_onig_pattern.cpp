/*
 * Compiles wide-string patterns as UTF-32LE, with Ruby syntax by default, keeping the compiled
 * expression and a copy of its text. It hands out matchers or runs single searches into a caller's
 * Region. Compiling and freeing hold the shared library lock and searches do not. Compile frees
 * any previous expression first, so after a failed Compile the pattern is empty and CreateMatcher
 * returns null.
 */
#include "libfqx/onig/fqx_onig_pattern.h"

#include <bit>
#include <cwchar>

#include "libfqx/onig/fqx_onig_entries.h"

namespace libfqx_onig {

// Text goes to the library as UTF-32LE straight from wchar_t memory.
static_assert(sizeof(wchar_t) == 4 && std::endian::native == std::endian::little);

// Null while the library is not loaded, which makes Compile fail.
const void* DefaultEncoding() { return EntryPoint(OnigEntry::kEncodingUtf32Le); }

const void* RubySyntax() { return EntryPoint(OnigEntry::kSyntaxRuby); }

Pattern::Pattern(const wchar_t* text, unsigned options) {
  if (text)
    Compile(text, text + std::wcslen(text), DefaultEncoding(), RubySyntax(), options);
}

Pattern::~Pattern() { Free(); }

bool Pattern::Compile(const wchar_t* first, const wchar_t* last, const void* encoding,
                      const void* syntax, unsigned options) {
  Free();
  // An empty range is allowed; a null encoding or syntax, as when the library is not loaded,
  // fails.
  if (!first || !last || last < first || !encoding || !syntax) return false;
  auto onigNew = detail::Function<detail::NewFn>(OnigEntry::kNew);
  if (!onigNew) return false;
  OnigRegex regex = nullptr;
  OnigErrorInfo error{};
  int result;
  {
    std::lock_guard<std::mutex> guard(detail::OnigLock());
    result = onigNew(&regex, reinterpret_cast<const OnigUChar*>(first),
                     reinterpret_cast<const OnigUChar*>(last), options,
                     static_cast<OnigEncoding>(const_cast<void*>(encoding)),
                     static_cast<OnigSyntaxType*>(const_cast<void*>(syntax)), &error);
  }
  // On failure the library has freed the half-built expression itself.
  if (result != ONIG_NORMAL || !regex) return false;
  m_regex = regex;
  m_text.assign(first, last);
  return true;
}

void Pattern::Free() {
  if (m_regex) {
    if (auto onigFree = detail::Function<detail::FreeFn>(OnigEntry::kFree)) {
      std::lock_guard<std::mutex> guard(detail::OnigLock());
      onigFree(static_cast<OnigRegex>(m_regex));
    }
    // The pointer is cleared even when onig_free is missing, so nothing is freed twice.
    m_regex = nullptr;
  }
  m_text.clear();
}

std::shared_ptr<Matcher> Pattern::CreateMatcher(const wchar_t* text) const {
  if (!m_regex) return nullptr;
  // The matcher keeps the raw expression pointer, so the pattern must outlive it and must not be
  // recompiled or freed while it is in use.
  return std::make_shared<Matcher>(m_regex, text);
}

}  // namespace libfqx_onig

namespace libfqx_onig {

Region::Region() {
  if (auto regionNew = detail::Function<detail::RegionNewFn>(OnigEntry::kRegionNew)) m_region = regionNew();
}

Region::~Region() {
  if (!m_region) return;
  if (auto regionFree = detail::Function<detail::RegionFreeFn>(OnigEntry::kRegionFree)) {
    std::lock_guard<std::mutex> guard(detail::OnigLock());
    regionFree(static_cast<OnigRegion*>(m_region), 1);
  }
}

bool Pattern::Search(const wchar_t* first, const wchar_t* last, Region& region) const {
  auto search = detail::Function<detail::SearchFn>(OnigEntry::kSearch);
  auto* onigRegion = static_cast<OnigRegion*>(region.m_region);
  // A null range start, last before first, an empty pattern or a missing region all fail.
  if (!m_regex || !search || !onigRegion || !first || last < first) return false;
  const auto* start = reinterpret_cast<const OnigUChar*>(first);
  const auto* end = reinterpret_cast<const OnigUChar*>(last);
  // The region keeps its room from search to search; the library resets it.
  const int result =
      search(static_cast<OnigRegex>(m_regex), start, end, start, end, onigRegion, ONIG_OPTION_NONE);
  const size_t length = static_cast<size_t>(last - first);
  // Offsets are bytes: a match of characters 2..5 reads beg 8 and end 20 and is stored as 2 and 5.
  if (result < 0 || onigRegion->num_regs < 1 || onigRegion->beg[0] < 0 ||
      onigRegion->end[0] < onigRegion->beg[0] ||
      static_cast<size_t>(onigRegion->end[0]) / sizeof(wchar_t) > length)
    return false;
  region.m_matchStart = static_cast<size_t>(onigRegion->beg[0]) / sizeof(wchar_t);
  region.m_matchEnd = static_cast<size_t>(onigRegion->end[0]) / sizeof(wchar_t);
  return true;
}

}  // namespace libfqx_onig
