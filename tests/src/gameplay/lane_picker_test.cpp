/*
 * Checks which lane each tile lands in, and that moving a rectangle's pivot leaves the rectangle
 * in place. The lane points have to be filled by calculatingRaceline first; outside coin mode each
 * CalculatePos then returns one tile's point and leaves the lane for the next tile in
 * raceLineIndex. Random choices come from a function given to the constructor, which lets the
 * tests script the draws or use a seeded generator.
 */
#include "src/gameplay/lane_picker.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "src/gameplay/set_pivot.hpp"

namespace cadenza {
namespace {

// A uniform source that replays scripted draws and records the ranges asked for.
struct Script {
  std::deque<float> draws;
  std::vector<std::pair<float, float>> ranges;
  // The returned function keeps a pointer to this Script, so the Script has to outlive the picker
  // and must not be moved.
  LanePicker::UniformSource source() {
    return [this](float lo, float hi) {
      ranges.emplace_back(lo, hi);
      // This records a failure but carries on; the next line then returns lo, because front() on
      // an empty deque is undefined.
      EXPECT_FALSE(draws.empty()) << "an unexpected draw";
      if (draws.empty()) return lo;
      float v = draws.front();
      draws.pop_front();
      return v;
    };
  }
};

// Compares exactly, so the point has to be one of those in raceLine, which needs its four points
// beforehand. Any other point gives -1.
int lane_of(const LanePicker& p, const LanePoint& pt) {
  for (int i = 0; i < 4; ++i)
    if (p.raceLine[static_cast<std::size_t>(i)] == pt) return i;
  return -1;
}

TEST(CalculatingRaceline, FourLaneCentresFromTheFieldCentre) {
  LanePicker p;
  p.calculatingRaceline(1080.0f, 2340.0f, 270.0f);
  EXPECT_FLOAT_EQ(p.initialx, 135.0f);
  ASSERT_EQ(p.raceLine.size(), 4u);
  // The field is centred on 0, so its left edge is at -540. Half a lane, 135, leads to -405, and
  // each further lane adds 270.
  const float xs[] = {-405.0f, -135.0f, 135.0f, 405.0f};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(p.raceLine[i].x, xs[i]);
    EXPECT_FLOAT_EQ(p.raceLine[i].y, 1170.0f + 270.0f);
  }
  p.calculatingRaceline(1080.0f, 2340.0f, 270.0f);
  EXPECT_EQ(p.raceLine.size(), 4u) << "refilled, not appended";
}

struct WalkCase {
  const char* name;
  int start_lane;
  std::string tiles;         // 's' single, 'd' pair tile
  std::vector<float> draws;  // uniform draws consumed by singles in lanes 1 and 2
  std::vector<int> lanes;    // lane of each tile
  int next_lane;             // raceLineIndex afterwards
};

// A pair tile in lane 2 or 3 moves two lanes left to make room for its partner, and takes no draw.
// In "ssds" from lane 0, the singles land in 0 and 1, the pair in 0 and 2, and the draw 0.2 leads
// right to 3. Without the reset that would be a third rightward step and be turned back.
TEST(CalculatePos, LaneWalkAndPairRules) {
  // A pair is spawned as a pair tile ('d') followed by its partner as a single ('s').
  const WalkCase cases[] = {
      {"from lane 0 two singles go 0, 1", 0, "ss", {0.5f}, {0, 1}, 2},
      {"from lane 0 the third rightward step turns left", 0, "sss", {0.5f, 0.2f}, {0, 1, 2}, 1},
      {"from lane 1 right twice, then lane 3 forces left", 1, "sss", {0.5f, 0.2f}, {1, 2, 3}, 2},
      {"lane 1 goes left on a negative draw", 1, "s", {-0.1f}, {1}, 0},
      {"lane 2 goes left on a negative draw", 2, "s", {-0.9f}, {2}, 1},
      {"lane 2 goes right on zero", 2, "s", {0.0f}, {2}, 3},
      {"leftward run of three is turned back", 3, "sss", {-0.5f, -0.5f}, {3, 2, 1}, 2},
      {"pair in lane 3 goes to 1 and 3, next tile in 2", 3, "ds", {}, {1, 3}, 2},
      {"pair in lane 2 goes to 0 and 2", 2, "ds", {0.2f}, {0, 2}, 3},
      {"pair in lane 0 stays", 0, "ds", {-0.5f}, {0, 2}, 1},
      {"pair in lane 1 stays", 1, "ds", {}, {1, 3}, 2},
      {"a pair resets the rightward run", 0, "ssds", {0.5f, 0.2f}, {0, 1, 0, 2}, 3},
  };
  for (const auto& c : cases) {
    Script script;
    script.draws.assign(c.draws.begin(), c.draws.end());
    LanePicker p(script.source());
    p.calculatingRaceline(1080.0f, 2340.0f, 270.0f);
    p.raceLineIndex = c.start_lane;
    std::vector<int> lanes;
    for (char t : c.tiles) lanes.push_back(lane_of(p, p.CalculatePos(t == 'd')));
    EXPECT_EQ(lanes, c.lanes) << c.name;
    EXPECT_EQ(p.raceLineIndex, c.next_lane) << c.name;
    // Together with the empty check in Script, this fixes the exact number of draws, so a forced
    // step that took one would be noticed.
    EXPECT_TRUE(script.draws.empty()) << c.name << ": unused draws";
  }
}

// A negative draw means left. From lane 1 the range -0.5 to 1 gives left a chance of 0.5 / 1.5,
// one third; lane 2 mirrors this.
TEST(CalculatePos, DrawRangesLeanTowardsTheMiddle) {
  Script script;
  script.draws = {0.5f, -0.5f};
  LanePicker p(script.source());
  p.calculatingRaceline(1080.0f, 2340.0f, 270.0f);
  p.raceLineIndex = 1;
  p.CalculatePos(false);  // 1 → 2, drawn from [-0.5, 1]
  p.CalculatePos(false);  // 2 → 1, drawn from [-1, 0.5]
  ASSERT_EQ(script.ranges.size(), 2u);
  EXPECT_EQ(script.ranges[0], (std::pair{-0.5f, 1.0f}));
  EXPECT_EQ(script.ranges[1], (std::pair{-1.0f, 0.5f}));
  // The last tile was placed in lane 2, while raceLineIndex has already moved on to 1.
  EXPECT_EQ(p.lastIndex, 2);
}

TEST(CalculatePos, RandomWalkNeverBreaksTheRules) {
  std::mt19937 rng(7);
  LanePicker p([&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); });
  p.calculatingRaceline(1080.0f, 2340.0f, 270.0f);
  std::uniform_int_distribution<int> kind(0, 3);
  int run = 0;  // > 0: consecutive rightward steps, < 0: leftward
  int left_from_1 = 0, from_1 = 0;
  auto single = [&] {
    const int lane = lane_of(p, p.CalculatePos(false));
    const int next = p.raceLineIndex;
    EXPECT_EQ(std::abs(next - lane), 1) << "singles move by one lane";
    if (lane == 1) {
      ++from_1;
      left_from_1 += next == 0;
    }
    const int step = next - lane;
    // A step in the same direction extends the run; a turn, or a run of 0, starts again from the
    // step. From 2, a step of 1 gives 3 and fails the check below, while -1 gives -1.
    run = (run * step > 0) ? run + step : step;
    EXPECT_LT(std::abs(run), 3) << "three one-lane steps in one direction";
    return lane;
  };
  // Stopping at the first failure avoids thousands of repeated messages.
  for (int i = 0; i < 20000 && !HasFailure(); ++i) {
    if (kind(rng) == 0) {
      const int a = lane_of(p, p.CalculatePos(true));
      // Cleared before the partner is placed, so the partner's own step is the first of a new run.
      run = 0;
      const int b = single();
      ASSERT_EQ(b - a, 2) << "pair two lanes apart";
    } else {
      single();
    }
  }
  // Left with probability 1/3 from lane 1 (before run corrections); a loose bound.
  EXPECT_GT(left_from_1, from_1 / 5);
  EXPECT_LT(left_from_1, from_1 / 2);
}

