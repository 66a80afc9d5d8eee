// Two small text helpers of the shell functions. Reentrant.
#pragma once

#include <cstdint>
#include <string>

namespace fqx {

// Decimal, no grouping ("%I64d").
std::wstring Int64ToString(int64_t value);

// Cuts the path at its last "/": "/a/b" becomes "/a" and "/a/" becomes "/a"
// (so it is no parent of a path ending in "/"). The root stays: "/a" gives
// "/". False, and no change, for a path without "/".
bool RemoveLastPathComponent(std::wstring& path);

}  // namespace fqx
