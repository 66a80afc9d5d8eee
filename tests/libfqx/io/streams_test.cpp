/*
 * Exercises the file-backed streams and helpers: input and output file streams, FqxFile, FqxData,
 * and a chain of a buffered stream over a counter over a file. Each object comes from a Create
 * function given FQX_HERE and is held through FqxAdopt in an FqxPtr. The tests fix the state each
 * object reports at the end of data, after a failed open and after a failed write. They also check
 * that sizes and positions past 4 GiB stay correct; TempDir supplies the files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "libfqx/io/fqx_buffered_input_stream.h"
#include "libfqx/io/fqx_data.h"
#include "libfqx/io/fqx_file.h"
#include "libfqx/io/fqx_file_streams.h"
#include "libfqx/io/fqx_input_stream_counter.h"
#include "platform/codepage.h"
#include "support/guarded_child.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace fqx {
namespace {

using hdxtest::TempDir;

// Returns the stream even when Open fails, so tests can inspect its state afterwards; ok, when
// given, receives Open's result.
FqxPtr<FqxInputFileStream> OpenInput(const std::wstring& path, bool* ok = nullptr) {
  FqxPtr<FqxInputFileStream> in = FqxAdopt(CreateFqxInputFileStream(FQX_HERE));
  bool opened = in->Open(path.c_str());
  if (ok) *ok = opened;
  return in;
}

TEST(InputFileStream, StatesAtTheEndAndOnAMissingSource) {
  TempDir dir;
  dir.Write("empty", "");
  dir.Write("four", "abcd");

  bool ok = false;
  auto empty = OpenInput(dir.WFile("empty"), &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(empty->GetAvailable(), 0u);
  EXPECT_EQ(empty->GetState(), kIOStateGood);  // learns of the end at its first read
  char buf[8];
  EXPECT_EQ(empty->Read(buf, 1), 0u);
  EXPECT_EQ(empty->GetState(), kIOStateEnd);

  auto four = OpenInput(dir.WFile("four"), &ok);
  EXPECT_EQ(four->GetAvailable(), 4u);
  EXPECT_EQ(four->Read(buf, 3), 3u);
  EXPECT_EQ(four->GetState(), kIOStateGood);
  EXPECT_EQ(four->Read(buf, 8), 1u);  // exactly the rest: end at once
  EXPECT_EQ(four->GetState(), kIOStateEnd);

  auto missing = OpenInput(dir.WFile("nope"), &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(missing->GetState(), kIOStateGood);  // left as it was
  EXPECT_EQ(missing->Read(buf, 1), 0u);
  EXPECT_EQ(missing->GetState(), kIOStateBad);

  // A folder is not a file: it cannot look like an empty one.
  auto folder = OpenInput(platform::DecodeOsName(dir.path()), &ok);
  EXPECT_FALSE(ok);
}

// /dev/full opens but fails every write. A block larger than the buffer is written through and
// fails at once, while a small one is held until Flush. Tell reports -1 after the failure, and an
// Open into a missing folder leaves kIOStateFailed.
TEST(OutputFileStream, ReportsAFullDiskThroughItsState) {
  FqxPtr<FqxOutputFileStream> out = FqxAdopt(CreateFqxOutputFileStream(FQX_HERE));
  ASSERT_TRUE(out->Open(L"/dev/full"));
  std::string block(100000, 'x');  // larger than the stream's buffer: written through
  EXPECT_LT(out->Write(block.data(), static_cast<uint32_t>(block.size())), block.size());
  EXPECT_NE(out->GetState() & kIOStateBad, 0);
  EXPECT_EQ(out->Write("y", 1), 0u);  // nothing more is accepted after a failure
  EXPECT_EQ(out->Tell(), -1);

  FqxPtr<FqxOutputFileStream> small = FqxAdopt(CreateFqxOutputFileStream(FQX_HERE));
  ASSERT_TRUE(small->Open(L"/dev/full"));
  EXPECT_EQ(small->Write("abc", 3), 3u);  // buffered so far
  small->Flush();
  EXPECT_NE(small->GetState() & kIOStateBad, 0);

  FqxPtr<FqxOutputFileStream> nowhere = FqxAdopt(CreateFqxOutputFileStream(FQX_HERE));
  EXPECT_FALSE(nowhere->Open(L"/nonexistent-folder/x"));
  EXPECT_EQ(nowhere->GetState(), kIOStateFailed);
  EXPECT_FALSE(nowhere->IsOpen());
}

// Seeking back to 6 and writing overwrites in place, so the file holds "hello WORLD", and Close
// leaves the state good.
TEST(OutputFileStream, WritesSeeksAndCloses) {
  TempDir dir;
  FqxPtr<FqxOutputFileStream> out = FqxAdopt(CreateFqxOutputFileStream(FQX_HERE));
  ASSERT_TRUE(out->Open(dir.WFile("o").c_str()));
  EXPECT_EQ(out->Write("hello world", 11), 11u);
  EXPECT_EQ(out->Tell(), 11);
  EXPECT_EQ(out->Seek(6, kSeekBegin), 6);
  EXPECT_EQ(out->Write("WORLD", 5), 5u);
  out->Close();
  EXPECT_EQ(out->GetState(), kIOStateGood);
  EXPECT_EQ(hdxtest::ReadAll(dir.File("o")), "hello WORLD");
}

// Before Open, a seek fails with -1 and marks the file bad. GetAvailable counts from the current
// position: 10 - 7 = 3.
TEST(FqxFileTest, SeekTellAvailableAndStates) {
  TempDir dir;
  dir.Write("f", "0123456789");
  FqxPtr<FqxFile> f = FqxAdopt(CreateFqxFile(FQX_HERE));
  EXPECT_EQ(f->Seek(0, kSeekBegin), -1);  // closed
  EXPECT_EQ(f->GetState(), kIOStateBad);
  f->Open(dir.WFile("f").c_str());
  ASSERT_TRUE(f->IsOpen());

  struct SeekCase {
    int64_t offset;
    int origin;
    int64_t result;
    int64_t after;
  } cases[] = {
      {4, kSeekBegin, 4, 4}, {2, kSeekCurrent, 6, 6}, {-3, kSeekEnd, 7, 7},
      {5, 3, 0, 7},  // an unknown origin does not move
  };
  for (const SeekCase& c : cases) {
    EXPECT_EQ(f->Seek(c.offset, c.origin), c.result);
    EXPECT_EQ(f->Tell(), c.after);
  }
  EXPECT_EQ(f->GetAvailable(), 3u);
  EXPECT_EQ(f->Tell(), 7);  // asking for the size does not move
  char buf[8];
  EXPECT_EQ(f->Read(buf, 8), 3u);
  EXPECT_EQ(f->GetState(), kIOStateEnd);

  FqxPtr<FqxFile> folder = FqxAdopt(CreateFqxFile(FQX_HERE));
  folder->Open(platform::DecodeOsName(dir.path()).c_str());
  EXPECT_FALSE(folder->IsOpen());
  EXPECT_EQ(folder->GetState(), kIOStateBad);
}

// A FIFO would hold the open until a writer came: it is refused by kind.
TEST(FqxFileTest, OpenRefusesWhatIsNotARegularFile) {
  // Both a FIFO and /dev/null must be refused. The guarded run reports finished false if an open
  // blocks, and its text names any path that did open.
  TempDir dir;
  ASSERT_EQ(0, mkfifo(dir.File("fifo").c_str(), 0600));
  const hdxtest::GuardedRun run = hdxtest::RunGuarded([&] {
    std::string opened;
    for (const std::wstring& path : {dir.WFile("fifo"), std::wstring(L"/dev/null")}) {
      FqxPtr<FqxFile> f = FqxAdopt(CreateFqxFile(FQX_HERE));
      f->Open(path.c_str());
      if (f->IsOpen()) opened += platform::EncodeOsName(path) + " ";
    }
    return opened;
  });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.text, "");
}

// Create cuts the old contents to nothing, so only "new" remains; LastCount gives the byte count
// of the last write.
TEST(FqxFileTest, CreateTruncatesAndWrites) {
  TempDir dir;
  dir.Write("c", "old contents");
  FqxPtr<FqxFile> f = FqxAdopt(CreateFqxFile(FQX_HERE));
  ASSERT_TRUE(f->Create(dir.WFile("c").c_str()));
  EXPECT_EQ(f->Write("new", 3), 3u);
  EXPECT_EQ(f->LastCount(), 3u);
  f->Close();
  EXPECT_EQ(hdxtest::ReadAll(dir.File("c")), "new");
  EXPECT_FALSE(f->Create(L"/nonexistent-folder/x"));
}

// A sparse file of 2^32 + 10 bytes: GetAvailable on both kinds and Seek from the end must report
// full 64-bit values. Reading at size - 4 then gets exactly the 4 bytes left.
TEST(LargeFiles, SizesAndPositionsBeyondFourGibDoNotWrap) {
  TempDir dir;
  const uint64_t size = (uint64_t{1} << 32) + 10;
  {
    FILE* f = fopen(dir.File("sparse").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(size)), 0);  // sparse: costs no disk
    fclose(f);
  }
  auto in = OpenInput(dir.WFile("sparse"));
  EXPECT_EQ(in->GetAvailable(), size);

  FqxPtr<FqxFile> f = FqxAdopt(CreateFqxFile(FQX_HERE));
  f->Open(dir.WFile("sparse").c_str());
  EXPECT_EQ(f->GetAvailable(), size);
  EXPECT_EQ(f->Seek(-4, kSeekEnd), static_cast<int64_t>(size - 4));
  char buf[8];
  EXPECT_EQ(f->Read(buf, 8), 4u);
  EXPECT_EQ(f->GetState(), kIOStateEnd);
}

// CopyFrom copies the smaller of the two sizes. That is 4 of big's 8 bytes, then 2 raw bytes over
// the first 2 leaving "CD", and nothing into an object never allocated.
TEST(FqxDataTest, CopyFromTakesTheSmallerSize) {
  FqxPtr<FqxData> small = FqxAdopt(CreateFqxData(FQX_HERE));
  FqxPtr<FqxData> big = FqxAdopt(CreateFqxData(FQX_HERE));
  FqxPtr<FqxData> empty = FqxAdopt(CreateFqxData(FQX_HERE));
  small->Allocate(4);
  small->Zero();
  big->Allocate(8);
  big->CopyFrom("ABCDEFGH", 8);
  EXPECT_EQ(small->CopyFrom(*big), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small->Data()), 4), "ABCD");
  EXPECT_EQ(small->CopyFrom("xy", 2), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(small->Data()), 4), "xyCD");
  EXPECT_EQ(empty->CopyFrom(*big), 0u);
  EXPECT_EQ(empty->CopyFrom("x", 1), 0u);
}

// The counter counts the bytes the buffered stream pulls from the file in 4096-byte blocks.
// Reading byte 4097 needs a second block, so 8192 are counted. The remaining 10000 - 4097 = 5903
// come in one read, and the count reaches the file size.
TEST(BufferedChain, CountsAndServesBytesAcrossBlockBoundaries) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 10000; ++i) content.push_back(static_cast<char>('a' + i % 26));
  dir.Write("big", content);

  auto file = OpenInput(dir.WFile("big"));
  FqxPtr<FqxInputStreamCounter> counter = FqxAdopt(CreateFqxInputStreamCounter(FQX_HERE));
  counter->SetSource(file.get());
  FqxPtr<FqxData> block = FqxAdopt(CreateFqxData(FQX_HERE));
  block->Allocate(4096);
  FqxPtr<FqxBufferedInputStream> buffered = FqxAdopt(CreateFqxBufferedInputStream(FQX_HERE));
  // Without a buffer and a source, the stream reports bad.
  EXPECT_EQ(buffered->GetState(), kIOStateBad);
  buffered->SetBuffer(block.get());
  buffered->SetSource(counter.get());
  // Reports the file's 10000 bytes before any byte is fetched.
  EXPECT_EQ(buffered->GetAvailable(), 10000u);

  std::string got;
  char c;
  for (int i = 0; i < 4097; ++i) {  // one byte at a time across the first boundary
    ASSERT_EQ(buffered->Read(&c, 1), 1u);
    got.push_back(c);
  }
  EXPECT_EQ(counter->Count(), 8192u);  // two blocks fetched
  std::vector<char> rest(20000);
  uint32_t n = buffered->Read(rest.data(), 20000);
  EXPECT_EQ(n, 10000u - 4097u);
  got.append(rest.data(), n);
  EXPECT_EQ(got, content);
  EXPECT_EQ(counter->Count(), 10000u);
  EXPECT_EQ(buffered->GetState(), kIOStateEnd);
  EXPECT_EQ(buffered->Read(&c, 1), 0u);
}

// src delivers only 3 of the 10 bytes it announces. Through a 2-byte buffer the read still returns
// those 3, and GetAvailable then drops to 0.
TEST(BufferedChain, ASourceThatDeliversLessEndsTheStream) {
  // Announces more bytes than it delivers, like a file that shrank.
  FqxPtr<hdxtest::MemoryInputStream> src = hdxtest::MemoryStream("abc");
  src->FailAt(3);
  src->Announce(10);
  FqxPtr<FqxData> block = FqxAdopt(CreateFqxData(FQX_HERE));
  block->Allocate(2);
  FqxPtr<FqxBufferedInputStream> buffered = FqxAdopt(CreateFqxBufferedInputStream(FQX_HERE));
  buffered->SetBuffer(block.get());
  buffered->SetSource(src.get());
  char buf[16];
  EXPECT_EQ(buffered->Read(buf, 16), 3u);
  // A loop reading while the state is good must stop here.
  EXPECT_NE(buffered->GetState(), kIOStateGood);
  EXPECT_EQ(buffered->GetAvailable(), 0u);

  // A counter with no source is bad and reads nothing.
  FqxPtr<FqxInputStreamCounter> lone = FqxAdopt(CreateFqxInputStreamCounter(FQX_HERE));
  EXPECT_EQ(lone->GetState(), kIOStateBad);
  EXPECT_EQ(lone->Read(buf, 1), 0u);
}

}  // namespace
}  // namespace fqx
