/*
 * Recomputes a rectangle's local position for a new pivot height, turning the scaled pivot offset
 * by the rotation before subtracting it.
 */
#include "src/gameplay/set_pivot.hpp"

#include <cmath>
#include <numbers>

namespace cadenza {

PivotRect setPivot(const PivotRect& element, float pivoty) {
  PivotRect out = element;
  const engine::Vec2 new_pivot{element.pivot.x, pivoty};
  const float dx = (element.pivot.x - new_pivot.x) * element.size.x * element.scale.x;
  // Moving the pivot from 0.5 to 0.25 on an unrotated height of 200 gives dy = 50.
  const float dy = (element.pivot.y - new_pivot.y) * element.size.y * element.scale.y;
  const float rad = element.rotation_deg * std::numbers::pi_v<float> / 180.0f;
  const float c = std::cos(rad);
  const float s = std::sin(rad);
  out.pivot = new_pivot;
  out.localPosition.x = element.localPosition.x - (c * dx - s * dy);
  out.localPosition.y = element.localPosition.y - (s * dx + c * dy);
  return out;
}

}  // namespace cadenza
