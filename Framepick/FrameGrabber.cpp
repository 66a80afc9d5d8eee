#include "Framepick/FrameGrabber.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "Framepick/BitmapFile.h"
#include "Framepick/ExitCodes.h"
#include "Framepick/FrameConverter.h"
#include "Framepick/FramePositions.h"
#include "Framepick/FrameSource.h"
#include "Framepick/FramepickLog.h"
#include "Framepick/InputFile.h"

namespace framepick {
namespace {

// Frames are decoded by up to this many threads at once, each with its own
// source, and written in order by the calling thread.
constexpr int kMaxWorkers = 4;
// Frame threads of one decoder: more cost more start-up and memory than the
// short runs from a key frame to a position win back.
constexpr int kMaxDecoderThreads = 4;

// The cores this process may run on that other work leaves free, at least
// one. On a busy machine more threads than that gain nothing, and every
// decoder and decoder thread costs memory of its own.
int FreeCores() {
  cpu_set_t set;
  int cores = std::max(1u, std::thread::hardware_concurrency());
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = std::max(1, CPU_COUNT(&set));
  double load = 0;
  if (getloadavg(&load, 1) == 1) cores -= static_cast<int>(load + 0.5);
  return std::max(1, cores);
}

// When waiting for something that starts now gives up.
int64_t Deadline(const FramepickSettings& settings) {
  return settings.timeoutMs < 0 ? -1 : MonotonicMs() + settings.timeoutMs;
}

struct FrameFreer {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};

// Frames wait for the writer as decoded: a converted one would take twice
// the memory, and conversion is quick next to decoding.
struct Taken {
  TakeOutcome outcome = TakeOutcome::kCancelled;
  std::unique_ptr<AVFrame, FrameFreer> frame;
  LogLines lines;
};

// Hands frame indices to the workers and their results back in order. A
// worker takes frame i only while i is fewer than `window` frames ahead of
// the one being written, so finished frames waiting their turn stay few.
class FrameQueue {
 public:
  FrameQueue(const FramepickSettings& settings, int64_t duration, int window)
      : m_settings(settings), m_duration(duration), m_window(window), m_end(std::max(settings.frameCount, 0)) {}

  // Runs on a worker thread until no frame is left or taking stops.
  void Work(FrameSource& source) {
    for (;;) {
      int index;
      int64_t position;
      {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_cancel || m_next >= m_end || m_next < m_written + m_window; });
        if (m_cancel || m_next >= m_end) break;
        const std::optional<int64_t> p =
            FramePosition(m_next, m_settings.frameCount, m_settings.intervalSeconds, m_duration);
        if (!p) {
          m_end = m_next;
          m_changed.notify_all();
          break;
        }
        index = m_next++;
        position = *p;
      }
      Taken taken;
      taken.frame.reset(av_frame_alloc());
      const int64_t deadline = Deadline(m_settings);
      taken.outcome = taken.frame ? TakeOutcome::kRetry : TakeOutcome::kNoMemory;
      for (int attempt = 0; attempt < kMaxFrameAttempts && taken.outcome == TakeOutcome::kRetry; ++attempt)
        taken.outcome = source.Take(position, deadline, m_cancel, *taken.frame, taken.lines);
      std::lock_guard lock(m_mutex);
      m_done.emplace(index, std::move(taken));
      m_changed.notify_all();
    }
    Leave();
  }

  // Every worker joins before its thread starts and leaves once.
  void Join() {
    std::lock_guard lock(m_mutex);
    ++m_workers;
  }
  void Leave() {
    std::lock_guard lock(m_mutex);
    --m_workers;
    m_changed.notify_all();
  }

  // The result of frame `index`, once it is there; nothing when the frame
  // has no position or no worker is left to take it.
  std::optional<Taken> Next(int index) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_done.count(index) || index >= m_end || m_workers == 0; });
    const auto it = m_done.find(index);
    if (it == m_done.end()) return std::nullopt;
    std::optional<Taken> taken(std::move(it->second));
    m_done.erase(it);
    m_written = index + 1;
    m_changed.notify_all();
    return taken;
  }

  void Cancel() {
    std::lock_guard lock(m_mutex);
    m_cancel = true;
    m_changed.notify_all();
  }

 private:
  const FramepickSettings& m_settings;
  const int64_t m_duration;
  const int m_window;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::atomic<bool> m_cancel{false};  // also read by the sources without the lock
  int m_next = 0;     // guarded by m_mutex, as all below
  int m_written = 0;  // frames handed to the writer
  int m_end;          // first frame without a position (or past the count)
  int m_workers = 0;
  std::map<int, Taken> m_done;
};

