/*
 * Checks InflatingInput against files made of an uncompressed head followed by a zlib body, which
 * is produced either by one compress2 call or by ParallelDeflate. Each file is written into a temp
 * directory, opened with the head length, and read in fixed pieces. The tests require the head and
 * the inflated body back in order, with the end state, a done result and 100 percent. Cut,
 * truncated and corrupted streams must end in the failed state, and a missing file must not open.
 * A reader dropped before the end relies on its destructor to stop the helper thread.
 */
#include "SaveLoad/InflatingInput.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "SaveLoad/ParallelDeflate.h"
#include "libfqx/support/zlib/fqx_zlib.h"
#include "support/temp_dir.h"

namespace {

using hdx::InflatingInput;
using hdxtest::TempDir;

// Gives text of exactly n bytes. Seed 5 makes every run produce the same run of "item <number>;"
// entries, and resize trims the last entry, so n=100 may end in the middle of one.
std::string Body(size_t n) {
  std::mt19937 gen(5);
  std::string s;
  while (s.size() < n) s += "item " + std::to_string(gen() % 100000) + ";";
  s.resize(n);
  return s;
}

// The body as the one-thread compressor of old wrote it: one deflate call.
std::string OneStream(const std::string& body) {
  // compressBound gives the worst-case output length, so compress2 cannot run out of room. It then
  // writes the real length back into size, which is what out is cut to.
  uLongf size = compressBound(body.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
                      body.size(), Z_DEFAULT_COMPRESSION),
            Z_OK);
  out.resize(size);
  return out;
}

// Deflates on 4 threads. The sink appends every piece and always returns true, so no write is
// refused. Finish has to run before returning, or the last block and the stream's end would be
// missing from out.
std::string Blocks(const std::string& body) {
  std::string out;
  hdx::ParallelDeflate deflater(Z_DEFAULT_COMPRESSION, 4, [&](const uint8_t* data, size_t size) {
    out.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  deflater.Write(body.data(), body.size());
  deflater.Finish();
  return out;
}

// Everything the input gives, read `piece` bytes at a time; `state` gets
// the state it ends in.
std::string ReadAll(InflatingInput& in, uint32_t piece, int32_t* state) {
  std::string out;
  std::string buffer(piece, '\0');
  while (uint32_t n = in.Read(buffer.data(), piece)) out.append(buffer, 0, n);
  *state = in.GetState();
  return out;
}

TEST(InflatingInput, GivesWhatTheInflatedFileHoldsForEitherCompressor) {
  TempDir dir;
  const std::string head = "hdxc0104zcmp\x04\0\0\0" + std::string("thmb") + std::string(20, 't');
  // The sizes cover an empty body, a short one, and 3 MiB (3,145,728 bytes), which is larger than
  // the 1 MiB pieces.
  for (size_t size : {size_t{0}, size_t{100}, size_t{3} << 20}) {
    const std::string body = Body(size);
    for (const std::string& packed : {OneStream(body), Blocks(body)}) {
      for (uint32_t piece : {1u, 4096u, 1u << 20}) {
        // One-byte reads run only on the 0 and 100 byte bodies; the 3 MiB body is read only in the
        // larger pieces.
        if (piece == 1 && size > 100) continue;
        SCOPED_TRACE(std::to_string(size) + " " + std::to_string(piece));
        dir.Write("doc.hdxc", head + packed);
        InflatingInput in;
        // Open is given the head length. The expected result, head + body, shows that the head
        // bytes come back unchanged before the inflated ones.
        ASSERT_TRUE(in.Open(dir.WFile("doc.hdxc"), head.size()));
        int32_t state = 0;
        EXPECT_TRUE(ReadAll(in, piece, &state) == head + body);
        EXPECT_EQ(state, fqx::kIOStateEnd);
        EXPECT_EQ(in.Result(), fqx::kInflateDone);
        EXPECT_EQ(in.Percent(), 100);
      }
    }
  }
}

TEST(InflatingInput, ABrokenStreamIsAFailureAfterTheBytesBeforeIt) {
  TempDir dir;
  const std::string head(16, 'h');
  const std::string body = Body(1 << 20);
  const std::string packed = Blocks(body);
  std::string corrupt = packed;
  // XORing two adjacent middle bytes with 0x55 damages the deflate data without shortening the
  // file. Inflating may therefore give wrong bytes before it fails, which is why this case has
  // cut=false.
  corrupt[corrupt.size() / 2] ^= 0x55;
  corrupt[corrupt.size() / 2 + 1] ^= 0x55;
  const struct {
    const char* what;
    std::string file;
    bool cut;  // what is there is good; a corrupt stream may give bad bytes before it fails
  } cases[] = {
      {"cut short", head + packed.substr(0, packed.size() / 2), true},
      {"without its checksum", head + packed.substr(0, packed.size() - 4), true},
      {"corrupt", head + corrupt, false},
      {"no stream", head, true},
      {"shorter than its header", head.substr(0, 10), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("bad.hdxc", c.file);
    InflatingInput in;
    ASSERT_TRUE(in.Open(dir.WFile("bad.hdxc"), head.size()));
    int32_t state = 0;
    const std::string read = ReadAll(in, 65536, &state);
    EXPECT_EQ(state, fqx::kIOStateFailed);
    EXPECT_NE(in.Result(), fqx::kInflateDone);
    // The prefix check applies only to cases where every byte present is valid. There, whatever
    // came out before the failure must match the start of head + body.
    if (c.cut) {
      EXPECT_TRUE((head + body).compare(0, read.size(), read) == 0) << "only good bytes before the failure";
    }
  }
}

TEST(InflatingInput, AMissingFileDoesNotOpen) {
  TempDir dir;
  InflatingInput in;
  // When Open fails, a later Read gives 0 bytes and GetState has the kIOStateBad bit set.
  EXPECT_FALSE(in.Open(dir.WFile("none.hdxc"), 16));
  char c;
  EXPECT_EQ(in.Read(&c, 1), 0u);
  EXPECT_NE(in.GetState() & fqx::kIOStateBad, 0);
}

TEST(InflatingInput, AReaderThatStopsEarlyLeavesNoThreadWaiting) {
  TempDir dir;
  const std::string head(16, 'h');
  // Far more than the blocks the helper may hold.
  const std::string body = Body(8 * InflatingInput::kBlocks * InflatingInput::kBlockSize);
  dir.Write("big.hdxc", head + Blocks(body));
  // Stops after 0 bytes, after 10 bytes (inside the 16-byte head), and after 1 MiB (inside the
  // body).
  for (uint32_t taken : {0u, 10u, 1u << 20}) {
    InflatingInput in;
    ASSERT_TRUE(in.Open(dir.WFile("big.hdxc"), head.size()));
    std::string buffer(taken, '\0');
    EXPECT_EQ(in.Read(buffer.data(), taken), taken);
    EXPECT_LT(in.Percent(), 100);
  }  // each destructor stops and joins its helper
}

}  // namespace
