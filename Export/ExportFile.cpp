#include "Export/ExportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/posix_file.h"
#include "util/TextCompare.h"

namespace hdx {

namespace {

constexpr size_t kFlushBytes = 1 << 20;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool IsAscii(std::wstring_view text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<uint32_t>(c) < 0x80; });
}

// Where a path names a file: its folder with links resolved, that folder's
// identity, and the last name.
struct Place {
  std::wstring folder;
  dev_t dev = 0;
  ino_t ino = 0;
  std::wstring name;
};

bool FindPlace(const std::string& path, Place* place) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
  struct stat st;
  if (!real || ::stat(real.get(), &st) != 0) return false;
  place->folder = platform::DecodeOsName(real.get());
  place->dev = st.st_dev;
  place->ino = st.st_ino;
  place->name = platform::DecodeOsName(slash == std::string::npos ? path : path.substr(slash + 1));
  return true;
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
    return path + L": Is a socket";
  return path + L": " + fqx::FormatSystemMessage(static_cast<unsigned>(error));
}

bool OutputIsDocument(const std::wstring& output, const std::wstring& document) {
  if (output.empty() || document.empty()) return false;
  const std::string outPath = platform::EncodeOsName(output);
  const std::string docPath = platform::EncodeOsName(document);
  struct stat out, doc;
  if (::stat(docPath.c_str(), &doc) != 0) return false;
  if (::stat(outPath.c_str(), &out) == 0) {
    if (out.st_dev == doc.st_dev && out.st_ino == doc.st_ino) return true;
    // Another node of the same device writes on the same disk.
    const bool bothBlock = S_ISBLK(out.st_mode) && S_ISBLK(doc.st_mode);
    const bool bothChar = S_ISCHR(out.st_mode) && S_ISCHR(doc.st_mode);
    if ((bothBlock || bothChar) && out.st_rdev == doc.st_rdev) return true;
  }
  // A file system that ignores case may give each spelling of a name an
  // inode of its own (exFAT through FUSE does), so the same file passes the
  // test above under another spelling. Another name is cheap to ask for.
  // An output that exists is compared where its links lead, as the write
  // follows them.
  std::unique_ptr<char, decltype(&std::free)> realDoc(::realpath(docPath.c_str(), nullptr), &std::free);
  std::unique_ptr<char, decltype(&std::free)> realOut(::realpath(outPath.c_str(), nullptr), &std::free);
  Place outPlace, docPlace;
  return realDoc && FindPlace(realOut ? realOut.get() : outPath, &outPlace) && FindPlace(realDoc.get(), &docPlace) &&
         EqualsNoCase(outPlace.name, docPlace.name) &&
         ((outPlace.dev == docPlace.dev && outPlace.ino == docPlace.ino) ||
          EqualsNoCase(outPlace.folder, docPlace.folder));
}

}  // namespace hdx
