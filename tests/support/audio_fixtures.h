// Small MP3 and Ogg Vorbis files made byte by byte for the tag tests and
// benchmarks: real stream headers a tag reader accepts, silent payloads.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace hdxtest {

// `frames` MPEG-1 Layer III frames: 128 kbit/s, 44100 Hz, joint stereo,
// 417 bytes each (about 26 ms).
std::string Mp3Frames(int frames);

// ID3v2.3 frames: the four-letter id and the frame's data as stored.
using Id3Frame = std::pair<std::string, std::string>;
// A text frame's data in UTF-16 with a byte-order mark.
std::string Id3Utf16(const std::wstring& text);
// A text frame's data stored as "Latin-1" bytes, as they are given.
std::string Id3Latin1(const std::string& bytes);
// A COMM frame's data (language "jpn", no description) in UTF-16.
std::string Id3Comment(const std::wstring& text);
std::string Id3v2Tag(const std::vector<Id3Frame>& frames);

// A 128-byte ID3v1.1 tag; texts are stored as given, cut to their fields.
std::string Id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
                     const std::string& year, const std::string& comment, int track, int genre);

// An Ogg Vorbis stream of `seconds` of `rate` Hz with the comments given
// as "NAME=value" (UTF-8).
std::string OggVorbisFile(int channels, int rate, int seconds, const std::vector<std::string>& comments);

}  // namespace hdxtest