void LogAll(FramepickLog& log, const LogLines& lines) {
  for (const std::string& line : lines) log.Line(line);
}

}  // namespace

int GrabFrames(const FramepickSettings& settings, FramepickLog& log, const GrabHooks* hooks) {
  av_log_set_level(AV_LOG_QUIET);  // nothing goes to the console
  const int cores = hooks && hooks->freeCores > 0 ? hooks->freeCores : FreeCores();
  const int workers = std::clamp(std::min(settings.frameCount, cores), 1, kMaxWorkers);
  const int decoderThreads = std::clamp(cores / workers, 1, kMaxDecoderThreads);

  InputFile input;
  if (input.Open(settings.inputPath) != 0) {
    log.Line("Error: not found input file.");
    return ToInt(ExitCode::ERROR_NOT_FOUND_INPUT_FILE);
  }
  // The time limit holds from the start: opening and probing a file can
  // take long too.
  auto first = std::make_unique<FrameSource>();
  LogLines lines;
  const int code = first->Open(input, settings.inputPath, decoderThreads, Deadline(settings), hooks, lines);
  LogAll(log, lines);
  if (code == kOpenTimedOut) {
    log.Line("Timeout");
    log.Line("cleanup");
    return settings.frameCount > 0 ? ToInt(ExitCode::ERROR_RENDER_FILE) : 0;
  }
  if (code != 0) return code;

  FrameQueue queue(settings, first->duration(), 2 * workers);
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    queue.Join();
    try {
      if (w == 0) {
        threads.emplace_back([&queue, source = first.get()] { queue.Work(*source); });
      } else {
        threads.emplace_back([&queue, &settings, &first, decoderThreads] {
          FrameSource source;
          if (source.OpenLike(*first, decoderThreads, Deadline(settings)) == 0)
            queue.Work(source);
          else
            queue.Leave();
        });
      }
    } catch (const std::system_error&) {
      queue.Leave();  // fewer helpers then; without the first there is no taking
      if (w == 0) {
        log.Line("Error: Bad alloc");
        return ToInt(ExitCode::ERROR_BAD_ALLOC);
      }
    }
  }

  int written = 0;
  int result = 0;
  FrameConverter converter;
  BitmapImage image;  // one for all frames: each is written before the next
  for (int i = 0;; ++i) {
    std::optional<Taken> taken = queue.Next(i);
    if (!taken) break;
    LogAll(log, taken->lines);
    const std::string path = settings.outputFolder + "snap" + std::to_string(i) + ".bmp";
    if (taken->outcome == TakeOutcome::kTaken) {
      bool converted = false;
      try {
        converted = converter.Convert(*taken->frame, image);
      } catch (const std::bad_alloc&) {
        log.Line("Error: Bad alloc");
        result = ToInt(ExitCode::ERROR_BAD_ALLOC);
        break;
      }
      taken->frame.reset();
      if (!converted) {
        log.Line(path);
        log.Line("Invalid argument");
      } else if (const int err = WriteBitmapFile(path, image)) {
        log.Line(path);
        log.Line(std::strerror(err));
      } else {
        ++written;
      }
    } else {
      if (taken->outcome == TakeOutcome::kTimeout) log.Line("Timeout");
      if (taken->outcome == TakeOutcome::kNoMemory) {
        log.Line("Error: Bad alloc");
        result = ToInt(ExitCode::ERROR_BAD_ALLOC);
      }
      // After retries that all failed, later positions would fare no better.
      break;
    }
  }
  queue.Cancel();
  for (std::thread& t : threads) t.join();
  log.Line("cleanup");
  if (result != 0) return result;
  if (settings.frameCount > 0 && written == 0) return ToInt(ExitCode::ERROR_RENDER_FILE);
  return 0;
}

}  // namespace framepick
