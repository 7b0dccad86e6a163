#pragma once
// RectMask: clips the node's descendants to the node's rectangle, for drawing and for taps.
// Scroll views put one on their viewport. The renderer intersects the clip rectangles of all
// enabled masks above a node (clip_rect_for).
#include <optional>

#include "engine/core/component.hpp"
#include "engine/ui/geometry.hpp"

namespace engine {

class Node;

class RectMask : public Component {};

// The canvas rectangle a node is clipped to (intersection of the world rectangles of enabled
// masks on its ancestors), or nothing when no mask applies.
std::optional<Rect> clip_rect_for(const Node& node);

}  // namespace engine
