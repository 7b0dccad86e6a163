/*
 * Builds UI tweens by pairing a getter and a setter for one component property and handing both to
 * the current TweenManager. The component helpers go through make(), which captures the
 * component's address and binds the tween to its node; tween_float skips that and stays unbound.
 * Values travel as TweenValue: v1, v2 and v4 pack them, and each setter unpacks the same
 * components. The returned Tween is a handle for chaining settings before the first step.
 */
#include "engine/tween/ui_tweens.hpp"

#include <cassert>

#include "engine/core/node.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
TweenManager& manager() {
  TweenManager* m = TweenManager::current();
  // The helpers need a live TweenManager, so one must be constructed before the first call.
  assert(m && "no tween manager");
  return *m;
}

// Components past the second stay 0; the dims of 2 passed beside it keeps them out of the
// animation.
TweenValue v2(Vec2 p) {
  TweenValue v;
  v.v[0] = p.x;
  v.v[1] = p.y;
  return v;
}
TweenValue v1(float f) {
  TweenValue v;
  v.v[0] = f;
  return v;
}
TweenValue v4(Color c) {
  TweenValue v;
  v.v[0] = c.r;
  v.v[1] = c.g;
  v.v[2] = c.b;
  v.v[3] = c.a;
  return v;
}

// Raw pointers are safe in the lambdas: the tween is bound to the component's node and is
// dropped before a step once that node is destroyed.
template <class C, class Get, class Set>
Tween make(C& c, const TweenValue& to, int dims, float duration, Get get, Set set) {
  C* p = &c;
  // The getter is read when the tween starts, after its delay, so a property changed in between
  // starts from the changed value unless from() gave one.
  Tween t = manager().to([p, get] { return get(*p); }, [p, set](const TweenValue& v) { set(*p, v); }, to, dims, duration);
  t.set_bound(c.node());
  return t;
}
}  // namespace

Tween tween_position(RectTransform& rt, Vec2 to, float d) {
  return make(rt, v2(to), 2, d, [](RectTransform& r) { return v2(r.position()); },
              [](RectTransform& r, const TweenValue& v) { r.set_position({v.v[0], v.v[1]}); });
}

Tween tween_local_position(RectTransform& rt, Vec2 to, float d) {
  return make(rt, v2(to), 2, d, [](RectTransform& r) { return v2(r.local_position()); },
              [](RectTransform& r, const TweenValue& v) { r.set_local_position({v.v[0], v.v[1]}); });
}

Tween tween_anchored_position(RectTransform& rt, Vec2 to, float d) {
  return make(rt, v2(to), 2, d, [](RectTransform& r) { return v2(r.anchored_position()); },
              [](RectTransform& r, const TweenValue& v) { r.set_anchored_position({v.v[0], v.v[1]}); });
}

// Goes through the x setter alone, so it can run beside a tween of y; tween_anchored_position sets
// both and would compete with either.
Tween tween_anchored_position_x(RectTransform& rt, float to, float d) {
  return make(rt, v1(to), 1, d, [](RectTransform& r) { return v1(r.anchored_position().x); },
              [](RectTransform& r, const TweenValue& v) { r.set_anchored_position_x(v.v[0]); });
}

Tween tween_anchored_position_y(RectTransform& rt, float to, float d) {
  return make(rt, v1(to), 1, d, [](RectTransform& r) { return v1(r.anchored_position().y); },
              [](RectTransform& r, const TweenValue& v) { r.set_anchored_position_y(v.v[0]); });
}

Tween tween_size(RectTransform& rt, Vec2 to, float d) {
  return make(rt, v2(to), 2, d, [](RectTransform& r) { return v2(r.size_delta()); },
              [](RectTransform& r, const TweenValue& v) { r.set_size_delta({v.v[0], v.v[1]}); });
}

Tween tween_scale(RectTransform& rt, Vec2 to, float d) {
  return make(rt, v2(to), 2, d, [](RectTransform& r) { return v2(r.scale()); },
              [](RectTransform& r, const TweenValue& v) { r.set_scale({v.v[0], v.v[1]}); });
}

// The angle is animated as a plain number with no wrap to the shorter way: if rotation_deg() reads
// 350 and to is 10, the tween turns back through 340 degrees.
Tween tween_rotation(RectTransform& rt, float to, float d) {
  return make(rt, v1(to), 1, d, [](RectTransform& r) { return v1(r.rotation_deg()); },
              [](RectTransform& r, const TweenValue& v) { r.set_rotation_deg(v.v[0]); });
}

Tween tween_color(Graphic& g, Color to, float d) {
  return make(g, v4(to), 4, d, [](Graphic& x) { return v4(x.color); },
              [](Graphic& x, const TweenValue& v) { x.color = {v.v[0], v.v[1], v.v[2], v.v[3]}; });
}

// Leaves r, g and b alone. tween_color writes a as well, so when both run on one graphic the later
// write in a step wins.
Tween tween_alpha(Graphic& g, float to, float d) {
  return make(g, v1(to), 1, d, [](Graphic& x) { return v1(x.color.a); },
              [](Graphic& x, const TweenValue& v) { x.color.a = v.v[0]; });
}

Tween tween_alpha(CanvasGroup& g, float to, float d) {
  return make(g, v1(to), 1, d, [](CanvasGroup& x) { return v1(x.alpha); },
              [](CanvasGroup& x, const TweenValue& v) { x.alpha = v.v[0]; });
}

Tween tween_fill_amount(Image& image, float to, float d) {
  return make(image, v1(to), 1, d, [](Image& x) { return v1(x.fill_amount()); },
              [](Image& x, const TweenValue& v) { x.set_fill_amount(v.v[0]); });
}

Tween tween_float(float from, float to, float d, std::function<void(float)> setter) {
  return manager().to_float(from, to, d, std::move(setter));
}

}  // namespace engine
