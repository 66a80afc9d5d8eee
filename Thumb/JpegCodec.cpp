/*
 * Decodes JPEG bytes into a pixel buffer and encodes 8-bit rows into JPEG bytes, both through
 * libjpeg working in memory. Each direction runs its library calls inside one function that sets a
 * jump point first, so a fatal library error lands back there, destroys the library object and
 * returns false. Decoding reads the header, checks the pixel count against the request, picks a
 * DCT scale from the fitted size, then reads rows straight into the output, or through a CMYK row
 * converted to RGB. Encoding clamps the quality and lets libjpeg grow its own buffer, which is
 * copied out and freed.
 */
#include "Thumb/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the call that started the work. Nothing with a
// destructor may live between that setjmp and the library's frames.
struct ErrorManager {
  // Must stay the first member: OnError casts the library's error pointer, which points here, back
  // to the whole ErrorManager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// Never returns; the jump makes the setjmp in RunDecompress or RunCompress return 1.
void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr, int) {}  // corrupt-data warnings: decode what is there
void OnOutput(j_common_ptr) {}

// Starts from libjpeg's standard handlers, then replaces the fatal, warning and printing hooks, so
// nothing is printed and fatal errors jump.
jpeg_error_mgr* QuietErrors(ErrorManager* errors) {
  jpeg_std_error(&errors->base);
  errors->base.error_exit = OnError;
  errors->base.emit_message = OnMessage;
  errors->base.output_message = OnOutput;
  return &errors->base;
}

// The smallest M/8 scale whose output still covers the shrunk size.
void ChooseScale(jpeg_decompress_struct* info, const DecodeRequest& request) {
  int fitWidth = 0;
  int fitHeight = 0;
  FittedSize(static_cast<int>(info->image_width), static_cast<int>(info->image_height), request, &fitWidth,
             &fitHeight);
  info->scale_denom = 8;
  // Tries 1/8 up to 8/8; libjpeg rounds output up, so a 4000x3000 image fitted to 200x150 stops at
  // m = 1 with 500x375. If no smaller scale covers the fit, the loop ends at 8/8, full size.
  for (unsigned m = 1; m <= 8; ++m) {
    info->scale_num = m;
    jpeg_calc_output_dimensions(info);
    if (static_cast<int>(info->output_width) >= fitWidth && static_cast<int>(info->output_height) >= fitHeight) return;
  }
}

// Adobe writes CMYK inverted; everyone else does not.
void CmykToRgb(uint8_t* row, unsigned width, bool inverted, uint8_t* rgb) {
  for (unsigned x = 0; x < width; ++x) {
    // Widened to unsigned so the products below, at most 255 * 255, do not overflow a byte.
    unsigned c = row[x * 4], m = row[x * 4 + 1], y = row[x * 4 + 2], k = row[x * 4 + 3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    rgb[x * 3] = static_cast<uint8_t>(c * k / 255);
    rgb[x * 3 + 1] = static_cast<uint8_t>(m * k / 255);
    rgb[x * 3 + 2] = static_cast<uint8_t>(y * k / 255);
  }
}

// The libjpeg part of decoding; `out` is sized by `allocate` once the output
// size is known. Returns false after any library error.
bool RunDecompress(ImageBytes data, const DecodeRequest& request, DecodedImage* out, std::vector<uint8_t>* cmykRow) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = QuietErrors(&errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Multiplied in 64 bits so huge header dimensions cannot wrap before the limit check; a
  // zero-size or oversized image skips scaling and decompression and fails below.
  const uint64_t sourcePixels = uint64_t{info.image_width} * info.image_height;
  bool ok = sourcePixels > 0 && sourcePixels <= request.maxPixels;
  // libjpeg turns YCCK into CMYK here; both are later turned into three-channel RGB, so channels
  // stays 3 for them.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  int channels = 3;
  if (info.jpeg_color_space == JCS_GRAYSCALE) {
    info.out_color_space = JCS_GRAYSCALE;
    channels = 1;
  } else if (cmyk) {
    info.out_color_space = JCS_CMYK;
  } else {
    info.out_color_space = JCS_RGB;
  }
  if (ok) ChooseScale(&info, request);
  const unsigned sourceWidth = info.image_width;
  const unsigned sourceHeight = info.image_height;
  if (ok) ok = jpeg_start_decompress(&info);
  if (ok) ok = AllocatePixels(out, info.output_width, info.output_height, channels, request);
  // CMYK output has four bytes a pixel, one more than out's rows, so each row passes through this
  // buffer.
  if (ok && cmyk) cmykRow->resize(size_t{info.output_width} * 4);
  if (!ok) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const size_t stride = size_t{info.output_width} * channels;
  while (info.output_scanline < info.output_height) {
    uint8_t* row = out->pixels.data() + stride * info.output_scanline;
    if (cmyk) {
      JSAMPROW rows[1] = {cmykRow->data()};
      jpeg_read_scanlines(&info, rows, 1);
      CmykToRgb(cmykRow->data(), info.output_width, info.saw_Adobe_marker, row);
      continue;
    }
    // Up to four rows per call; `want` stops at the last row so no pointer lands past the image.
    JSAMPROW rows[4];
    JDIMENSION want = 0;
    for (; want < 4 && info.output_scanline + want < info.output_height; ++want) rows[want] = row + stride * want;
    jpeg_read_scanlines(&info, rows, want);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out->sourceWidth = static_cast<int>(sourceWidth);
  out->sourceHeight = static_cast<int>(sourceHeight);
  out->bpp = channels * 8;
  out->frameCount = 0;
  return true;
}

// `buffer` and `size` are filled through jpeg_mem_dest; the caller frees the buffer whether or not
// this succeeds.
bool RunCompress(const uint8_t* pixels, int width, int height, int channels, int quality, uint8_t* rgbRow,
                 unsigned char** buffer, unsigned long* size) {
  jpeg_compress_struct info;
  ErrorManager errors;
  info.err = QuietErrors(&errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  // Four-channel input is encoded as RGB; its alpha bytes are dropped row by row into rgbRow.
  info.input_components = channels == 1 ? 1 : 3;
  info.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = size_t(width) * channels;
  while (info.next_scanline < info.image_height) {
    const uint8_t* row = pixels + stride * info.next_scanline;
    if (channels == 4) {
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) rgbRow[x * 3 + c] = row[x * 4 + c];
      row = rgbRow;
    }
    JSAMPROW rows[1] = {const_cast<uint8_t*>(row)};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool DecodeJpeg(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  // JPEG data starts with the 0xFF 0xD8 marker; only frame 0 exists.
  if (data.size() < 3 || data[0] != 0xFF || data[1] != 0xD8 || request.frame != 0) return false;
  std::vector<uint8_t> cmykRow;
  return RunDecompress(data, request, out, &cmykRow);
}

bool EncodeJpeg(const uint8_t* pixels, int width, int height, int channels, int quality, std::vector<uint8_t>* out) {
  if (!pixels || width <= 0 || height <= 0 || (channels != 1 && channels != 3 && channels != 4)) return false;
  std::vector<uint8_t> rgbRow(channels == 4 ? size_t(width) * 3 : 0);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Quality is clamped first: 0 becomes 1 and 150 becomes 100.
  const bool ok = RunCompress(pixels, width, height, channels, quality < 1 ? 1 : quality > 100 ? 100 : quality,
                              rgbRow.data(), &buffer, &size);
  if (ok) out->assign(buffer, buffer + size);
  std::free(buffer);
  return ok;
}

}  // namespace hdx
