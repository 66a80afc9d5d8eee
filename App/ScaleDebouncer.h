// The thumbnail scale slider's debounce: every change of the slider's
// position (a step, a page, a drag, Home or End) restarts one 200 ms timer;
// when it fires, the position then current is announced once and saved.
// The timer is a seam so tests drive it without waiting. UI thread only.
#pragma once

#include <functional>

namespace hdx {

inline constexpr int kThumbScaleMin = 50;
inline constexpr int kThumbScaleMax = 150;
inline constexpr int kThumbScaleDelayMs = 200;

// A one-shot timer: Start replaces a pending run; the owner calls Fire's
// target when it runs out.
class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  virtual void Start(int milliseconds) = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
};

class ScaleDebouncer {
 public:
  // `announce` gets the position when the timer runs out.
  ScaleDebouncer(OneShotTimer& timer, std::function<void(int position)> announce);

  void OnPositionChanged(int position);
  // Called when the timer runs out.
  void OnTimer();
  bool IsPending() const { return m_timer.IsRunning(); }

 private:
  OneShotTimer& m_timer;
  std::function<void(int)> m_announce;
  int m_position = 100;
};

// Keeps a stored position inside the slider's range.
int ClampThumbScale(int position);

}  // namespace hdx
