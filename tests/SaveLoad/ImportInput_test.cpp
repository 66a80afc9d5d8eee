// The importers' input: the encoding chosen once per file, line ends, and
// every fault met with the line it is on.
#include "SaveLoad/ImportInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImportTestSupport.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "libfqx/io/fqx_stream.h"
#include "support/temp_dir.h"

namespace {

using namespace hdx;
using namespace hdxtest;

// Everything one whole read yields: the lines in order, the status the input ended with, and
// whether it chose UTF-8.
struct ReadResult {
  std::vector<std::wstring> lines;
  ImportStatus status;
  bool utf8 = false;
};

// Reads until ReadLine returns false, then takes Status and IsUtf8 even when Open failed, so a
// test sees the fault of a file that never opened; lines read before a fault stay in the result.
ReadResult ReadAll(std::shared_ptr<ImportSource> source) {
  ReadResult r;
  ImportInput input;
  if (input.Open(*source)) {
    std::wstring line;
    while (input.ReadLine(&line)) r.lines.push_back(line);
  }
  r.status = input.Status();
  r.utf8 = input.IsUtf8();
  return r;
}

ReadResult ReadBytes(const std::string& bytes) { return ReadAll(MakeMemoryImportSource(bytes)); }

using Lines = std::vector<std::wstring>;

// Each case holds the same two lines, and they must decode the same in either encoding: a file is
// read as UTF-8 only when all of it is valid UTF-8, with or without the leading mark.
TEST(ImportInput, ChoosesTheEncodingForTheWholeFile) {
  const std::wstring jp = L"日本語のファイル名";
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
  } kCases[] = {
      {"CP932", Cp932(jp) + "\r\n" + Cp932(L"二行目"), false},
      {"UTF-8", Utf8(jp) + "\r\n" + Utf8(L"二行目"), true},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + Utf8(jp) + "\r\n" + Utf8(L"二行目"), true},
      // One invalid byte at the very end makes the whole file CP932.
      {"ASCII then CP932", "plain\n" + Cp932(jp + L"\n二行目"), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ReadResult r = ReadBytes(c.bytes);
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.utf8, c.utf8);
    // This case has three lines, the first being "plain", so only its encoding is checked.
    if (std::string(c.name) != "ASCII then CP932") {
      EXPECT_EQ(r.lines, (Lines{jp, L"二行目"}));
    }
  }
}

