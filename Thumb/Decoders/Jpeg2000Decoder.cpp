// JPEG 2000 through OpenJPEG, read from memory: a JP2 file or a bare code
// stream, told apart by their signatures whatever the caller's format says.
// A box to shrink into lets the decoder drop resolution levels.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <openjpeg.h>

#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

// Bytes that must open a JP2 file; they are compared whole, so data shorter than this array is
// never taken as JP2.
constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kCodeStreamSignature[] = {0xFF, 0x4F, 0xFF, 0x51};
// At most this many components are decoded and read; when there are more, the rest are dropped
// before decoding.
constexpr OPJ_UINT32 kMaxComponents = 4;

// Read position over the caller's bytes, shared by the three stream callbacks through the user
// pointer.
struct Source {
  ImageBytes data;
  OPJ_UINT64 at = 0;
};

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* s = static_cast<Source*>(user);
  // At the end this returns OpenJPEG's end-of-stream value, the size type's all-ones, rather than
  // zero.
  if (s->at >= s->data.size()) return static_cast<OPJ_SIZE_T>(-1);
  // Copies what is asked or what is left, whichever is less: 100 bytes asked with 40 left gives
  // 40.
  const OPJ_SIZE_T n = static_cast<OPJ_SIZE_T>(std::min<OPJ_UINT64>(size, s->data.size() - s->at));
  std::memcpy(buffer, s->data.data() + s->at, n);
  s->at += n;
  return n;
}
OPJ_OFF_T Skip(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<Source*>(user);
  // A backward skip past the start is refused with -1, and the position is kept.
  if (count < 0 && static_cast<OPJ_UINT64>(-count) > s->at) return -1;
  s->at += count;
  return count;
}
OPJ_BOOL Seek(OPJ_OFF_T to, void* user) {
  auto* s = static_cast<Source*>(user);
  // Seeking to the very end is allowed; the next read then reports end of stream.
  if (to < 0 || static_cast<OPJ_UINT64>(to) > s->data.size()) return OPJ_FALSE;
  s->at = static_cast<OPJ_UINT64>(to);
  return OPJ_TRUE;
}
// Swallows OpenJPEG's info, warning and error text.
void Quiet(const char*, void*) {}

// Codec, stream and image, released together.
struct Decoder {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~Decoder() {
    if (image) opj_image_destroy(image);
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
  }
};

// A sample as 8 bits, whatever its precision and sign.
uint8_t Sample(const opj_image_comp_t& c, size_t i) {
  // Signed samples are moved up by half the range before clamping, so for 8 bits -128 becomes 0
  // and 127 becomes 255.
  int64_t v = c.data[i];
  const unsigned precision = std::clamp(c.prec, 1u, 31u);
  if (c.sgnd) v += int64_t{1} << (precision - 1);
  const int64_t maximum = (int64_t{1} << precision) - 1;
  v = std::clamp<int64_t>(v, 0, maximum);
  // Deeper samples keep their top 8 bits: a 12-bit 4095 shifted right by 4 gives 255.
  if (precision > 8) return static_cast<uint8_t>(v >> (precision - 8));
  // Shallower samples are scaled with rounding: a 4-bit 7 gives (7 * 255 + 7) / 15 = 119.
  return static_cast<uint8_t>((v * 255 + maximum / 2) / maximum);
}

uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// The fewest resolution levels whose picture still covers the shrunk size.
OPJ_UINT32 ChooseReduction(opj_codec_t* codec, const opj_image_t* image, const DecodeRequest& request) {
  // The code stream info holds each component's count of resolution levels; without it there is no
  // reduction.
  opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
  if (!info) return 0;
  // 32 marks that no level count was found; the smallest count over all components bounds how far
  // every component can be reduced.
  OPJ_UINT32 levels = 32;
  if (info->m_default_tile_info.tccp_info)
    for (OPJ_UINT32 c = 0; c < info->nbcomps; ++c)
      levels = std::min(levels, info->m_default_tile_info.tccp_info[c].numresolutions);
  opj_destroy_cstr_info(&info);
  if (levels == 32 || levels == 0) return 0;
  const uint64_t width = image->x1 - image->x0;
  const uint64_t height = image->y1 - image->y0;
  int fitWidth = 0;
  int fitHeight = 0;
  FittedSize(static_cast<int>(width), static_cast<int>(height), request, &fitWidth, &fitHeight);
  OPJ_UINT32 reduce = 0;
  // Each step halves both sides, rounding up, and the loop stops before a step would drop below
  // the fitted size. It never reaches the level count. A 4000-pixel width fitted to 500 steps
  // through 2000, 1000 and 500, then 250 is too small, so the reduction is 3.
  while (reduce + 1 < levels) {
    const OPJ_UINT32 next = reduce + 1;
    const uint64_t w = (width + (uint64_t{1} << next) - 1) >> next;
    const uint64_t h = (height + (uint64_t{1} << next) - 1) >> next;
    if (w < static_cast<uint64_t>(fitWidth) || h < static_cast<uint64_t>(fitHeight)) break;
    reduce = next;
  }
  return reduce;
}

}  // namespace