TEST(CalculatePos, CoinModeCyclesTwoOneThreeZero) {
  // The lambda has to return a float, which rules out the fatal FAIL() and calls for ADD_FAILURE.
  LanePicker p([](float, float) -> float {
    ADD_FAILURE() << "coin mode draws nothing";
    return 0.0f;
  });
  p.calculatingRaceline(1080.0f, 2340.0f, 270.0f);
  p.posSwitch = true;
  std::vector<int> lanes;
  // Nine calls go through the cycle twice and begin a third, so the wrap from 0 back to 2 is
  // covered.
  for (int i = 0; i < 9; ++i) lanes.push_back(lane_of(p, p.CalculatePos(false)));
  EXPECT_EQ(lanes, (std::vector<int>{2, 1, 3, 0, 2, 1, 3, 0, 2}));
  p.ResetAfterCoins();
  EXPECT_EQ(p.raceLineIndex, 2);
  EXPECT_EQ(p.lastIndex, 0);
  EXPECT_FALSE(p.posSwitch);
}

// Corners of the rectangle in parent space, from the element's own description.
std::vector<engine::Vec2> corners(const PivotRect& r) {
  // Each corner's offset from the pivot is scaled, rotated, then shifted by localPosition. In the
  // first case below, corner (0, 0) is (-135, -432) from the pivot and lands at (0, 3888).
  const float rad = r.rotation_deg * 3.14159265358979f / 180.0f;
  const float c = std::cos(rad), s = std::sin(rad);
  std::vector<engine::Vec2> out;
  for (auto [fx, fy] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}) {
    const float lx = (fx - r.pivot.x) * r.size.x * r.scale.x;
    const float ly = (fy - r.pivot.y) * r.size.y * r.scale.y;
    out.push_back({r.localPosition.x + c * lx - s * ly, r.localPosition.y + s * lx + c * ly});
  }
  return out;
}

