// File and text digests as lower-case hexadecimal text, the form items and
// documents keep. A file digest is empty when the file cannot be read to
// its end or `cancel` (null for none) turns true; callers take the empty
// text as "no digest". Reentrant: the scan digests several files at once.
#pragma once

#include <atomic>
#include <string>

// The four bytes of the CRC-32 value lowest first: stored catalogs hold it
// in this order (0x352441c2 is "c2412435").
std::wstring CalcFileCrc32(const std::wstring& path, const std::atomic<bool>* cancel = nullptr);
std::wstring CalcFileMd5(const std::wstring& path, const std::atomic<bool>* cancel = nullptr);
std::wstring CalcFileSha1(const std::wstring& path, const std::atomic<bool>* cancel = nullptr);
std::wstring CalcFileSha256(const std::wstring& path, const std::atomic<bool>* cancel = nullptr);
std::wstring CalcFileSha512(const std::wstring& path, const std::atomic<bool>* cancel = nullptr);

// MD5 of the text's UTF-16LE bytes without terminator (non-BMP characters
// as surrogate pairs): the document's password digest.
std::wstring CalcTextMd5(const std::wstring& text);
