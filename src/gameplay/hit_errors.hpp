#pragma once
// The timing errors of one song's taps, for the results screen's graph and the "apply this
// play's offset" button: a fixed histogram of milliseconds (negative: early, positive: late)
// with count, mean and spread. Adding a tap allocates nothing. Main thread only.
#include <array>
#include <cstdint>

namespace cadenza {

class HitErrors {
 public:
  static constexpr int kBinMs = 10;
  static constexpr int kRangeMs = 150;  // errors beyond ±150 ms fall in the end bins
  static constexpr int kBins = 2 * kRangeMs / kBinMs + 1;  // the middle bin holds −5..+5 ms

  void Add(float error_ms);
  void Clear() { *this = HitErrors{}; }

  int32_t Count() const { return count_; }
  int32_t Early() const { return early_; }  // taps more than half a bin early
  int32_t Late() const { return late_; }    // taps more than half a bin late
  float Mean_ms() const;                     // 0 with no taps
  float Spread_ms() const;                   // standard deviation; 0 with fewer than two taps
  const std::array<int32_t, kBins>& Bins() const { return bins_; }
  int32_t Tallest() const;  // the largest bin count
  // The bin an error falls in (0 .. kBins − 1) and the error at a bin's middle.
  static int BinOf(float error_ms);
  static float BinMiddle_ms(int bin) { return static_cast<float>((bin - kBins / 2) * kBinMs); }

 private:
  std::array<int32_t, kBins> bins_{};
  int32_t count_ = 0, early_ = 0, late_ = 0;
  double sum_ = 0.0, sumSquares_ = 0.0;
};

}  // namespace cadenza
