/*
 * Tests for the catalog compressor, which copies a document's 16-byte file header and its leading
 * "pass" and "thmb" chunks unchanged and deflates everything after them, and for the helpers it
 * relies on: chunk-tag matching, leading-chunk classification and ExpandCatalogFile. Most tests
 * pass plain document bytes through the Compress wrapper. They check that the prefix is
 * byte-identical and that inflating from the body offset gives back the rest. The failure tests
 * call CompressCatalogStream directly with a size-limited sink or a source that fails at a chosen
 * offset. They then check both the returned status and the text logged on the error channel.
 */
#include "SaveLoad/CompressCatalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "CatalogBytes.h"
#include "CatalogFixtures.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/LeadingChunks.h"
#include "ZlibBody.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "support/log_capture.h"
#include "support/memory_output_stream.h"
#include "support/memory_stream.h"
#include "support/progress_recorder.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// The input's announced size is always the full string length. The produced bytes are copied to
// *out whatever the status, so a caller can look at output from a failed run too.
CatalogFileStatus Compress(const std::string& in, std::string* out, fqx::MessageBridge* bridge = nullptr,
                           fqx::MessageTargetId target = 0) {
  fqx::FqxMemoryInputStream input(in);
  fqx::FqxMemoryOutputStream output;
  const CatalogFileStatus status = CompressCatalogStream(&input, in.size(), &output, bridge, target);
  *out = output.Bytes();
  return status;
}

