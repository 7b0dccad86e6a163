#include "src/gameplay/particle_effect.hpp"

#include <cmath>
#include <string>

#include "engine/core/node.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace cadenza {

namespace {
// xorshift32: small and repeatable; effects need no better randomness.
float Next01(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return static_cast<float>(s & 0xFFFFFF) / static_cast<float>(0x1000000);
}
}  // namespace

void ParticleEffect::Play() {
  ++playCount_;
  auto* tm = engine::TweenManager::current();
  if (!tm || !node().active_in_hierarchy()) return;
  for (int i = 0; i < burst; ++i) {
    engine::Node& p = node().add_child("particle");
    auto& rt = engine::rect_transform_of(p);
    rt.set_size_delta({particle_size, particle_size});
    auto& im = p.add_component<engine::Image>(sprite);
    im.raycast_target = false;
    im.color = engine::lerp(startColorMin, startColorMax, Next01(seed_));
    const float angle = Next01(seed_) * 6.2831853f;
    const float dist = spread * (0.5f + 0.5f * Next01(seed_));
    ++*live_;
    engine::NodeRef ref = p.ref();
    engine::tween_anchored_position(rt, {std::cos(angle) * dist, std::sin(angle) * dist}, lifetime_sec);
    engine::tween_alpha(im, 0.0f, lifetime_sec).on_kill([live = live_, ref] {
      --*live;
      if (ref) ref->destroy();
    });
  }
}

void ParticleEffect::Stop() {
  for (std::size_t i = 0; i < node().child_count(); ++i)
    if (node().child(i)->name() == "particle") node().child(i)->destroy();
}

}  // namespace cadenza
