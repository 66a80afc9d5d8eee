// The input of every importer: a file (or bytes) read line by line, with the
// encoding chosen once for the whole input and every fault reported with
// the line it was met on.
//
// Encoding: UTF-8 when the input starts with the UTF-8 byte-order mark
// (skipped) or all its bytes are well-formed UTF-8, else CP932
// (ImportEncodingChoice). Lines end at LF, CR or CR LF; a final line
// without an end is still a line, a final line end adds no empty one. A
// read error is a fault, never the end; so is a NUL byte (a UTF-16 file, or
// not text) and a line over kMaxLineBytes.
//
// A source that can be read only once (a pipe, a device) is copied into a
// temporary file as it is read for the encoding, and read again from there.
// The copy stops at the first NUL byte or over-long line, where reading the
// same bytes from a file fails, so an endless source of such bytes
// (/dev/zero) fails as soon as the rule is broken.
//
// One thread at a time (the import worker, or the UI thread for a preview).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fqx {
class FqxXInputStream;
class FqxInputStreamCounter;
}  // namespace fqx

namespace hdx {

enum class ImportFault {
  kNone,
  kCannotOpen,
  kEmpty,
  kReadError,
  kNulByte,
  kLineTooLong,
  kFormat,  // the importer's own rule; `detail` says which
  kNoMemory,
  kTempFile,  // the copy of a source read once; `detail` says why
};

struct ImportStatus {
  ImportFault fault = ImportFault::kNone;
  uint64_t line = 0;    // 1-based; 0 when no line is to blame
  std::wstring detail;  // kFormat: what is wrong with the line
  // kCannotOpen, kReadError: the input's name (ImportSource::Name) and the
  // system's error number, 0 where it gave none.
  std::wstring file;
  int error = 0;
  bool ok() const { return fault == ImportFault::kNone; }
};

// The reason shown under "インポートに失敗しました。", naming the line, and
// for a file that could not be opened or read its name and the system's
// reason, as "PATH: REASON".
std::wstring ImportStatusText(const ImportStatus& status);

// Where the bytes come from. Opened twice: once to choose the encoding,
// once to read. Any thread.
class ImportSource {
 public:
  virtual ~ImportSource() = default;
  // A new stream with one reference for the caller; null, with errno set,
  // when it cannot be opened.
  virtual fqx::FqxXInputStream* OpenStream() = 0;
  // True when its bytes can be read only once (a pipe, a device).
  virtual bool ReadOnce() const { return false; }
  // The name the user gave it; empty for bytes in memory.
  virtual std::wstring Name() const { return {}; }
};

std::shared_ptr<ImportSource> MakeFileImportSource(const std::wstring& path);
// Keeps its own copy of the bytes.
std::shared_ptr<ImportSource> MakeMemoryImportSource(std::string bytes);

class ImportInput {
 public:
  static constexpr size_t kMaxLineBytes = size_t{1} << 20;

  ImportInput();
  ~ImportInput();
  ImportInput(const ImportInput&) = delete;
  ImportInput& operator=(const ImportInput&) = delete;

  // Opens the source and chooses the encoding. False (Status tells) when it
  // cannot be opened or read, or holds no byte.
  bool Open(ImportSource& source);

  // The next line without its end. False at the end of the input, or on a
  // fault: then Status() is not ok and nothing more is read.
  bool ReadLine(std::wstring* line);
  // How the line ReadLine last gave ended: L"\r\n", L"\n", L"\r", or empty
  // for a last line without an end. Readers of records that may span lines
  // (a quoted CSV value) put it back between the lines.
  std::wstring_view LineEnd() const;

  const ImportStatus& Status() const { return m_status; }
  // The number of the last line ReadLine gave, from 1.
  uint64_t LineNumber() const { return m_lineNumber; }
  bool IsUtf8() const { return m_utf8; }
  // Bytes taken from the source so far (ahead of the line by up to one
  // block) against its size, 0 to 100.
  int Percent() const;

 private:
  bool Fail(ImportFault fault, uint64_t line);
  // A fault of the file itself, told with its name and `error`.
  bool FailFile(ImportFault fault, uint64_t line, int error);
  bool Fill();
  // Reads the source once for the encoding; a source read once is copied
  // into m_copyPath meanwhile.
  bool ChooseEncoding(ImportSource& source);
  void RemoveCopy();

  fqx::FqxInputStreamCounter* m_counter = nullptr;
  std::string m_block;
  size_t m_pos = 0;
  size_t m_len = 0;
  enum class End : uint8_t { kNone, kLf, kCr, kCrLf };
  End m_end = End::kNone;  // of the last line given
  bool m_done = false;
  bool m_utf8 = false;
  uint64_t m_size = 0;
  uint64_t m_lineNumber = 0;
  std::string m_line;
  ImportStatus m_status;
  std::wstring m_copyPath;  // until it is open for the reading pass
  std::wstring m_name;      // of the source
};

}  // namespace hdx
