// Conversions between the program's wide text and the byte texts of files
// and outside libraries: the ANSI code page (CP932) and UTF-8.
//
// Each conversion returns a NUL-terminated array from the allocation policy,
// or null for an empty input (and when memory runs out). Non-empty input
// always converts: bytes CP932 leaves undefined and invalid UTF-8 decode to
// stand-in characters, characters without a CP932 form encode as "?".
// A negative length means "up to the NUL", as -1 does for the Win32 calls.
// Every function here is reentrant.
#pragma once

#include <string>

#include "libfqx/core/fqx_shared_ptr.h"

namespace fqx {

SharedPtr<wchar_t> AnsiToWide(const char* text);
SharedPtr<wchar_t> AnsiToWide(const char* text, int length);
SharedPtr<wchar_t> AnsiToWide(const std::string& text);

SharedPtr<char> WideToAnsi(const wchar_t* text);
SharedPtr<char> WideToAnsi(const wchar_t* text, int length);

SharedPtr<char> WideToUtf8(const wchar_t* text);
SharedPtr<char> WideToUtf8(const wchar_t* text, int length);

SharedPtr<wchar_t> Utf8ToWide(const char* text);
SharedPtr<wchar_t> Utf8ToWide(const char* text, int length);
SharedPtr<wchar_t> Utf8ToWide(const std::string& text);

// Empty for a null pointer.
std::string ToStdString(const SharedPtr<char>& text);

// One character per byte, the byte taken as signed the way the Windows
// program widened it into one UTF-16 unit: 0x00-0x7F stay, 0x80-0xFF become
// U+FF80-U+FFFF. Stored digest and EXIF texts depend on exactly these values.
std::wstring AsciiToWide(const std::string& bytes);
// Replaces `out` with the widened `length` bytes at `bytes`.
void WidenBytes(unsigned length, std::wstring& out, const char* bytes);

// The low byte of every character; undoes AsciiToWide and WidenBytes.
std::string NarrowLowBytes(const std::wstring& text);

}  // namespace fqx
