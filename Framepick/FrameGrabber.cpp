#include "Framepick/FrameGrabber.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "Framepick/BitmapFile.h"
#include "Framepick/ExitCodes.h"
#include "Framepick/FrameConverter.h"
#include "Framepick/FramePositions.h"
#include "Framepick/FrameSource.h"
#include "Framepick/FramepickLog.h"
#include "Framepick/InputFile.h"
#include "Framepick/WorkerPlan.h"

namespace framepick {
namespace {

// Frame threads of one decoder: more cost more start-up and memory than the
// short runs from a key frame to a position win back.
constexpr int kMaxDecoderThreads = 4;
// Frames whose decoding costs are looked up before the taking begins.
constexpr int kPlannedFrames = 16;

// The cores this process may run on that other work leaves free, at least
// one. On a busy machine more threads than that gain nothing, and every
// decoder and decoder thread costs memory of its own.
int CoresFreeNow() {
  cpu_set_t set;
  int cores = std::max(1u, std::thread::hardware_concurrency());
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = std::max(1, CPU_COUNT(&set));
  std::string loadavg;
  if (FILE* f = std::fopen("/proc/loadavg", "re")) {
    char text[128] = {};
    if (std::fgets(text, sizeof text, f)) loadavg = text;
    std::fclose(f);
  }
  return FreeCores(cores, loadavg);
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
// Which of those it takes, NextFrame says: the frames whose decoding runs
// longest go first, the others fit around them.
class FrameQueue {
 public:
  // `costs` holds DecodeCost of the first frames' positions.
  FrameQueue(const FramepickSettings& settings, int64_t duration, std::vector<int64_t> costs, int window,
             int workers)
      : m_settings(settings),
        m_duration(duration),
        m_costs(std::move(costs)),
        m_window(window),
        m_end(std::max(settings.frameCount, 0)),
        m_busy(static_cast<size_t>(workers), 0) {}

  // Runs on the thread of worker `id` until no frame is left or taking
  // stops.
  void Work(FrameSource& source, int id) {
    for (;;) {
      int index;
      int64_t position;
      {
        std::unique_lock lock(m_mutex);
        std::optional<int> claimed;
        m_changed.wait(lock, [&] { return m_cancel || (claimed = Claim(id)) || m_written + m_window >= m_end; });
        if (m_cancel || !claimed) break;
        index = *claimed;
        position = m_positions[index];
      }
      Taken taken;
      taken.frame.reset(av_frame_alloc());
      const int64_t deadline = Deadline(m_settings);
      taken.outcome = taken.frame ? TakeOutcome::kRetry : TakeOutcome::kNoMemory;
      for (int attempt = 0; attempt < kMaxFrameAttempts && taken.outcome == TakeOutcome::kRetry; ++attempt)
        taken.outcome = source.Take(position, deadline, m_cancel, *taken.frame, taken.lines);
      std::lock_guard lock(m_mutex);
      m_busy[id] = 0;
      m_done.emplace(index, std::move(taken));
      m_changed.notify_all();
    }
    Leave(id);
  }

  // Every worker joins before its thread starts, getting its id, and
  // leaves once. Until then it counts as free.
  int Join() {
    std::lock_guard lock(m_mutex);
    ++m_workers;
    return m_joined++;
  }
  void Leave(int id) {
    std::lock_guard lock(m_mutex);
    --m_workers;
    m_busy[id] = -1;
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
    m_claimed.erase(m_claimed.begin(), m_claimed.lower_bound(m_written));
    m_changed.notify_all();
    return taken;
  }

  void Cancel() {
    std::lock_guard lock(m_mutex);
    m_cancel = true;
    m_changed.notify_all();
  }

 private:
  // The frame in the window that worker `id` takes next; nothing when
  // every frame there is claimed.
  std::optional<int> Claim(int id) {
    std::vector<WaitingFrame> waiting;
    for (int i = m_written; i < m_written + m_window && i < End(); ++i)
      if (!m_claimed.count(i)) waiting.push_back({i, Cost(i)});
    const int next = NextFrame(id, waiting, m_busy);
    if (next < 0) return std::nullopt;
    m_claimed.insert(next);
    m_busy[id] = std::max<int64_t>(Cost(next), 0) + 1;
    return next;
  }

  // Also works out the positions up to the window's end, and where they end.
  int End() {
    const int limit = std::min<int64_t>(m_end, int64_t{m_written} + m_window);
    while (static_cast<int>(m_positions.size()) < limit) {
      const int i = static_cast<int>(m_positions.size());
      const std::optional<int64_t> p = FramePosition(i, m_settings.frameCount, m_settings.intervalSeconds, m_duration);
      if (!p) {
        m_end = i;
        m_changed.notify_all();
        break;
      }
      m_positions.push_back(*p);
    }
    return m_end;
  }

  int64_t Cost(int i) const { return i < static_cast<int>(m_costs.size()) ? m_costs[i] : -1; }

  const FramepickSettings& m_settings;
  const int64_t m_duration;
  const std::vector<int64_t> m_costs;
  const int m_window;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::atomic<bool> m_cancel{false};  // also read by the sources without the lock
  std::vector<int64_t> m_positions;   // guarded by m_mutex, as all below
  std::set<int> m_claimed;            // those from m_written on
  int m_written = 0;                  // frames handed to the writer
  int m_end;                          // first frame without a position (or past the count)
  int m_workers = 0;                  // joined and not left
  int m_joined = 0;
  std::vector<int64_t> m_busy;  // by worker: the cost of its frame; 0 free, -1 left
  std::map<int, Taken> m_done;
};

void LogAll(FramepickLog& log, const LogLines& lines) {
  for (const std::string& line : lines) log.Line(line);
}

}  // namespace

int GrabFrames(const FramepickSettings& settings, FramepickLog& log, const GrabHooks* hooks) {
  av_log_set_level(AV_LOG_QUIET);  // nothing goes to the console
  const int cores = hooks && hooks->freeCores > 0 ? hooks->freeCores : CoresFreeNow();

  InputFile input;
  if (input.Open(settings.inputPath) != 0) {
    log.Line("Error: not found input file.");
    return ToInt(ExitCode::ERROR_NOT_FOUND_INPUT_FILE);
  }
  // The time limit holds from the start: opening and probing a file can
  // take long too.
  auto first = std::make_unique<FrameSource>();
  LogLines lines;
  int code = first->Open(input, settings.inputPath, Deadline(settings), hooks, lines);
  if (code == kOpenTimedOut) {
    LogAll(log, lines);
    log.Line("Timeout");
    log.Line("cleanup");
    return settings.frameCount > 0 ? ToInt(ExitCode::ERROR_RENDER_FILE) : 0;
  }

  // The frames' decoding costs, as far as they can be told at once, decide
  // how many workers share the cores.
  std::vector<int64_t> costs;
  int frames = std::max(settings.frameCount, 0);
  for (int i = 0; code == 0 && i < std::min(frames, kPlannedFrames); ++i) {
    const std::optional<int64_t> p = FramePosition(i, settings.frameCount, settings.intervalSeconds, first->duration());
    if (!p) {
      frames = i;
      break;
    }
    costs.push_back(first->DecodeCost(*p));
  }
  // Two workers pay for their second decoder even on a busy machine: the
  // frame that takes longest no longer waits for the others.
  const int workers = PlanWorkers(costs, frames, std::max(cores, 2));
  const int decoderThreads = std::clamp(cores / workers, 1, kMaxDecoderThreads);
  if (code != 0) {
    LogAll(log, lines);
    return code;
  }

  // One worker takes the frames in order, each written as soon as it is
  // there.
  if (workers == 1) costs.clear();
  FrameQueue queue(settings, first->duration(), std::move(costs), 2 * workers, workers);
  std::vector<std::thread> threads;
  const auto stopWorkers = [&] {
    queue.Cancel();
    for (std::thread& t : threads) t.join();
  };
  // The helpers open their readers and decoders while the first decoder
  // opens here.
  for (int w = 1; w < workers; ++w) {
    const int id = queue.Join();
    try {
      threads.emplace_back([&queue, &settings, &first, decoderThreads, id] {
        FrameSource source;
        if (source.OpenLike(*first, decoderThreads, Deadline(settings)) == 0)
          queue.Work(source, id);
        else
          queue.Leave(id);
      });
    } catch (const std::system_error&) {
      queue.Leave(id);  // fewer helpers then
    }
  }
  code = first->OpenDecoder(decoderThreads, hooks, lines);
  LogAll(log, lines);
  if (code != 0) {
    stopWorkers();
    return code;
  }
  const int firstId = queue.Join();
  try {
    threads.emplace_back([&queue, source = first.get(), firstId] { queue.Work(*source, firstId); });
  } catch (const std::system_error&) {
    // Without the first there is no taking.
    queue.Leave(firstId);
    stopWorkers();
    log.Line("Error: Bad alloc");
    return ToInt(ExitCode::ERROR_BAD_ALLOC);
  }

  int written = 0;
  int result = 0;
  FrameConverter converter;
  BitmapImage image;  // one for all frames: each is written before the next
  // Faulted in while the first frame decodes, its memory no longer delays
  // the writing; a failure here shows again at the first conversion.
  try {
    if (image.Reset(first->width(), first->height())) image.Prefault();
  } catch (const std::bad_alloc&) {
  }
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
  stopWorkers();
  log.Line("cleanup");
  if (result != 0) return result;
  if (settings.frameCount > 0 && written == 0) return ToInt(ExitCode::ERROR_RENDER_FILE);
  return 0;
}

}  // namespace framepick
