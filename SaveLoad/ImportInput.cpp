#include "SaveLoad/ImportInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "Main/TempFiles.h"
#include "SaveLoad/ImportEncoding.h"
#include "libfqx/io/fqx_file_streams.h"
#include "libfqx/io/fqx_input_stream_counter.h"
#include "libfqx/io/fqx_memory_streams.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

namespace hdx {

namespace {

constexpr size_t kBlockSize = 64 * 1024;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

class FileSource : public ImportSource {
 public:
  explicit FileSource(std::wstring path) : m_path(std::move(path)) {}
  fqx::FqxXInputStream* OpenStream() override {
    fqx::FqxPtr<fqx::FqxInputFileStream> file = fqx::FqxAdopt(fqx::CreateFqxInputFileStream(FQX_HERE));
    if (!file) {
      errno = ENOMEM;
      return nullptr;
    }
    if (!file->Open(m_path.c_str())) {
      const int error = errno;  // past the stream's release
      file = nullptr;
      errno = error;
      return nullptr;
    }
    return file.Detach();
  }
  std::wstring Name() const override { return m_path; }
  bool ReadOnce() const override {
    struct stat st;
    return ::stat(platform::EncodeOsName(m_path).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  }

 private:
  std::wstring m_path;
};

class MemorySource : public ImportSource {
 public:
  explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {}
  fqx::FqxXInputStream* OpenStream() override {
    return fqx::FqxCreate<fqx::FqxMemoryInputStream>(FQX_HERE, std::string_view(m_bytes));
  }

 private:
  std::string m_bytes;
};

// Where the copy of a source read once may end: behind its first NUL byte,
// or behind a run without a line end longer than a line may be (a leading
// mark's three bytes allowed for). Reading the copy meets that fault there,
// or an earlier one, as reading the same bytes from a file would.
class CopyEnd {
 public:
  // How many of `bytes` to keep: all of them until the end is found.
  size_t Keep(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\n' || c == '\r') {
        m_run = 0;
      } else if (c == '\0' || ++m_run > ImportInput::kMaxLineBytes + kUtf8Bom.size()) {
        m_found = true;
        return i + 1;
      }
    }
    return bytes.size();
  }
  bool Found() const { return m_found; }

 private:
  size_t m_run = 0;
  bool m_found = false;
};

bool ReadFailed(fqx::FqxXInputStream* in) { return (in->GetState() & (fqx::kIOStateBad | fqx::kIOStateFailed)) != 0; }

std::wstring Format(const wchar_t* format, uint64_t line) {
  wchar_t text[160];
  swprintf(text, sizeof text / sizeof *text, format, static_cast<unsigned long long>(line));
  return text;
}

// " PATH: REASON", as a Unix tool names a file it cannot use; either part
// left out where it is not known.
std::wstring FileReason(const ImportStatus& status) {
  std::wstring text;
  if (!status.file.empty()) text = L" " + status.file;
  if (status.error) {
    text += text.empty() ? L" " : L": ";
    text += fqx::FormatSystemMessage(static_cast<unsigned>(status.error));
  }
  return text;
}

}  // namespace

std::wstring ImportStatusText(const ImportStatus& status) {
  switch (status.fault) {
    case ImportFault::kNone:
      return {};
    case ImportFault::kCannotOpen:
      return L"ファイルを開けませんでした。" + FileReason(status);
    case ImportFault::kEmpty:
      return L"ファイルが空です。";
    case ImportFault::kReadError:
      return (status.line ? Format(L"%llu 行目を読み込めませんでした。", status.line)
                          : L"ファイルを読み込めませんでした。") +
             FileReason(status);
    case ImportFault::kNulByte:
      return Format(L"%llu 行目に NUL 文字があります (テキストファイルではないか、UTF-16 です)。", status.line);
    case ImportFault::kLineTooLong:
      return Format(L"%llu 行目が長すぎます (1 MiB を超えています)。", status.line);
    case ImportFault::kFormat:
      return Format(L"%llu 行目: ", status.line) + status.detail;
    case ImportFault::kNoMemory:
      return L"メモリが足りません。";
    case ImportFault::kTempFile:
      return status.detail.empty() ? L"一時ファイルの作成に失敗しました。"
                                   : L"一時ファイルの作成に失敗しました。 (" + status.detail + L")";
  }
  return {};
}

std::shared_ptr<ImportSource> MakeFileImportSource(const std::wstring& path) {
  return std::make_shared<FileSource>(path);
}

std::shared_ptr<ImportSource> MakeMemoryImportSource(std::string bytes) {
  return std::make_shared<MemorySource>(std::move(bytes));
}

ImportInput::ImportInput() = default;

ImportInput::~ImportInput() {
  if (m_counter) m_counter->Release();
  RemoveCopy();
}

void ImportInput::RemoveCopy() {
  if (m_copyPath.empty()) return;
  ::unlink(platform::EncodeOsName(m_copyPath).c_str());
  m_copyPath.clear();
}

bool ImportInput::Fail(ImportFault fault, uint64_t line) {
  m_status.fault = fault;
  m_status.line = line;
  m_done = true;
  return false;
}

bool ImportInput::FailFile(ImportFault fault, uint64_t line, int error) {
  m_status.file = m_name;
  m_status.error = error;
  return Fail(fault, line);
}

