#include "src/gameplay/max_point.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace cadenza {
namespace {

std::vector<Rhythm> chart(std::initializer_list<std::pair<float, const char*>> items) {
  std::vector<Rhythm> out;
  for (auto [t, k] : items) out.emplace_back(t + 2000.0f, k, 0, 0, std::array<float, 3>{});
  return out;
}

TEST(RoundOneDecimalHalfEven, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, double> cases[] = {
      {0.25, 0.2},   {0.75, 0.8},   {1.25, 1.2},  {1.75, 1.8},  {-0.25, -0.2}, {-0.75, -0.8},
      {2.5, 2.5},    {0.26, 0.3},   {0.24, 0.2},  {0.0, 0.0},   {-0.04, -0.0},
      // Stored a little below / above the decimal half: decided by the stored value.
      {0.35, 0.3},   {0.45, 0.5},   {0.15, 0.1},  {0.65, 0.7},
      // Widened 32-bit floats.
      {static_cast<double>(0.35f), 0.3}, {static_cast<double>(0.05f), 0.1},
      {static_cast<double>(1.05f), 1.0},
  };
  for (auto [v, expected] : cases)
    EXPECT_DOUBLE_EQ(RoundOneDecimalHalfEven(v), expected) << "v=" << v;
}

TEST(HoldBonus, TenthsOfASecondBeyondTheHead) {
  struct Case {
    float d, sliderWidth, min_speed;
    std::int32_t b;
  };
  const Case cases[] = {
      {1.25f, 540.0f, 2160.0f, 10},  // head 0.25 s, R = 1.0
      {0.5f, 540.0f, 2160.0f, 2},    // R = 0.25 → 0.2 (half to even, not 0.3)
      {1.0f, 540.0f, 2160.0f, 8},    // R = 0.75 → 0.8
      {1.5f, 540.0f, 2160.0f, 12},   // R = 1.25 → 1.2
      {0.01f, 540.0f, 2160.0f, -2},  // shorter than the head: negative
      // 32-bit difference: 0.3f − 0.25f is 0.0500000119, which rounds to 0.1; the same
      // difference in doubles (0.04999…) would round to 0.0.
      {0.3f, 540.0f, 2160.0f, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HoldBonus(c.d, c.sliderWidth, c.min_speed), c.b) << "d=" << c.d;
}

TEST(CalCulateMaxPoint, SumsTheKindsOfTheChart) {
  struct Case {
    const char* name;
    std::vector<Rhythm> list;
    std::int32_t expected;
  };
  // sliderWidth / min_speed = 0.25 s for every case.
  const Case cases[] = {
      {"pairs and singles", chart({{0, "heavy"}, {100, "SPheavy"}, {200, "light"}}), 50},
      {"markers and ends count nothing",
       chart({{0, "startHigh"}, {1, "endHigh"}, {2, "tag02"}, {3, "tag04"}, {4, "other"}, {5, ""}}),
       0},
      {"long tile of 1.25 s", chart({{0, "tag01"}, {1250, "tag02"}}), 15},
      {"double long tile of 1.25 s", chart({{0, "tag03"}, {1250, "tag04"}}), 30},
      {"tag01 without tag02", chart({{0, "tag01"}, {500, "light"}}), 20},
      {"tag03 without tag04", chart({{0, "tag03"}, {500, "tag02"}}), 20},
      {"tag02 at the same moment", chart({{0, "tag01"}, {0, "tag02"}}), 10},
      {"end found past other entries",
       chart({{0, "tag01"}, {500, "light"}, {1250, "tag02"}}), 25},
      {"tag03 ignores a tag02", chart({{0, "tag03"}, {100, "tag02"}, {1250, "tag04"}}), 30},
      {"very short long tile", chart({{0, "tag01"}, {10, "tag02"}}), 3},
      {"half to even inside a chart", chart({{0, "tag01"}, {500, "tag02"}}), 7},
      {"empty chart", {}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CalCulateMaxPoint(c.list, 540.0f, 2160.0f), c.expected) << c.name;
}

TEST(CalCulateMaxPoint, SaturatesInsteadOfWrappingPast32Bits) {
  // A hold of 3e27 s is beyond int32 tenths; the bonus and the sum stop at the int32 limit.
  const auto huge = chart({{0, "tag01"}, {3e30f, "tag02"}, {3e30f, "tag03"}, {6e30f, "tag04"}});
  EXPECT_EQ(HoldBonus(3e27f, 540.0f, 2160.0f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(CalCulateMaxPoint(huge, 540.0f, 2160.0f), std::numeric_limits<std::int32_t>::max());
  // And negative bonuses bottom out the same way.
  EXPECT_EQ(HoldBonus(0.001f, 540.0f, 1e-30f), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(CalCulateMaxPoint(chart({{0, "tag01"}, {1, "tag02"}, {2, "tag01"}, {3, "tag02"}}),
                              540.0f, 1e-30f),
            std::numeric_limits<std::int32_t>::min());
}

TEST(CalCulateMaxPoint, ManyUnterminatedLongTilesStayLinear) {
  std::vector<Rhythm> list(200000, Rhythm(2000.0f, "tag01", 0, 0, {}));
  EXPECT_EQ(CalCulateMaxPoint(list, 540.0f, 2160.0f), 200000 * 10);
}

}  // namespace
}  // namespace cadenza
