/*
 * Decides a file's kind from its name and, for Ogg names, from its first packet, then opens it
 * with the matching TagLib file class and copies its audio properties and tag texts into a
 * TagValues. KindOfName supplies the kind that ReadTagValues needs, and after probing an Ogg
 * stream it rewinds it so the reader starts from the beginning. UseCp932ForLatin1Tags installs
 * process-wide TagLib string handlers so that ID3v1 texts and Latin-1 ID3v2 texts go through
 * platform::Cp932ToWide.
 */
#include "tunewick/TagReader.h"

#include <taglib/audioproperties.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tstring.h>
#include <taglib/vorbisfile.h>

#include <memory>
#include <string_view>

#include "platform/codepage.h"

namespace tunewick {
namespace {

TagLib::String FromCp932(const TagLib::ByteVector& data) {
  // ID3v1 fields are padded with NULs; the text ends at the first.
  std::string_view bytes(data.data(), data.size());
  // When there is no NUL, find returns npos and substr(0, npos) keeps every byte.
  bytes = bytes.substr(0, bytes.find('\0'));
  return TagLib::String(platform::Cp932ToWide(bytes));
}

class Cp932Id3v1Handler : public TagLib::ID3v1::StringHandler {
 public:
  // Whitespace around the decoded text is removed here, while the ID3v2 handler below keeps it as
  // it is.
  TagLib::String parse(const TagLib::ByteVector& data) const override { return FromCp932(data).stripWhiteSpace(); }
  TagLib::ByteVector render(const TagLib::String& text) const override {
    // Used when TagLib writes an ID3v1 tag, so the text is stored in the same code page it is read
    // in.
    const std::string bytes = platform::WideToCp932(text.toWString());
    return TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()));
  }
};

class Cp932Latin1Handler : public TagLib::ID3v2::Latin1StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override { return FromCp932(data); }
};

std::wstring Lower(std::wstring text) {
  // Only ASCII A to Z are folded, so the extension test does not depend on the locale.
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

std::unique_ptr<TagLib::File> OpenKind(TagLib::IOStream& stream, FileKind kind) {
  switch (kind) {
    case FileKind::kMpeg:
      // The final true makes TagLib read the audio properties that ReadTagValues requires. The
      // MPEG class also takes the ID3v2 frame factory.
      return std::make_unique<TagLib::MPEG::File>(&stream, TagLib::ID3v2::FrameFactory::instance(), true);
    case FileKind::kOggVorbis:
      return std::make_unique<TagLib::Ogg::Vorbis::File>(&stream, true);
    case FileKind::kOggOpus:
      return std::make_unique<TagLib::Ogg::Opus::File>(&stream, true);
    case FileKind::kOggFlac:
      return std::make_unique<TagLib::Ogg::FLAC::File>(&stream, true);
    case FileKind::kOggSpeex:
      return std::make_unique<TagLib::Ogg::Speex::File>(&stream, true);
  }
  // Reached only for a value outside the enum, and ReadTagValues then reports failure.
  return nullptr;
}

}  // namespace

bool KindOfName(const std::wstring& name, TagLib::IOStream& stream, FileKind* kind) {
  const size_t dot = name.find_last_of(L'.');
  const size_t slash = name.find_last_of(L'/');
  // A dot before the last slash belongs to a folder name, so a path such as a.b/c has no
  // extension.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
  const std::wstring extension = Lower(name.substr(dot + 1));
  if (extension == L"mp3" || extension == L"mp2" || extension == L"mpga") {
    *kind = FileKind::kMpeg;
    return true;
  }
  if (extension == L"opus") {
    *kind = FileKind::kOggOpus;
    return true;
  }
  if (extension == L"spx") {
    *kind = FileKind::kOggSpeex;
    return true;
  }
  // Only ogg and oga are probed, because opus and spx were decided by their names alone.
  if (extension != L"ogg" && extension != L"oga") return false;
  // An Ogg file may carry any of these codecs; its first packet says which.
  if (TagLib::Ogg::Opus::File::isSupported(&stream))
    *kind = FileKind::kOggOpus;
  else if (TagLib::Ogg::FLAC::File::isSupported(&stream))
    *kind = FileKind::kOggFlac;
  else if (TagLib::Ogg::Speex::File::isSupported(&stream))
    *kind = FileKind::kOggSpeex;
  else
    *kind = FileKind::kOggVorbis;
  // The isSupported probes read from the stream, so it is rewound before TagLib opens it for
  // ReadTagValues.
  stream.seek(0);
  return true;
}

bool ReadTagValues(TagLib::IOStream& stream, FileKind kind, TagValues* out) {
  *out = TagValues();
  std::unique_ptr<TagLib::File> file = OpenKind(stream, kind);
  // A file TagLib could not parse as this kind is invalid, and out stays cleared.
  if (!file || !file->isValid()) return false;
  const TagLib::AudioProperties* audio = file->audioProperties();
  const TagLib::Tag* tag = file->tag();
  // A stream without a single audio frame is no file of this kind.
  if (!audio || !tag || audio->sampleRate() <= 0 || audio->channels() <= 0) return false;
  out->channels = audio->channels();
  out->bitRate = audio->bitrate();
  out->sampleRate = audio->sampleRate();
  out->length = audio->lengthInSeconds();
  out->title = tag->title().toWString();
  out->artist = tag->artist().toWString();
  out->album = tag->album().toWString();
  out->comment = tag->comment().toWString();
  out->genre = tag->genre().toWString();
  // TagLib reports year and track as unsigned, with 0 when the tag has none.
  out->year = static_cast<int>(tag->year());
  out->track = static_cast<int>(tag->track());
  return true;
}

void UseCp932ForLatin1Tags() {
  static const Cp932Id3v1Handler id3v1;
  static const Cp932Latin1Handler latin1;
  // The function-local static runs its lambda only once, so the handlers are installed once per
  // process. The handler objects are static as well because TagLib keeps their addresses.
  static const bool installed = [] {
    TagLib::ID3v1::Tag::setStringHandler(&id3v1);
    TagLib::ID3v2::Tag::setLatin1StringHandler(&latin1);
    return true;
  }();
  (void)installed;
}

}  // namespace tunewick
