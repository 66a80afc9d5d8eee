// The writer's buffered file and the reader's block input, at sizes small
// enough that every path of theirs runs.
#include <gtest/gtest.h>

#include "CatalogFixtures.h"
#include "SaveLoad/CatalogFileJob.h"
#include "SaveLoad/ChunkInput.h"
#include "SaveLoad/WriteCatalog.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "support/log_capture.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// Exercises the writer's CatalogFileOutput and the reader's ChunkInput at small sizes. The output
// tests write the golden document through buffers of several sizes and into /dev/full, where every
// write fails for lack of space, to see whether that failure surfaces from the writer or only from
// Close. The input test reads and skips through 1000 bytes in 16-byte blocks, once from a seekable
// stream and once from one that returns only 7 bytes per read.
TEST(CatalogFileOutput, HeadersRewrittenBehindTheBufferLandInTheFile) {
  TempDir dir;
  GoldenDocument g = MakeGoldenDocument();
  // The three buffer sizes move where buffer edges fall against the headers the writer goes back
  // to; every run must still give the golden bytes.
  for (size_t buffer : {size_t{64}, size_t{100}, size_t{4096}}) {
    SCOPED_TRACE(buffer);
    CatalogFileOutput out(buffer);
    ASSERT_TRUE(out.Create(dir.WFile("out")));
    CatalogWriter writer(*g.doc, out);
    writer.SetThumbSource(&g.thumbs);
    ASSERT_TRUE(writer.Write().ok());
    ASSERT_TRUE(out.Close());
    const std::string written = ReadAll(dir.File("out"));
    EXPECT_TRUE(written == GoldenBytes()) << HexDiff(GoldenBytes(), written);
  }
}

TEST(CatalogFileOutput, AFullDiskFailsTheWriteOrTheClose) {
  GoldenDocument g = MakeGoldenDocument();
  LogCapture log;
  {
    CatalogFileOutput out(64);  // fails inside the writer
    ASSERT_TRUE(out.Create(L"/dev/full"));
    CatalogWriter writer(*g.doc, out);
    writer.SetThumbSource(&g.thumbs);
    EXPECT_EQ(writer.Write().code, CatalogFileCode::WriteFailed);
    EXPECT_FALSE(out.Close());
  }
  {
    CatalogFileOutput out;  // everything buffered: only the close can tell
    ASSERT_TRUE(out.Create(L"/dev/full"));
    CatalogWriter writer(*g.doc, out);
    // No thumb source is set here, and Write still succeeds because nothing reaches the file
    // before Close.
    EXPECT_TRUE(writer.Write().ok());
    EXPECT_FALSE(out.Close());
  }
}

TEST(CatalogFileOutput, TheWorkerReportsAFailedClose) {
  GoldenDocument g = MakeGoldenDocument();
  CatalogSaveJob job;
  job.document = g.doc.get();
  job.tempPath = L"/dev/full";
  LogCapture log;
  CWriteCatalogThread writer(job);
  ASSERT_TRUE(writer.Start());
  writer.Wait();
  // The worker's status and the error log both carry the same single line.
  EXPECT_EQ(writer.Status().line, L"WriteCatalog> Could not close write file.");
  EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"WriteCatalog> Could not close write file."});
}

std::string Numbers(size_t n) {
  std::string s(n, '\0');
  // Byte i is i*7 + i/256 cut to 8 bits: byte 1 is 7 and byte 256 is 1 rather than 0, so a read
  // from a wrong offset shows up.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 256);
  return s;
}

TEST(ChunkInput, ReadsAndSkipsAcrossBlocksWithOrWithoutSeeking) {
  const std::string bytes = Numbers(1000);
  struct Step {
    bool skip;
    size_t count;
  };
  // The counts add up to 985, the zero-length skip included, so 15 bytes remain; several steps
  // cross 16-byte block edges.
  const Step steps[] = {{false, 5}, {true, 3}, {false, 20}, {true, 100}, {false, 1}, {true, 16}, {false, 40},
                        {true, 0},  {true, 500}, {false, 300}};
  for (bool seekable : {true, false}) {
    SCOPED_TRACE(seekable);
    fqx::FqxMemoryInputStream seekIn(bytes);
    auto plainIn = MemoryStream(bytes, 7);  // no seeking, short reads
    ChunkInput in(seekable ? static_cast<fqx::FqxXInputStream*>(&seekIn) : plainIn.get(), 16);
    EXPECT_EQ(in.Size(), 1000u);
    size_t at = 0;
    for (const Step& s : steps) {
      if (s.skip) {
        ASSERT_TRUE(in.Skip(s.count));
      } else {
        std::vector<uint8_t> got;
        ASSERT_TRUE(in.ReadInto(got, s.count));
        EXPECT_EQ(std::string(got.begin(), got.end()), bytes.substr(at, s.count));
      }
      at += s.count;
      EXPECT_EQ(in.Position(), at);
    }
    // 15 bytes are left: asking for more fails, the bytes there still count.
    std::vector<uint8_t> rest;
    EXPECT_FALSE(in.ReadInto(rest, 16));
    EXPECT_FALSE(in.Skip(1));
    // Running short is not a stream failure: Failed() stays false.
    EXPECT_FALSE(in.Failed());
  }
}

}  // namespace
