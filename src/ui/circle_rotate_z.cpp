#include "src/ui/circle_rotate_z.hpp"

#include <cmath>

#include "engine/core/node.hpp"
#include "engine/ui/rect_transform.hpp"

namespace cadenza {

// Per frame, not per second: the spinner's speed follows the frame rate, as it always has.
void CircleRotateZ::update(float) {
  auto& rt = engine::rect_transform_of(node());
  // Wrapped to one turn so the angle never loses precision on a long run.
  rt.set_rotation_deg(std::fmod(rt.rotation_deg() + kDegreesPerFrame, 360.0f));
}

}  // namespace cadenza
