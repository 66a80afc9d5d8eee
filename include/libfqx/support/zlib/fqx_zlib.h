// Restores a catalog document file: a plain header of given length copied as
// it is, then the zlib stream behind it inflated. Reentrant; each call has its
// own buffers and files. Bytes after the end of the zlib stream are ignored.
#pragma once

#include <cstdint>

#include "libfqx/io/fqx_stream.h"

namespace fqx {

// Results of InflateFile and InflateStream. On failure the destination holds
// what was written before it. Memory running out, zlib's own included, is
// thrown as std::bad_alloc, never told as a corrupt stream.
constexpr int kInflateDone = 0;
constexpr int kInflateNoSource = -2;           // the source did not open
constexpr int kInflateNoDestination = -3;      // the destination was not created
constexpr int kInflateWriteFailed = -4;        // inflated bytes could not be written
constexpr int kInflateZlibFailed = -5;         // corrupt or cut-short stream, or a zlib error
constexpr int kInflateHeaderReadFailed = -6;   // fewer than headerSize bytes, or headerSize <= 0
constexpr int kInflateHeaderWriteFailed = -7;  // the header could not be written
constexpr int kInflateTooLarge = -8;           // the output would pass its limit

// Replaces `destination` (created unshared) with the restored `source`
// (opened with shared read access). The output may take no more than
// fifteen sixteenths of the space free on the destination's file system:
// a crafted document fails instead of filling the disk.
int InflateFile(const wchar_t* source, const wchar_t* destination, int64_t headerSize);

// The same between streams, writing at most `limit` bytes (header included).
// The destination is flushed at the end; a write or flush that fails, or one
// that would pass the limit, ends the work.
int InflateStream(FqxXInputStream* source, FqxXOutputStream* destination, int64_t headerSize,
                  uint64_t limit);

}  // namespace fqx
