/*
 * Moves a content rectangle inside a viewport in response to drags, wheel steps and per-frame
 * motion. bounds() measures both rectangles in viewport space, and calculate_offset() derives from
 * them the correction that closes a gap at an edge. The input handlers and late_update() apply it
 * to a new anchored position and pass that to set_content_position(). While dragging,
 * late_update() samples velocity_ from the movement; after release it spends that velocity on the
 * glide or spring.
 */
#include "engine/ui/scroll_view.hpp"

#include <cmath>
#include <limits>

#include "engine/core/node.hpp"
#include "engine/ui/rect_mask.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
// Shortens a pull of `over` units so that it approaches view_size, keeping its sign. For over 50
// and view_size 100, 50 * 0.55 / 100 = 0.275 and (1 - 1 / 1.275) * 100 gives about 21.6.
float rubber_delta(float over, float view_size) {
  if (view_size <= 0) return 0;
  return (1.0f - 1.0f / ((std::fabs(over) * 0.55f / view_size) + 1.0f)) * view_size * (over < 0 ? -1.0f : 1.0f);
}

// Critically damped spring towards target (the classic SmoothDamp).
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt) {
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original_to = target;
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // A step that passes the target lands on it with zero velocity, so the spring does not swing
  // around the edge.
  if ((original_to - current > 0.0f) == (out > original_to)) {
    out = original_to;
    velocity = (out - original_to) / dt;
  }
  return out;
}

float axis(const Vec2& v, int i) { return i == 0 ? v.x : v.y; }
float& axis(Vec2& v, int i) { return i == 0 ? v.x : v.y; }
}  // namespace

void ScrollView::awake() { set_clipping(clipping_); }

RectTransform& ScrollView::view_rt() const { return viewport ? *viewport : rect_transform_of(node()); }

// The viewport is read at the call, so one assigned later gets its mask at the next call.
// Switching off keeps the mask component, disabled.
void ScrollView::set_clipping(bool clip) {
  clipping_ = clip;
  Node& v = view_rt().node();
  RectMask* m = v.get_component<RectMask>();
  if (!m && clip) m = &v.add_component<RectMask>();
  if (m) m->set_enabled(clip);
}

ScrollView::Bounds ScrollView::bounds() const {
  Bounds b;
  RectTransform& v = view_rt();
  b.view = v.rect();
  if (!content) {
    b.content = b.view;
    return b;
  }
  // Going through the transformed corners makes the content's scale and rotation count towards the
  // scroll range.
  auto corners = content->world_corners();
  Vec2 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 mx = -mn;
  for (Vec2 c : corners) {
    Vec2 l = v.world_to_local(c);
    mn = {std::min(mn.x, l.x), std::min(mn.y, l.y)};
    mx = {std::max(mx.x, l.x), std::max(mx.y, l.y)};
  }
  // Content smaller than the view behaves as if it were view-sized around its pivot.
  Vec2 size = mx - mn;
  Vec2 pivot = content->pivot();
  for (int i = 0; i < 2; ++i) {
    // With a view 100 high, content 60 high and pivot y 1, the excess of 40 all goes below, so
    // short content rests at the top; pivot 0.5 would split it 20 and 20.
    float excess = axis(b.view.size(), i) - axis(size, i);
    if (excess > 0) {
      axis(mn, i) -= excess * axis(pivot, i);
      axis(mx, i) += excess * (1.0f - axis(pivot, i));
    }
  }
  b.content = Rect::from_min_max(mn, mx);
  return b;
}

// Returns what to add after a move by delta to close a gap at an edge: with the view starting at x
// 0 and the content's left edge moved to 20, that is -20. Axes that are switched off give 0.
Vec2 ScrollView::calculate_offset(Vec2 delta) const {
  Vec2 offset;
  if (movement_type == MovementType::Unrestricted || !content) return offset;
  Bounds b = bounds();
  Vec2 mn = b.content.min(), mx = b.content.max();
  if (horizontal) {
    mn.x += delta.x;
    mx.x += delta.x;
    if (mn.x > b.view.x)
      offset.x = b.view.x - mn.x;
    else if (mx.x < b.view.x + b.view.width)
      offset.x = b.view.x + b.view.width - mx.x;
  }
  if (vertical) {
    mn.y += delta.y;
    mx.y += delta.y;
    if (mx.y < b.view.y + b.view.height)
      offset.y = b.view.y + b.view.height - mx.y;
    else if (mn.y > b.view.y)
      offset.y = b.view.y - mn.y;
  }
  return offset;
}

Vec2 ScrollView::overshoot() const { return calculate_offset({}); }

// Axes that are switched off keep their current value here, so callers may compute both.
void ScrollView::set_content_position(Vec2 p) {
  if (!content) return;
  Vec2 cur = content->anchored_position();
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p == cur) return;
  content->set_anchored_position(p);
}

void ScrollView::on_pointer_down(const PointerEvent&) { velocity_ = {}; }

void ScrollView::on_begin_drag(const PointerEvent& e) {
  if (!content || !active_and_enabled()) return;
  velocity_ = {};
  dragging_ = true;
  drag_start_pointer_ = view_rt().world_to_local(e.position);
  drag_start_content_ = content->anchored_position();
}

