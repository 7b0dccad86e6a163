#pragma once
// The portrait canvas in any window: the largest rectangle of the canvas's aspect that fits the
// output, centred, with bars on the other two sides. The window back end draws into it and maps
// pointer positions through the same rectangle, so what is drawn and what is tapped agree.
// Pixels; y down. Pure functions.
#include "engine/ui/geometry.hpp"

namespace engine {

struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Viewport&) const = default;
};

// `aspect` is width / height (the reference canvas's 1080 / 2340 for the game).
Viewport letterbox(int output_w, int output_h, float aspect);

// An output pixel to the viewport's own pixels (points in the bars fall outside 0..size).
inline Vec2 to_viewport(const Viewport& v, Vec2 output_px) {
  return {output_px.x - static_cast<float>(v.x), output_px.y - static_cast<float>(v.y)};
}

}  // namespace engine
