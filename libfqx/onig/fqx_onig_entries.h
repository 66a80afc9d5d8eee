// Private to the binding: typed access to the entry-point table and the lock
// around the library calls. Only here is Oniguruma's own header seen.
#pragma once

#include <oniguruma.h>

#include <mutex>

#include "libfqx/onig/fqx_onig_library.h"

namespace libfqx_onig::detail {

using InitFn = int (*)();
using InitializeFn = int (*)(OnigEncoding encodings[], int count);
using EndFn = int (*)();
using RegionNewFn = OnigRegion* (*)();
using RegionFreeFn = void (*)(OnigRegion* region, int free_self);
using RegionClearFn = void (*)(OnigRegion* region);
using SearchFn = int (*)(OnigRegex, const OnigUChar* str, const OnigUChar* end,
                         const OnigUChar* start, const OnigUChar* range,
                         OnigRegion* region, OnigOptionType option);
using NewFn = int (*)(OnigRegex* out, const OnigUChar* pattern,
                      const OnigUChar* pattern_end, OnigOptionType option,
                      OnigEncoding encoding, OnigSyntaxType* syntax,
                      OnigErrorInfo* error);
using FreeFn = void (*)(OnigRegex);

template <class Fn>
Fn Function(OnigEntry entry) {
  return reinterpret_cast<Fn>(EntryPoint(entry));
}

// Held around each onig_new, onig_free and onig_region_free call, one call
// at a time. Searches and region clears touch the caller's own region and
// read the compiled expression only: they run without it.
std::mutex& OnigLock();

}  // namespace libfqx_onig::detail
