// The names the program calls itself and its maker by; folder and file
// names are formed from them (the settings file "Harrowdex.ini", the
// settings folder "Fernquill/Harrowdex").
#pragma once

namespace libfqx_app {

inline constexpr wchar_t kProductName[] = L"Harrowdex";
inline constexpr wchar_t kCompanyName[] = L"Fernquill";

}  // namespace libfqx_app
