// Reads arbitrary bytes as an MP3 file and as an Ogg file from memory with
// the tag library's reader, then touches every value it gave.
#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>

#include <cstddef>
#include <cstdint>

#include "tunewick/TagReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tunewick::UseCp932ForLatin1Tags();
  const TagLib::ByteVector bytes(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
  unsigned sum = 0;
  for (const wchar_t* name : {L"a.mp3", L"a.ogg"}) {
    TagLib::ByteVectorStream stream(bytes);
    tunewick::FileKind kind;
    if (!tunewick::KindOfName(name, stream, &kind)) continue;
    tunewick::TagValues values;
    if (!tunewick::ReadTagValues(stream, kind, &values)) continue;
    for (const std::wstring* text : {&values.title, &values.artist, &values.album, &values.comment, &values.genre})
      for (wchar_t c : *text) sum += static_cast<unsigned>(c);
    sum += static_cast<unsigned>(values.channels + values.bitRate + values.sampleRate + values.length + values.year +
                                 values.track);
  }
  // Keeps the reads from being optimised away.
  __asm__ volatile("" : : "r"(sum));
  return 0;
}