TEST(SetPivot, MovesThePivotButNotTheRectangle) {
  const PivotRect cases[] = {
      {{0.5f, 0.5f}, {270.0f, 864.0f}, {1.0f, 1.0f}, 0.0f, {135.0f, 4320.0f}},
      {{0.5f, 0.0f}, {270.0f, 1200.0f}, {2.0f, 0.5f}, 0.0f, {-10.0f, 5.0f}},
      {{0.2f, 0.9f}, {100.0f, 300.0f}, {1.5f, 1.0f}, 30.0f, {40.0f, -70.0f}},
  };
  for (const auto& before : cases) {
    const float pivoty = 270.0f / before.size.y;
    const PivotRect after = setPivot(before, pivoty);
    EXPECT_FLOAT_EQ(after.pivot.y, pivoty);
    EXPECT_FLOAT_EQ(after.pivot.x, before.pivot.x);
    const auto a = corners(before), b = corners(after);
    for (std::size_t i = 0; i < 4; ++i) {
      // The tolerance allows for float rounding in coordinates that run into the thousands.
      EXPECT_NEAR(a[i].x, b[i].x, 1e-2f) << "corner " << i;
      EXPECT_NEAR(a[i].y, b[i].y, 1e-2f) << "corner " << i;
    }
  }
  // The long tile case: pivot from the centre to one lane width above the bottom edge.
  const PivotRect tile{{0.5f, 0.5f}, {270.0f, 864.0f}, {1.0f, 1.0f}, 0.0f, {0.0f, 0.0f}};
  const PivotRect moved = setPivot(tile, 270.0f / 864.0f);
  // The bottom edge is 432 below the old pivot, so 270 above it is -162, which equals (0.3125 -
  // 0.5) * 864.
  EXPECT_FLOAT_EQ(moved.localPosition.y, -432.0f + 270.0f);
  EXPECT_FLOAT_EQ(moved.localPosition.x, 0.0f);
}

}  // namespace
}  // namespace cadenza
