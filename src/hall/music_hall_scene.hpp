#pragma once
// The hall scene "MusicHall", built in code from one builder per panel: the top bar (tabs, coin
// and star, the player center button, the list caption, the search field and its back control)
// inside the safe area, the song list (a vertical recycling list in a scroll view), the search
// page, the skin panel, the ranking panel (ranking_panel_scene.hpp), a "coming soon" panel for
// the settings tab until that panel exists, and the player center and language pages over
// everything. Layout values shared with the list templates are in HallLayout; the rest of the
// screen's layout is one table in the builder's source.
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
  static constexpr float kHeaderHeight = 96;  // the search results' recommendation header
  static constexpr float kListTop = 360;      // from the top of the canvas
};

// The hall's list templates (hall_rows.cpp): the song row (also used by search), the banner cell
// and the recommendation header.
class UIComponent;
UIComponent& MakeMusicRow(engine::Node& parent);
UIComponent& MakeHallBanner(engine::Node& parent);
UIComponent& MakeRecommendHeader(engine::Node& parent);

void BuildMusicHallScene(engine::Scene& scene);
void RegisterMusicHallScene(engine::Engine& engine);

}  // namespace cadenza