bool ImportInput::ChooseEncoding(ImportSource& source) {
  m_name = source.Name();
  errno = 0;
  fqx::FqxPtr<fqx::FqxXInputStream> in = fqx::FqxAdopt(source.OpenStream());
  if (!in) return FailFile(ImportFault::kCannotOpen, 0, errno);
  platform::PosixFile copy;
  auto copyFailed = [this](int error) {
    // Never "Success": without an error number the text alone says it.
    if (error) m_status.detail = fqx::FormatSystemMessage(static_cast<unsigned>(error));
    return Fail(ImportFault::kTempFile, 0);
  };
  if (source.ReadOnce()) {
    errno = 0;
    m_copyPath = MakeTempFile(L"HDX_IMPORT");
    if (m_copyPath.empty()) return copyFailed(errno);
    if (!copy.Open(m_copyPath, O_WRONLY | O_TRUNC)) return copyFailed(copy.LastError());
  }
  std::string block(kBlockSize, '\0');
  ImportEncodingChoice choice;
  CopyEnd end;
  // A file is read until the answer is settled: the reading pass meets any
  // read error further on. A source read once is read to its end, or to
  // where its copy may end.
  while (copy.IsOpen() ? !end.Found() : !choice.Settled()) {
    errno = 0;
    uint32_t got = in->Read(block.data(), static_cast<uint32_t>(block.size()));
    if (ReadFailed(in.get())) return FailFile(ImportFault::kReadError, 0, errno);
    if (got == 0) break;
    std::string_view bytes(block.data(), got);
    if (copy.IsOpen()) {
      bytes = bytes.substr(0, end.Keep(bytes));
      if (copy.Write(bytes.data(), bytes.size()) < 0) return copyFailed(copy.LastError());
    }
    choice.Feed(bytes);
  }
  if (copy.IsOpen() && !copy.Close()) return copyFailed(copy.LastError());
  m_utf8 = choice.IsUtf8();
  return true;
}

bool ImportInput::Open(ImportSource& source) {
  if (!ChooseEncoding(source)) return false;
  fqx::FqxPtr<fqx::FqxXInputStream> in;
  errno = 0;
  if (m_copyPath.empty()) {
    in = fqx::FqxAdopt(source.OpenStream());
    if (!in) return FailFile(ImportFault::kCannotOpen, 0, errno);
  } else {
    in = fqx::FqxAdopt(FileSource(m_copyPath).OpenStream());
    RemoveCopy();  // the open stream keeps it
    if (!in) return Fail(ImportFault::kCannotOpen, 0);
  }
  m_size = in->GetAvailable();
  m_counter = fqx::CreateFqxInputStreamCounter(FQX_HERE);
  if (!m_counter) return Fail(ImportFault::kNoMemory, 0);
  m_counter->SetSource(in.get());
  m_block.resize(kBlockSize);
  if (!Fill()) return m_status.ok() ? Fail(ImportFault::kEmpty, 0) : false;
  if (std::string_view(m_block.data(), m_len).substr(0, 3) == kUtf8Bom) {
    m_pos = 3;
    m_utf8 = true;
    if (m_len == 3 && !Fill()) return m_status.ok() ? Fail(ImportFault::kEmpty, 0) : false;
  }
  return true;
}

bool ImportInput::Fill() {
  errno = 0;
  uint32_t got = m_counter->Read(m_block.data(), static_cast<uint32_t>(m_block.size()));
  if (ReadFailed(m_counter)) return FailFile(ImportFault::kReadError, m_lineNumber + 1, errno);
  m_pos = 0;
  m_len = got;
  return got > 0;
}

bool ImportInput::ReadLine(std::wstring* line) {
  if (m_done || !m_counter) return false;
  m_line.clear();
  m_end = End::kNone;
  bool started = false;
  for (;;) {
    if (m_pos == m_len && !Fill()) {
      if (!m_status.ok()) return false;
      if (!started) {
        m_done = true;
        return false;
      }
      break;  // the last line has no end
    }
    started = true;
    const char* p = m_block.data() + m_pos;
    size_t n = m_len - m_pos, i = 0;
    while (i < n && p[i] != '\n' && p[i] != '\r' && p[i] != '\0') ++i;
    if (m_line.size() + i > kMaxLineBytes) return Fail(ImportFault::kLineTooLong, m_lineNumber + 1);
    m_line.append(p, i);
    m_pos += i;
    if (i == n) continue;
    char end = p[i];
    ++m_pos;
    if (end == '\0') return Fail(ImportFault::kNulByte, m_lineNumber + 1);
    m_end = end == '\r' ? End::kCr : End::kLf;
    break;
  }
  ++m_lineNumber;
  // A CR LF is one end even when a block boundary falls between them. A read
  // error met here belongs to the next line; this one is whole.
  if (m_end == End::kCr && (m_pos < m_len || Fill()) && m_block[m_pos] == '\n') {
    ++m_pos;
    m_end = End::kCrLf;
  }
  *line = m_utf8 ? platform::Utf8ToWideLossy(m_line) : platform::Cp932ToWide(m_line);
  return true;
}

std::wstring_view ImportInput::LineEnd() const {
  switch (m_end) {
    case End::kLf:
      return L"\n";
    case End::kCr:
      return L"\r";
    case End::kCrLf:
      return L"\r\n";
    case End::kNone:
      break;
  }
  return {};
}

int ImportInput::Percent() const {
  if (!m_counter || m_size == 0) return 0;
  uint64_t count = std::min(m_counter->Count(), m_size);
  // Divided first where the product could pass 64 bits.
  uint64_t percent = count > UINT64_MAX / 100 ? count / (m_size / 100) : count * 100 / m_size;
  return static_cast<int>(std::min<uint64_t>(percent, 100));
}

}  // namespace hdx
