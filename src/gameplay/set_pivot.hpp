#pragma once
// Moving a rectangle's pivot without moving the drawn rectangle (long tiles put theirs one lane
// width above the bottom edge). Plain numbers in, plain numbers out; the play screen applies the
// result to its element.
#include "engine/ui/geometry.hpp"

namespace cadenza {

struct PivotRect {
  engine::Vec2 pivot{0.5f, 0.5f};  // fractions of the size
  engine::Vec2 size{};             // layout units
  engine::Vec2 scale{1.0f, 1.0f};
  float rotation_deg = 0.0f;       // about the pivot, counter-clockwise
  engine::Vec2 localPosition{};    // the pivot's position in the parent
};

// The element with its pivot's height fraction set to `pivoty` (x unchanged) and its local
// position shifted by −rotate(scale × (old pivot − new pivot) × size), so every corner stays put.
PivotRect setPivot(const PivotRect& element, float pivoty);

}  // namespace cadenza
