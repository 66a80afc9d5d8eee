#include "libfqx/text/fqx_format.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <memory>

#include "libfqx/core/fqx_policy.h"
#include "platform/codepage.h"

namespace fqx {
namespace {

// The size prefix of one directive, as the Windows formatter reads it.
enum class SizePrefix { kNone, kChar, kShort, kLong, kLongLong, kInt32, kInt64, kSizeT, kWide, kLongDouble, kOther };

SizePrefix ReadSizePrefix(const wchar_t*& p) {
  auto take = [&p](const wchar_t* prefix) {
    size_t n = std::wcslen(prefix);
    if (std::wcsncmp(p, prefix, n) != 0) return false;
    p += n;
    return true;
  };
  if (take(L"I64")) return SizePrefix::kInt64;
  if (take(L"I32")) return SizePrefix::kInt32;
  if (take(L"I")) return SizePrefix::kSizeT;
  if (take(L"ll")) return SizePrefix::kLongLong;
  if (take(L"l")) return SizePrefix::kLong;
  if (take(L"hh")) return SizePrefix::kChar;
  if (take(L"h")) return SizePrefix::kShort;
  if (take(L"w")) return SizePrefix::kWide;
  if (take(L"L")) return SizePrefix::kLongDouble;
  if (*p == L'z' || *p == L'j' || *p == L't') {
    ++p;
    return SizePrefix::kOther;
  }
  return SizePrefix::kNone;
}

// The glibc size prefix and conversion for one Windows directive; false when
// the combination is not one we translate (the directive is then copied).
bool TranslateConversion(SizePrefix size, wchar_t conv, std::wstring& out) {
  switch (conv) {
    case L'd': case L'i': case L'o': case L'u': case L'x': case L'X':
      switch (size) {
        case SizePrefix::kNone:
        case SizePrefix::kLong:  // long is 32 bits on Windows
        case SizePrefix::kInt32: out = L""; break;
        case SizePrefix::kChar: out = L"hh"; break;
        case SizePrefix::kShort: out = L"h"; break;
        case SizePrefix::kLongLong:
        case SizePrefix::kInt64: out = L"ll"; break;
        case SizePrefix::kSizeT: out = L"z"; break;
        default: return false;
      }
      break;
    case L's':
    case L'c':
      // Unmarked strings and characters are wide in a wide format.
      if (size == SizePrefix::kShort) out = L"";
      else if (size == SizePrefix::kNone || size == SizePrefix::kLong || size == SizePrefix::kWide) out = L"l";
      else return false;
      break;
    case L'S':
    case L'C':
      // The opposite width: narrow in a wide format.
      if (size == SizePrefix::kNone || size == SizePrefix::kShort) out = L"";
      else if (size == SizePrefix::kLong || size == SizePrefix::kWide) out = L"l";
      else return false;
      conv = conv == L'S' ? L's' : L'c';
      break;
    case L'a': case L'A': case L'e': case L'E': case L'f': case L'F': case L'g': case L'G':
      // long double is double on Windows.
      if (size != SizePrefix::kNone && size != SizePrefix::kLong && size != SizePrefix::kLongDouble) return false;
      out = L"";
      break;
    case L'p':
      if (size != SizePrefix::kNone) return false;
      out = L"";
      break;
    default:
      return false;
  }
  out.push_back(conv);
  return true;
}

bool IsTruncation(int err) {
  // glibc reports a full buffer as -1 with errno untouched.
  return err == 0 || err == ERANGE || err == E2BIG;
}

constexpr size_t kFormatStringFirstChars = 1024;

}  // namespace

std::wstring TranslateWindowsFormat(const wchar_t* format) {
  std::wstring out;
  if (!format) return out;
  const wchar_t* p = format;
  while (*p) {
    if (*p != L'%') {
      out.push_back(*p++);
      continue;
    }
    const wchar_t* start = p++;
    if (*p == L'%') {
      out += L"%%";
      ++p;
      continue;
    }
    // Flags, width, precision and a positional index pass unchanged.
    while (*p && std::wcschr(L"-+ #0'123456789*$.", *p)) ++p;
    const wchar_t* sizeStart = p;
    SizePrefix size = ReadSizePrefix(p);
    if (!*p) {
      out.append(start, p);
      break;
    }
    wchar_t conv = *p++;
    std::wstring tail;
    if (TranslateConversion(size, conv, tail)) {
      out.append(start, sizeStart);
      out += tail;
    } else {
      out.append(start, p);
    }
  }
  return out;
}

std::wstring FormatStringV(const wchar_t* format, va_list args) {
  if (!format) return std::wstring();
  const std::wstring translated = TranslateWindowsFormat(format);
  size_t size = kFormatStringFirstChars;
  for (;;) {
    std::unique_ptr<wchar_t, FqxPolicy::CoreMemFree> buffer(
        static_cast<wchar_t*>(FqxPolicy::Alloc(size * sizeof(wchar_t))));
    if (!buffer) return std::wstring();
    va_list copy;
    va_copy(copy, args);
    errno = 0;
    int n = std::vswprintf(buffer.get(), size, translated.c_str(), copy);
    int err = errno;
    va_end(copy);
    if (n >= 0) return std::wstring(buffer.get(), static_cast<size_t>(n));
    // Any other failure (an unconvertible narrow string, a broken format)
    // would fail again at every size.
    if (!IsTruncation(err)) return std::wstring();
    if (size >= kFormatStringMaxChars) return std::wstring(buffer.get(), size - 1);
    size = std::min(size * 2, kFormatStringMaxChars);
  }
}

std::wstring FormatString(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::wstring text = FormatStringV(format, args);
  va_end(args);
  return text;
}

const wchar_t* FormatStatic(const wchar_t* format, ...) {
  // One buffer per thread: workers format their own texts without racing.
  thread_local wchar_t t_buffer[kFormatStaticChars];
  if (!format) return t_buffer;
  const std::wstring translated = TranslateWindowsFormat(format);
  va_list args;
  va_start(args, format);
  errno = 0;
  int n = std::vswprintf(t_buffer, kFormatStaticChars, translated.c_str(), args);
  int err = errno;
  va_end(args);
  if (n < 0) {
    // A cut text is left unterminated by glibc.
    if (IsTruncation(err))
      t_buffer[kFormatStaticChars - 1] = L'\0';
    else
      t_buffer[0] = L'\0';
  }
  return t_buffer;
}

std::wstring FormatSystemMessage(unsigned error) {
  // 0 is no error: its text, "Success", would be a failure's reason.
  if (error == 0 || error > static_cast<unsigned>(INT_MAX)) return std::wstring();
  const int code = static_cast<int>(error);
  // glibc names every errno value it knows and no other.
  if (!strerrorname_np(code)) return std::wstring();
  char buffer[256];
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return platform::Utf8ToWideLossy(text ? text : "");
}

}  // namespace fqx
