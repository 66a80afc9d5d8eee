/*
 * Checks the file digest functions against published vectors, and against one-shot digests of the
 * same bytes made with OpenSSL and zlib at sizes around the read-block boundaries. Other tests pin
 * the cases that must give empty text: unreadable or non-regular paths, a raised cancel flag,
 * unsupported SHA-2 sizes and bad memory-block arguments. Tests that could hang on a FIFO run
 * through RunGuarded.
 */
#include "libfqx/digest/fqx_digest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "libfqx/text/fqx_hex.h"
#include "platform/codepage.h"
#include "support/guarded_child.h"
#include "support/temp_dir.h"

namespace fqx {
namespace {

using hdxtest::TempDir;

struct Algorithm {
  const char* name;
  std::string (*file)(const wchar_t* path, const std::atomic<bool>* cancel);
  const char* openSslName;  // null: CRC-32
};

// The SHA-2 entries bind their bit size in lambdas, so every function fits the one file signature.
const Algorithm kAlgorithms[] = {
    {"crc32", GetFileCrc32, nullptr},
    {"md5", GetFileMd5, "MD5"},
    {"sha1", GetFileSha1, "SHA1"},
    {"sha256", [](const wchar_t* p, const std::atomic<bool>* c) { return GetFileSha2(p, 256, c); }, "SHA256"},
    {"sha384", [](const wchar_t* p, const std::atomic<bool>* c) { return GetFileSha2(p, 384, c); }, "SHA384"},
    {"sha512", [](const wchar_t* p, const std::atomic<bool>* c) { return GetFileSha2(p, 512, c); }, "SHA512"},
};
// Sizes the digests column of Vector, so each vector holds one digest per algorithm, in this
// table's order.
constexpr size_t kAlgorithmCount = std::size(kAlgorithms);

// The published values; the CRC column holds the stored byte order.
struct Vector {
  const char* name;
  std::string content;
  const char* digests[kAlgorithmCount];
};

const Vector kVectors[] = {
    {"empty", "",
     {"00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
      "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
      "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
      "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b"
      "931bd47417a81a538327af927da3e"}},
    {"abc", "abc",
     {"c2412435", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
      "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
      "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
      "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd4"
      "54d4423643ce80e2a9ac94fa54ca49f"}},
    // The CRC-32 check value cbf43926 with its byte pairs reversed.
    {"digits", "123456789",
     {"2639f4cb", "25f9e794323b453885f5181f1b624d0b", "f7c3bc1d808e04732adf679965ccc34ca7ae3441",
      "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225",
      "eb455d56d2c1a69de64e832011f3393d45f3fa31d6842f21af92d2fe469c499da5e3179847334a18479c8d1dedea1be3",
      "d9e6762dd1c8eaf6d61b3c6192fc408d4d6d5f1176d0c29169bc24e71c3f274ad27fcd5811b313d681f7e55ec02d73d49"
      "9c95455b6b5bb503acf574fba8ffe85"}},
    {"million-a", std::string(1000000, 'a'),
     {"bcbf25dc", "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
      "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
      "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985",
      "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31be"
      "b009c5c2c49aa2e4eadb217ad8cc09b"}},
};

// One-shot digest of bytes in memory, in the text form of the file digests.
std::string OneShot(const Algorithm& algorithm, const std::string& bytes) {
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  if (algorithm.openSslName) {
    // The algorithm is fetched by name, and size receives the digest length, for example 32 for
    // SHA256.
    EVP_MD* md = EVP_MD_fetch(nullptr, algorithm.openSslName, nullptr);
    EVP_Digest(bytes.data(), bytes.size(), value, &size, md, nullptr);
    EVP_MD_free(md);
  } else {
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    // CRC-32 is written least significant byte first, the order the file functions give. For
    // example, 0xcbf43926 becomes bytes 26 39 f4 cb, which is the text 2639f4cb.
    for (size = 0; size < 4; ++size) value[size] = static_cast<unsigned char>(crc >> (8 * size));
  }
  std::string text;
  BytesToHex(text, value, size);
  return text;
}

// Reproducible pseudo-random bytes: a 32-bit xorshift state (shifts 13, 17 and 5) whose low byte
// fills each position.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

TEST(FileDigest, PublishedVectors) {
  TempDir dir;
  for (const Vector& v : kVectors) {
    dir.Write(v.name, v.content);
    for (size_t a = 0; a < kAlgorithmCount; ++a) {
      SCOPED_TRACE(std::string(v.name) + " " + kAlgorithms[a].name);
      EXPECT_EQ(kAlgorithms[a].file(dir.WFile(v.name).c_str(), nullptr), v.digests[a]);
    }
  }
}

TEST(FileDigest, EqualsOneShotAcrossReadBoundaries) {
  // Around the smallest and the largest read block, and several large blocks.
  const size_t kSizes[] = {1,           (64 << 10) - 1, 64 << 10,      (64 << 10) + 1,
                           (1 << 20) - 1, 1 << 20,       (1 << 20) + 1, (3 << 20) + 5};
  TempDir dir;
  for (size_t size : kSizes) {
    const std::string bytes = Pattern(size);
    dir.Write("f", bytes);
    for (const Algorithm& a : kAlgorithms) {
      SCOPED_TRACE(std::to_string(size) + " " + a.name);
      EXPECT_EQ(a.file(dir.WFile("f").c_str(), nullptr), OneShot(a, bytes));
    }
  }
}

TEST(FileDigest, EmptyTextWhenTheFileCannotBeRead) {
  TempDir dir;
  dir.Write("f", "abc");
  // A folder opens but every read fails (EISDIR), even for root.
  const std::wstring unreadable[] = {dir.WFile("missing"), platform::DecodeOsName(dir.path())};
  for (const Algorithm& a : kAlgorithms) {
    SCOPED_TRACE(a.name);
    for (const std::wstring& path : unreadable) EXPECT_EQ(a.file(path.c_str(), nullptr), "");
    // A null path gives empty text too.
    EXPECT_EQ(a.file(nullptr, nullptr), "");
    // The readable file in the same folder still digests, so the empty results come from the paths
    // themselves.
    EXPECT_FALSE(a.file(dir.WFile("f").c_str(), nullptr).empty());
  }
}

// Scanned media hold links, FIFOs and devices under file names.
TEST(FileDigest, NothingButRegularFilesIsRead) {
  TempDir dir;
  const std::string file = dir.Write("plain", "abc");
  // A link even to a readable regular file is refused.
  ASSERT_EQ(0, symlink(file.c_str(), dir.File("link").c_str()));
  ASSERT_EQ(0, symlink("/dev/null", dir.File("device-link").c_str()));
  ASSERT_EQ(0, mkfifo(dir.File("fifo").c_str(), 0600));
  const std::string paths[] = {dir.File("link"), dir.File("device-link"), dir.File("fifo"), "/dev/null"};
  // Opening the FIFO for reading would wait for a writer for ever.
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    std::string wrong;
    for (const Algorithm& a : kAlgorithms) {
      for (const std::string& path : paths) {
        const std::string got = a.file(platform::DecodeOsName(path).c_str(), nullptr);
        // Collecting every non-empty result lets one check list them all; finished shows whether
        // the body returned at all.
        if (!got.empty()) wrong += std::string(a.name) + " of " + path + ": " + got + "\n";
      }
    }
    return wrong;
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ("", run.text);
  // The file the link points to still digests, so the refusals come from the kind of entry.
  for (const Algorithm& a : kAlgorithms) EXPECT_FALSE(a.file(platform::DecodeOsName(file).c_str(), nullptr).empty());
}

TEST(FileDigest, CancelledDigestIsEmpty) {
  TempDir dir;
  // A flag raised before the start must give empty text even for a 3 MiB file. A lowered flag must
  // match running with no flag at all.
  dir.Write("f", Pattern(3 << 20));
  std::atomic<bool> cancel{true};
  std::atomic<bool> go{false};
  for (const Algorithm& a : kAlgorithms) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.file(dir.WFile("f").c_str(), &cancel), "");
    EXPECT_EQ(a.file(dir.WFile("f").c_str(), &go), a.file(dir.WFile("f").c_str(), nullptr));
  }
}

