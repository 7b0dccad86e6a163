#pragma once
// The hall scene "MusicHall", built in code: top bar (tabs, coin and star counters, search
// field) inside the safe area, the song list (a vertical recycling list in a scroll view), the
// search page, the skin carousel, and honest "coming soon" panels for the settings and ranking
// tabs until those panels exist. Layout values for this screen live in HallLayout.
#include "engine/core/engine.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene.hpp"

namespace cadenza {

struct HallLayout {
  static constexpr float kTopBarHeight = 330;
  static constexpr float kRowWidth = 1000;
  static constexpr float kRowHeight = 210;
  static constexpr float kRowGap = 16;
  static constexpr float kBannerExtra = 290;
  static constexpr float kListTop = 360;  // from the top of the canvas
};

// The song row and banner cell templates of the hall (also used by the search page).
class UIComponent;
UIComponent& MakeMusicRow(engine::Node& parent);
UIComponent& MakeHallBanner(engine::Node& parent);

void BuildMusicHallScene(engine::Scene& scene);
void RegisterMusicHallScene(engine::Engine& engine);

}  // namespace cadenza
