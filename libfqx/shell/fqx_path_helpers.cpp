/*
 * Formats integers and trims the last component from '/'-separated wide paths.
 */
#include "libfqx/shell/fqx_path_helpers.h"

namespace fqx {

std::wstring Int64ToString(int64_t value) { return std::to_wstring(value); }

bool RemoveLastPathComponent(std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  if (slash == std::wstring::npos) return false;
  // "/a" becomes "/", not empty.
  path.resize(slash == 0 ? 1 : slash);
  return true;
}

}  // namespace fqx
