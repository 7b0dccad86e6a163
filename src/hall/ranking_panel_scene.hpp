#pragma once
// The hall's ranking panel "RankingPanel", built in code: the three board tabs, the board's
// title, the board list, the player's card (standing, avatar, flag, name, points), the loading
// and empty states, and the country and avatar pickers over it. Layout values live in
// RankingLayout (panel 1080 × 1980, y up, rectangles by their lower-left corner).
#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"

namespace cadenza {

class UIComponent;

struct RankingLayout {
  static constexpr float kWidth = 1080;
  static constexpr float kHeight = 1980;
  static constexpr engine::Rect kTabs{40, 1850, 1000, 110};
  static constexpr engine::Rect kTitle{40, 1740, 1000, 90};
  static constexpr engine::Rect kList{0, 300, 1080, 1420};
  static constexpr engine::Rect kCard{40, 30, 1000, 250};
  static constexpr engine::Vec2 kRow{1000, 150};
  static constexpr float kRowGap = 14;
  static constexpr engine::Rect kPickerList{40, 40, 880, 1760};
  static constexpr engine::Rect kPickerIndex{940, 40, 100, 1760};
  static constexpr engine::Vec2 kCountryRow{880, 110};
  static constexpr float kAvatarCell = 240;
};

// Row templates: a board row, a country picker row, an avatar picker cell.
UIComponent& MakeRankingRow(engine::Node& parent);
UIComponent& MakeCountryRow(engine::Node& parent);
UIComponent& MakeAvatarCell(engine::Node& parent);

// Builds the panel under `pages` (hidden until its tab is chosen) and returns it.
engine::Node& BuildRankingPanel(engine::Node& pages);

}  // namespace cadenza
