// The hit-error histogram: bins, the end bins for far taps, early and late counts, mean, spread.
#include "src/gameplay/hit_errors.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace cadenza {
namespace {

TEST(HitErrors, BinsAroundZeroWithFarTapsInTheEndBins) {
  struct Case {
    float ms;
    int bin;
  } cases[] = {{0, 15}, {4.9f, 15}, {5.1f, 16}, {-5.1f, 14}, {-150, 0}, {-900, 0}, {150, 30}, {2000, 30}};
  for (const Case& c : cases) EXPECT_EQ(HitErrors::BinOf(c.ms), c.bin) << c.ms << " ms";
  EXPECT_EQ(HitErrors::kBins, 31);
  EXPECT_FLOAT_EQ(HitErrors::BinMiddle_ms(0), -150.0f);
  EXPECT_FLOAT_EQ(HitErrors::BinMiddle_ms(30), 150.0f);
}

TEST(HitErrors, CountsMeanAndSpreadOfTheTaps) {
  HitErrors h;
  EXPECT_EQ(h.Mean_ms(), 0.0f);
  EXPECT_EQ(h.Spread_ms(), 0.0f);
  for (float ms : {-20.0f, -10.0f, 0.0f, 10.0f, 40.0f}) h.Add(ms);
  h.Add(NAN);  // a tap without a speed to measure it by is not counted
  EXPECT_EQ(h.Count(), 5);
  EXPECT_EQ(h.Early(), 2);
  EXPECT_EQ(h.Late(), 2);
  EXPECT_FLOAT_EQ(h.Mean_ms(), 4.0f);
  EXPECT_NEAR(h.Spread_ms(), std::sqrt(2120.0f / 4.0f), 1e-4);
  EXPECT_EQ(h.Bins()[static_cast<std::size_t>(HitErrors::BinOf(40))], 1);
  EXPECT_EQ(h.Tallest(), 1);
  h.Clear();
  EXPECT_EQ(h.Count(), 0);
  EXPECT_EQ(h.Tallest(), 0);
}

}  // namespace
}  // namespace cadenza
