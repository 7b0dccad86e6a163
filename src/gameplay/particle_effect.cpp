/*
 * Each burst creates temporary child nodes whose movement and fade are run by tweens, with a
 * shared counter telling whether particles are still alive. The end of a particle's fade tween
 * lowers the counter and destroys its node.
 */
#include "src/gameplay/particle_effect.hpp"

#include <cmath>
#include <string>

#include "engine/core/node.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "src/gameplay/effect_random.hpp"

namespace cadenza {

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
    im.color = engine::lerp(startColorMin, startColorMax, EffectRandom01(seed_));
    const float angle = EffectRandom01(seed_) * 6.2831853f;
    // Distances start at half the spread: with 160, a draw of 0.5 gives 120.
    const float dist = spread * (0.5f + 0.5f * EffectRandom01(seed_));
    ++*live_;
    engine::NodeRef ref = p.ref();
    engine::tween_anchored_position(rt, {std::cos(angle) * dist, std::sin(angle) * dist}, lifetime_sec);
    // The callback holds the counter itself, not this component, so it can outlive the effect; ref
    // covers a node that is already gone.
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
