/*
 * Tests InflateFile and InflateStream, which copy a raw header of a given size and then inflate
 * the zlib stream behind it, returning a kInflate code. Inputs are kHeader plus a stream from
 * compress2, held in a TempDir or in memory. Outputs go to files, to a memory sink with limited
 * room, or to a buffered file stream. The tests pin the code each failure gives: missing streams,
 * a bad or short header, a cut or corrupt stream, failed writes and output over a limit.
 */
#include "libfqx/support/zlib/fqx_zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "libfqx/io/fqx_file_streams.h"
#include "support/memory_output_stream.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace fqx {
namespace {

using hdxtest::TempDir;

// Holds embedded NUL bytes, so the string is built with an explicit length of 16, the header size
// the tests pass.
const std::string kHeader = std::string("HDXHEAD\0\x01\x02\x03\x04\xfe\xff\0\x7f", 16);

std::string Deflate(const std::string& body, int level = Z_DEFAULT_COMPRESSION) {
  // compressBound sizes the buffer for the worst case; it is then cut down to the size compress2
  // reports.
  uLongf size = compressBound(body.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                      reinterpret_cast<const Bytef*>(body.data()), body.size(), level),
            Z_OK);
  out.resize(size);
  return out;
}

// Several output blocks' worth, compressible but not trivially so.
std::string Body() {
  std::string body;
  // Numbers in a scattered order make about 300000 bytes of text that compresses well without
  // collapsing to almost nothing.
  for (int i = 0; body.size() < 300000; ++i) body += "item " + std::to_string(i * 7919 % 100003) + "\n";
  return body;
}

int InflateBytes(const std::string& file, hdxtest::MemoryOutputStream* sink, int headerSize,
                 uint64_t limit = UINT64_MAX, uint32_t chunk = UINT32_MAX) {
  // chunk is handed to MemoryStream and caps the bytes per read, which the partial-read test
  // varies.
  return InflateStream(hdxtest::MemoryStream(file, chunk).get(), sink, headerSize, limit);
}

TEST(InflateFile, RestoresHeaderAndBody) {
  TempDir dir;
  const std::string body = Body();
  struct Case {
    const char* name;
    std::string file;
    std::string restored;
  };
  // Level 0 gives stored blocks, an empty body leaves only the header, and bytes after the
  // stream's end are not an error.
  const Case kCases[] = {
      {"body", kHeader + Deflate(body), kHeader + body},
      {"stored blocks", kHeader + Deflate(body, 0), kHeader + body},
      {"empty body", kHeader + Deflate(""), kHeader},
      {"trailing bytes ignored", kHeader + Deflate(body) + "garbage after the stream", kHeader + body},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dir.Write("doc", c.file);
    // A longer old file checks that the output is truncated rather than overwritten in place.
    dir.Write("out", "an older, longer file that must be replaced entirely");
    EXPECT_EQ(InflateFile(dir.WFile("doc").c_str(), dir.WFile("out").c_str(), 16), kInflateDone);
    EXPECT_TRUE(hdxtest::ReadAll(dir.File("out")) == c.restored);
  }
}

TEST(InflateFile, FailuresAndTheirCodes) {
  TempDir dir;
  const std::string good = kHeader + Deflate(Body());
  dir.Write("doc", good);
  dir.Write("short", kHeader.substr(0, 10));
  EXPECT_EQ(InflateFile(dir.WFile("missing").c_str(), dir.WFile("out").c_str(), 16), kInflateNoSource);
  EXPECT_EQ(InflateFile(dir.WFile("doc").c_str(), dir.WFile("no/out").c_str(), 16),
            kInflateNoDestination);
  // A header size of 0 or below is refused as a failed header read.
  EXPECT_EQ(InflateFile(dir.WFile("doc").c_str(), dir.WFile("out").c_str(), 0), kInflateHeaderReadFailed);
  EXPECT_EQ(InflateFile(dir.WFile("doc").c_str(), dir.WFile("out").c_str(), -16),
            kInflateHeaderReadFailed);
  // A short header is refused, not padded out with stray memory.
  EXPECT_EQ(InflateFile(dir.WFile("short").c_str(), dir.WFile("out").c_str(), 16),
            kInflateHeaderReadFailed);
  EXPECT_EQ(hdxtest::ReadAll(dir.File("out")), "");
  // A full disk is a failure, not a truncated success.
  EXPECT_EQ(InflateFile(dir.WFile("doc").c_str(), L"/dev/full", 16), kInflateHeaderWriteFailed);
}

TEST(InflateFile, CutShortStreamFails) {
  TempDir dir;
  const std::string stream = Deflate(Body());
  // Cuts fall inside the two-byte zlib header, in mid-stream and within the four-byte Adler-32
  // trailer. Input that ends before the stream does must fail, not pass with partial output.
  for (size_t keep : {size_t{0}, size_t{1}, size_t{2}, stream.size() / 2, stream.size() - 4,
                      stream.size() - 1}) {
    SCOPED_TRACE(keep);
    dir.Write("doc", kHeader + stream.substr(0, keep));
    EXPECT_EQ(InflateFile(dir.WFile("doc").c_str(), dir.WFile("out").c_str(), 16), kInflateZlibFailed);
  }
}

