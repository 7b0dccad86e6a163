#pragma once
// The hall's skin panel: a large preview of the skin looked at, the carousel of the four skins
// (swiped, tapped, or moved with the arrow keys) and the status row of the skin looked at (its
// name, its price, and "In Use" or the use button).
#include "engine/core/node.hpp"

namespace cadenza {

class Skin;

struct SkinPanel {
  engine::Node& panel;
  Skin& carousel;
};

SkinPanel BuildSkinPanel(engine::Node& pages);

}  // namespace cadenza
