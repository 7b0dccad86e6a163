/*
 * Computes rectangles and world matrices from anchors, pivot, offsets, rotation and scale. Setters
 * only store values and raise a global generation number; the first read afterwards rebuilds the
 * cache, climbing through the parents' caches up to a root. Code that writes a field must
 * therefore call changed(), or readers keep getting the old result.
 */
#include "engine/ui/rect_transform.hpp"

#include <cmath>
#include <limits>

#include "engine/core/node.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

namespace {
// One counter serves all transforms, so a change to any of them expires every cache, and a parent
// need not look for its children to tell them.
std::uint64_t g_generation = 1;
// Bumped whenever a RectTransform appears or goes, so a cached parent pointer is never stale.
std::uint64_t g_structure = 1;
}  // namespace

RectTransform::RectTransform() {
  ++g_structure;
  ++g_generation;
}

RectTransform::~RectTransform() {
  ++g_structure;
  ++g_generation;
}

void RectTransform::invalidate_all() { ++g_generation; }
std::uint64_t RectTransform::generation() { return g_generation; }
void RectTransform::changed() { ++g_generation; }

void RectTransform::set_anchor_min(Vec2 v) { anchor_min_ = v; changed(); }
void RectTransform::set_anchor_max(Vec2 v) { anchor_max_ = v; changed(); }
void RectTransform::set_anchors(Vec2 mn, Vec2 mx) { anchor_min_ = mn; anchor_max_ = mx; changed(); }
void RectTransform::set_pivot(Vec2 v) { pivot_ = v; changed(); }
void RectTransform::set_anchored_position(Vec2 v) { anchored_position_ = v; changed(); }
void RectTransform::set_anchored_position_x(float x) { anchored_position_.x = x; changed(); }
void RectTransform::set_anchored_position_y(float y) { anchored_position_.y = y; changed(); }
void RectTransform::set_size_delta(Vec2 v) { size_delta_ = v; changed(); }
void RectTransform::set_scale(Vec2 s) { scale_ = s; changed(); }
void RectTransform::set_rotation_deg(float deg) { rotation_deg_ = deg; changed(); }

// With position 10, size_delta 100 and pivot 0.25, the offsets are 10 - 25 = -15 and 10 + 75 = 85.
Vec2 RectTransform::offset_min() const { return anchored_position_ - size_delta_.scaled(pivot_); }
Vec2 RectTransform::offset_max() const { return anchored_position_ + size_delta_.scaled(Vec2{1, 1} - pivot_); }

// Moves one edge and keeps the opposite one. From position 0, size_delta 100 and pivot 0.5,
// raising the minimum from -50 to -30 gives size_delta 80 and position 10, so the maximum stays at
// 50.
void RectTransform::set_offset_min(Vec2 v) {
  Vec2 offset = v - offset_min();
  size_delta_ -= offset;
  anchored_position_ += offset.scaled(Vec2{1, 1} - pivot_);
  changed();
}

void RectTransform::set_offset_max(Vec2 v) {
  Vec2 offset = v - offset_max();
  size_delta_ += offset;
  anchored_position_ += offset.scaled(pivot_);
  changed();
}

RectTransform* RectTransform::parent_rect_transform() const {
  Node* p = node().parent();
  return p ? p->get_component<RectTransform>() : nullptr;
}

Rect RectTransform::parent_rect() const { return cache().parent_rect; }

Vec2 RectTransform::size() const { return cache().size; }

void RectTransform::set_size(Vec2 s) {
  // The span is the part of the parent between the anchors. For a parent 400 wide with anchors at
  // 0.25 and 0.75 it is 200, so a width of 250 needs a size_delta of 50.
  Vec2 span = parent_rect().size().scaled(anchor_max_ - anchor_min_);
  size_delta_ = s - span;
  changed();
}

void RectTransform::set_size_with_current_anchors(Axis axis, float s) {
  Vec2 span = parent_rect().size().scaled(anchor_max_ - anchor_min_);
  if (axis == Axis::Horizontal)
    size_delta_.x = s - span.x;
  else
    size_delta_.y = s - span.y;
  changed();
}

