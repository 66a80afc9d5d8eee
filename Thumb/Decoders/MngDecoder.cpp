// MNG through libmng, read from memory and displayed onto an RGBA canvas of
// our own. Frame n is what the display shows after n timer waits; the
// timer is ours and never sleeps.
#include <algorithm>
#include <cstdio>  // libmng.h needs FILE for jpeglib.h
#include <cstdlib>
#include <cstring>
#include <new>

#include <libmng.h>

#include "Thumb/Decoders/ImageDecoders.h"

namespace hdx {
namespace {

// State shared by every libmng callback through the handle's user data: the read position, the
// pixel limit, the canvas libmng draws on, and a clock that moves only when a timer is set.
struct Display {
  ImageBytes data;
  size_t at = 0;
  uint64_t maxPixels = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> canvas;  // RGBA
  uint32_t ticks = 0;
};

Display& Of(mng_handle handle) { return *static_cast<Display*>(mng_get_userdata(handle)); }

mng_ptr Allocate(mng_size_t size) { return std::calloc(1, size); }  // libmng expects zeroed blocks
void Free(mng_ptr block, mng_size_t) { std::free(block); }
mng_bool Open(mng_handle) { return MNG_TRUE; }
mng_bool Close(mng_handle) { return MNG_TRUE; }

mng_bool ReadData(mng_handle handle, mng_ptr buffer, mng_uint32 size, mng_uint32p read) {
  Display& d = Of(handle);
  // Hands over what is asked or what is left; at the end it reads 0 bytes and still reports
  // success.
  const size_t n = std::min<size_t>(size, d.data.size() - d.at);
  std::memcpy(buffer, d.data.data() + d.at, n);
  d.at += n;
  *read = static_cast<mng_uint32>(n);
  return MNG_TRUE;
}

mng_bool Header(mng_handle handle, mng_uint32 width, mng_uint32 height) {
  Display& d = Of(handle);
  // Refuses an empty or oversized picture. The canvas has four bytes per pixel and starts zeroed,
  // so undrawn areas are transparent black.
  if (width == 0 || height == 0 || uint64_t{width} * height > d.maxPixels) return MNG_FALSE;
  try {
    d.canvas.assign(size_t{width} * height * 4, 0);
  } catch (const std::bad_alloc&) {
    return MNG_FALSE;
  }
  d.width = width;
  d.height = height;
  // The canvas style must match the four-byte pixels of the rows CanvasLine hands out.
  return mng_set_canvasstyle(handle, MNG_CANVAS_RGBA8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

mng_ptr CanvasLine(mng_handle handle, mng_uint32 line) {
  Display& d = Of(handle);
  if (line >= d.height) return nullptr;
  return d.canvas.data() + size_t{line} * d.width * 4;
}

mng_bool Refresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) { return MNG_TRUE; }
// The clock moves only by what SetTimer adds, so every wait libmng asks for has already elapsed
// and no frame ever waits.
mng_uint32 Ticks(mng_handle handle) { return Of(handle).ticks; }
mng_bool SetTimer(mng_handle handle, mng_uint32 milliseconds) {
  Of(handle).ticks += milliseconds;
  return MNG_TRUE;
}
mng_bool OnError(mng_handle, mng_int32, mng_int8, mng_chunkid, mng_uint32, mng_int32, mng_int32, mng_pchar) {
  return MNG_FALSE;
}

class MngHandle {
 public:
  // The handle is null when mng_initialize fails; DecodeMng checks for that.
  explicit MngHandle(Display* display) : m_handle(mng_initialize(display, Allocate, Free, MNG_NULL)) {}
  ~MngHandle() {
    if (m_handle) mng_cleanup(&m_handle);
  }
  // Copying is deleted so that mng_cleanup runs once per handle.
  MngHandle(const MngHandle&) = delete;
  MngHandle& operator=(const MngHandle&) = delete;
  mng_handle get() const { return m_handle; }

 private:
  mng_handle m_handle;
};

constexpr int kMaxMngFrames = 1024;
constexpr uint64_t kMngWorkPixels = uint64_t{1} << 30;  // frames shown x canvas pixels
constexpr uint8_t kSignature[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

bool DecodeMng(ImageBytes data, const DecodeRequest& request, DecodedImage* out) {
  if (data.size() < sizeof kSignature || std::memcmp(data.data(), kSignature, sizeof kSignature) != 0) return false;
  if (request.frame < 0) return false;
  Display display;
  display.data = data;
  display.maxPixels = request.maxPixels;
  MngHandle mng(&display);
  const mng_handle h = mng.get();
  if (!h) return false;
  // Each setter returns nonzero on failure, so any one failure stops the decode.
  if (mng_setcb_openstream(h, Open) || mng_setcb_closestream(h, Close) || mng_setcb_readdata(h, ReadData) ||
      mng_setcb_processheader(h, Header) || mng_setcb_getcanvasline(h, CanvasLine) || mng_setcb_refresh(h, Refresh) ||
      mng_setcb_gettickcount(h, Ticks) || mng_setcb_settimer(h, SetTimer) || mng_setcb_errorproc(h, OnError))
    return false;
  // A read that never reached Header leaves the canvas empty.
  if (mng_read(h) != MNG_NOERROR || display.canvas.empty()) return false;

  // Each wait the display asks for follows a finished frame; a still picture
  // asks for none. Counting the frames means showing them all, up to a
  // bound on the work.
  const uint64_t pixels = uint64_t{display.width} * display.height;
  // Shown frames are capped so that frames times canvas pixels stays near the work bound. A 1000 x
  // 1000 canvas allows 1073, cut to 1024; a 4096 x 4096 canvas allows 64. The canvas is not empty
  // here, so pixels is never 0.
  const int maxFrames = static_cast<int>(std::clamp<uint64_t>(kMngWorkPixels / pixels, 1, kMaxMngFrames));
  std::vector<uint8_t> chosen;
  int frames = 0;
  for (mng_retcode shown = mng_display(h);; shown = mng_display_resume(h)) {
    if (shown != MNG_NOERROR && shown != MNG_NEEDTIMERWAIT) return false;
    // A frame is counted when the display pauses for a timer, and the first pass counts even
    // without a pause, so a still picture is one frame.
    if (shown == MNG_NEEDTIMERWAIT || frames == 0) {
      // The canvas is copied when the count reaches the requested index, so frame 2 is the canvas
      // after two waits.
      if (frames == request.frame) {
        try {
          chosen = display.canvas;
        } catch (const std::bad_alloc&) {
          return false;
        }
      }
      ++frames;
    }
    // Stops when the display finishes or the cap is reached; frameCount then reports the frames
    // shown so far.
    if (shown != MNG_NEEDTIMERWAIT || frames >= maxFrames) break;
  }
  // A requested frame past the last one shown was never copied.
  if (chosen.empty()) return false;

  bool opaque = true;
  // Reads every fourth byte, the alpha; any value that is not 0xFF keeps the RGBA layout.
  for (size_t i = 3; i < chosen.size() && opaque; i += 4) opaque = chosen[i] == 0xFF;
  const int channels = opaque ? 3 : 4;
  if (!AllocatePixels(out, display.width, display.height, channels, request)) return false;
  if (opaque) {
    for (size_t i = 0; i < pixels; ++i) std::memcpy(&out->pixels[i * 3], &chosen[i * 4], 3);
  } else {
    // The RGBA copy is the same size as the four-channel buffer, so it replaces that buffer whole.
    out->pixels = std::move(chosen);
  }
  out->frameCount = frames;
  out->bpp = channels * 8;
  return true;
}

}  // namespace hdx
