#pragma once
// SizeManager: fits the hall's pages to the screen and the top bar to the safe area, once, when
// the hall starts. Screen size and safe area come from engine::Device (pixels, safe-area y from
// the bottom).
#include <vector>

#include "engine/core/component.hpp"

namespace engine {
class RectTransform;
}

namespace cadenza {

class SizeManager : public engine::Component {
 public:
  static constexpr float kReferenceWidth = 1080.0f;
  static constexpr float kReferenceHeight = 2359.0f;

  std::vector<engine::RectTransform*> list;  // page rectangles to size
  engine::RectTransform* btmItem = nullptr;  // the bottom bar
  std::vector<engine::RectTransform*> needToScaleX;
  std::vector<engine::RectTransform*> needToScaleY;
  bool ifApply = true;  // apply the safe area to "TopItems"

  // Computed by the safe-area step (layout units of the top bar's canvas).
  float bottomUnits = 0.0f;
  float topUnits = 0.0f;

  // The whole sizing pass (what start() runs).
  void Apply();
  // Shrink factor for a screen: min(w / 1080, h / 2359, 1).
  static float ScaleFor(float screen_width, float screen_height);

 protected:
  void start() override { Apply(); }

 private:
  void ApplySafeArea(engine::RectTransform& top_bar);
};

}  // namespace cadenza
