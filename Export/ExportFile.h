// How an export reaches its file: lines of text, each ended with CR LF, in
// CP932 while every text survives it and the import would read the bytes
// back as CP932, else wholly in UTF-8 with the byte-order mark. The file is
// written beside its target and renamed over it only when every write and
// the fsync succeeded, so a failed export leaves an earlier file as it was;
// a FIFO, a device or /dev/stdout is written into directly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "SaveLoad/ImportEncoding.h"

namespace platform {
class PosixFile;
}

namespace hdx {

// Takes the lines of one pass over the export. Buffers, then writes.
class ExportLineSink {
 public:
  // A null `file`: a pass that writes nothing, to learn the encoding.
  ExportLineSink(platform::PosixFile* file, bool utf8);
  ExportLineSink(const ExportLineSink&) = delete;
  ExportLineSink& operator=(const ExportLineSink&) = delete;

  // The line and CR LF. In a CP932 pass a line CP932 cannot hold ends the
  // pass (NeedsUtf8()); later lines are ignored.
  void Line(std::wstring_view text);
  bool Utf8() const { return m_utf8; }
  bool NeedsUtf8() const { return m_needsUtf8; }
  // Writes what is buffered; false when a write failed.
  bool Flush();
  bool Failed() const { return m_failed; }
  // After the last Flush of a CP932 pass: true when the import would read
  // the bytes written as UTF-8, so that some text would not come back.
  bool ReadsBackAsUtf8() const { return m_nonAscii && m_choice.IsUtf8(); }

 private:
  platform::PosixFile* m_file;
  bool m_utf8;
  bool m_needsUtf8 = false;
  bool m_failed = false;
  bool m_nonAscii = false;
  ImportEncodingChoice m_choice;  // of the CP932 bytes written
  std::string m_buffer;
};

// Runs `produce` over a sink into the output at `path`
// (platform::WriteOutputFile): into a new file first in CP932, again in
// UTF-8 when some line needed it or the CP932 bytes would read back as
// UTF-8; into an output written directly after a pass that writes nothing
// has chosen. False with OutputFailureReason in `*error` when the output
// could not be written; a file at `path` is then unchanged. What `produce`
// throws comes out, a new file's temporary removed.
bool WriteExportFile(const std::wstring& path, const std::function<void(ExportLineSink&)>& produce,
                     std::wstring* error);

// Why an output at `path` could not be written, `error` the errno: the
// path and the system's reason, as "PATH: REASON".
std::wstring OutputFailureReason(const std::wstring& path, int error);

// True when `output` is the document file `document` itself: the same file
// by device and inode, whatever path or link reaches it, a node of the same
// device when `document` is a device node, or a name that differs from the
// document's only in case (FoldNoCase) in the document's folder, which is
// the document on a file system that ignores case. An export there would
// destroy the document it reads; so would a record over the disk it
// reports. False when the document is missing.
bool OutputIsDocument(const std::wstring& output, const std::wstring& document);
// Why such an export is refused.
inline constexpr wchar_t kOutputIsDocumentText[] =
    L"The output file is the catalog document itself, or its name differs from the document's only in case.";

}  // namespace hdx
