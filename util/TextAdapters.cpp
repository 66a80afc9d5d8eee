/*
 * Wraps the fqx conversion and quoting routines so callers get std::wstring and std::string. Null
 * library results become empty texts through FromShared, and the std::wstring overloads pass an
 * explicit length rather than relying on a terminator.
 */
#include "util/TextAdapters.h"

#include <climits>

#include "libfqx/text/fqx_convert.h"
#include "libfqx/text/fqx_string_helpers.h"

namespace {

std::wstring FromShared(const fqx::SharedPtr<wchar_t>& text) {
  return text ? std::wstring(text.get()) : std::wstring();
}

// The library takes an int length; a longer text would wrap to "up to the
// NUL", so it is cut instead.
int ClampLength(size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

}  // namespace

std::wstring UnquoteText(const std::wstring& text) { return fqx::UnquoteW(text); }

std::wstring UnquoteUnescapeText(const std::wstring& text) {
  // Unquoting runs first, so only the inner text has its backslashes unescaped.
  return fqx::UnescapeBackslashes(fqx::UnquoteW(text));
}

std::wstring FormatThousands(const std::wstring& digits) { return fqx::AddThousandsSeparators(digits); }

std::wstring Utf8ToText(const char* bytes, int length) { return FromShared(fqx::Utf8ToWide(bytes, length)); }

std::wstring AnsiToWide(const char* text) { return FromShared(fqx::AnsiToWide(text)); }

std::wstring AnsiToWide(const std::string& text) { return FromShared(fqx::AnsiToWide(text)); }

std::string WideToAnsi(const wchar_t* text) { return fqx::ToStdString(fqx::WideToAnsi(text)); }

std::string WideToAnsi(const std::wstring& text) {
  // The size is passed instead of being left to the terminator, capped at INT_MAX by ClampLength.
  return fqx::ToStdString(fqx::WideToAnsi(text.data(), ClampLength(text.size())));
}

std::string TextToUtf8(const std::wstring& text) {
  return fqx::ToStdString(fqx::WideToUtf8(text.data(), ClampLength(text.size())));
}
