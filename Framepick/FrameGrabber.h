// The frame grabbing of Framepick, on FFmpeg: opens the video, decodes the
// first frame at or after each position and writes it as "snap%d.bmp" into
// the output folder at the video's own size. Past the last frame, the last
// frame is taken: it stays on screen there. Audio is never decoded. Frames
// at different positions are decoded at once by a few workers, each with a
// reader of its own, those with the longest run from their key frame first
// (WorkerPlan.h); the cores free are shared out among the workers'
// decoders. The frames are converted and written in order, so a frame that
// fails ends the taking before any later one is written.
//
// Failures map to exit codes as follows (the log gets the line in quotes,
// then, where "+ error" stands, the input path and FFmpeg's error text):
//   2  the input is no regular file         "Error: not found input file."
//   4  demuxer context not allocated        + error
//   5  decoder context not allocated        + error
//   8  frame, packet or bitmap buffers      "Error: Bad alloc"
//   9  frames asked for, none written       (after "cleanup")
//  15  no video stream                      "FORMAT_WaveFormatEx" when the file
//      has audio, else "FORMAT_None"
//  16  cannot open, probe or decode         "Could not render grabber output
//                                           pin" + error
// The time-out bounds the opening and probing as well as each frame; past
// it, "Timeout" is logged and taking ends, the frames written staying. A
// frame whose seek or read fails is tried again, kMaxFrameAttempts times in
// all (each failure logged + error); then taking ends too.
#pragma once

#include <functional>

#include "Framepick/FramepickSettings.h"

namespace framepick {

class FramepickLog;

constexpr int kMaxFrameAttempts = 3;

enum class GrabAllocation { kDemuxer, kDecoder, kFrameBuffers };

// Lets tests make one allocation fail, or fix how many cores count as free
// (0: as the machine says).
struct GrabHooks {
  std::function<bool(GrabAllocation)> failAllocation;
  int freeCores = 0;
};

// Returns the exit code. `settings.outputFolder` ends with "/".
int GrabFrames(const FramepickSettings& settings, FramepickLog& log, const GrabHooks* hooks = nullptr);

}  // namespace framepick
