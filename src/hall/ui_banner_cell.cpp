/*
 * Slides a banner cell in from the mirrored x and back out again, using the x that Play remembered
 * as its resting place.
 */
#include "src/hall/ui_banner_cell.hpp"

#include "engine/tween/tween.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/rect_transform.hpp"

namespace cadenza {

// With a resting x of 540 the cell jumps to -540 and tweens back to 540 after the delay.
void UIBannerCell::Play(float delay, float duration) {
  auto& rt = engine::rect_transform_of(node());
  auto* tm = engine::TweenManager::current();
  if (tm) tm->kill_bound_to(node());
  rememberedX_ = rt.anchored_position().x;
  rt.set_anchored_position_x(-rememberedX_);
  if (tm)
    engine::tween_anchored_position_x(rt, rememberedX_, duration).set_delay(delay);
  else
    rt.set_anchored_position_x(rememberedX_);
}

// Relies on an earlier Play for the remembered x. A duration of 0.6 gives a slide of 0.2 s.
void UIBannerCell::PlayBack(float delay, float duration) {
  auto& rt = engine::rect_transform_of(node());
  auto* tm = engine::TweenManager::current();
  if (tm) {
    tm->kill_bound_to(node());
    engine::tween_anchored_position_x(rt, -rememberedX_, duration / 3.0f).set_delay(delay);
  } else {
    rt.set_anchored_position_x(-rememberedX_);
  }
}

}  // namespace cadenza
