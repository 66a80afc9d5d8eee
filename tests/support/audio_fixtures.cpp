/*
 * Builds small audio files in memory for tests: runs of MP3 frames, ID3v2 and ID3v1 tags with
 * their frame payloads, and a three-page Ogg Vorbis stream. Little- and big-endian writers and a
 * UTF-16LE encoder feed the ID3 helpers. OggPage lays out packets with lacing values and stamps
 * each page with OggCrc, which is computed while the CRC field still holds zero.
 */
#include "support/audio_fixtures.h"

#include <cstdint>

namespace hdxtest {
namespace {

void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutBe32(std::string& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Code points at or above 0x10000 become surrogate pairs. For example, U+1F600 minus 0x10000 is
// 0xF600, giving 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00. Smaller values are written as a
// single unit.
std::string Utf16Le(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    uint32_t u = static_cast<uint32_t>(c);
    auto unit = [&](uint32_t v) {
      out += static_cast<char>(v & 0xFF);
      out += static_cast<char>(v >> 8);
    };
    if (u >= 0x10000) {
      u -= 0x10000;
      unit(0xD800 + (u >> 10));
      unit(0xDC00 + (u & 0x3FF));
    } else {
      unit(u);
    }
  }
  return out;
}

// MSB-first CRC-32 with polynomial 0x04C11DB7, starting at 0 and with no final inversion.
uint32_t OggCrc(const std::string& page) {
  uint32_t crc = 0;
  for (unsigned char byte : page) {
    crc ^= static_cast<uint32_t>(byte) << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// A 600-byte packet laces as 255, 255, 90. A packet of exactly 255 bytes gets a trailing 0 to mark
// its end. The segment count is stored in one byte.
std::string OggPage(int type, uint64_t granule, uint32_t sequence, const std::vector<std::string>& packets) {
  std::string lacing, body;
  for (const std::string& packet : packets) {
    size_t left = packet.size();
    while (left >= 255) {
      lacing += static_cast<char>(255);
      left -= 255;
    }
    lacing += static_cast<char>(left);
    body += packet;
  }
  std::string page = "OggS";
  page += '\0';
  page += static_cast<char>(type);
  // Two little-endian halves, low half first, form a 64-bit little-endian granule position.
  PutLe32(page, static_cast<uint32_t>(granule));
  PutLe32(page, static_cast<uint32_t>(granule >> 32));
  PutLe32(page, 0x48445821);  // stream serial
  PutLe32(page, sequence);
  PutLe32(page, 0);  // CRC, filled below
  page += static_cast<char>(lacing.size());
  page += lacing + body;
  const uint32_t crc = OggCrc(page);
  // Offset 22 follows the 4-byte magic, version, type, 8-byte granule, serial and sequence, which
  // is where the zero placeholder sits.
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return page;
}

}  // namespace

// The same 417-byte frame, a 4-byte header followed by zeros, is repeated frames times.
std::string Mp3Frames(int frames) {
  std::string frame("\xFF\xFB\x90\x40", 4);
  frame.resize(417, '\0');
  std::string out;
  for (int i = 0; i < frames; ++i) out += frame;
  return out;
}

std::string Id3Utf16(const std::wstring& text) { return std::string("\x01\xFF\xFE", 3) + Utf16Le(text); }

std::string Id3Latin1(const std::string& bytes) { return std::string(1, '\0') + bytes; }

// After the encoding byte and language comes an empty UTF-16 description (byte order mark plus a
// two-byte terminator), then the text with its own byte order mark.
std::string Id3Comment(const std::wstring& text) {
  return std::string("\x01jpn\xFF\xFE\0\0", 8) + std::string("\xFF\xFE", 2) + Utf16Le(text);
}

// Each frame is a 4-byte ID, a 32-bit big-endian size, two zero flag bytes and the payload. The
// tag size is stored as four 7-bit groups, so a 200-byte body is written as 0, 0, 1, 72.
std::string Id3v2Tag(const std::vector<Id3Frame>& frames) {
  std::string body;
  for (const auto& [id, data] : frames) {
    body += id.substr(0, 4);
    PutBe32(body, static_cast<uint32_t>(data.size()));
    body += std::string(2, '\0');
    body += data;
  }
  std::string tag("ID3\x03\x00\x00", 6);
  const uint32_t size = static_cast<uint32_t>(body.size());
  for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>((size >> shift) & 0x7F);
  return tag + body;
}

std::string Id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
                     const std::string& year, const std::string& comment, int track, int genre) {
  // Text is cut or zero-padded to the width, so the tag is always 128 bytes:
  // 3+30+30+30+4+28+1+1+1.
  auto field = [](const std::string& text, size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, '\0');
    return f;
  };
  return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field(comment, 28) +
         std::string(1, '\0') + std::string(1, static_cast<char>(track)) + std::string(1, static_cast<char>(genre));
}

// The ident packet sits alone on the first page, marked as the stream start. Comment and setup
// share the second page. The audio page is marked as the end and has granule rate × seconds, for
// example 44100 × 3 = 132300.
std::string OggVorbisFile(int channels, int rate, int seconds, const std::vector<std::string>& comments) {
  std::string ident("\x01vorbis", 7);
  PutLe32(ident, 0);
  ident += static_cast<char>(channels);
  PutLe32(ident, static_cast<uint32_t>(rate));
  PutLe32(ident, 0);
  PutLe32(ident, 128000);
  PutLe32(ident, 0);
  ident += '\xB8';  // block sizes 256 and 2048
  ident += '\x01';
  std::string comment("\x03vorbis", 7);
  const std::string vendor = "hdxtest";
  PutLe32(comment, static_cast<uint32_t>(vendor.size()));
  comment += vendor;
  PutLe32(comment, static_cast<uint32_t>(comments.size()));
  for (const std::string& c : comments) {
    PutLe32(comment, static_cast<uint32_t>(c.size()));
    comment += c;
  }
  // The comment header ends with a framing byte after the last comment.
  comment += '\x01';
  const std::string setup = std::string("\x05vorbis", 7) + std::string(32, '\0');
  const std::string audio(400, '\x55');
  return OggPage(0x02, 0, 0, {ident}) + OggPage(0x00, 0, 1, {comment, setup}) +
         OggPage(0x04, static_cast<uint64_t>(rate) * static_cast<uint64_t>(seconds), 2, {audio});
}

}  // namespace hdxtest
