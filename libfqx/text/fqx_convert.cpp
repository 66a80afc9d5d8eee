/*
 * Converts between wide text and CP932 or UTF-8, returning null-terminated copies in blocks from
 * FqxPolicy::Alloc held by SharedPtr. It also widens bytes one for one and narrows characters to
 * their low byte. Null or empty input, empty output and a failed allocation all give an empty
 * SharedPtr. A negative length means the input is null-terminated.
 */
#include "libfqx/text/fqx_convert.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/codepage.h"

namespace fqx {
namespace {

// Copies a converted text into a policy block with its terminator.
template <class Char>
SharedPtr<Char> ToPolicyArray(const std::basic_string<Char>& text) {
  // Empty converted text also gives an empty pointer rather than a block holding only the
  // terminator.
  if (text.empty()) return SharedPtr<Char>();
  auto* block = static_cast<Char*>(FqxPolicy::Alloc(sizeof(Char) * (text.size() + 1)));
  if (!block) return SharedPtr<Char>();
  std::memcpy(block, text.data(), sizeof(Char) * text.size());
  block[text.size()] = Char();
  return SharedPtr<Char>(block);
}

// A non-negative length takes exactly that many bytes, embedded zeros included.
std::string_view Bytes(const char* text, int length) {
  if (!text) return {};
  if (length < 0) return std::string_view(text);
  return std::string_view(text, static_cast<size_t>(length));
}

std::wstring_view Chars(const wchar_t* text, int length) {
  if (!text) return {};
  if (length < 0) return std::wstring_view(text);
  return std::wstring_view(text, static_cast<size_t>(length));
}

// Bytes 0x00 to 0x7F map to themselves and 0x80 to 0xFF to 0xFF80 to 0xFFFF, e.g. 0xE9 becomes
// 0xFFE9, not U+00E9.
wchar_t WidenByte(char byte) {
  // Sign extension confined to 16 bits: a 32-bit wchar_t must not become
  // 0xFFFFFF80, which is no character at all.
  return static_cast<wchar_t>(static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(byte))));
}

}  // namespace

SharedPtr<wchar_t> AnsiToWide(const char* text) { return AnsiToWide(text, -1); }

SharedPtr<wchar_t> AnsiToWide(const char* text, int length) {
  std::string_view bytes = Bytes(text, length);
  if (bytes.empty()) return SharedPtr<wchar_t>();
  return ToPolicyArray(platform::Cp932ToWide(bytes));
}

SharedPtr<wchar_t> AnsiToWide(const std::string& text) {
  if (text.empty()) return SharedPtr<wchar_t>();
  return ToPolicyArray(platform::Cp932ToWide(text));
}

SharedPtr<char> WideToAnsi(const wchar_t* text) { return WideToAnsi(text, -1); }

SharedPtr<char> WideToAnsi(const wchar_t* text, int length) {
  std::wstring_view chars = Chars(text, length);
  if (chars.empty()) return SharedPtr<char>();
  return ToPolicyArray(platform::WideToCp932(chars));
}

SharedPtr<char> WideToUtf8(const wchar_t* text) { return WideToUtf8(text, -1); }

SharedPtr<char> WideToUtf8(const wchar_t* text, int length) {
  std::wstring_view chars = Chars(text, length);
  if (chars.empty()) return SharedPtr<char>();
  return ToPolicyArray(platform::WideToUtf8Lossy(chars));
}

SharedPtr<wchar_t> Utf8ToWide(const char* text) { return Utf8ToWide(text, -1); }

SharedPtr<wchar_t> Utf8ToWide(const char* text, int length) {
  std::string_view bytes = Bytes(text, length);
  if (bytes.empty()) return SharedPtr<wchar_t>();
  return ToPolicyArray(platform::Utf8ToWideLossy(bytes));
}

SharedPtr<wchar_t> Utf8ToWide(const std::string& text) {
  if (text.empty()) return SharedPtr<wchar_t>();
  return ToPolicyArray(platform::Utf8ToWideLossy(text));
}

// A null pointer gives an empty string.
std::string ToStdString(const SharedPtr<char>& text) {
  return text ? std::string(text.get()) : std::string();
}

// Widens each byte through WidenByte without decoding any code page.
std::wstring AsciiToWide(const std::string& bytes) {
  std::wstring out;
  WidenBytes(static_cast<unsigned>(bytes.size()), out, bytes.data());
  return out;
}

// Reads exactly length bytes; null bytes leave out empty whatever the length.
void WidenBytes(unsigned length, std::wstring& out, const char* bytes) {
  out.clear();
  if (!bytes) return;
  out.reserve(length);
  for (unsigned i = 0; i < length; ++i) out.push_back(WidenByte(bytes[i]));
}

// Keeps only the low 8 bits of each character, so 0xFFE9 becomes 0xE9 and this undoes WidenBytes.
std::string NarrowLowBytes(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(static_cast<char>(static_cast<unsigned char>(c & 0xFF)));
  return out;
}

}  // namespace fqx
