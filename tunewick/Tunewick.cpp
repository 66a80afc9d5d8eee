// libtunewick.so: the ITunewick object over TagLib and its two exports.
#include <taglib/tfilestream.h>

#include <memory>
#include <new>
#include <string>

#include "platform/posix_file.h"
#include "tunewick/ITunewick.h"
#include "tunewick/TagReader.h"

namespace tunewick {
namespace {

// Keeps the values of the file opened last in m_values, and every getter returns them, so after a
// failed Open or after Close they are zeros and empty texts.
class Tunewick : public ITunewick {
 public:
  Tunewick() { UseCp932ForLatin1Tags(); }
  ~Tunewick() override = default;

  int Open(const wchar_t* path) override {
    // Closing first means a failed Open leaves none of the previous file's values behind.
    Close();
    if (!path) return 0;
    // Only a regular file is opened, so a FIFO is never waited on; TagLib
    // reads it through this very descriptor.
    if (!m_file.OpenRegular(path)) return 0;
    try {
      // TagLib opens files by name, so the descriptor already opened is named through
      // /proc/self/fd. The true opens the stream read-only.
      const std::string byFd = "/proc/self/fd/" + std::to_string(m_file.fd());
      TagLib::FileStream stream(byFd.c_str(), true);
      FileKind kind;
      // The TagLib stream is local, so only m_file stays open after a successful Open.
      if (!stream.isOpen() || !KindOfName(path, stream, &kind) || !ReadTagValues(stream, kind, &m_values)) {
        Close();
        return 0;
      }
    } catch (const std::exception&) {
      Close();
      return 0;
    }
    return 1;
  }
  void Close() override {
    m_file.Close();
    m_values = TagValues();
  }
  int GetChannels() override { return m_values.channels; }
  int GetBitRate() override { return m_values.bitRate; }
  int GetSampleRate() override { return m_values.sampleRate; }
  int GetLength() override { return m_values.length; }
  std::wstring GetTitle() override { return m_values.title; }
  std::wstring GetArtist() override { return m_values.artist; }
  std::wstring GetAlbum() override { return m_values.album; }
  std::wstring GetComment() override { return m_values.comment; }
  std::wstring GetGenre() override { return m_values.genre; }
  int GetYear() override { return m_values.year; }
  int GetTrack() override { return m_values.track; }

 private:
  platform::PosixFile m_file;
  TagValues m_values;
};

}  // namespace
}  // namespace tunewick

extern "C" __attribute__((visibility("default"))) ITunewick* CreateTunewick() {
  // Yields null instead of throwing when memory runs out, since the caller sits across the library
  // boundary.
  return new (std::nothrow) tunewick::Tunewick();
}

extern "C" __attribute__((visibility("default"))) void DeleteTunewick(ITunewick* object) {
  // Deletes through the concrete type inside the library that allocated it, because the
  // interface's destructor is protected.
  delete static_cast<tunewick::Tunewick*>(object);
}
