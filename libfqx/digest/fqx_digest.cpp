#include "libfqx/digest/fqx_digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "libfqx/digest/fqx_block_fan_out.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/text/fqx_hex.h"
#include "platform/posix_file.h"

namespace fqx {
namespace {

// Large reads keep the syscall count low on big files; small files get a
// smaller block so the scan does not touch a full buffer per file.
constexpr size_t kReadBlock = 1 << 20;
constexpr size_t kSmallestBlock = 64 << 10;
// Below this a file is digested on the calling thread alone: starting the
// helper threads would cost more than they save.
constexpr uint64_t kParallelFrom = 4 << 20;
constexpr size_t kMostHelpers = 2;

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

// Reads of this size or more tell the kernel the file is read from start
// to end; a small file is read in one call and needs no advice.
constexpr uint64_t kAdviseFrom = 1 << 20;

// The calling thread's read buffer, made once: a scan reads many small
// files on each of its workers.
unsigned char* ThreadReadBuffer() {
  thread_local std::unique_ptr<unsigned char[]> buffer = std::make_unique_for_overwrite<unsigned char[]>(kReadBlock);
  return buffer.get();
}

// Hands every byte of the open file to `consume`, block by block. False
// when a read fails or the caller cancels: a digest of part of the file
// must never pass for the file's.
template <class Consume>
bool ReadOpenFile(platform::PosixFile& file, const std::atomic<bool>* cancel, Consume&& consume) {
  size_t block = kReadBlock;
  struct stat st;
  if (fstat(file.fd(), &st) == 0) {
    if (static_cast<uint64_t>(st.st_size) >= kAdviseFrom) posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // One more than the size, so the first short read already tells the end.
    const uint64_t want = static_cast<uint64_t>(st.st_size) + 1;
    block = static_cast<size_t>(std::clamp<uint64_t>(want, kSmallestBlock, kReadBlock));
  }
  unsigned char* buffer = ThreadReadBuffer();
  for (;;) {
    if (Cancelled(cancel)) return false;
    // Short only at the end of the file, -1 on error.
    const int64_t n = file.Read(buffer, block);
    if (n < 0) return false;
    if (n > 0) consume(buffer, static_cast<size_t>(n));
    if (static_cast<size_t>(n) < block) return true;
  }
}

// Scanned media hold links, FIFOs and devices under any name: only a
// regular file is read, and nothing else is opened to find out what it is.
bool OpenRegularFile(const wchar_t* path, platform::PosixFile* file) { return path && file->OpenRegular(path); }

template <class Consume>
bool ReadWholeFile(const wchar_t* path, const std::atomic<bool>* cancel, Consume&& consume) {
  platform::PosixFile file;
  if (!OpenRegularFile(path, &file)) return false;
  return ReadOpenFile(file, cancel, consume);
}

enum class Algo { kMd5, kSha1, kSha256, kSha384, kSha512 };

// Fetched once: an implicit fetch on every call takes the provider locks,
// which parallel scan workers would contend for.
const EVP_MD* FetchedMd(Algo algo) {
  static const std::array<EVP_MD*, 5> kMds = [] {
    std::array<EVP_MD*, 5> mds;
    const char* const kNames[] = {"MD5", "SHA1", "SHA256", "SHA384", "SHA512"};
    for (size_t i = 0; i < mds.size(); ++i) mds[i] = EVP_MD_fetch(nullptr, kNames[i], nullptr);
    return mds;
  }();
  return kMds[static_cast<size_t>(algo)];
}

struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

MdCtx StartDigest(Algo algo) {
  const EVP_MD* md = FetchedMd(algo);
  if (!md) return nullptr;
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || !EVP_DigestInit_ex2(ctx.get(), md, nullptr)) return nullptr;
  return ctx;
}

std::string FinishDigest(EVP_MD_CTX* ctx) {
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!EVP_DigestFinal_ex(ctx, value, &size)) return std::string();
  std::string text;
  BytesToHex(text, value, size);
  return text;
}

// The errno of an open of OpenRegularFile that failed, or 0 for a path
// that is no regular file (a final link, FIFO, socket, device or folder),
// which is skipped on purpose.
int OpenFailure(const platform::PosixFile& file) {
  if (file.IsOpen()) return 0;
  const int error = file.LastError();
  return error == ELOOP || error == ENXIO || error == EISDIR ? 0 : error;
}

std::string FileDigest(Algo algo, const wchar_t* path, const std::atomic<bool>* cancel) {
  MdCtx ctx = StartDigest(algo);
  if (!ctx) return std::string();
  bool updated = true;
  const bool read = ReadWholeFile(path, cancel, [&](const unsigned char* data, size_t size) {
    updated = updated && EVP_DigestUpdate(ctx.get(), data, size);
  });
  if (!read || !updated) return std::string();
  return FinishDigest(ctx.get());
}

std::string CrcText(uLong crc) {
  // Lowest byte first, as the value lies in memory on the catalog's platform.
  unsigned char bytes[4];
  PutU32(bytes, static_cast<uint32_t>(crc));
  std::string text;
  BytesToHex(text, bytes, 4);
  return text;
}

}  // namespace