TEST(InflateFile, CorruptStreamFails) {
  TempDir dir;
  const std::string stream = Deflate(Body());
  struct Case {
    const char* name;
    size_t at;
    char value;
  };
  // Byte 0 is the zlib method byte, and 0xff at byte 2 gives the first block a reserved type.
  // Flipping the last byte breaks the Adler-32 check.
  const Case kCases[] = {
      {"zlib header", 0, '\x00'},
      {"block type", 2, '\xff'},
      {"checksum", stream.size() - 1, static_cast<char>(stream.back() ^ 1)},
      {"not zlib at all", 0, 'H'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string bad = stream;
    bad[c.at] = c.value;
    dir.Write("doc", kHeader + bad);
    EXPECT_EQ(InflateFile(dir.WFile("doc").c_str(), dir.WFile("out").c_str(), 16), kInflateZlibFailed);
  }
}

TEST(InflateStream, PartialReadsFromTheSource) {
  const std::string body = Body();
  for (uint32_t chunk : {1u, 7u, 8192u}) {
    SCOPED_TRACE(chunk);
    auto sink = hdxtest::MemorySink();
    // With reads as small as one byte, the inflater must keep refilling its input until the stream
    // ends.
    EXPECT_EQ(InflateBytes(kHeader + Deflate(body), sink.get(), 16, UINT64_MAX, chunk), kInflateDone);
    EXPECT_TRUE(sink->Bytes() == kHeader + body);
  }
}

TEST(InflateStream, EveryWriteIsChecked) {
  const std::string file = kHeader + Deflate(Body());
  const uint64_t whole = kHeader.size() + Body().size();
  struct Case {
    const char* name;
    uint64_t room;
    int result;
  };
  // room is how many bytes the sink accepts. 3 cannot hold the 16-byte header, 16 holds it but
  // fails on the first body write, and whole - 1 fails only on the last byte.
  const Case kCases[] = {
      {"no room for the header", 3, kInflateHeaderWriteFailed},
      {"room for the header only", 16, kInflateWriteFailed},
      {"fails in the last block", whole - 1, kInflateWriteFailed},
      {"exactly enough", whole, kInflateDone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto sink = hdxtest::MemorySink(c.room);
    EXPECT_EQ(InflateBytes(file, sink.get(), 16), c.result);
  }
}

TEST(InflateStream, OutputBeyondTheLimitIsRefused) {
  const std::string file = kHeader + Deflate(Body());
  const uint64_t whole = kHeader.size() + Body().size();
  struct Case {
    const char* name;
    uint64_t limit;
    int result;
  };
  // The limit counts the header: 15 is refused before any body, and whole - 1 shows the check is
  // exact.
  const Case kCases[] = {
      {"below the header", 15, kInflateTooLarge},
      {"one byte short", whole - 1, kInflateTooLarge},
      {"exactly the output", whole, kInflateDone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto sink = hdxtest::MemorySink();
    EXPECT_EQ(InflateBytes(file, sink.get(), 16, c.limit), c.result);
    // The refusal must come before writing past the limit, so the sink never holds more than limit
    // bytes.
    EXPECT_LE(sink->Size(), c.limit);
  }
  // A small bomb: 16 MiB of zeros from a stream of about 16 KiB.
  auto sink = hdxtest::MemorySink(UINT64_MAX, false);
  // The output is capped at 1 MiB even though the stream expands to 16 MiB.
  EXPECT_EQ(InflateBytes(kHeader + Deflate(std::string(16 << 20, '\0')), sink.get(), 16, 1 << 20),
            kInflateTooLarge);
  EXPECT_LE(sink->Size(), 1u << 20);
}

TEST(InflateStream, BufferedDestinationFailingAtFlush) {
  // Everything fits the stream's buffer, so the full disk shows only at the flush.
  FqxPtr<FqxOutputFileStream> out = FqxAdopt(CreateFqxOutputFileStream(FQX_HERE));
  ASSERT_TRUE(out->Open(L"/dev/full"));
  // The header write lands in the buffer and succeeds, so the code is kInflateWriteFailed, not
  // kInflateHeaderWriteFailed.
  EXPECT_EQ(InflateStream(hdxtest::MemoryStream(kHeader + Deflate("tiny")).get(), out.get(), 16,
                          UINT64_MAX),
            kInflateWriteFailed);
}

TEST(InflateStream, MissingStreams) {
  auto sink = hdxtest::MemorySink();
  EXPECT_EQ(InflateStream(nullptr, sink.get(), 16, UINT64_MAX), kInflateNoSource);
  EXPECT_EQ(InflateStream(hdxtest::MemoryStream(kHeader).get(), nullptr, 16, UINT64_MAX),
            kInflateNoDestination);
}

}  // namespace
}  // namespace fqx
