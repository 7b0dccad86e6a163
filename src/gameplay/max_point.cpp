#include "src/gameplay/max_point.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "src/core/static_utlis.hpp"

namespace cadenza {

double RoundOneDecimalHalfEven(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e16) return v;  // no fraction left to round
  // nearbyint rounds halves to even in the default rounding mode. v × 10 may itself be rounded
  // onto a half (0.35 is stored a little below 0.35); the product's exact error decides then.
  const double y = v * 10.0;
  const double err = std::fma(v, 10.0, -y);  // v × 10 = y + err exactly
  double r = std::nearbyint(y);
  if (err != 0.0) {
    if (y - r == 0.5 && err > 0.0) r += 1.0;
    if (y - r == -0.5 && err < 0.0) r -= 1.0;
  }
  return r / 10.0;
}

std::int32_t HoldBonus(float d_sec, float sliderWidth, float min_speed) {
  const float head_sec = sliderWidth / min_speed;
  const float r = d_sec - head_sec;
  return TruncToInt32(10.0 * RoundOneDecimalHalfEven(static_cast<double>(r)));
}

std::int32_t CalCulateMaxPoint(const std::vector<Rhythm>& list, float sliderWidth,
                               float min_speed) {
  const std::size_t n = list.size();
  // Index of the first "tag02" / "tag04" at or after each position (n when none), so the scan
  // stays linear on charts full of unterminated long tiles.
  std::vector<std::size_t> next_tag02(n + 1, n), next_tag04(n + 1, n);
  for (std::size_t i = n; i-- > 0;) {
    next_tag02[i] = list[i].is(rhythm_kind::tag02) ? i : next_tag02[i + 1];
    next_tag04[i] = list[i].is(rhythm_kind::tag04) ? i : next_tag04[i + 1];
  }

  std::int64_t total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Rhythm& r = list[i];
    if (r.is(rhythm_kind::heavy) || r.is(rhythm_kind::SPheavy)) {
      total += 20;
    } else if (r.is(rhythm_kind::light)) {
      total += 10;
    } else if (r.is(rhythm_kind::tag01) || r.is(rhythm_kind::tag03)) {
      const bool pair = r.is(rhythm_kind::tag03);
      std::size_t end = pair ? next_tag04[i] : next_tag02[i];
      if (end >= n) end = i;
      const float d = (list[end].time - r.time) / 1000.0f;
      if (d <= 0.0f) {
        total += pair ? 20 : 10;
      } else {
        const std::int64_t b = HoldBonus(d, sliderWidth, min_speed);
        total += pair ? 10 + 2 * b : 5 + b;
      }
    }
  }
  // Each entry adds less than 2^33 in magnitude, so 64 bits hold any chart that fits in memory.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      total, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace cadenza