// LF, CR and CRLF each end a line; an end after the last line adds no empty line, and a last line
// without one reports an empty LineEnd. "a\r\r\nb" is a lone CR and then a CRLF, while "a\n\rb" is
// two ends, LF then CR, with an empty line between.
TEST(ImportInput, LineEnds) {
  const struct {
    std::string bytes;
    Lines lines;
    Lines ends;  // LineEnd() after each line
  } kCases[] = {
      {"a\nb\n", {L"a", L"b"}, {L"\n", L"\n"}},
      {"a\rb\r", {L"a", L"b"}, {L"\r", L"\r"}},
      {"a\r\nb\r\n", {L"a", L"b"}, {L"\r\n", L"\r\n"}},
      {"a\r\nb", {L"a", L"b"}, {L"\r\n", L""}},
      {"a\n\nb", {L"a", L"", L"b"}, {L"\n", L"\n", L""}},
      {"\n", {L""}, {L"\n"}},
      {"a\r\r\nb", {L"a", L"", L"b"}, {L"\r", L"\r\n", L""}},
      {"a\n\rb", {L"a", L"", L"b"}, {L"\n", L"\r", L""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    ImportInput input;
    auto source = MakeMemoryImportSource(c.bytes);
    ASSERT_TRUE(input.Open(*source));
    Lines lines, ends;
    // LineEnd is read right after each ReadLine because it describes the line just returned.
    for (std::wstring line; input.ReadLine(&line);) {
      lines.push_back(line);
      ends.emplace_back(input.LineEnd());
    }
    EXPECT_TRUE(input.Status().ok());
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(ends, c.ends);
  }
}

TEST(ImportInput, BlockBoundariesCutNoCharacterAndNoLineEnd) {
  // The first block of 64 KiB ends between CR and LF, then between the
  // bytes of a UTF-8 character.
  std::string first(64 * 1024 - 1, 'x');
  // The x run fills bytes 0 to 65534, so CR is byte 65535, the last of the first block, and LF is
  // byte 65536; the y run then ends at 131069, and the three UTF-8 bytes of the character are
  // 131070 to 131072, so the next block starts before its last byte.
  std::string bytes = first + "\r\n" + std::string(64 * 1024 - 3, 'y') + Utf8(L"字") + "\n";
  ReadResult r = ReadBytes(bytes);
  ASSERT_TRUE(r.status.ok());
  EXPECT_TRUE(r.utf8);
  ASSERT_EQ(r.lines.size(), 2u);
  // 65535 characters: the CR is not kept in the line.
  EXPECT_EQ(r.lines[0].size(), first.size());
  // The character arrives whole although its bytes came in two blocks.
  EXPECT_EQ(r.lines[1].back(), L'字');

  ImportInput input;
  auto source = MakeMemoryImportSource(bytes);
  ASSERT_TRUE(input.Open(*source));
  std::wstring line;
  ASSERT_TRUE(input.ReadLine(&line));
  EXPECT_EQ(input.LineEnd(), L"\r\n");  // one end across the boundary
}

TEST(ImportInput, FaultsNameTheirLine) {
  const struct {
    const char* name;
    std::string bytes;
    ImportFault fault;
    uint64_t line;
  } kCases[] = {
      {"empty", "", ImportFault::kEmpty, 0},
      {"only the mark", "\xEF\xBB\xBF", ImportFault::kEmpty, 0},
      {"NUL on line 2", std::string("a\nb\0c\n", 6), ImportFault::kNulByte, 2},
      {"UTF-16", std::string("a\0b\0", 4), ImportFault::kNulByte, 1},
      {"line over 1 MiB", "ok\n" + std::string(ImportInput::kMaxLineBytes + 1, 'z'), ImportFault::kLineTooLong, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ReadResult r = ReadBytes(c.bytes);
    EXPECT_EQ(r.status.fault, c.fault);
    EXPECT_EQ(r.status.line, c.line);
    // Every fault has a message.
    EXPECT_FALSE(ImportStatusText(r.status).empty());
  }
  // Exactly 1 MiB is still a line.
  EXPECT_TRUE(ReadBytes(std::string(ImportInput::kMaxLineBytes, 'z')).status.ok());
}

// A stream that fails after handing out some bytes, as a disk would.
class FailingStream : public fqx::FqxObjectRoot<FailingStream, fqx::FqxXInputStream> {
 public:
  // Hands out its bytes, then at their end sets the bad state and returns 0 instead of reporting
  // an end; GetAvailable reports twice the byte count.
  explicit FailingStream(std::string bytes) : m_bytes(std::move(bytes)) {}
  int32_t GetState() override { return m_state; }
  uint64_t GetAvailable() override { return m_bytes.size() * 2; }
  // Copies at most the bytes left; only a call made with none left fails.
  uint32_t Read(void* buffer, uint32_t count) override {
    if (m_pos == m_bytes.size()) {
      m_state = fqx::kIOStateBad;
      return 0;
    }
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, m_bytes.size() - m_pos));
    std::memcpy(buffer, m_bytes.data() + m_pos, n);
    m_pos += n;
    return n;
  }

 private:
  std::string m_bytes;
  size_t m_pos = 0;
  int32_t m_state = fqx::kIOStateGood;
};

// The first open serves the bytes intact unless failFirstPass is set; every other open gets a
// FailingStream, so the reading pass fails just after the last byte.
class FailingSource : public ImportSource {
 public:
  explicit FailingSource(std::string bytes, bool failFirstPass)
      : m_bytes(std::move(bytes)), m_failFirst(failFirstPass) {}
  fqx::FqxXInputStream* OpenStream() override {
    // The encoding pass reads the whole file; fail it or only the reading.
    if (m_opened++ == 0 && !m_failFirst)
      return fqx::FqxCreate<fqx::FqxMemoryInputStream>(FQX_HERE, std::string_view(m_bytes));
    return fqx::FqxCreate<FailingStream>(FQX_HERE, m_bytes);
  }

 private:
  std::string m_bytes;
  bool m_failFirst;
  // Counts OpenStream calls; the post-increment means only the first call sees 0.
  int m_opened = 0;
};

TEST(ImportInput, AReadErrorIsNeverTheEnd) {
  ReadResult r = ReadAll(std::make_shared<FailingSource>("a\nb\nc", false));
  EXPECT_EQ(r.status.fault, ImportFault::kReadError);
  EXPECT_EQ(r.lines, (Lines{L"a", L"b"}));
  EXPECT_EQ(r.status.line, 3u);
  // Met while looking past a CR for its LF: the line before is whole.
  r = ReadAll(std::make_shared<FailingSource>("a\nb\r", false));
  EXPECT_EQ(r.status.fault, ImportFault::kReadError);
  EXPECT_EQ(r.lines, (Lines{L"a", L"b"}));
  EXPECT_EQ(r.status.line, 3u);

  // With the encoding pass failing, not a single line is read.
  r = ReadAll(std::make_shared<FailingSource>("a\nb\n", true));
  EXPECT_EQ(r.status.fault, ImportFault::kReadError);
  EXPECT_TRUE(r.lines.empty());
}

// A missing path and a directory both give kCannotOpen, with text built from the fixed message,
// the path and the system error text; a readable CP932 file then yields its two lines.
TEST(ImportInput, FilesAndMissingFiles) {
  TempDir dir;
  ReadResult r = ReadAll(MakeFileImportSource(dir.WFile("missing.csv")));
  EXPECT_EQ(r.status.fault, ImportFault::kCannotOpen);
  EXPECT_EQ(ImportStatusText(r.status), L"ファイルを開けませんでした。 " + dir.WFile("missing.csv") +
                                            L": No such file or directory");
  const std::wstring folder(dir.path().begin(), dir.path().end());
  r = ReadAll(MakeFileImportSource(folder));
  EXPECT_EQ(r.status.fault, ImportFault::kCannotOpen);
  EXPECT_EQ(ImportStatusText(r.status), L"ファイルを開けませんでした。 " + folder + L": Is a directory");
  dir.Write("list.txt", Cp932(L"一\r\n二"));
  r = ReadAll(MakeFileImportSource(dir.WFile("list.txt")));
  EXPECT_EQ(r.lines, (Lines{L"一", L"二"}));
}

// The 40000 lines come to 428890 bytes, spread over seven 64 KiB blocks; Percent may repeat
// between lines but never falls, and reaches 100 by the last line.
TEST(ImportInput, PercentFollowsTheBytesTaken) {
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes += "line " + std::to_string(i) + "\n";
  ImportInput input;
  auto source = MakeMemoryImportSource(bytes);
  ASSERT_TRUE(input.Open(*source));
  int last = -1;
  std::wstring line;
  while (input.ReadLine(&line)) {
    EXPECT_GE(input.Percent(), last);
    last = input.Percent();
  }
  EXPECT_EQ(last, 100);
}

}  // namespace
