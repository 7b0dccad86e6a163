#pragma once
// The opening of a chart (up to 31000 ms on the play timeline: the first 29 s of the song plus
// the lead-in), used for previews.
#include <vector>

#include "src/gameplay/rhythm.hpp"

namespace cadenza {

inline constexpr float HandleRhythmsLimitMs = 31000.0f;

// The leading entries whose time is at most 31000 ms, stopping at the first later one; a long-tile
// start left last (its end was cut off) is dropped.
std::vector<Rhythm> HandleRhythms(const std::vector<Rhythm>& list);

}  // namespace cadenza