Rect RectTransform::rect() const {
  Vec2 s = size();
  // Local space has its origin at the pivot: a 100x40 rectangle with a centred pivot starts at
  // (-50, -20).
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 RectTransform::local_position() const {
  Rect pr = parent_rect();
  Vec2 ref = pr.min() + pr.size().scaled(lerp(anchor_min_, anchor_max_, pivot_));
  return ref + anchored_position_;
}

void RectTransform::set_local_position(Vec2 p) {
  // Shifting by the difference avoids working out the anchor reference point again.
  anchored_position_ += p - local_position();
  changed();
}

const RectTransform::Cache& RectTransform::cache() const {
  const Node* parent_node = node_ptr_parent();
  // The parent is compared too, so moving this node to another parent is noticed even if no setter
  // ran.
  if (cache_.generation == g_generation && cache_.parent_node == parent_node) return cache_;
  Cache c;
  c.parent_node = parent_node;
  c.structure = g_structure;
  Affine2 parent_l2w;
  // Reuses the parent's pointer, saving a component lookup, only while no RectTransform has been
  // created or destroyed since it was cached.
  RectTransform* prt = cache_.structure == g_structure && cache_.parent_node == parent_node
                           ? cache_.parent_rt
                           : (parent_node ? parent_node->get_component<RectTransform>() : nullptr);
  c.parent_rt = prt;
  // A parent node without a RectTransform makes this one a root as well.
  if (prt) {
    // rect() and local_to_world() go through the parent's own cache(), which brings the ancestors
    // up to date first.
    c.parent_rect = prt->rect();
    parent_l2w = prt->local_to_world();
  } else {
    // A root: lays out in its own canvas, or the default one, whose rectangle is in world units.
    const Canvas* canvas = node().get_component<Canvas>();
    c.parent_rect = canvas ? canvas->root_rect() : Canvas::default_root_rect();
  }
  c.size = c.parent_rect.size().scaled(anchor_max_ - anchor_min_) + size_delta_;
  Vec2 ref = c.parent_rect.min() + c.parent_rect.size().scaled(lerp(anchor_min_, anchor_max_, pivot_));
  // The translation is where the pivot lands in the parent, so rotation and scale act around the
  // pivot.
  c.local_to_world = parent_l2w * Affine2::trs(ref + anchored_position_, rotation_deg_, scale_);
  c.generation = g_generation;
  cache_ = c;
  return cache_;
}

const Node* RectTransform::node_ptr_parent() const { return node().parent(); }

const Affine2& RectTransform::local_to_world() const { return cache().local_to_world; }

Vec2 RectTransform::position() const { return local_to_world().apply({0, 0}); }

void RectTransform::set_position(Vec2 world) {
  Vec2 cur = position();
  // The move in world units, taken back into the parent's space.
  Affine2 parent_l2w;
  if (RectTransform* prt = parent_rect_transform()) parent_l2w = prt->local_to_world();
  // The difference is a displacement, not a point. Under an unrotated parent scaled by 2, a world
  // move of 10 adds 5 to anchored_position.
  Vec2 d = parent_l2w.inverse().apply_vector(world - cur);
  anchored_position_ += d;
  changed();
}

std::array<Vec2, 4> RectTransform::world_corners() const {
  const Affine2& m = local_to_world();
  Rect r = rect();
  // Bottom left, top left, top right, bottom right, before rotation and scale are applied.
  return {m.apply({r.x, r.y}), m.apply({r.x, r.y + r.height}), m.apply({r.x + r.width, r.y + r.height}),
          m.apply({r.x + r.width, r.y})};
}

// Gives the upright bounding box, which is larger than a rotated rectangle: a square of side 100
// turned by 45 degrees yields about 141 by 141.
Rect RectTransform::world_rect() const {
  auto c = world_corners();
  Vec2 mn = c[0], mx = c[0];
  for (auto& p : c) {
    mn.x = std::min(mn.x, p.x);
    mn.y = std::min(mn.y, p.y);
    mx.x = std::max(mx.x, p.x);
    mx.y = std::max(mx.y, p.y);
  }
  return Rect::from_min_max(mn, mx);
}

Vec2 RectTransform::world_scale() const {
  const Affine2& m = local_to_world();
  // These are the lengths of the transformed axes, so a mirrored scale of -2 reads as 2.
  return {std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
}

float RectTransform::world_rotation_deg() const {
  const Affine2& m = local_to_world();
  return std::atan2(m.b, m.a) * 180.0f / 3.14159265358979323846f;
}

Vec2 RectTransform::world_to_local(Vec2 world) const { return local_to_world().inverse().apply(world); }

bool RectTransform::contains_world_point(Vec2 world) const {
  const Affine2& m = local_to_world();
  // A zero determinant has no inverse, which world_to_local needs.
  if (m.a * m.d - m.b * m.c == 0.0f) return false;  // scaled to nothing
  return rect().contains(world_to_local(world));
}

// May change the node: when it has no RectTransform one is added, and its constructor expires all
// caches.
RectTransform& rect_transform_of(Node& node) {
  if (auto* rt = node.get_component<RectTransform>()) return *rt;
  return node.add_component<RectTransform>();
}

Node& add_child_in_rect(Node& parent, const std::string& name, Rect r) {
  Node& n = parent.add_child(name);
  auto& rt = rect_transform_of(n);
  rt.set_anchors({0, 0}, {0, 0});
  rt.set_pivot({0.5f, 0.5f});
  // r is measured from the parent's bottom left corner and the pivot is central, so {10, 20, 100,
  // 40} is placed at (60, 40).
  rt.set_anchored_position({r.x + r.width / 2, r.y + r.height / 2});
  rt.set_size_delta({r.width, r.height});
  return n;
}

}  // namespace engine
