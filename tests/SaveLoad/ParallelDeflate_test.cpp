/*
 * Checks ParallelDeflate, which takes input through Write, compresses it in blocks on several
 * threads, passes the output to a sink callback, and completes the stream in Finish. The Deflate
 * helper feeds input in fixed pieces and gathers what the sink receives. The tests require the
 * output to be identical across thread counts and piece sizes, to inflate back to the input, and
 * to stay within one percent of a single compress2 stream in size. A sink that returns false must
 * stop all further output with kSinkFailed. A document saved through CompressCatalogStream with 1
 * or 8 threads must produce identical files.
 */
#include "SaveLoad/ParallelDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "CatalogFixtures.h"
#include "SaveLoad/CompressCatalog.h"
#include "ZlibBody.h"
#include "libfqx/io/fqx_memory_streams.h"

namespace {

using hdx::ParallelDeflate;
using hdxtest::Inflate;

// This is 65,536 bytes, which Deflate uses as its block size by default. The cases below are sized
// around this block border.
constexpr size_t kBlock = size_t{64} << 10;

// Each byte is the low bits of a generator value, and seed 7 keeps the data the same on every run.
// Data like this barely compresses.
std::string RandomBytes(size_t n, uint32_t seed = 7) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// Text that repeats with variation, as a document body does: names and
// numbers that differ, the same structure over and over.
std::string RecordLikeBytes(size_t n) {
  std::mt19937 gen(11);
  std::string s;
  while (s.size() < n) {
    s += "file\0\0\0\0IMG_" + std::to_string(s.size() / 7) + ".jpg";
    // Four copies of a byte from 0 to 3, then a number below 20,000,000, make each record differ
    // while its shape repeats.
    s.append(4, static_cast<char>(gen() % 4));
    s += std::to_string(gen() % 20000000);
  }
  s.resize(n);
  return s;
}

// Deflates `input` in pieces of `piece` bytes on `threads` threads.
std::string Deflate(const std::string& input, unsigned threads, size_t piece = 10000, size_t block = kBlock) {
  std::string out;
  ParallelDeflate deflater(
      Z_DEFAULT_COMPRESSION, threads,
      [&](const uint8_t* data, size_t size) {
        out.append(reinterpret_cast<const char*>(data), size);
        return true;
      },
      block);
  // The last piece is cut to what remains. For example, 25,000 bytes in pieces of 10000 are
  // written as 10000, 10000 and 5000.
  for (size_t at = 0; at < input.size(); at += piece)
    EXPECT_TRUE(deflater.Write(input.data() + at, std::min(piece, input.size() - at)));
  EXPECT_TRUE(deflater.Finish());
  EXPECT_EQ(deflater.Error(), ParallelDeflate::Result::kOk);
  return out;
}

TEST(ParallelDeflate, AnyInflaterReadsTheStreamAndThreadsChangeNoByte) {
  const struct {
    const char* what;
    std::string input;
  } cases[] = {
      {"empty", ""},
      {"tiny", "abc"},
      {"one whole block", RecordLikeBytes(kBlock)},
      {"a block and a byte", RecordLikeBytes(kBlock + 1)},
      {"many blocks", RecordLikeBytes(9 * kBlock + 12345)},
      {"incompressible", RandomBytes(3 * kBlock + 77)},
      {"one byte repeated", std::string(5 * kBlock, 'z')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string one = Deflate(c.input, 1);
    EXPECT_EQ(Inflate(one, 0), c.input);
    // The one-thread output must begin with a zlib header, even for empty input.
    EXPECT_EQ(static_cast<uint8_t>(one[0]), 0x78);
    EXPECT_EQ(static_cast<uint8_t>(one[1]), 0x9C);  // the default level, as deflate marks it
    for (unsigned threads : {2u, 3u, 8u}) {
      SCOPED_TRACE(threads);
      // The test requires the bytes to match the one-thread output exactly, so the output may
      // depend only on the block size, not on thread count or on how the input was split across
      // Write calls.
      EXPECT_EQ(Deflate(c.input, threads), one);
      // Pieces larger than a block, and ones cut off-beat, change nothing.
      EXPECT_EQ(Deflate(c.input, threads, 3 * kBlock + 5), one);
      EXPECT_EQ(Deflate(c.input, threads, 1), one) << "byte by byte";
    }
  }
}

TEST(ParallelDeflate, StaysWithinOnePercentOfOneStreamDeflate) {
  const std::string input = RecordLikeBytes(4 << 20);
  uLongf size = compressBound(input.size());
  std::string whole(size, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(whole.data()), &size, reinterpret_cast<const Bytef*>(input.data()),
                      input.size(), Z_DEFAULT_COMPRESSION),
            Z_OK);
  // Uses 8 threads, 64 KiB pieces and the default block size. With 1% slack, a 1,000,000-byte
  // compress2 result would allow at most 1,010,000 bytes.
  const std::string parallel = Deflate(input, 8, 1 << 16, ParallelDeflate::kDefaultBlockSize);
  EXPECT_LE(static_cast<double>(parallel.size()), static_cast<double>(size) * 1.01);
  EXPECT_EQ(Inflate(parallel, 0), input);
}

TEST(ParallelDeflate, AFailedWriteStopsTheWork) {
  const std::string input = RecordLikeBytes(20 * kBlock);
  const std::string complete = Deflate(input, 4);
  // Each room value is the total number of bytes the sink accepts. Zero refuses the first call,
  // the small values refuse early, and the last three refuse after a third, 4 bytes short of the
  // end, and 1 byte short.
  for (size_t room : {size_t{0}, size_t{1}, size_t{2}, complete.size() / 3, complete.size() - 4, complete.size() - 1}) {
    SCOPED_TRACE(room);
    for (unsigned threads : {1u, 4u}) {
      size_t taken = 0;
      int callsAfterRefusal = 0;
      bool refused = false;
      ParallelDeflate deflater(
          Z_DEFAULT_COMPRESSION, threads,
          [&](const uint8_t*, size_t size) {
            if (refused) ++callsAfterRefusal;
            // A call that would pass room sets refused and returns false in one expression. Every
            // later call is counted.
            if (taken + size > room) return !(refused = true);
            taken += size;
            return true;
          },
          kBlock);
      bool ok = true;
      // Writing stops at the first false. Either a Write or Finish must report the failure.
      for (size_t at = 0; at < input.size() && ok; at += 5000)
        ok = deflater.Write(input.data() + at, std::min<size_t>(5000, input.size() - at));
      EXPECT_FALSE(ok && deflater.Finish());
      EXPECT_EQ(deflater.Error(), ParallelDeflate::Result::kSinkFailed);
      // After a refusal, Write keeps failing and the sink is never called again.
      EXPECT_FALSE(deflater.Write("x", 1));
      EXPECT_EQ(callsAfterRefusal, 0);
    }
  }
}

TEST(ParallelDeflate, ADocumentSavedWithOneOrEightThreadsInflatesToTheSameBody) {
  const std::unique_ptr<HDXDoc> doc = hdxtest::ManyItemsDocument(30000);
  hdxtest::FakeThumbs thumbs(std::string("\x03\0\0\0abc", 7));
  const std::string plain = hdxtest::WriteToBytes(*doc, &thumbs);
  // Requires the plain document to span more than eight default blocks, so that all eight threads
  // have blocks.
  ASSERT_GT(plain.size(), 8 * ParallelDeflate::kDefaultBlockSize);
  std::string files[2];
  const unsigned threads[2] = {1, 8};
  for (int i = 0; i < 2; ++i) {
    fqx::FqxMemoryInputStream in(plain);
    fqx::FqxMemoryOutputStream out;
    // Called with the plain length and the thread count; the fourth and fifth arguments are
    // nullptr and 0.
    ASSERT_TRUE(hdx::CompressCatalogStream(&in, plain.size(), &out, nullptr, 0, threads[i]).ok());
    files[i] = out.Bytes();
  }
  const size_t body = 16 + 16 + 7;  // the header and the store
  // Inflate starts 39 bytes in, and the next check joins plain's first 39 bytes to the inflated
  // rest to rebuild the whole plain file.
  EXPECT_EQ(Inflate(files[0], body), Inflate(files[1], body));
  EXPECT_TRUE(plain.substr(0, body) + Inflate(files[1], body) == plain);
  // Beyond the same inflated body, the compressed files themselves must be byte-identical.
  EXPECT_TRUE(files[0] == files[1]);
}

}  // namespace
