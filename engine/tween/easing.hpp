#pragma once
// Easing curves: t in 0..1 to progress (0..1 at the ends; OutBack overshoots in between).
#include <cstdint>

namespace engine {

enum class Ease : std::uint8_t { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack, InBack, InOutSine };

float ease(Ease e, float t);

}  // namespace engine
