// The shell's byte-size text (as Windows shows sizes in Japanese): below
// 1 KB "<n> バイト", else three significant digits, truncated, with KB, MB,
// GB, TB, PB or EB.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

std::wstring FormatByteSize(uint64_t bytes);

}  // namespace platform
