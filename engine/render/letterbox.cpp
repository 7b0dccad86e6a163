/*
 * Tries the full output height first and switches to the full width when that would be too wide,
 * then halves the leftover pixels.
 */
#include "engine/render/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Viewport letterbox(int output_w, int output_h, float aspect) {
  if (output_w <= 0 || output_h <= 0 || aspect <= 0.0f) return {0, 0, std::max(output_w, 0), std::max(output_h, 0)};
  Viewport v;
  const float fit_w = static_cast<float>(output_h) * aspect;
  // With 1920x1080 and aspect 0.5, fit_w is 540, giving 540x1080 at x 690.
  if (fit_w <= static_cast<float>(output_w)) {
    v.height = output_h;
    v.width = std::max(1, static_cast<int>(std::lround(fit_w)));
  } else {
    v.width = output_w;
    v.height = std::max(1, static_cast<int>(std::lround(static_cast<float>(output_w) / aspect)));
  }
  v.x = (output_w - v.width) / 2;
  v.y = (output_h - v.height) / 2;
  return v;
}

}  // namespace engine
