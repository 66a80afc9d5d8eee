// What the search workers' panel messages carry beyond the message table:
// WM_APP_SEARCH_HIT brings a batch of hits, not one.
//
// WM_APP_SEARCH_HIT: wParam points to an array of lParam hit pointers, in
// the order of a sequential walk: hdx::CatalogItem* after a
// WM_APP_SEARCH_BEGIN whose lParam was 0, hdx::Catalog* after one whose
// lParam was 1. The array lives only while the handler runs, and the worker
// goes on when the Send returns: every receiver stores the hits before it
// returns. The pointers stay valid while the document is unchanged.
#pragma once

#include <cstddef>
#include <span>

#include "libfqx/thread/fqx_message_target.h"

namespace hdx {

inline fqx::MsgWParam HitBatchWParam(void* const* hits) { return reinterpret_cast<fqx::MsgWParam>(hits); }

// The batch a WM_APP_SEARCH_HIT carries; empty for a negative count.
inline std::span<void* const> HitBatchOf(fqx::MsgWParam wParam, fqx::MsgLParam lParam) {
  if (wParam == 0 || lParam <= 0) return {};
  return {reinterpret_cast<void* const*>(wParam), static_cast<size_t>(lParam)};
}

}  // namespace hdx
