// Small media files for the benchmarks: a JPEG with an EXIF block and a
// tagged MP3, made in memory.
#pragma once

#include <string>

namespace bench {

// A 32 x 24 JPEG whose EXIF block names a camera make, model and date.
std::string SmallExifJpeg();
// A few MP3 frames behind an ID3v2 tag with the title, artist and year.
std::string TaggedMp3(const std::wstring& title);
// Writes `bytes` as the whole file at `path`; false on failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace bench
