// Pictures of the image layer on wx device contexts. UI thread only: the
// image layer decodes anywhere, but bitmaps and device contexts belong to
// the UI thread.
#pragma once

#include <wx/image.h>

#include <string>

#include "libfqx/susie/fqx_image_functions.h"

class wxDC;

namespace hdx {
class Image;
}

// The picture's pixels as a wx image: grey becomes RGB, an alpha channel is
// kept. An invalid picture gives an invalid image.
wxImage ToWxImage(const hdx::Image& image);

namespace fqx {

// Loads the file as a JPEG, whatever its name, shrinks its size into the box
// (never enlarging) and draws it there, centred with a margin of 5
// (FitImageRect), opaque. `out`, when given, receives where it went (also
// when the fitted size is empty and nothing is drawn). False, with nothing
// drawn and `out` untouched, without a usable device context, for a file
// that does not load as a JPEG, or when memory for the shrunk picture is
// short.
bool DrawImageFitted(wxDC* dc, FittedRect* out, const std::wstring& path, int boxWidth, int boxHeight);

}  // namespace fqx
