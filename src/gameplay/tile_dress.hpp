#pragma once
// Dressing tiles with a skin record: the sprites and tint of a short or long tile, and copying a
// template's dress onto a freshly built tile (tiles are built in code, so "made from the
// template" means built with the same layout and given the template's looks). Main thread only.
#include <random>

#include "engine/core/node.hpp"
#include "src/skins/skin_info.hpp"

namespace cadenza {

// A random short-tile sprite of `rec` on the tile, the skin colour on its first child.
void DressLightTile(engine::Node& tile, const SkinInfo& rec, std::mt19937& rng);
// Body, line, head, fill and pressed sprites of `rec` on a long tile; the line at its natural
// width, anchored to the top centre, inset `lineInset` from the top and `sliderWidth` from the
// bottom.
void DressLongTile(engine::Node& tile, const SkinInfo& rec, float sliderWidth, float lineInset);
// Every image of `from` (and of its descendants, matched by child path) given to `to`.
void CopyDress(const engine::Node& from, engine::Node& to);

}  // namespace cadenza
