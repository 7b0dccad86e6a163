/*
 * Turns the score into a distance along the star bar, moves the marker and the filled line there,
 * and hands out stars on the way. Init must run first: it collects the markers into two parallel
 * lists and loads the earned sprite. moveLine then takes stars off the front of both lists, so the
 * markers have to be ordered from left to right.
 */
#include "src/gameplay/star_line.hpp"

#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/assets/image_info.hpp"
#include "engine/core/node.hpp"
#include "engine/tween/ui_tweens.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace cadenza {

namespace {
engine::Sprite EarnedStarSprite() {
  const char* path = "04游戏界面/顶部星星-有色";
  if (engine::Assets::exists()) {
    if (auto file = engine::Assets::get().pack().resource_file(path)) {
      if (auto info = engine::image_info_file(*file))
        return engine::Sprite::whole(std::string("res:") + path, static_cast<float>(info->width),
                                     static_cast<float>(info->height));
    }
  }
  // The renderer resolves a bare resource path too; size unknown without a pack.
  engine::Sprite s;
  s.texture = std::string("res:") + path;
  return s;
}
}  // namespace

float StarLine::BarWidth() const {
  const engine::RectTransform* bar = selfRt ? selfRt : node().get_component<engine::RectTransform>();
  return bar ? bar->size().x : 0.0f;
}

void StarLine::Init() {
  fpsCounting = true;
  stars.clear();
  starImgs.clear();
  for (engine::RectTransform* s : {star1, star2, star3}) {
    if (!s) continue;
    stars.push_back(s);
    // May be null, but is stored anyway so that both lists keep the same indices.
    starImgs.push_back(s->node().get_component<engine::Image>());
  }
  star = EarnedStarSprite();
  startPos = movingpoint ? std::fabs(movingpoint->anchored_position().x) : 0.0f;
  speed = 0.0f;
  starcount = 0;
  is_playing = false;
}

void StarLine::moveLine(int32_t score) {
  if (score == 0) return;
  if (max_total_point <= 0) return;  // no maximum known: nothing to measure against
  const float width = BarWidth();
  // With a maximum of 1200 and a bar 800 wide, a score of 300 gives 200.
  const float x = static_cast<float>(score) / static_cast<float>(max_total_point) * width;
  if (x > width) {
    is_playing = true;
    return;
  }
  const bool tweening = engine::TweenManager::current() != nullptr;
  if (movingpoint) {
    // Read before the marker moves, because the star test below uses the position reached so far,
    // not the new target.
    const float before = movingpoint->anchored_position().x;
    twpoint.kill();
    if (tweening)
      twpoint = engine::tween_anchored_position_x(*movingpoint, x, 0.1f);
    else
      movingpoint->set_anchored_position_x(x);
    if (!stars.empty() && before >= stars.front()->anchored_position().x) {
      if (engine::Image* im = starImgs.front()) im->sprite = star;
      stars.erase(stars.begin());
      starImgs.erase(starImgs.begin());
      starcount += 1;
    }
  }
  if (line) {
    engine::Vec2 to{x, line->size().y};
    twline.kill();
    // The tween works on size_delta, which differs from the size when the anchors stretch. The
    // difference is carried over: size 300, delta -500 and target 400 give a delta of -400.
    if (tweening)
      twline = engine::tween_size(*line, {x - line->size().x + line->size_delta().x, line->size_delta().y}, 0.1f);
    else
      line->set_size_with_current_anchors(engine::RectTransform::Axis::Horizontal, to.x);
  }
}

}  // namespace cadenza