TEST(FileDigest, Sha2SizesOtherThanTheThreeGiveNothing) {
  TempDir dir;
  dir.Write("f", "abc");
  // Only 256, 384 and 512 give a digest. The cancel argument is left to its default.
  for (int bits : {0, 1, 160, 224, 1024, -256}) {
    EXPECT_EQ(GetFileSha2(dir.WFile("f").c_str(), bits), "") << bits;
  }
}

TEST(FileDigest, NonAsciiPathGoesThroughTheOsNameEncoding) {
  TempDir dir;
  dir.Write("\xe8\xa1\xa8\xff.bin", "abc");  // valid UTF-8 then a stray byte
  // The wide path has to map back to the same bytes when opened; the abc MD5 shows the right file
  // was read.
  const std::wstring path = platform::DecodeOsName(dir.File("\xe8\xa1\xa8\xff.bin"));
  EXPECT_EQ(GetFileMd5(path.c_str()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(MemoryMd5, VectorsAndTheEmptyBlock) {
  for (const Vector& v : kVectors) {
    // digests[1] is the MD5 column, and the size argument is an int.
    EXPECT_EQ(GetMemoryMd5(v.content.data(), static_cast<int>(v.content.size())), v.digests[1])
        << v.name;
  }
  EXPECT_EQ(GetMemoryMd5(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
  // A negative size, or a null pointer with a nonzero size, gives empty text; a null pointer with
  // size 0 is the empty block.
  EXPECT_EQ(GetMemoryMd5("abc", -1), "");
  EXPECT_EQ(GetMemoryMd5(nullptr, 3), "");
}

}  // namespace
}  // namespace fqx
