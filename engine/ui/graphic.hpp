#pragma once
// Graphic: the base of everything drawn (Image, Text). Holds the colour and whether taps stop
// on it. The draw colour is color with its alpha multiplied by the CanvasGroup alpha of the
// node's ancestors (effective_color()).
#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::white();
  // Taps that fall on this graphic stop here (and go to its node or the nearest ancestor with a
  // handler).
  bool raycast_target = true;

  void set_alpha(float alpha) { color.a = alpha; }
  Color effective_color() const;
  RectTransform& rect_transform() const;
  // True when `canvas_point` lies on this graphic's rectangle (rotation and scale respected).
  virtual bool hit(Vec2 canvas_point) const;
};

}  // namespace engine
