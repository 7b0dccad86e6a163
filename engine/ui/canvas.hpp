#pragma once
// Canvas: the root of a UI tree, scaled to the window.
//
// The reference canvas is 1080 x 2340 layout units. The window (engine::Device screen size, in
// pixels) is matched by one uniform scale factor blended between matching width and matching
// height (match_width_or_height 0 = width, 1 = height; logarithmic blend, as the classic
// canvas scalers do). The root rectangle is then window / scale layout units with its lower-left
// corner at (0, 0); at the default 540 x 1170 window it is exactly 1080 x 2340.
//
// Draw order (also the order taps look through, reversed): canvases by sort_order, then the
// current scene before the persistent scene, then depth-first pre-order inside each canvas —
// a later sibling draws over an earlier one. canvases_in_draw_order() gives that list.
//
// Window pixels have y pointing down (SDL); canvas units have y pointing up.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"

namespace engine {

class Engine;

class Canvas : public Component {
 public:
  static constexpr Vec2 kReferenceSize{1080.0f, 2340.0f};

  Canvas() = default;

  // Scaling.
  Vec2 reference_size = kReferenceSize;
  float match_width_or_height = 0.5f;
  int sort_order = 0;

  // Layout units per window pixel is 1 / scale().
  float scale() const;
  Vec2 window_size_px() const;
  // The root rectangle in canvas units: (0, 0, window / scale).
  Rect root_rect() const;
  Vec2 window_to_canvas(Vec2 px) const;
  Vec2 to_window_px(Vec2 canvas) const;
  Rect to_window_px(const Rect& canvas) const;  // y-down rectangle: x, y is the top-left corner

  // The canvas every root RectTransform without its own Canvas lays out in: the first canvas in
  // draw order, or a reference-sized stand-in when there is none.
  static Rect default_root_rect();
  static float default_scale();

 protected:
  void awake() override;
};

// All live canvases of the current and persistent scenes that are roots (no canvas above them),
// in draw order. Writes into `out` (cleared first) so callers can reuse the buffer.
void canvases_in_draw_order(Engine& engine, std::vector<Canvas*>& out);

// Window scale for a reference size and a window size (pure function; used by Canvas and tests).
float canvas_scale_for(Vec2 reference, Vec2 window_px, float match_width_or_height);

}  // namespace engine
