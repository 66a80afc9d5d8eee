// Reads the tags and stream values of one MP3 or Ogg file from a TagLib
// stream, so the library reads disk files and the fuzz harness memory
// through the same code.
#pragma once

#include <string>

namespace TagLib {
class IOStream;
}

namespace tunewick {

enum class FileKind { kMpeg, kOggVorbis, kOggOpus, kOggFlac, kOggSpeex };

struct TagValues {
  int channels = 0, bitRate = 0, sampleRate = 0, length = 0;
  std::wstring title, artist, album, comment, genre;
  int year = 0, track = 0;
};

// The kind a file's name calls for ("mp3" and "ogg" and their cousins,
// any case); false for another name. An ".ogg" file is told apart by its
// first packet.
bool KindOfName(const std::wstring& name, TagLib::IOStream& stream, FileKind* kind);

// False, with `out` cleared, when the stream holds no stream of that kind
// with its audio values.
bool ReadTagValues(TagLib::IOStream& stream, FileKind kind, TagValues* out);

// Once per process: ID3v1 texts and Latin-1 ID3v2 texts decode as CP932.
void UseCp932ForLatin1Tags();

}  // namespace tunewick
