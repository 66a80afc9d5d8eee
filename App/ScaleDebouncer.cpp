/*
 * Turns a burst of slider moves into one announcement: each move stores the position and restarts
 * the timer, and only the timer running out passes the stored position on.
 */
#include "App/ScaleDebouncer.h"

#include <algorithm>
#include <utility>

namespace hdx {

ScaleDebouncer::ScaleDebouncer(OneShotTimer& timer, std::function<void(int)> announce)
    : m_timer(timer), m_announce(std::move(announce)) {}

void ScaleDebouncer::OnPositionChanged(int position) {
  m_position = position;
  // Stop then Start restarts the wait: moves at 0, 150 and 300 ms give a single announcement at
  // 500 ms, carrying the position from 300 ms.
  m_timer.Stop();
  m_timer.Start(kThumbScaleDelayMs);
}

void ScaleDebouncer::OnTimer() {
  m_timer.Stop();
  if (m_announce) m_announce(m_position);
}

// For example 30 becomes 50, 180 becomes 150, and 120 stays 120.
int ClampThumbScale(int position) { return std::clamp(position, kThumbScaleMin, kThumbScaleMax); }

}  // namespace hdx
