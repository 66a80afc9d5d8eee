// Digests of files and memory blocks as lower-case hexadecimal text, the form
// the catalogs store. Every function is reentrant: each call has its own
// buffer and file, so the scan may digest several files at once.
//
// Only a regular file is read: a final symbolic link is not followed, and a
// FIFO or device is never opened. A file digest is the empty text when the
// file is not regular, cannot be opened or read to its end, or when `cancel`
// (checked between reads; null for none) becomes true: callers treat the
// empty text as a missing digest, never as the digest of the part that was
// read.
#pragma once

#include <atomic>
#include <string>

namespace fqx {

// CRC-32 (reflected polynomial 0xEDB88320) as the four bytes of the value
// lowest first: "123456789" gives "2639f4cb", not the usual "cbf43926".
// Catalogs store it this way, so the order stays.
std::string GetFileCrc32(const wchar_t* path, const std::atomic<bool>* cancel = nullptr);
std::string GetFileMd5(const wchar_t* path, const std::atomic<bool>* cancel = nullptr);
std::string GetFileSha1(const wchar_t* path, const std::atomic<bool>* cancel = nullptr);
// SHA-256, SHA-384 or SHA-512 for bits 256, 384, 512; any other size gives
// the empty text.
std::string GetFileSha2(const wchar_t* path, int bits, const std::atomic<bool>* cancel = nullptr);

// The digests GetFileDigests can compute; any combination.
enum FqxDigestKind : unsigned {
  kDigestCrc32 = 0x1,
  kDigestMd5 = 0x2,
  kDigestSha1 = 0x4,
  kDigestSha256 = 0x8,
  kDigestSha512 = 0x10,
};

// Each text in the form of the single-digest functions above (CRC-32 with
// its bytes lowest first); empty unless asked for and computed.
struct FqxFileDigests {
  std::string crc32;
  std::string md5;
  std::string sha1;
  std::string sha256;
  std::string sha512;
  // Why the file was not read: the errno of the open or read that failed.
  // 0 after success, after a cancel, and for what is no regular file (a
  // link, FIFO, device or socket), which is never read.
  int error = 0;
};

// One read pass over the file feeds every digest of `which`, so a file is
// read once however many digests are wanted. Only a regular file is read:
// a final symbolic link is not followed, and a FIFO or device is never
// opened for reading. False, with every text of `out` empty, when the file
// is not regular, cannot be opened or read to its end, or `cancel` turns
// true; `out->error` then tells a failed open or read.
bool GetFileDigests(const wchar_t* path, unsigned which, FqxFileDigests* out,
                    const std::atomic<bool>* cancel = nullptr);

// MD5 of `length` bytes at `data` (null allowed when the length is 0);
// the empty text for a negative length.
std::string GetMemoryMd5(const void* data, int length);

}  // namespace fqx
