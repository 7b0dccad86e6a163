#pragma once
// The chart's tempo: the smallest gap in ms between two playable entries. Simultaneous entries
// (gap ≤ 1 ms) never set it; long-tile starts are skipped as origins, markers and long-tile ends
// as targets. 100000 ms when no gap qualifies.
#include <vector>

#include "engine/core/task.hpp"
#include "src/gameplay/rhythm.hpp"

namespace cadenza {

inline constexpr float NoGapMinTimeMs = 100000.0f;

// Fails (out of range) for a list of fewer than two entries.
engine::Result<float> minTimeCount(const std::vector<Rhythm>& list);

}  // namespace cadenza
