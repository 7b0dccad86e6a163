#pragma once
// Sprite: what an Image shows. A value type: the renderer resolves `texture` (an asset key,
// e.g. a built-in resource path or a package address) to a texture it owns.
#include <string>

#include "engine/ui/geometry.hpp"

namespace engine {

struct Sprite {
  std::string texture;   // asset key; empty = no sprite (the image draws a plain colour)
  Rect source;           // texture pixels, y DOWN from the texture's top-left (as image files are)
  Vec2 native_size;      // size in layout units at 1:1 (usually the source size)
  // Nine-slice borders in texture pixels: left, bottom, right, top.
  float border_left = 0, border_bottom = 0, border_right = 0, border_top = 0;

  bool empty() const { return texture.empty(); }
  bool has_border() const { return border_left > 0 || border_bottom > 0 || border_right > 0 || border_top > 0; }
  bool operator==(const Sprite&) const = default;

  // A sprite covering a whole texture of this pixel size.
  static Sprite whole(std::string texture, float width_px, float height_px) {
    Sprite s;
    s.texture = std::move(texture);
    s.source = {0, 0, width_px, height_px};
    s.native_size = {width_px, height_px};
    return s;
  }
};

}  // namespace engine
