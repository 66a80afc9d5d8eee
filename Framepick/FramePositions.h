// Where each frame is taken, in 100 ns ticks from the start of the video.
#pragma once

#include <cstdint>
#include <optional>

namespace framepick {

constexpr int64_t kTicksPerSecond = 10'000'000;

// Frame `index` of `frameCount`. With an interval of 1 second or more the
// frames lie at interval x (index + 1) seconds and taking stops (nullopt) at
// the first position at or beyond the duration; otherwise they spread evenly
// at duration / (frameCount + 2) x (index + 1), the division truncating. An
// unknown duration is 0. An index outside 0 to frameCount - 1 has none.
std::optional<int64_t> FramePosition(int index, int frameCount, int intervalSeconds,
                                     int64_t duration);

}  // namespace framepick
