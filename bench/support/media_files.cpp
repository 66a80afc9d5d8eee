/*
 * Builds small media files in memory. The JPEG comes from the program's encoder, with a hand-built
 * EXIF APP1 segment spliced in after the start-of-image marker. The MP3 comes from the audio
 * fixture helpers. WriteWholeFile stores either one on disk.
 */
#include "support/media_files.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Thumb/JpegCodec.h"
#include "support/audio_fixtures.h"

namespace bench {
namespace {

// Low byte first: 0x1234 is written as 0x34 and then 0x12.
void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A little-endian TIFF block: IFD0 with make, model and date (ASCII).
std::string ExifBlock() {
  // Each value's counted size includes its terminating NUL, and that size is what goes into the
  // entry's count field.
  const std::string make("Bench\0", 6), model("Cam-1\0", 6), date("2011:03:24 10:20:30\0", 20);
  std::string tiff = "II";
  Put16(tiff, 42);
  Put32(tiff, 8);
  // Value data starts after the 8-byte header, the 2-byte entry count, three 12-byte entries and
  // the 4-byte next-IFD offset: 50.
  const uint32_t data = 8 + 2 + 3 * 12 + 4;
  Put16(tiff, 3);
  uint32_t at = data;
  for (const auto& [tag, text] : {std::pair<unsigned, const std::string*>{0x010F, &make}, {0x0110, &model},
                                  {0x0132, &date}}) {
    Put16(tiff, tag);
    // Type 2 is ASCII. Each value is longer than 4 bytes, so it is stored at an offset: make at
    // 50, model at 56, date at 62.
    Put16(tiff, 2);
    Put32(tiff, static_cast<uint32_t>(text->size()));
    Put32(tiff, at);
    at += static_cast<uint32_t>(text->size());
  }
  // A next-IFD offset of zero ends the chain after IFD0.
  Put32(tiff, 0);
  tiff += make + model + date;
  std::string segment = std::string("\xFF\xE1", 2);
  // The length field counts its own 2 bytes and the 6-byte Exif header, but not the FF E1 marker.
  // It is written high byte first.
  const size_t length = 2 + 6 + tiff.size();
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  return segment + std::string("Exif\0\0", 6) + tiff;
}

}  // namespace

std::string SmallExifJpeg() {
  std::vector<uint8_t> pixels(32 * 24 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13);
  std::vector<uint8_t> jpeg;
  // Without at least the 2-byte marker there is nothing to splice after. An empty string stands
  // for failure.
  if (!hdx::EncodeJpeg(pixels.data(), 32, 24, 3, 85, &jpeg) || jpeg.size() < 2) return std::string();
  // The EXIF block right after the start-of-image marker.
  return std::string(jpeg.begin(), jpeg.begin() + 2) + ExifBlock() + std::string(jpeg.begin() + 2, jpeg.end());
}

std::string TaggedMp3(const std::wstring& title) {
  return hdxtest::Id3v2Tag({{"TIT2", hdxtest::Id3Utf16(title)},
                            {"TPE1", hdxtest::Id3Utf16(L"Bench Artist")},
                            {"TYER", hdxtest::Id3Latin1("2011")}}) +
         hdxtest::Mp3Frames(8);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close is checked too, because buffered bytes can still fail to reach the file there.
  return std::fclose(file) == 0 && written;
}

}  // namespace bench
