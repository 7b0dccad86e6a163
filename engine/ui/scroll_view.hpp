#pragma once
// ScrollView: drags its content rectangle inside its viewport.
//   content must be a child of viewport (the usual scroll view layout); movement is applied to
//   content's anchored position.
//   Elastic  content may be pulled past the edges and springs back (elasticity = seconds-ish
//            smoothing time); Clamped never leaves the bounds; Unrestricted moves freely.
//   inertia  after release the content keeps moving; velocity *= deceleration_rate ^ dt.
//   clipping the viewport clips its descendants (a RectMask is kept on it).
//   normalized position 0..1 per axis: 0 = left / bottom edge of the content showing.
//   wheel    scroll_sensitivity layout units per notch.
// Updates run in late_update with the frame's delta, so tests drive it with the manual clock.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"
#include "engine/ui/listeners.hpp"
#include "engine/ui/pointer_events.hpp"

namespace engine {

class RectTransform;

class ScrollView : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler,
                   public PointerDownHandler {
 public:
  enum class MovementType : std::uint8_t { Unrestricted, Elastic, Clamped };

  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;  // null = this node's own rectangle
  bool horizontal = false;
  bool vertical = true;
  MovementType movement_type = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float deceleration_rate = 0.135f;
  float scroll_sensitivity = 40.0f;
  // Called whenever the content moved, with the normalized position.
  Listeners<Vec2> on_value_changed;

  void set_clipping(bool clip);
  bool clipping() const { return clipping_; }

  Vec2 velocity() const { return velocity_; }
  void set_velocity(Vec2 v) { velocity_ = v; }
  void stop_movement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  Vec2 normalized_position() const;
  void set_normalized_position(Vec2 p);
  float horizontal_normalized_position() const { return normalized_position().x; }
  float vertical_normalized_position() const { return normalized_position().y; }
  void set_horizontal_normalized_position(float x);
  void set_vertical_normalized_position(float y);

  // How far the content sits outside its allowed range (viewport space); zero when inside.
  Vec2 overshoot() const;

  void on_pointer_down(const PointerEvent& e) override;
  void on_begin_drag(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;
  void on_end_drag(const PointerEvent& e) override;
  void on_scroll(const PointerEvent& e) override;

 protected:
  void awake() override;
  void late_update(float delta_sec) override;

 private:
  struct Bounds {
    Rect view;     // viewport rectangle, viewport space
    Rect content;  // content bounds, viewport space
  };
  RectTransform& view_rt() const;
  Bounds bounds() const;
  Vec2 calculate_offset(Vec2 delta) const;
  void move_content(Vec2 delta);
  void set_content_position(Vec2 anchored);

  bool clipping_ = true;
  bool dragging_ = false;
  Vec2 velocity_;
  Vec2 drag_start_pointer_;   // viewport space
  Vec2 drag_start_content_;   // anchored
  Vec2 prev_position_;
  bool has_prev_ = false;
  Vec2 spring_velocity_;
  Vec2 last_normalized_{-1, -1};
};

}  // namespace engine
