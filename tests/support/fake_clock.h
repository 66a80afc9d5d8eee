// A millisecond clock the test sets, for the throttles that take one.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win_time.h"

namespace hdxtest {

class FakeClock : public platform::TickClock {
 public:
  uint64_t NowMs() const override { return now.load(); }
  std::atomic<uint64_t> now{0};
};

}  // namespace hdxtest
