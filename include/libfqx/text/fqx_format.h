// printf-style formatting with the Windows meaning of the program's own
// format texts, and the system's message for an error code.
//
// Formats are written as for the Windows wide formatter: %s and %c take a
// wide string and character, %S and %C (and %hs, %hc) narrow ones, %ws and
// %wc wide ones; %I64d/%I64u/%I64x take 64-bit values, %I32 32-bit ones and
// %I a size_t; l on an integer means 32 bits and L on a floating conversion
// means double, as with the Windows compiler. Narrow string arguments are
// read in the LC_CTYPE encoding (UTF-8 once the program has set it).
#pragma once

#include <cstdarg>
#include <string>

namespace fqx {

// The glibc format that means what `format` means on Windows. Directives it
// does not know are copied unchanged.
std::wstring TranslateWindowsFormat(const wchar_t* format);

// The formatted text, any length up to kFormatStringMaxChars characters
// (longer output is cut there). Empty for a null or broken format, when an
// argument cannot be converted (a narrow string not valid in the current
// encoding) and when memory runs out.
std::wstring FormatString(const wchar_t* format, ...);
std::wstring FormatStringV(const wchar_t* format, va_list args);

inline constexpr size_t kFormatStringMaxChars = size_t{16} * 1024 * 1024;

// Formats into a 4096-character buffer of the calling thread (longer output
// is cut) and returns it; the text stays valid until the thread's next call.
// A null format returns the previous text.
const wchar_t* FormatStatic(const wchar_t* format, ...);

inline constexpr size_t kFormatStaticChars = 4096;

// The system's text for an error code (the program's error codes are errno
// values); empty when the code has none, 0 (no error) included.
std::wstring FormatSystemMessage(unsigned error);

}  // namespace fqx