std::string GetFileCrc32(const wchar_t* path, const std::atomic<bool>* cancel) {
  uLong crc = crc32(0, nullptr, 0);
  const bool read = ReadWholeFile(path, cancel, [&](const unsigned char* data, size_t size) {
    crc = crc32_z(crc, data, size);
  });
  if (!read) return std::string();
  return CrcText(crc);
}

std::string GetFileMd5(const wchar_t* path, const std::atomic<bool>* cancel) {
  return FileDigest(Algo::kMd5, path, cancel);
}

std::string GetFileSha1(const wchar_t* path, const std::atomic<bool>* cancel) {
  return FileDigest(Algo::kSha1, path, cancel);
}

std::string GetFileSha2(const wchar_t* path, int bits, const std::atomic<bool>* cancel) {
  switch (bits) {
    case 256: return FileDigest(Algo::kSha256, path, cancel);
    case 384: return FileDigest(Algo::kSha384, path, cancel);
    case 512: return FileDigest(Algo::kSha512, path, cancel);
    default: return std::string();
  }
}

bool GetFileDigests(const wchar_t* path, unsigned which, FqxFileDigests* out, const std::atomic<bool>* cancel) {
  *out = FqxFileDigests();
  struct Md {
    unsigned kind;
    Algo algo;
    std::string FqxFileDigests::*text;
    MdCtx ctx;
    bool ok = true;
    bool onHelper = false;
    void Update(const unsigned char* data, size_t size) { ok = EVP_DigestUpdate(ctx.get(), data, size) && ok; }
  };
  // Slowest first: those are the ones worth a thread of their own.
  Md mds[] = {
      {kDigestMd5, Algo::kMd5, &FqxFileDigests::md5, nullptr},
      {kDigestSha512, Algo::kSha512, &FqxFileDigests::sha512, nullptr},
      {kDigestSha256, Algo::kSha256, &FqxFileDigests::sha256, nullptr},
      {kDigestSha1, Algo::kSha1, &FqxFileDigests::sha1, nullptr},
  };
  size_t wanted = 0;
  for (Md& md : mds) {
    if (!(which & md.kind)) continue;
    md.ctx = StartDigest(md.algo);
    if (!md.ctx) return false;
    ++wanted;
  }
  platform::PosixFile file;
  if (!OpenRegularFile(path, &file)) {
    out->error = OpenFailure(file);
    return false;
  }
  const bool wantCrc = (which & kDigestCrc32) != 0;
  uLong crc = crc32(0, nullptr, 0);
  auto onReader = [&](const unsigned char* data, size_t size) {
    if (wantCrc) crc = crc32_z(crc, data, size);
    for (Md& md : mds)
      if (md.ctx && !md.onHelper) md.Update(data, size);
  };

  // A large file feeds its slowest digests on helper threads while this one
  // reads on and computes the rest; each digest still sees every byte once.
  std::vector<digest_detail::BlockFanOut::Consumer> helpers;
  const size_t threads = std::thread::hardware_concurrency();
  struct stat st;
  if (wanted >= 2 && threads > 1 && fstat(file.fd(), &st) == 0 && static_cast<uint64_t>(st.st_size) >= kParallelFrom) {
    const size_t most = std::min<size_t>({kMostHelpers, threads - 1, wanted - 1});
    for (Md& md : mds) {
      if (!md.ctx || helpers.size() >= most) continue;
      md.onHelper = true;
      helpers.push_back([&md](const unsigned char* data, size_t size) { md.Update(data, size); });
    }
  }
  std::optional<digest_detail::BlockFanOut> fan;
  if (!helpers.empty()) {
    fan.emplace(std::move(helpers), kReadBlock);
    // No thread to be had (the user's process limit): the same digests
    // come from this thread alone.
    if (!fan->Started()) {
      fan.reset();
      for (Md& md : mds) md.onHelper = false;
    }
  }
  bool read = false;
  if (fan) {
    posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    for (;;) {
      if (Cancelled(cancel)) return false;
      unsigned char* block = fan->Acquire();
      const int64_t n = file.Read(block, fan->BlockSize());
      if (n < 0) {
        out->error = file.LastError();
        return false;
      }
      if (n > 0) {
        fan->Publish(static_cast<size_t>(n));
        onReader(block, static_cast<size_t>(n));
      }
      if (static_cast<size_t>(n) < fan->BlockSize()) break;
    }
    fan->Drain();
    read = true;
  } else {
    read = ReadOpenFile(file, cancel, onReader);
  }
  if (!read) {
    if (!Cancelled(cancel)) out->error = file.LastError();
    return false;
  }
  FqxFileDigests digests;
  if (wantCrc) digests.crc32 = CrcText(crc);
  for (Md& md : mds) {
    if (!md.ctx) continue;
    if (!md.ok) return false;
    digests.*md.text = FinishDigest(md.ctx.get());
    if ((digests.*md.text).empty()) return false;
  }
  *out = std::move(digests);
  return true;
}

std::string GetMemoryMd5(const void* data, int length) {
  if (length < 0 || (!data && length > 0)) return std::string();
  MdCtx ctx = StartDigest(Algo::kMd5);
  if (!ctx || !EVP_DigestUpdate(ctx.get(), data, static_cast<size_t>(length))) return std::string();
  return FinishDigest(ctx.get());
}

}  // namespace fqx
