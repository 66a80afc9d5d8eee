/*
 * Tests for the Shift-JIS and UTF-8 line readers, which take bytes from an input stream, convert
 * them to wide text and split them into lines at LF, CR or CR LF. A reader is attached with
 * SetSource, read with ReadLine until its state has kIOStateEnd, and reports kIOStateBad when no
 * source is attached or after Close. The cases cover line-end forms, code-page conversion,
 * substitution of undecodable bytes, a double-byte character split across a buffer block, very
 * long lines and reading a file from disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libfqx/io/fqx_buffered_input_stream.h"
#include "libfqx/io/fqx_file_streams.h"
#include "libfqx/text/fqx_text_streams.h"
#include "support/memory_stream.h"
#include "support/temp_dir.h"

namespace fqx {
namespace {

// Each line is kept, including the one read when the end is reached, so an empty input gives one
// empty line while a final line end adds none; the cap of 1000 lines stops a reader that never
// sets the end flag.
template <class Reader>
std::vector<std::wstring> ReadLines(Reader* reader, FqxXInputStream* source, int32_t* finalState) {
  reader->SetSource(source);
  std::vector<std::wstring> lines;
  std::wstring line;
  while (!(reader->GetState() & kIOStateEnd)) {
    reader->ReadLine(line);
    lines.push_back(line);
    if (lines.size() > 1000) break;  // a reader that never ends
  }
  *finalState = reader->GetState();
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::wstring> lines;
};

// Every byte string is ASCII, so both encodings must give the same lines; "a\r\rb" shows two CRs
// ending two lines, leaving an empty line between.
const LineCase kLineCases[] = {
    {"lf and crlf", "a\r\nb\n", {L"a", L"b"}},
    {"two crs", "a\r\rb", {L"a", L"", L"b"}},
    {"lone cr before the last byte", "a\rb", {L"a", L"b"}},
    {"no final line end", "x\ny", {L"x", L"y"}},
    {"empty file", "", {L""}},
    {"final line end", "x\n", {L"x"}},
};

TEST(LineReaders, SplitAtLfCrAndCrLfInBothEncodings) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    int32_t state = 0;
    FqxPtr<FqxInputSjisTextStream> sjis = FqxAdopt(CreateFqxInputSjisTextStream(FQX_HERE));
    // The memory stream is a temporary that lives until the end of the full expression, so the
    // whole read happens within this statement.
    EXPECT_EQ(ReadLines(sjis.get(), hdxtest::MemoryStream(c.bytes).get(), &state), c.lines);
    EXPECT_EQ(state, kIOStateEnd);
    FqxPtr<FqxInputUtf8TextStream> utf8 = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
    EXPECT_EQ(ReadLines(utf8.get(), hdxtest::MemoryStream(c.bytes).get(), &state), c.lines);
    EXPECT_EQ(state, kIOStateEnd);
  }
}

TEST(LineReaders, ConvertWithTheirCodePage) {
  int32_t state = 0;
  FqxPtr<FqxInputUtf8TextStream> utf8 = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
  // The UTF-8 reader keeps a leading byte-order mark as U+FEFF at the start of the first line.
  EXPECT_EQ(ReadLines(utf8.get(), hdxtest::MemoryStream("\xEF\xBB\xBF日本語\n").get(), &state),
            (std::vector<std::wstring>{L"\uFEFF日本語"}));

  FqxPtr<FqxInputSjisTextStream> sjis = FqxAdopt(CreateFqxInputSjisTextStream(FQX_HERE));
  EXPECT_EQ(ReadLines(sjis.get(), hdxtest::MemoryStream("\x93\xFA\x96\x7B\r\n\x81\x60").get(), &state),
            (std::vector<std::wstring>{L"日本", L"\uFF5E"}));
}

// An invalid UTF-8 byte becomes U+FFFD and an unmapped Shift-JIS byte becomes a private-use
// character, while the rest of the line and later lines still come through.
TEST(LineReaders, BadBytesAreSubstitutedNotTheLineDropped) {
  int32_t state = 0;
  FqxPtr<FqxInputUtf8TextStream> utf8 = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
  EXPECT_EQ(ReadLines(utf8.get(), hdxtest::MemoryStream("ok\xFFok\nnext").get(), &state),
            (std::vector<std::wstring>{L"ok\uFFFDok", L"next"}));
  FqxPtr<FqxInputSjisTextStream> sjis = FqxAdopt(CreateFqxInputSjisTextStream(FQX_HERE));
  EXPECT_EQ(ReadLines(sjis.get(), hdxtest::MemoryStream("a\xFD" "b\n").get(), &state),
            (std::vector<std::wstring>{L"a\uF8F1b"}));
}

TEST(LineReaders, DoubleByteCharacterSplitAcrossBufferBlocksAndLongLines) {
  // 4095 ASCII bytes put the lead byte of 日 last in the first 4096-byte block.
  std::string bytes(4095, 'x');
  bytes += "\x93\xFA\n";
  std::string longLine(70000, 'y');
  bytes += longLine;

  FqxPtr<FqxData> block = FqxAdopt(CreateFqxData(FQX_HERE));
  // The 4096-byte block given to the buffered stream decides where the split between the two bytes
  // of 日 falls.
  block->Allocate(4096);
  FqxPtr<FqxBufferedInputStream> buffered = FqxAdopt(CreateFqxBufferedInputStream(FQX_HERE));
  buffered->SetBuffer(block.get());
  buffered->SetSource(hdxtest::MemoryStream(bytes, 1000).get());
  int32_t state = 0;
  FqxPtr<FqxInputSjisTextStream> sjis = FqxAdopt(CreateFqxInputSjisTextStream(FQX_HERE));
  auto lines = ReadLines(sjis.get(), buffered.get(), &state);
  // The 70000-character line must come back whole, so ReadLine cannot stop a line at the buffer
  // size.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::wstring(4095, L'x') + L"日");
  EXPECT_EQ(lines[1], std::wstring(70000, L'y'));
}

// Before SetSource the reader is bad and not open, and ReadLine returns 0 and clears the output;
// after Close the state is bad again and GetChar gives -1.
TEST(LineReaders, WithoutSourceStateIsBadAndLinesEmpty) {
  FqxPtr<FqxInputUtf8TextStream> reader = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
  EXPECT_EQ(reader->GetState(), kIOStateBad);
  EXPECT_FALSE(reader->IsOpen());
  std::wstring line = L"stale";
  EXPECT_EQ(reader->ReadLine(line), 0u);
  EXPECT_TRUE(line.empty());

  reader->SetSource(hdxtest::MemoryStream("abc").get());
  EXPECT_TRUE(reader->IsOpen());
  // PeekChar does not consume the character, so GetChar still returns the same 'a'.
  EXPECT_EQ(reader->PeekChar(), 'a');
  EXPECT_EQ(reader->GetChar(), 'a');
  reader->Close();
  EXPECT_EQ(reader->GetState(), kIOStateBad);
  EXPECT_EQ(reader->GetChar(), -1);
}

// The file has no final line end and is read through FqxInputFileStream instead of memory.
TEST(LineReaders, ReadAFileThroughAFileStream) {
  hdxtest::TempDir dir;
  dir.Write("lines.txt", "first\r\nsecond");
  FqxPtr<FqxInputFileStream> file = FqxAdopt(CreateFqxInputFileStream(FQX_HERE));
  ASSERT_TRUE(file->Open(dir.WFile("lines.txt").c_str()));
  int32_t state = 0;
  FqxPtr<FqxInputUtf8TextStream> reader = FqxAdopt(CreateFqxInputUtf8TextStream(FQX_HERE));
  EXPECT_EQ(ReadLines(reader.get(), file.get(), &state),
            (std::vector<std::wstring>{L"first", L"second"}));
}

}  // namespace
}  // namespace fqx