void ScrollView::on_drag(const PointerEvent& e) {
  if (!dragging_ || !content) return;
  Vec2 local = view_rt().world_to_local(e.position);
  Vec2 position = drag_start_content_ + (local - drag_start_pointer_);
  // The delta is relative to the current position because bounds() measures the content where it
  // is now, not where the drag began.
  Vec2 offset = calculate_offset(position - content->anchored_position());
  position += offset;
  if (movement_type == MovementType::Elastic) {
    // The position is at the edge now; the shortened pull moves it back out, about 21.6 units for
    // a 50-unit pull in a 100-unit view.
    Vec2 view = bounds().view.size();
    if (offset.x != 0) position.x -= rubber_delta(offset.x, view.x);
    if (offset.y != 0) position.y -= rubber_delta(offset.y, view.y);
  }
  set_content_position(position);
}

void ScrollView::on_end_drag(const PointerEvent&) { dragging_ = false; }

void ScrollView::on_scroll(const PointerEvent& e) {
  if (!content || !active_and_enabled()) return;
  // Wheel away from the user shows what is above: the content moves down.
  Vec2 delta{e.scroll_delta.x, -e.scroll_delta.y};
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vec2 position = content->anchored_position() + delta * scroll_sensitivity;
  // Elastic content may pass the edge here; late_update() springs it back.
  if (movement_type == MovementType::Clamped) position += calculate_offset(position - content->anchored_position());
  set_content_position(position);
}

void ScrollView::late_update(float dt) {
  // dt is a divisor further down, so a zero-length frame has to stop here.
  if (!content || dt <= 0) return;
  Vec2 offset = calculate_offset({});
  if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
    Vec2 position = content->anchored_position();
    for (int i = 0; i < 2; ++i) {
      float& v = axis(velocity_, i);
      if (movement_type == MovementType::Elastic && axis(offset, i) != 0) {
        float p = axis(position, i);
        axis(position, i) = smooth_damp(p, p + axis(offset, i), v, elasticity, dt);
        if (std::fabs(v) < 1.0f) v = 0;
      } else if (inertia) {
        // Raising to dt makes the decay independent of frame rate: 0.135 leaves 13.5 % of the
        // speed after one second, about 96.7 % after 1/60 s.
        v *= std::pow(deceleration_rate, dt);
        if (std::fabs(v) < 1.0f) v = 0;
        axis(position, i) += v * dt;
      } else {
        v = 0;
      }
    }
    if (movement_type == MovementType::Clamped) position += calculate_offset(position - content->anchored_position());
    set_content_position(position);
  }
  if (dragging_ && inertia) {
    Vec2 now = content->anchored_position();
    Vec2 new_velocity = has_prev_ ? (now - prev_position_) / dt : Vec2{};
    // Blends in the new speed by 10 * dt, 0.16 for a 16 ms frame, so one jerky frame does not
    // decide the release speed.
    float k = std::min(1.0f, dt * 10.0f);
    velocity_ = velocity_ + (new_velocity - velocity_) * k;
  }
  if (!horizontal) velocity_.x = 0;
  if (!vertical) velocity_.y = 0;
  prev_position_ = content->anchored_position();
  has_prev_ = true;
  Vec2 n = normalized_position();
  if (n != last_normalized_) {
    if (last_normalized_.x >= 0) on_value_changed.invoke(n);
    last_normalized_ = n;
  }
}

Vec2 ScrollView::normalized_position() const {
  Bounds b = bounds();
  Vec2 out;
  for (int i = 0; i < 2; ++i) {
    float range = axis(b.content.size(), i) - axis(b.view.size(), i);
    float view_min = axis(b.view.min(), i), content_min = axis(b.content.min(), i);
    if (range <= 0.0001f)
      axis(out, i) = view_min > content_min ? 1.0f : 0.0f;
    else
      axis(out, i) = (view_min - content_min) / range;
  }
  return out;
}

void ScrollView::set_normalized_position(Vec2 p) {
  if (!content) return;
  Bounds b = bounds();
  Vec2 delta;
  for (int i = 0; i < 2; ++i) {
    float range = axis(b.content.size(), i) - axis(b.view.size(), i);
    // For a view from 0 to 100 and content 300 high, range is 200: p 1 puts the content's bottom
    // at -200 and its top at 100, the view's top.
    float new_min = axis(b.view.min(), i) - axis(p, i) * range;
    axis(delta, i) = new_min - axis(b.content.min(), i);
  }
  // Viewport space equals the content's parent space when content is the viewport's child.
  content->set_anchored_position(content->anchored_position() + Vec2{horizontal ? delta.x : 0, vertical ? delta.y : 0});
  velocity_ = {};
}

void ScrollView::set_horizontal_normalized_position(float x) {
  bool h = horizontal;
  // Lets the x change through even when horizontal scrolling is off; passing the current y keeps
  // that axis in place.
  horizontal = true;
  set_normalized_position({x, normalized_position().y});
  horizontal = h;
}

void ScrollView::set_vertical_normalized_position(float y) {
  bool v = vertical;
  vertical = true;
  set_normalized_position({normalized_position().x, y});
  vertical = v;
}

}  // namespace engine
