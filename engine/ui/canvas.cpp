/*
 * Maps between window pixels and canvas units through one scale factor, and lists the root
 * canvases in draw order. The scale is computed afresh from the device's window size on each call,
 * so the conversions follow a resize without stored state. At awake() a canvas stretches its own
 * node over the root rectangle.
 */
#include "engine/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/device/device.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

float canvas_scale_for(Vec2 reference, Vec2 window_px, float match) {
  // A size of zero or less has no usable logarithm; returning 1 also keeps the callers' divisions
  // by the scale finite.
  if (reference.x <= 0 || reference.y <= 0 || window_px.x <= 0 || window_px.y <= 0) return 1.0f;
  match = std::clamp(match, 0.0f, 1.0f);
  // Blend in log space so matching halfway between a wide and a tall window is symmetric.
  float lw = std::log2(window_px.x / reference.x);
  float lh = std::log2(window_px.y / reference.y);
  // A 1080 x 1170 window against 1080 x 2340 gives lw = 0 and lh = -1, so match 0.5 yields 2^-0.5,
  // about 0.707.
  return std::exp2(lw + (lh - lw) * match);
}

namespace {
Vec2 device_window_px() {
  const Device& d = Device::get();
  return {static_cast<float>(d.screen_width()), static_cast<float>(d.screen_height())};
}
}  // namespace

Vec2 Canvas::window_size_px() const { return device_window_px(); }

float Canvas::scale() const { return canvas_scale_for(reference_size, window_size_px(), match_width_or_height); }

Rect Canvas::root_rect() const {
  Vec2 w = window_size_px();
  float s = scale();
  return {0, 0, w.x / s, w.y / s};
}

Vec2 Canvas::window_to_canvas(Vec2 px) const {
  float s = scale();
  return {px.x / s, (window_size_px().y - px.y) / s};
}

Vec2 Canvas::to_window_px(Vec2 c) const {
  float s = scale();
  return {c.x * s, window_size_px().y - c.y * s};
}

Rect Canvas::to_window_px(const Rect& c) const {
  float s = scale();
  // The flipped axis makes the top edge, c.y + c.height, the smaller window y: at scale 0.5 in a
  // window 1170 px high, y 100 and height 200 give 1170 - 150 = 1020.
  return {c.x * s, window_size_px().y - (c.y + c.height) * s, c.width * s, c.height * s};
}

namespace {
Canvas* first_canvas() {
  if (!Engine::exists()) return nullptr;
  Canvas* best = nullptr;
  for (Canvas* c : Engine::get().find_components<Canvas>())
    if (c->active_and_enabled() && (!best || c->sort_order < best->sort_order)) best = c;
  return best;
}
}  // namespace

Rect Canvas::default_root_rect() {
  Vec2 w = device_window_px();
  float s = canvas_scale_for(kReferenceSize, w, 0.5f);
  return {0, 0, w.x / s, w.y / s};
}

float Canvas::default_scale() {
  if (Canvas* c = first_canvas()) return c->scale();
  return canvas_scale_for(kReferenceSize, device_window_px(), 0.5f);
}

void Canvas::awake() {
  // The canvas node fills its root rectangle.
  RectTransform& rt = rect_transform_of(node());
  rt.set_anchors({0, 0}, {1, 1});
  rt.set_pivot({0.5f, 0.5f});
  rt.set_anchored_position({0, 0});
  rt.set_size_delta({0, 0});
}

namespace {
void collect(Node& node, std::vector<Canvas*>& out) {
  if (node.destroyed()) return;
  if (auto* c = node.get_component<Canvas>()) {
    // A canvas is a root when its node has no parent or the parent has no RectTransform; otherwise
    // the walk goes on into its children.
    if (!node.parent() || !node.parent()->get_component<RectTransform>()) {
      out.push_back(c);
      return;  // a nested canvas belongs to this one's tree
    }
  }
  for (std::size_t i = 0; i < node.child_count(); ++i) collect(*node.child(i), out);
}
}  // namespace

void canvases_in_draw_order(Engine& engine, std::vector<Canvas*>& out) {
  out.clear();
  // The current scene goes first because the stable sort below keeps this order among equal
  // sort_order values.
  collect(engine.scene().root(), out);
  collect(engine.persistent().root(), out);
  // Insertion sort: stable, and no scratch buffer (this runs on every tap).
  for (std::size_t i = 1; i < out.size(); ++i)
    for (std::size_t j = i; j > 0 && out[j - 1]->sort_order > out[j]->sort_order; --j) std::swap(out[j - 1], out[j]);
}

}  // namespace engine
