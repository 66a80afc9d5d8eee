/*
 * Checks FramePosition, which gives the tick time of frame i of frameCount, or nothing once taking
 * should stop. With a positive interval, frame i lies at i+1 intervals and stops at or past the
 * duration. Otherwise the frames split the duration into frameCount + 1 equal parts. Rows run as a
 * caller would, stopping at the first empty result.
 */
#include "Framepick/FramePositions.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace framepick {
namespace {

// One second in ticks.
constexpr int64_t S = kTicksPerSecond;

struct PositionCase {
  const char* name;
  int frameCount;
  int interval;
  int64_t duration;
  std::vector<int64_t> positions;  // taking stops after the last
};

// The step is truncated once and then multiplied, so 2 × 11666666 gives 23333332, not 23333333.
const PositionCase kCases[] = {
    {"three frames spread over 50 s", 3, 0, 50 * S, {10 * S, 20 * S, 30 * S}},
    {"a negative interval spreads too", 3, -4, 50 * S, {10 * S, 20 * S, 30 * S}},
    {"the division truncates", 4, 0, 7 * S, {11666666, 23333332, 34999998, 46666664}},
    {"one frame at a third", 1, 0, 9 * S, {3 * S}},
    {"an unknown duration puts every frame at the start", 3, 0, 0, {0, 0, 0}},
    {"every minute of ten", 5, 60, 600 * S, {60 * S, 120 * S, 180 * S, 240 * S, 300 * S}},
    {"30 s steps stop at 100 s", 5, 30, 100 * S, {30 * S, 60 * S, 90 * S}},
    {"a position on the duration is past it", 5, 25, 100 * S, {25 * S, 50 * S, 75 * S}},
    {"an unknown duration ends intervals at once", 3, 10, 0, {}},
    {"no frames asked", 0, 0, 50 * S, {}},
    {"a negative count asks none", -2, 0, 50 * S, {}},
};

TEST(FramepickPositions, EvenSpreadAndIntervals) {
  for (const PositionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<int64_t> got;
    for (int i = 0; i < c.frameCount; ++i) {
      const std::optional<int64_t> p = FramePosition(i, c.frameCount, c.interval, c.duration);
      if (!p) break;
      got.push_back(*p);
    }
    EXPECT_EQ(c.positions, got);
  }
}

// Products such as INT_MAX intervals of a second must fit in int64_t. A negative count or index
// gives nothing.
TEST(FramepickPositions, HugeNumbersNeitherOverflowNorDivideByZero) {
  EXPECT_EQ(std::nullopt, FramePosition(INT_MAX - 1, INT_MAX, INT_MAX, INT64_MAX));
  EXPECT_EQ(int64_t{INT_MAX} * S, FramePosition(0, 1, INT_MAX, INT64_MAX));
  const std::optional<int64_t> last = FramePosition(INT_MAX - 1, INT_MAX, 0, INT64_MAX);
  ASSERT_TRUE(last.has_value());
  EXPECT_LT(*last, INT64_MAX);
  EXPECT_EQ(std::nullopt, FramePosition(0, -2, 0, 50 * S));
  EXPECT_EQ(std::nullopt, FramePosition(-1, 3, 0, 50 * S));
}

}  // namespace
}  // namespace framepick
