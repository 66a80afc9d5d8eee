/*
 * Turns image-layer pictures into wx images and draws a JPEG file fitted into a box on a device
 * context. DrawImageFitted sets a decode box before loading, fits the source size with
 * FitImageRect, resamples to the fitted size, converts the result through ToWxImage and draws it
 * as a bitmap at the fitted place.
 */
#include "ui/ImageDrawing.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

#include <cstring>

#include "Thumb/Image.h"

wxImage ToWxImage(const hdx::Image& image) {
  if (!image.IsValid()) return wxImage();
  const int width = image.GetWidth(), height = image.GetHeight(), channels = image.GetChannels();
  wxImage out(width, height, false);
  if (!out.IsOk()) return wxImage();
  const uint8_t* from = image.GetPixels().data();
  unsigned char* rgb = out.GetData();
  // The pixel count is multiplied in size_t, so a large width times height does not overflow int.
  const size_t count = static_cast<size_t>(width) * height;
  if (channels == 3) {
    // Three-channel pixels already match wxImage's packed RGB layout, so one copy fills it.
    std::memcpy(rgb, from, count * 3);
    return out;
  }
  if (channels == 4) out.SetAlpha();
  // The alpha pointer stays null unless four channels asked for alpha above, so the loop writes
  // alpha only then.
  unsigned char* alpha = out.GetAlpha();
  for (size_t i = 0; i < count; ++i, from += channels, rgb += 3) {
    rgb[0] = from[0];
    rgb[1] = channels == 1 ? from[0] : from[1];
    // A grey pixel fills all three channels: a value of 80 becomes (80, 80, 80).
    rgb[2] = channels == 1 ? from[0] : from[2];
    if (alpha) alpha[i] = from[3];
  }
  return out;
}

namespace fqx {

bool DrawImageFitted(wxDC* dc, FittedRect* out, const std::wstring& path, int boxWidth, int boxHeight) {
  if (!dc || !dc->IsOk()) return false;
  hdx::Image image;
  // The JPEG decoder then decodes no more than the box needs.
  image.SetDecodeBox(boxWidth, boxHeight);
  if (!image.Load(path, kImageTypeJpeg)) return false;
  // The source size, not the decoded one, is fitted, since the decode box may already have shrunk
  // the pixels.
  const FittedRect place = FitImageRect(image.GetSourceWidth(), image.GetSourceHeight(), boxWidth, boxHeight);
  const int width = place.right - place.left, height = place.bottom - place.top;
  // An empty fitted size draws nothing yet still reports success and fills `out`.
  if (width > 0 && height > 0) {
    if (!image.Resample(width, height)) return false;
    const wxImage pixels = ToWxImage(image);
    if (!pixels.IsOk()) return false;
    dc->DrawBitmap(wxBitmap(pixels), place.left, place.top, false);
  }
  if (out) *out = place;
  return true;
}

}  // namespace fqx
