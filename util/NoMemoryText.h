// What the program says when memory ran out, wherever a job ends by it.
#pragma once

namespace hdx {

inline constexpr wchar_t kNoMemoryText[] = L"メモリが足りません";

}  // namespace hdx
