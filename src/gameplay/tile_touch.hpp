#pragma once
// Finding tiles in the play screen's field and the window point where a finger presses one, for
// the key lanes and the autoplay bot: both play through the same pointer path as a player.
// Main thread only.
#include <vector>

#include "engine/core/node.hpp"
#include "engine/ui/geometry.hpp"

namespace cadenza {

class ClickOn;
class Sliders;

struct FieldTile {
  engine::Node* node = nullptr;
  ClickOn* click = nullptr;
  int lane = 0;          // 0..3, the nearest lane centre
  float judgement = 0;   // height of its judgement point above the bottom of the play area
  bool isLong = false;
};

// The active, untapped tiles of the field ("unSelected", "longUnSelected"), in field order.
void UntappedTiles(const Sliders& s, std::vector<FieldTile>& out);
// Canvas point a finger presses on `tile`: a short tile's centre, a long tile just below its
// start point (inside the tile).
engine::Vec2 PressPoint(const engine::Node& tile, bool isLong);
// Canvas point to window pixels (the first canvas); the point itself when there is no canvas.
engine::Vec2 ToWindowPx(engine::Vec2 canvas_point);

}  // namespace cadenza
