/*
 * Runs a routine that starts a fresh set of tweens over the texts each round, staggered by a
 * running counter.
 */
#include "src/screens/loading_animation.hpp"

#include "engine/core/node.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace cadenza {

void LoadingAnimation::on_enable() {
  n_ = 0;
  start_routine(Rounds());
}

engine::Routine LoadingAnimation::Rounds() {
  for (;;) {
    Round();
    co_await engine::WaitSeconds{kRound_sec};
  }
}

void LoadingAnimation::Round() {
  for (engine::Text* t : objs) {
    if (!t) continue;
    // The counter carries over between rounds, so delays keep growing: with three texts, round two
    // starts at n = 3, or 0.3 s for the move and 0.45 s for the fade.
    const auto n = static_cast<float>(n_++);
    auto& rt = engine::rect_transform_of(t->node());
    const engine::Vec2 p = rt.local_position();
    engine::tween_local_position(rt, {p.x, 20.0f}, 0.5f)
        .set_ease(engine::Ease::Linear)
        .set_loops(2, engine::LoopType::Yoyo)
        .set_delay(0.1f * n)
        .set_bound(node());
    engine::tween_alpha(*t, 0.8f, 0.5f)
        .set_ease(engine::Ease::Linear)
        .set_loops(2, engine::LoopType::Yoyo)
        .set_delay(0.15f * n)
        .set_bound(node());
  }
}

}  // namespace cadenza
