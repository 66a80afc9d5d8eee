/*
 * Wraps the library's file and memory digests, widening their ASCII hexadecimal text to wide
 * strings. The file functions pass the cancel flag straight through. SHA-256 and SHA-512 share one
 * SHA-2 call chosen by bit length. The text digest hashes the text's UTF-16LE bytes.
 */
#include "util/DigestUtil.h"

#include <climits>

#include "libfqx/digest/fqx_digest.h"
#include "libfqx/text/fqx_convert.h"
#include "platform/utf16.h"

std::wstring CalcFileCrc32(const std::wstring& path, const std::atomic<bool>* cancel) {
  return fqx::AsciiToWide(fqx::GetFileCrc32(path.c_str(), cancel));
}

std::wstring CalcFileMd5(const std::wstring& path, const std::atomic<bool>* cancel) {
  return fqx::AsciiToWide(fqx::GetFileMd5(path.c_str(), cancel));
}

std::wstring CalcFileSha1(const std::wstring& path, const std::atomic<bool>* cancel) {
  return fqx::AsciiToWide(fqx::GetFileSha1(path.c_str(), cancel));
}

std::wstring CalcFileSha256(const std::wstring& path, const std::atomic<bool>* cancel) {
  // The second argument selects the SHA-2 variant by its digest length in bits.
  return fqx::AsciiToWide(fqx::GetFileSha2(path.c_str(), 256, cancel));
}

std::wstring CalcFileSha512(const std::wstring& path, const std::atomic<bool>* cancel) {
  return fqx::AsciiToWide(fqx::GetFileSha2(path.c_str(), 512, cancel));
}

std::wstring CalcTextMd5(const std::wstring& text) {
  const std::string bytes = platform::ToUtf16LeBytes(text);
  // The memory digest takes an int length; no password comes near it.
  if (bytes.size() > INT_MAX) return std::wstring();
  return fqx::AsciiToWide(fqx::GetMemoryMd5(bytes.data(), static_cast<int>(bytes.size())));
}
