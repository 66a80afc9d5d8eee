// Framepick's exit codes. The caller reads only the number; the names are
// those it shows in its log panel.
#pragma once

#include <iterator>

namespace framepick {

enum class ExitCode : int {
  kSuccess = 0,
  ERROR_PARSE_OPTION = 1,  // never produced: parsing cannot fail
  ERROR_NOT_FOUND_INPUT_FILE = 2,
  ERROR_NOT_FOUND_OUTPUT_PATH = 3,
  ERROR_CREATE_FILTER_GRAPH = 4,  // the demuxer context cannot be allocated
  ERROR_CREATE_BASE_FILTER = 5,   // the decoder context cannot be allocated
  ERROR_QUERY_SAMPLE_GRABBER_INTERFACE = 6,  // never produced
  ERROR_QUERY_MEDIA_CONTROL_INTERFACE = 7,   // never produced
  ERROR_BAD_ALLOC = 8,            // frame, packet or bitmap buffers
  ERROR_RENDER_FILE = 9,          // frames were asked for and none was written
  ERROR_QUERY_MEDIA_EVENT_INTERFACE = 10,    // never produced
  ERROR_SET_BUFFER_SAMPLES = 11,             // never produced
  ERROR_SET_ONE_SHOT = 12,                   // never produced
  ERROR_MEDIA_SEEK = 13,          // never produced: a regular file can always seek
  ERROR_QUERY_VIDEO_WINDOW_INTERFACE = 14,   // never produced
  kNoVideoFormat = 15,            // no usable video stream
  kCannotRenderOutput = 16,       // the file cannot be opened or decoded
};

constexpr int ToInt(ExitCode code) { return static_cast<int>(code); }

// The names of codes 1 to 14 in order, as the caller's log panel shows them.
// The codes after them have no name there.
inline constexpr const char* kExitCodeNames[] = {
    "ERROR_PARSE_OPTION",
    "ERROR_NOT_FOUND_INPUT_FILE",
    "ERROR_NOT_FOUND_OUTPUT_PATH",
    "ERROR_CREATE_FILTER_GRAPH",
    "ERROR_CREATE_BASE_FILTER",
    "ERROR_QUERY_SAMPLE_GRABBER_INTERFACE",
    "ERROR_QUERY_MEDIA_CONTROL_INTERFACE",
    "ERROR_BAD_ALLOC",
    "ERROR_RENDER_FILE",
    "ERROR_QUERY_MEDIA_EVENT_INTERFACE",
    "ERROR_SET_BUFFER_SAMPLES",
    "ERROR_SET_ONE_SHOT",
    "ERROR_MEDIA_SEEK",
    "ERROR_QUERY_VIDEO_WINDOW_INTERFACE",
};
static_assert(std::size(kExitCodeNames) == ToInt(ExitCode::ERROR_QUERY_VIDEO_WINDOW_INTERFACE));

}  // namespace framepick
