/*
 * Maps linear progress to eased progress with one closed formula per curve, holding the result at
 * 0 and 1 outside the open range.
 */
#include "engine/tween/easing.hpp"

#include <cmath>

namespace engine {

float ease(Ease e, float t) {
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    // The halves meet at t = 0.5, where both give 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : (t - 1.0f) * (2.0f * t - 2.0f) * (2.0f * t - 2.0f) + 1.0f;
    case Ease::OutBack: {
      const float s = 1.70158f;
      float u = t - 1.0f;
      // Passes 1 before settling: t = 0.5 gives about 1.088.
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InBack: {
      const float s = 1.70158f;
      // Dips below 0 first: t = 0.5 gives about -0.088.
      return t * t * ((s + 1.0f) * t - s);
    }
    case Ease::InOutSine: return -0.5f * (std::cos(3.14159265358979323846f * t) - 1.0f);
  }
  return t;
}

}  // namespace engine