std::string RandomBytes(size_t n) {
  // The fixed seed 7 makes the same n yield the same bytes on every run. Each generator word is
  // truncated to one char, which leaves the data practically incompressible.
  std::mt19937 gen(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

TEST(CatalogCompression, WithoutLeadingChunksTheStreamStartsAtByte16) {
  GoldenDocument g = MakeGoldenDocument();
  // With the digest cleared the written document has no leading chunk, so the deflate stream must
  // begin directly after the 16-byte header.
  g.doc->m_passwordDigest.clear();
  const std::string plain = WriteToBytes(*g.doc);
  std::string file;
  ASSERT_TRUE(Compress(plain, &file).ok());
  EXPECT_EQ(file.substr(0, 16), plain.substr(0, 16));
  EXPECT_EQ(Inflate(file, 16), plain.substr(16));
}

TEST(CatalogCompression, LeadingChunksStayAsTheyAreAndTheRestInflatesBack) {
  const std::string plain = GoldenBytes();
  // Entry 2 of the golden top-level ends is where the third piece (the thmb chunk) ends, which is
  // the first byte of the body.
  const size_t body = GoldenTopLevelEnds()[2];  // header, "pass", "thmb"
  std::string file;
  ASSERT_TRUE(Compress(plain, &file).ok());
  EXPECT_EQ(file.substr(0, body), plain.substr(0, body));
  EXPECT_EQ(plain.substr(0, body) + Inflate(file, body), plain);
  LeadingChunks parts;
  ASSERT_TRUE(ScanLeadingChunks(file, &parts));
  EXPECT_EQ(parts.bodyOffset, body);
  EXPECT_TRUE(parts.compressed);
  // The offset points at the thmb data, past its own chunk header: 16 header + 80 pass chunk + 16
  // = 112. The length of 7 counts the data bytes only.
  EXPECT_EQ(parts.thumbOffset, 16u + 80 + 16);
  EXPECT_EQ(parts.thumbLength, 7u);
}

TEST(CatalogCompression, ADocumentWithoutBodyGetsAnEmptyStream) {
  // Once the header and the thmb chunk are copied nothing is left, yet a valid empty deflate
  // stream must still follow.
  const std::string plain = FileHeader() + Chunk("thmb", "abcd");
  std::string file;
  ASSERT_TRUE(Compress(plain, &file).ok());
  EXPECT_EQ(file.substr(0, plain.size()), plain);
  EXPECT_EQ(Inflate(file, plain.size()), "");
}

TEST(CatalogCompression, LargeBodiesGoThroughManyBlocks) {
  // Incompressible bytes fill the output buffer on every call.
  const std::string plain = FileHeader() + Chunk("cata", RandomBytes(100000)) + Chunk("cata", std::string(50000, 'z'));
  std::string file;
  ASSERT_TRUE(Compress(plain, &file).ok());
  EXPECT_EQ(Inflate(file, 16), plain.substr(16));
}

TEST(CatalogCompression, ProgressPerBlockReaches100WhateverTheStoreTakes) {
  // A store of 40000 bytes is copied before the body starts.
  const std::string plain = FileHeader() + Chunk("thmb", std::string(40000, 's')) + Chunk("cata", RandomBytes(20000));
  fqx::HeadlessBridge bridge;
  ProgressRecorder target;
  std::string file;
  ASSERT_TRUE(Compress(plain, &file, &bridge, target.TargetId()).ok());
  // The body is 20016 bytes: three blocks of 8192, the last one short.
  ASSERT_EQ(target.totals.size(), 3u);
  EXPECT_EQ(target.totals.back(), 100);
  // The first report counts the copied prefix plus one full block: (16 + 40016 + 8192) * 100 /
  // 60048 = 4822400 / 60048, which truncates to 80.
  EXPECT_EQ(target.totals.front(), static_cast<int>((16 + 40016 + 8192) * 100 / plain.size()));
}

TEST(CatalogCompression, EveryFailedWriteFailsTheJob) {
  const std::string plain = GoldenBytes() + Chunk("cata", RandomBytes(30000));
  std::string complete;
  ASSERT_TRUE(Compress(plain, &complete).ok());
  // With the golden layout (pass ends at 96, thmb at 119) these limits land inside the header (0,
  // 15), at its end (16), inside the thmb chunk (100), exactly at the body start (119), in the
  // first deflate output (130), and in later output. Every one must give WriteFailed.
  for (uint64_t room : {uint64_t{0}, uint64_t{15}, uint64_t{16}, uint64_t{100}, uint64_t{119}, uint64_t{130},
                        uint64_t{complete.size() / 2}, uint64_t{complete.size() - 1}}) {
    SCOPED_TRACE(room);
    LogCapture log;
    auto sink = MemorySink(room);
    auto in = MemoryStream(plain);
    const CatalogFileStatus status = CompressCatalogStream(in.get(), plain.size(), sink.get());
    EXPECT_EQ(status.code, CatalogFileCode::WriteFailed);
    EXPECT_EQ(status.line, L"Compress> Write output file failed.");
    EXPECT_EQ(log.Errors().front(), L"Compress> Write output file failed.");
  }
}

TEST(CatalogCompression, AReadErrorIsAnErrorNotTheEndOfTheBody) {
  const std::string plain = GoldenBytes() + Chunk("cata", RandomBytes(30000));
  // The cuts fall in the header, the pass chunk, the thmb chunk, the early body, a later block and
  // the last byte. A read error anywhere must be reported, not taken as the end of the input.
  for (size_t cut : {size_t{8}, size_t{20}, size_t{100}, size_t{150}, size_t{9000}, plain.size() - 1}) {
    SCOPED_TRACE(cut);
    LogCapture log;
    auto in = MemoryStream(plain);
    in->FailAt(cut);  // an error instead of the end
    fqx::FqxMemoryOutputStream out;
    const CatalogFileStatus status = CompressCatalogStream(in.get(), plain.size(), &out);
    EXPECT_EQ(status.code, CatalogFileCode::ReadFailed);
    EXPECT_EQ(status.line, L"Compress> Read input file failed.");
  }
}

TEST(CatalogCompression, AnInputShorterThanAnnouncedFails) {
  const std::string plain = GoldenBytes();
  fqx::FqxMemoryInputStream in(plain);
  fqx::FqxMemoryOutputStream out;
  // The stream ends one byte before the announced size, so the data runs out early and the result
  // is ReadFailed rather than a short success.
  EXPECT_EQ(CompressCatalogStream(&in, plain.size() + 1, &out).code, CatalogFileCode::ReadFailed);
}

TEST(CatalogCompression, ALeadingChunkThatDoesNotFitFails) {
  const std::string header = FileHeader();
  // First case: a thmb total of 8, smaller than the 16-byte chunk header. Second case: a pass
  // chunk announcing 80 bytes when only 10 data bytes follow its header.
  for (const std::string& plain : {header + Bytes().Raw("thmb").U32(8).U32(16).U32(8).str(),
                                   header + Bytes().Raw("pass").U32(80).U32(16).U32(80).Zeros(10).str()}) {
    LogCapture log;
    std::string file;
    const CatalogFileStatus status = Compress(plain, &file);
    EXPECT_EQ(status.code, CatalogFileCode::BadChunk);
    EXPECT_EQ(status.line, L"Compress> Illegal leading chunk.");
  }
}

TEST(CatalogCompression, StrayBytesAfterTheLeadingChunksGoIntoTheStream) {
  const std::string plain = FileHeader() + Chunk("pass", std::string(64, 'p')) + "abc";
  std::string file;
  ASSERT_TRUE(Compress(plain, &file).ok());
  // The "abc" after the pass chunk is not a leading chunk. The body therefore starts at 16 + 80 =
  // 96, and those three bytes are what gets deflated.
  EXPECT_EQ(Inflate(file, 16 + 80), "abc");
}

TEST(CatalogCompression, ExpandingGivesTheUncompressedFormBackInEitherForm) {
  const std::string plain = GoldenBytes();
  std::string file;
  ASSERT_TRUE(Compress(plain, &file).ok());
  std::string expanded;
  std::wstring error;
  // ExpandCatalogFile accepts both the compressed and the plain form. The second argument caps the
  // expanded size: 200 is below the document's size and must fail, as must a stream cut short by 3
  // bytes and bytes that are no document at all.
  ASSERT_TRUE(ExpandCatalogFile(file, 1 << 20, &expanded, &error));
  EXPECT_EQ(expanded, plain);
  ASSERT_TRUE(ExpandCatalogFile(plain, 1 << 20, &expanded, &error));
  EXPECT_EQ(expanded, plain);
  EXPECT_FALSE(ExpandCatalogFile(file, 200, &expanded, &error));
  EXPECT_FALSE(ExpandCatalogFile(file.substr(0, file.size() - 3), 1 << 20, &expanded, &error));
  EXPECT_FALSE(ExpandCatalogFile("not a document", 1 << 20, &expanded, &error));
}

TEST(CatalogChunkTag, ThreeLetterTagsMatchAnyFourthByte) {
  const struct {
    uint32_t expected, tag;
    bool matches;
  } cases[] = {
      {layout::kTagDir, layout::MakeTag("dir\0"), true},     {layout::kTagDir, layout::MakeTag("dirX"), true},
      {layout::kTagMd5, layout::MakeTag("md5 "), true},      {layout::MakeTag("dirX"), layout::kTagDir, false},
      {layout::kTagCategory, layout::MakeTag("cate"), true}, {layout::kTagCatalog, layout::MakeTag("cate"), false},
      {layout::kTagFile, layout::MakeTag("fil\0"), false},
  };
  // Matching is not symmetric. A three-letter expected tag ignores the tag's fourth byte, but a
  // four-letter expected tag needs all four bytes, which is why "dirX" as expected rejects
  // kTagDir.
  for (const auto& c : cases)
    EXPECT_EQ(c.matches, layout::TagMatches(c.expected, c.tag))
        << layout::TagText(c.expected) << " " << layout::TagText(c.tag);
  // A three-letter tag prints without its fourth byte.
  EXPECT_EQ(layout::TagText(layout::kTagDir), "dir");
  EXPECT_EQ(layout::TagText(0x01617461), "ata?");
}

// What the bytes behind the file header open, in a document of 100 bytes.
TEST(CatalogChunkTag, LeadingChunksAreTheirTagsWithinTheFile) {
  // Each case has 100 - offset bytes available. At offset 16, a thmb total of 84 ends exactly at
  // 100, while 85 ends one byte past it. A pass total of 15 is below the chunk header size. At
  // offset 90 only 10 bytes remain, fewer than a chunk header.
  const struct {
    const char* tag;
    uint32_t total;
    uint64_t offset;
    layout::LeadingChunk kind;
  } cases[] = {
      {"pass", 80, 16, layout::LeadingChunk::kPassword}, {"thmb", 84, 16, layout::LeadingChunk::kThumbs},
      {"cate", 0, 16, layout::LeadingChunk::kBody},     // the body's sizes are not the walk's business
      {"thmb", 85, 16, layout::LeadingChunk::kBroken},  // past the end
      {"pass", 15, 16, layout::LeadingChunk::kBroken},  // would never move on
      {"thmb", 16, 90, layout::LeadingChunk::kBroken},  // less than a header left
  };
  for (const auto& c : cases) {
    // Only the tag and the total are filled in, and every other header field stays zero. The
    // "cate" case shows that a body tag is classified without looking at its sizes.
    uint8_t bytes[layout::kChunkHeaderSize] = {};
    std::memcpy(bytes, c.tag, 4);
    fqx::PutU32(bytes + 4, c.total);
    layout::ChunkHeader header;
    EXPECT_EQ(c.kind, layout::ClassifyLeadingChunk(bytes, c.offset, 100, &header)) << c.tag << " " << c.total;
    // The parsed header's total is expected to be filled in even for a chunk classified as broken.
    EXPECT_EQ(c.total, header.total);
  }
}

}  // namespace
