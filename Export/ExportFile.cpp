#include "Export/ExportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"

namespace hdx {

namespace {

constexpr size_t kFlushBytes = 1 << 20;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool IsAscii(std::wstring_view text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<uint32_t>(c) < 0x80; });
}

}  // namespace

ExportLineSink::ExportLineSink(platform::PosixFile* file, bool utf8) : m_file(file), m_utf8(utf8) {
  if (m_utf8) m_buffer = kByteOrderMark;
}

void ExportLineSink::Line(std::wstring_view text) {
  if (m_needsUtf8 || m_failed) return;
  if (IsAscii(text)) {
    for (wchar_t c : text) m_buffer += static_cast<char>(c);
  } else if (m_utf8) {
    m_buffer += platform::WideToUtf8Lossy(text);
  } else {
    m_nonAscii = true;
    // A character CP932 has no form for comes out as "?", and a few come
    // back as another character: only a text that survives stays CP932.
    std::string bytes;
    if (!platform::WideToCp932Exactly(text, &bytes)) {
      m_needsUtf8 = true;
      return;
    }
    m_buffer += bytes;
  }
  m_buffer += "\r\n";
  if (m_buffer.size() >= kFlushBytes) Flush();
}

bool ExportLineSink::Flush() {
  if (m_failed) return false;
  if (!m_utf8) m_choice.Feed(m_buffer);
  if (m_file != nullptr && !m_buffer.empty() && m_file->Write(m_buffer.data(), m_buffer.size()) < 0) {
    m_failed = true;
    return false;
  }
  m_buffer.clear();
  return true;
}

bool WriteExportFile(const std::wstring& path, const std::function<void(ExportLineSink&)>& produce,
                     std::wstring* error) {
  const bool ok = platform::WriteOutputFile(path, [&](platform::PosixFile& file, platform::OutputWay way) {
    bool utf8 = false;
    if (way == platform::OutputWay::kDirect) {
      // Nothing written can be taken back: a pass that writes nothing
      // chooses the encoding first.
      ExportLineSink probe(nullptr, false);
      produce(probe);
      probe.Flush();
      utf8 = probe.NeedsUtf8() || probe.ReadsBackAsUtf8();
    } else {
      ExportLineSink sink(&file, false);
      produce(sink);
      if (sink.Failed()) return false;
      if (!sink.NeedsUtf8()) {
        if (!sink.Flush()) return false;
        if (!sink.ReadsBackAsUtf8()) return true;
      }
      // Some text has no CP932 form, or its CP932 bytes are also UTF-8
      // and would be read back as that: the whole file becomes UTF-8.
      if (file.Seek(0, SEEK_SET) != 0 || ::ftruncate(file.fd(), 0) != 0) return false;
      utf8 = true;
    }
    ExportLineSink sink(&file, utf8);
    produce(sink);
    return sink.Flush();
  });
  if (!ok && error) *error = OutputFailureReason(path, errno);
  return ok;
}

std::wstring OutputFailureReason(const std::wstring& path, int error) {
  // The system's word for a socket, which cannot be opened, names none.
  struct stat st;
  if (error == ENXIO && ::stat(platform::EncodeOsName(path).c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
    return L"Is a socket";
  return fqx::FormatSystemMessage(static_cast<unsigned>(error));
}

bool OutputIsDocument(const std::wstring& output, const std::wstring& document) {
  if (output.empty() || document.empty()) return false;
  struct stat out, doc;
  return ::stat(platform::EncodeOsName(output).c_str(), &out) == 0 &&
         ::stat(platform::EncodeOsName(document).c_str(), &doc) == 0 && out.st_dev == doc.st_dev &&
         out.st_ino == doc.st_ino;
}

}  // namespace hdx