bool DecodeJpeg2000(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  OPJ_CODEC_FORMAT format;
  // The signatures alone decide between JP2 and a bare code stream; anything else is refused.
  if (data.size() >= sizeof kJp2Signature && std::memcmp(data.data(), kJp2Signature, sizeof kJp2Signature) == 0) {
    format = OPJ_CODEC_JP2;
  } else if (data.size() >= sizeof kCodeStreamSignature &&
             std::memcmp(data.data(), kCodeStreamSignature, sizeof kCodeStreamSignature) == 0) {
    format = OPJ_CODEC_J2K;
  } else {
    return false;
  }
  // Only one picture is read, so any frame other than 0 is refused.
  if (request.frame != 0) return false;

  // `source` is declared before `d`, so it outlives the stream that reads from it.
  Source source{data, 0};
  Decoder d;
  d.codec = opj_create_decompress(format);
  d.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (!d.codec || !d.stream) return false;
  opj_set_info_handler(d.codec, Quiet, nullptr);
  opj_set_warning_handler(d.codec, Quiet, nullptr);
  opj_set_error_handler(d.codec, Quiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(d.codec, &parameters)) return false;
  opj_stream_set_user_data(d.stream, &source, nullptr);
  opj_stream_set_user_data_length(d.stream, data.size());
  opj_stream_set_read_function(d.stream, Read);
  opj_stream_set_skip_function(d.stream, Skip);
  opj_stream_set_seek_function(d.stream, Seek);
  // Only the header is read here, so the size limits are checked before any samples are decoded.
  if (!opj_read_header(d.stream, d.codec, &d.image) || !d.image || d.image->numcomps == 0) return false;

  const uint64_t sourceWidth = d.image->x1 > d.image->x0 ? d.image->x1 - d.image->x0 : 0;
  const uint64_t sourceHeight = d.image->y1 > d.image->y0 ? d.image->y1 - d.image->y0 : 0;
  // This is the full-resolution size, later reported as the source size. It must fit an int and
  // stay within the pixel limit even when a reduced level is decoded.
  if (sourceWidth == 0 || sourceHeight == 0 || sourceWidth > INT32_MAX || sourceHeight > INT32_MAX) return false;
  if (sourceWidth * sourceHeight > request.maxPixels) return false;
  const OPJ_UINT32 components = std::min(d.image->numcomps, kMaxComponents);
  if (components < d.image->numcomps) {
    const OPJ_UINT32 first[kMaxComponents] = {0, 1, 2, 3};
    if (!opj_set_decoded_components(d.codec, components, first, OPJ_FALSE)) return false;
  }
  // The reduction is chosen from header data and must be set before opj_decode runs.
  const OPJ_UINT32 reduce = ChooseReduction(d.codec, d.image, request);
  if (reduce && !opj_set_decoded_resolution_factor(d.codec, reduce)) return false;
  if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream)) return false;

  const opj_image_t& image = *d.image;
  const OPJ_UINT32 decoded = std::min(image.numcomps, kMaxComponents);
  // A component can be smaller than the image, as subsampled chroma is, but each one read must
  // have samples.
  for (OPJ_UINT32 c = 0; c < decoded; ++c)
    if (!image.comps[c].data || image.comps[c].w == 0 || image.comps[c].h == 0) return false;
  // Component 0 sets the output size, which after a reduction is the reduced size.
  const opj_image_comp_t& base = image.comps[0];
  const bool colour = decoded >= 3;
  const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK && decoded == 4;
  // YCC is taken when the colour space says so, or when it is unspecified and component 1 is
  // coarser than component 0.
  const bool ycc = colour && (image.color_space == OPJ_CLRSPC_SYCC ||
                              (image.color_space == OPJ_CLRSPC_UNSPECIFIED &&
                               (image.comps[1].dx > base.dx || image.comps[1].dy > base.dy)));
  // Fewer than three components give one channel, so grey with alpha keeps only the grey. Four
  // components that are not CMYK give RGBA, and CMYK folds to RGB.
  const int channels = !colour ? 1 : (decoded == 4 && !cmyk) ? 4 : 3;
  if (!AllocatePixels(out, base.w, base.h, channels, request)) return false;

  auto at = [&](OPJ_UINT32 c, uint64_t x, uint64_t y) {
    const opj_image_comp_t& comp = image.comps[c];
    // Maps an output position onto a possibly smaller component by proportion. With a base width
    // of 1000 and a component width of 500, x = 999 reads column 499; the min keeps the last row
    // and column in range.
    const uint64_t cx = std::min<uint64_t>(x * comp.w / base.w, comp.w - 1);
    const uint64_t cy = std::min<uint64_t>(y * comp.h / base.h, comp.h - 1);
    return Sample(comp, cy * comp.w + cx);
  };
  for (uint64_t y = 0; y < base.h; ++y) {
    for (uint64_t x = 0; x < base.w; ++x) {
      uint8_t* p = &out->pixels[(y * base.w + x) * channels];
      if (!colour) {
        p[0] = at(0, x, y);
        continue;
      }
      const double a = at(0, x, y), b = at(1, x, y), c = at(2, x, y);
      // Full-range YCbCr to RGB, with b as Cb and c as Cr, both centred on 128.
      if (ycc) {
        p[0] = Clamp8(a + 1.402 * (c - 128));
        p[1] = Clamp8(a - 0.344136 * (b - 128) - 0.714136 * (c - 128));
        p[2] = Clamp8(a + 1.772 * (b - 128));
      } else if (cmyk) {
        // Ink values are inverted: C = 0 with K = 0 gives 255, and full K gives 0.
        const double k = 255 - at(3, x, y);
        p[0] = Clamp8((255 - a) * k / 255);
        p[1] = Clamp8((255 - b) * k / 255);
        p[2] = Clamp8((255 - c) * k / 255);
      } else {
        // Samples are already 0 to 255, so plain RGB is copied as is.
        p[0] = static_cast<uint8_t>(a);
        p[1] = static_cast<uint8_t>(b);
        p[2] = static_cast<uint8_t>(c);
      }
      if (channels == 4) p[3] = at(3, x, y);
    }
  }
  out->sourceWidth = static_cast<int>(sourceWidth);
  out->sourceHeight = static_cast<int>(sourceHeight);
  out->bpp = channels * 8;
  out->frameCount = 0;
  return true;
}

}  // namespace hdx
