// One reader of the input video: a demuxer and a decoder of its video
// stream, used by one thread at a time. Several sources on the same file let
// frames at different positions be decoded at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFrame;

namespace framepick {

class InputFile;
struct GrabHooks;

enum class TakeOutcome {
  kTaken,          // the frame is there
  kRetry,          // seeking or reading failed; trying again may help
  kTimeout,        // past the deadline, or the stream holds no frame to take
  kCancelled,
  kNoMemory,
};

using LogLines = std::vector<std::string>;

// What Open returns when the deadline passed first; nothing is logged then.
constexpr int kOpenTimedOut = -1;

class FrameSource {
 public:
  FrameSource();
  ~FrameSource();
  FrameSource(const FrameSource&) = delete;
  FrameSource& operator=(const FrameSource&) = delete;

  // Opens `input` (named `path` in the log and for telling its format) and
  // finds its video stream, giving up at `deadlineMs` (CLOCK_MONOTONIC;
  // below 0: none). Returns 0, kOpenTimedOut or Framepick's exit code for
  // the failure; the lines to log are added to `lines` either way. `input`
  // must outlive the source.
  int Open(const InputFile& input, const std::string& path, int64_t deadlineMs, const GrabHooks* hooks,
           LogLines& lines);
  // Then opens the decoder of the stream with `decoderThreads` threads.
  // Returns 0 or the exit code, as Open does.
  int OpenDecoder(int decoderThreads, const GrabHooks* hooks, LogLines& lines);

  // Opens another source on the file `first` has opened, taking the stream
  // and what was learnt of it from `first` rather than probing again where
  // the format allows. Returns 0 or non-zero; nothing is logged. `first`
  // must have opened and outlive this call; it may be in use meanwhile.
  int OpenLike(const FrameSource& first, int decoderThreads, int64_t deadlineMs);

  // Length of the video stream in 100 ns ticks, 0 when unknown.
  int64_t duration() const;
  // The picture size the stream is said to have, before any frame is
  // decoded. After Open has succeeded.
  int width() const;
  int height() const;

  // How long a run of frames decoding must go through to reach `position`:
  // ticks from the key frame before it, as far as the file's index tells;
  // -1 when it does not. Not while Take runs.
  int64_t DecodeCost(int64_t position) const;

  // Decodes the first frame at or after `position` (ticks) and moves it into
  // `frame`; when the stream ends before one comes, the last frame before
  // the position, the one on screen there. Gives up at `deadlineMs` or once
  // `cancel` is set. The frame may outlive the source and go to another
  // thread.
  TakeOutcome Take(int64_t position, int64_t deadlineMs, const std::atomic<bool>& cancel, AVFrame& frame,
                   LogLines& lines);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

int64_t MonotonicMs();

}  // namespace framepick
