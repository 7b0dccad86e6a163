#pragma once
// The star bar: a bar from 0 to the chart's maximum score with three star markers. The score
// marker and the filled line move with the score (0.1 s, linear); a star is earned on the first
// scoring event after the marker has reached the star's position, at most one per event.
//
// Layout: the score marker and the star markers are anchored at the bar's left edge, so their
// anchored x is the distance along the bar; the filled line grows from the left edge.
// Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {
class RectTransform;
class Image;
}  // namespace engine

namespace cadenza {

class StarLine : public engine::Component {
 public:
  int32_t starcount = 0;
  bool is_playing = false;  // the score went past the end of the bar
  int32_t max_total_point = 0;

  engine::RectTransform* star1 = nullptr;
  engine::RectTransform* star2 = nullptr;
  engine::RectTransform* star3 = nullptr;
  engine::RectTransform* line = nullptr;        // the filled part
  engine::RectTransform* movingpoint = nullptr;  // the score marker
  engine::RectTransform* selfRt = nullptr;      // the bar (this node's rectangle when null)
  std::vector<engine::RectTransform*> stars;    // markers not yet earned
  std::vector<engine::Image*> starImgs;
  engine::Sprite star;  // "顶部星星-有色"
  float startPos = 0.0f;
  float speed = 0.0f;

  // Resets the bar for a new song.
  void Init();
  // Advances the bar to `score`.
  void moveLine(int32_t score);

  // Switched on by Init: the play screen's frame-rate meter counts from then on.
  static inline bool fpsCounting = false;

 private:
  float BarWidth() const;
  engine::Tween twline, twpoint;
};

}  // namespace cadenza
