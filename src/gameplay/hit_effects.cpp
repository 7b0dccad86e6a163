/*
 * Drives short visual effects on UI nodes and samples a curve. A press takes an effect node from
 * the object pool or makes one, and a routine returns it after a delay. The equaliser hands its
 * motion to endless tweens, which Stop has to kill. The shake is computed each frame from elapsed
 * time, relative to a resting pose saved when it starts.
 */
#include "src/gameplay/hit_effects.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/core/object_pool.hpp"

namespace cadenza {

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

void ClickEffect::on_pointer_down(const engine::PointerEvent& e) {
  ObjectPool* pool = ObjectPool::Instance();
  if (engine::Node* old = current_.get()) pool->PutInPool(*old);  // one effect at a time
  engine::Node* fx = pool->GetInPool(kPoolName);
  if (!fx) {
    if (make) {
      fx = &make(node());
    } else {
      fx = &node().add_child(kPoolName);
      engine::rect_transform_of(*fx).set_size_delta(size);
      fx->add_component<engine::Image>(sprite).raycast_target = false;
    }
    // A node from make may carry another name; here it gets the one the pool is asked for.
    fx->set_name(kPoolName);
  }
  fx->set_active(true);
  engine::rect_transform_of(*fx).set_position(e.position);
  current_ = fx->ref();
  // Numbers each showing, so that an old timer cannot hide a newer one. With presses at 0 s and 1
  // s, the first timer wakes at 2 s holding id 1 while shown_ is 2 and does nothing; the second
  // pools the effect at 3 s.
  const std::uint64_t mine = ++shown_;
  engine::NodeRef ref = fx->ref();
  // Owned by the element, so a scene change stops it with the element.
  start_routine([](ClickEffect* self, engine::NodeRef r, std::uint64_t id) -> engine::Routine {
    // The values arrive as parameters because a coroutine copies those into its frame, while
    // captures would vanish with the temporary lambda.
    co_await engine::WaitSeconds{kShow_sec};
    if (r && self->shown_ == id && r->active_self()) {
      ObjectPool::Instance()->PutInPool(*r.get());
      self->current_ = {};
    }
  }(this, ref, mine));
}

void PlayingEffect::Play() {
  // A second call would otherwise stack another endless tween on every child.
  if (playing_) return;
  playing_ = true;
  for (std::size_t i = 0; i < node().child_count(); ++i) {
    auto& rt = engine::rect_transform_of(*node().child(i));
    const bool even = i % 2 == 0;
    // Child 0 starts at -31.5 and heads for -81.9 while child 1 does the reverse; one full swing
    // takes 1 s.
    const float from = even ? kHigh : kLow, to = even ? kLow : kHigh;
    rt.set_size_delta({rt.size_delta().x, from});
    if (engine::TweenManager::current())
      engine::tween_size(rt, {rt.size_delta().x, to}, kMove_sec).set_loops(-1, engine::LoopType::Yoyo);
  }
}

void PlayingEffect::Stop() {
  playing_ = false;
  // No tween handles are kept, so the tweens are found through the node they are bound to.
  if (auto* tm = engine::TweenManager::current())
    for (std::size_t i = 0; i < node().child_count(); ++i) tm->kill_bound_to(*node().child(i));
}

void ScreenVibration::Restart(int type) {
  amplitude = type == 1 ? std::array<float, 3>{0.1f, 0.0f, 0.0f} : std::array<float, 3>{0.03f, 0.03f, 0.0f};
  auto& rt = engine::rect_transform_of(node());
  // A restart in mid-shake keeps the saved pose; reading it again would make the momentary tilt
  // the new resting angle.
  if (!running_) {
    startRotation_ = rt.rotation_deg();
    startPosition_ = rt.anchored_position();
  }
  t_ = 0.0f;
  running_ = true;
  set_enabled(true);
}

std::array<float, 3> ScreenVibration::OffsetAt(float t) const {
  const float total = static_cast<float>(cycleCount) * cycleTime;
  if (t < 0.0f || t >= total || cycleTime <= 0.0f) return {0, 0, 0};
  const float phase = bothDirections ? 2.0f * kPi * t / cycleTime : kPi * t / cycleTime;
  const int cycle = static_cast<int>(t / cycleTime);
  // With 4 cycles the scale steps through 1, 0.75, 0.5 and 0.25. For amplitude 0.1, a 0.2 s cycle
  // and both directions, t = 0.25 lies in cycle 1 at a sine peak and gives 0.075.
  const float scale = fixedAmplitude ? 1.0f : 1.0f - static_cast<float>(cycle) / static_cast<float>(cycleCount);
  const float s = std::sin(phase) * scale;
  return {amplitude[0] * s, amplitude[1] * s, amplitude[2] * s};
}

void ScreenVibration::update(float dt) {
  if (!running_) return;
  t_ += dt;
  auto& rt = engine::rect_transform_of(node());
  if (t_ >= static_cast<float>(cycleCount) * cycleTime) {
    angles = {0, 0, 0};
    // The saved pose is put back exactly, since the last sampled frame rarely falls on a zero of
    // the sine.
    rt.set_rotation_deg(startRotation_);
    rt.set_anchored_position(startPosition_);
    running_ = false;
    set_enabled(false);
    return;
  }
  angles = OffsetAt(t_);
  rt.set_rotation_deg(startRotation_ + angles[2]);
}

std::vector<engine::Vec2> GetPointPath(engine::Vec2 p0, engine::Vec2 p1, engine::Vec2 p2, int segmentNum) {
  std::vector<engine::Vec2> out;
  if (segmentNum < 1) return out;
  out.reserve(static_cast<std::size_t>(segmentNum));
  for (int i = 1; i <= segmentNum; ++i) {
    // Starts at 1/n, so p0 itself is left out and the last point is p2. For (0,0), (1,2), (2,0)
    // and two segments the result is (1,1), (2,0).
    const float t = static_cast<float>(i) / static_cast<float>(segmentNum);
    const float u = 1.0f - t;
    out.push_back(p0 * (u * u) + p1 * (2.0f * u * t) + p2 * (t * t));
  }
  return out;
}

}  // namespace cadenza
