#pragma once
// Image: a sprite (or a plain colour) drawn into the node's rectangle.
//   Simple  the sprite stretched over the rectangle (preserve_aspect fits it inside instead)
//   Sliced  nine-slice with the sprite's borders (corners keep their size)
//   Filled  only fill_amount (0..1) of the sprite, revealed by fill_method from fill_origin
#include <cstdint>

#include "engine/ui/graphic.hpp"
#include "engine/ui/sprite.hpp"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type : std::uint8_t { Simple, Sliced, Filled };
  enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };
  // fill_origin values per method.
  enum OriginHorizontal : int { Left = 0, Right = 1 };
  enum OriginVertical : int { Bottom = 0, Top = 1 };
  enum Origin360 : int { Bottom360 = 0, Right360 = 1, Top360 = 2, Left360 = 3 };

  Image() = default;
  explicit Image(Sprite s) : sprite(std::move(s)) {}

  Sprite sprite;
  Type type = Type::Simple;
  FillMethod fill_method = FillMethod::Radial360;
  int fill_origin = 0;
  bool fill_clockwise = true;
  bool preserve_aspect = false;

  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float amount);  // clamped to 0..1

  // Sizes the rectangle to the sprite's native size (no-op without a sprite).
  void set_native_size();

 private:
  float fill_amount_ = 1.0f;
};

}  // namespace engine
