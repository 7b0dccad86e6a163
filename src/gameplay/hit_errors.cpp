/*
 * Sorts each finite tap error into a histogram bin and keeps running sums, from which mean and
 * spread are worked out without storing the taps.
 */
#include "src/gameplay/hit_errors.hpp"

#include <algorithm>
#include <cmath>

namespace cadenza {

int HitErrors::BinOf(float error_ms) {
  // 12 ms rounds to 1 and lands in bin 1 + 15 = 16.
  const int bin = static_cast<int>(std::lround(error_ms / static_cast<float>(kBinMs))) + kBins / 2;
  return std::clamp(bin, 0, kBins - 1);
}

void HitErrors::Add(float error_ms) {
  if (!std::isfinite(error_ms)) return;
  ++bins_[static_cast<std::size_t>(BinOf(error_ms))];
  ++count_;
  if (error_ms < -0.5f * kBinMs) ++early_;
  if (error_ms > 0.5f * kBinMs) ++late_;
  sum_ += error_ms;
  sumSquares_ += static_cast<double>(error_ms) * error_ms;
}

float HitErrors::Mean_ms() const { return count_ > 0 ? static_cast<float>(sum_ / count_) : 0.0f; }

float HitErrors::Spread_ms() const {
  if (count_ < 2) return 0.0f;
  const double mean = sum_ / count_;
  const double var = (sumSquares_ - count_ * mean * mean) / (count_ - 1);
  // Rounding can push the variance of near-equal errors just below zero, which sqrt would turn
  // into NaN.
  return static_cast<float>(std::sqrt(std::max(0.0, var)));
}

int32_t HitErrors::Tallest() const { return *std::max_element(bins_.begin(), bins_.end()); }

}  // namespace cadenza
