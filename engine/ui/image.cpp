/*
 * Keeps the fill fraction within range and resizes to the sprite through size_delta, so the
 * anchors stay put.
 */
#include "engine/ui/image.hpp"

#include <algorithm>

#include "engine/ui/rect_transform.hpp"

namespace engine {

void Image::set_fill_amount(float amount) { fill_amount_ = std::clamp(amount, 0.0f, 1.0f); }

void Image::set_native_size() {
  if (sprite.empty()) return;
  rect_transform().set_size(sprite.native_size);
}

}  // namespace engine
