/*
 * Guesses a file's format from its first bytes and maps a format to its decoder. DetectImageFormat
 * tries fixed signatures first, then looser header checks, then a LibRaw open, then the TGA
 * header, then two leading zero bytes; the first test that passes wins. DecoderFor returns null
 * for a format with no decoder here.
 */
#include "Thumb/Decoders/ImageFormat.h"

#include <libraw.h>

#include <cstring>
#include <memory>

#include "Thumb/Decoders/ByteCursor.h"

namespace hdx {
namespace {

// Data shorter than the signature never matches.
bool StartsWith(ImageBytes bytes, const void* signature, size_t size) {
  return bytes.size() >= size && std::memcmp(bytes.data(), signature, size) == 0;
}

// Needs 128 bytes, byte 0 equal to 0x0A, byte 1 at most 5, byte 2 at most 1, and byte 3 one of 1,
// 2, 4 or 8.
bool LooksLikePcx(ImageBytes b) {
  return b.size() >= 128 && b[0] == 0x0A && b[1] <= 5 && b[2] <= 1 &&
         (b[3] == 1 || b[3] == 2 || b[3] == 4 || b[3] == 8);
}

// 22 bytes cover the 6-byte directory and one 16-byte entry; the image count in bytes 4 and 5 must
// be nonzero.
bool LooksLikeIco(ImageBytes b) {
  return b.size() >= 22 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0 && (b[4] | b[5]) != 0;
}

bool LooksLikePnm(ImageBytes b) {
  return b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' &&
         (b[2] == ' ' || b[2] == '\t' || b[2] == '\n' || b[2] == '\r' || b[2] == '#');
}

bool LooksLikePgx(ImageBytes b) { return b.size() >= 3 && b[0] == 'P' && b[1] == 'G' && (b[2] == ' ' || b[2] == '\t'); }

// Masking bit 8 off the type accepts types 1 to 3 and 9 to 11. A header too short to read fails
// through Ok().
bool LooksLikeTga(ImageBytes b) {
  ByteCursor h(b);
  h.U8();
  const uint8_t mapType = h.U8();
  const uint8_t type = h.U8();
  h.Skip(9);
  const uint16_t width = h.Le16();
  const uint16_t height = h.Le16();
  const uint8_t depth = h.U8();
  const uint8_t base = type & ~8;
  return h.Ok() && mapType <= 1 && base >= 1 && base <= 3 && width && height &&
         (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32);
}

// Lets LibRaw parse the buffer, which costs more than the other tests, so it runs after them, yet
// before the loose TGA and WBMP checks.
bool LooksLikeRaw(ImageBytes b) {
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  return raw->open_buffer(const_cast<uint8_t*>(b.data()), b.size()) == LIBRAW_SUCCESS;
}

}  // namespace

ImageDecoder DecoderFor(int format) {
  switch (format) {
    case fqx::kImageTypeBmp:
      return DecodeBmp;
    case fqx::kImageTypeGif:
      return DecodeGif;
    case fqx::kImageTypeJpeg:
      return DecodeJpeg;
    case fqx::kImageTypeIco:
      return DecodeIco;
    case fqx::kImageTypeTiff:
      return DecodeTiff;
    case fqx::kImageTypeTga:
      return DecodeTga;
    case fqx::kImageTypePcx:
      return DecodePcx;
    case fqx::kImageTypeWbmp:
      return DecodeWbmp;
    case fqx::kImageTypeJp2:
    case fqx::kImageTypeJpc:
      return DecodeJpeg2000;
    case fqx::kImageTypePgx:
      return DecodePgx;
    case fqx::kImageTypePnm:
      return DecodePnm;
    case fqx::kImageTypeRas:
      return DecodeRas;
    case kImageFormatMng:
      return DecodeMng;
    case kImageFormatRaw:
      return DecodeRaw;
    default:
      return nullptr;  // WMF and EMF have no decoder here
  }
}

int DetectImageFormat(ImageBytes b) {
  static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  static const uint8_t kTiffLe[] = {'I', 'I', 42, 0};
  static const uint8_t kTiffBe[] = {'M', 'M', 0, 42};
  static const uint8_t kJp2[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
  static const uint8_t kCodeStream[] = {0xFF, 0x4F, 0xFF, 0x51};
  static const uint8_t kMng[] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static const uint8_t kRas[] = {0x59, 0xA6, 0x6A, 0x95};
  if (StartsWith(b, kJpeg, sizeof kJpeg)) return fqx::kImageTypeJpeg;
  if (StartsWith(b, "GIF87a", 6) || StartsWith(b, "GIF89a", 6)) return fqx::kImageTypeGif;
  if (StartsWith(b, "BM", 2)) return fqx::kImageTypeBmp;
  if (StartsWith(b, kTiffLe, sizeof kTiffLe) || StartsWith(b, kTiffBe, sizeof kTiffBe)) return fqx::kImageTypeTiff;
  if (StartsWith(b, kJp2, sizeof kJp2)) return fqx::kImageTypeJp2;
  if (StartsWith(b, kCodeStream, sizeof kCodeStream)) return fqx::kImageTypeJpc;
  if (StartsWith(b, kMng, sizeof kMng)) return kImageFormatMng;
  if (StartsWith(b, kRas, sizeof kRas)) return fqx::kImageTypeRas;
  if (LooksLikePcx(b)) return fqx::kImageTypePcx;
  if (LooksLikeIco(b)) return fqx::kImageTypeIco;
  if (LooksLikePnm(b)) return fqx::kImageTypePnm;
  if (LooksLikePgx(b)) return fqx::kImageTypePgx;
  if (LooksLikeRaw(b)) return kImageFormatRaw;
  if (LooksLikeTga(b)) return fqx::kImageTypeTga;
  // Last resort: any data of at least 4 bytes that starts with two zero bytes is taken as WBMP.
  if (b.size() >= 4 && b[0] == 0 && b[1] == 0) return fqx::kImageTypeWbmp;
  return kImageFormatUnknown;
}

}  // namespace hdx
