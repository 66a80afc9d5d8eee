/*
 * Converts query text to and from the escaped form of the "Content" value, and reads the older
 * form in which only CR LF pairs were encoded.
 */
#include "DB/QueryFileFormat.h"

#include "libfqx/text/fqx_string_helpers.h"

std::wstring EscapeQueryContent(const std::wstring& content) {
  std::wstring out;
  out.reserve(content.size() + 8);
  for (wchar_t c : content) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring UnescapeQueryContent(const std::wstring& value) {
  std::wstring out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const wchar_t c = value[i];
    // A lone backslash at the end, or one before any character other than a backslash, r or n, is
    // copied, and the next character is read on its own.
    if (c != L'\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const wchar_t next = value[i + 1];
    if (next == L'\\') {
      out += L'\\';
    } else if (next == L'r') {
      out += L'\r';
    } else if (next == L'n') {
      out += L'\n';
    } else {
      out += c;
      continue;
    }
    ++i;
  }
  return out;
}

std::wstring DecodeLegacyQueryContent(const std::wstring& value) {
  std::wstring out;
  fqx::ReplaceAll(value, L"\\r\\n", out, L"\r\n");
  return out;
}
