#pragma once
// The chart's maximum score, which scales the star bar: 20 per pair, 10 per short tile, and for
// a long tile 5 + B (a double long tile 10 + 2B), B being the tenths of a second it is held
// beyond its head; 10 (20) when the long tile has no positive length.
#include <cstdint>
#include <vector>

#include "src/gameplay/rhythm.hpp"

namespace cadenza {

// v rounded to one decimal place, a half going to the even neighbour.
double RoundOneDecimalHalfEven(double v);

// B for a long tile held d seconds: the integer part of 10 × r1(d − sliderWidth / min_speed),
// the difference taken in 32-bit floats and widened before rounding. Saturates at the int32
// limits instead of overflowing.
std::int32_t HoldBonus(float d_sec, float sliderWidth, float min_speed);

// The maximum score of `list` with the given lane width and tile speed (units/s). The sum is
// kept in 64 bits and saturated to the int32 range, so an absurd chart cannot wrap to a
// negative maximum.
std::int32_t CalCulateMaxPoint(const std::vector<Rhythm>& list, float sliderWidth, float min_speed);

}  // namespace cadenza
