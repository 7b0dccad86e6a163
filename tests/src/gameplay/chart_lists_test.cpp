// Ordering, the chart opening and the tempo of chart lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "src/gameplay/handle_rhythms.hpp"
#include "src/gameplay/min_time_count.hpp"
#include "src/gameplay/play_geometry.hpp"
#include "src/gameplay/rhythm_comparer.hpp"

namespace cadenza {
namespace {

// Entries from (chart time ms, kind); the lead-in is added as the parser does.
std::vector<Rhythm> chart(std::initializer_list<std::pair<float, const char*>> items) {
  std::vector<Rhythm> out;
  // The tables below give times without the lead-in; 29000 there becomes 31000 in the list.
  for (auto [t, k] : items) out.emplace_back(t + 2000.0f, k, 0, 0, std::array<float, 3>{});
  return out;
}

TEST(RhythmComparer, AscendingWithNaNFirst) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    int sign;
  };
  // NaN comes before every number, even -1e30, and equals another NaN. That gives sorting a
  // consistent order, which a plain less-than on floats would not. The two zeros count as equal.
  const Case cases[] = {{1, 2, -1}, {2, 1, 1},   {1, 1, 0},     {-0.0f, 0.0f, 0},
                        {nan, 1, -1}, {1, nan, 1}, {nan, nan, 0}, {nan, -1e30f, -1}};
  RhythmComparer cmp;
  for (const auto& c : cases) {
    Rhythm x, y;
    x.time = c.x;
    y.time = c.y;
    const int r = cmp.Compare(x, y);
    // Reduces the result to -1, 0 or 1, because only its sign matters and not its size.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.x << " vs " << c.y;
  }
}

TEST(RhythmComparer, StableSortKeepsFileOrderOfEqualTimes) {
  auto list = chart({{500, "light"}, {100, "heavy"}, {100, "light"}, {300, "tag01"}});
  // An unrecognised kind is read back as "other", which marks this entry in the result.
  list.insert(list.begin(), Rhythm(std::numeric_limits<float>::quiet_NaN(), "nan", 0, 0, {}));
  // Of the two entries at 100 the heavy was listed first and must stay first; an unstable sort
  // could swap them.
  std::stable_sort(list.begin(), list.end(), RhythmComparer{});
  std::vector<std::string> kinds;
  for (auto& r : list) kinds.push_back(std::string(RhythmKindText(r.pressKey)));
  EXPECT_EQ(kinds, (std::vector<std::string>{"other", "heavy", "light", "tag01", "light"}));
}

TEST(HandleRhythms, TakesTheOpeningUpTo31000AndDropsADanglingLongStart) {
  struct Case {
    const char* name;
    std::vector<Rhythm> list;
    std::vector<std::string> kinds;
  };
  // The limit is inclusive: 29000 plus the lead-in is exactly 31000 and stays, 29001 goes. Taking
  // stops at the first entry beyond it, so a later one at 100 is lost although its time would fit.
  // Then, if the last entry taken is a tag01 or tag03, that one entry is removed, since its end
  // lies outside. Two starts in a row therefore leave one.
  const Case cases[] = {
      {"cut after 31000", chart({{0, "light"}, {29000, "heavy"}, {29001, "light"}}),
       {"light", "heavy"}},
      {"tag01 exactly at 31000 dropped", chart({{0, "light"}, {20000, "light"}, {29000, "tag01"}}),
       {"light", "light"}},
      {"tag03 last dropped", chart({{0, "light"}, {100, "tag03"}, {29500, "tag04"}}),
       {"light"}},
      {"tag01 with its end inside kept", chart({{0, "tag01"}, {500, "tag02"}}), {"tag01", "tag02"}},
      {"stops at first later entry", chart({{0, "light"}, {30000, "light"}, {100, "light"}}),
       {"light"}},
      {"only one dropped", chart({{0, "tag01"}, {10, "tag01"}}), {"tag01"}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> kinds;
    for (auto& r : HandleRhythms(c.list)) kinds.push_back(std::string(RhythmKindText(r.pressKey)));
    EXPECT_EQ(kinds, c.kinds) << c.name;
  }
}

TEST(MinTimeCount, SmallestPlayableGap) {
  struct Case {
    const char* name;
    std::vector<Rhythm> list;
    float expected_ms;
  };
  // The search starts at 100000 ms, which is what remains when no gap qualifies. The first gap
  // counts from 1 ms upwards and even to a marker; later ones must exceed 1 ms and end on a
  // playable entry. A gap that starts at a tag01 is passed over: with tag01 at 1000 and 1100, the
  // 50 ms to the light at 1150 is ignored and 1150 to 2000 gives 850.
  const Case cases[] = {
      {"simultaneous entries ignored",
       chart({{0, "light"}, {250, "light"}, {250, "light"}, {600, "light"}}), 250},
      {"gap after a long tile measured from its end",
       chart({{0, "light"}, {500, "tag01"}, {1500, "tag02"}, {1700, "light"}}), 200},
      {"first gap below 1 ms and nothing else", chart({{0, "light"}, {0.5f, "light"}}), 100000},
      {"first gap below 1 ms, later gap qualifies",
       chart({{0, "light"}, {0.5f, "light"}, {400, "light"}}), 399.5f},
      {"gap of exactly 1 ms never sets the tempo after the first",
       chart({{0, "light"}, {300, "light"}, {301, "light"}}), 300},
      {"first gap of exactly 1 ms does", chart({{0, "light"}, {1, "light"}, {300, "light"}}), 1},
      {"markers are not targets",
       chart({{0, "light"}, {300, "light"}, {310, "startHigh"}, {320, "endHigh"}, {700, "light"}}),
       300},
      {"first gap counts even to a marker", chart({{0, "light"}, {50, "startHigh"}, {400, "light"}}),
       50},
      {"run of tag01 origins skipped",
       chart({{0, "light"}, {1000, "tag01"}, {1100, "tag01"}, {1150, "light"}, {2000, "light"}}),
       850},
      {"a tag01 is a target", chart({{0, "light"}, {1000, "light"}, {1200, "tag01"}}), 200},
      {"chart ending in long-tile starts stops cleanly",
       chart({{0, "light"}, {900, "light"}, {1000, "tag01"}, {1100, "tag01"}}), 100},
      {"two entries", chart({{0, "light"}, {480, "light"}}), 480},
      {"decreasing times give negative gaps that never count",
       chart({{1000, "light"}, {0, "light"}, {300, "light"}}), 300},
  };
  for (const auto& c : cases) {
    auto m = minTimeCount(c.list);
    // Stops here on an error, because value() is meaningful only for a successful result.
    ASSERT_TRUE(m.ok()) << c.name;
    EXPECT_FLOAT_EQ(m.value(), c.expected_ms) << c.name;
  }
}

TEST(MinTimeCount, FewerThanTwoEntriesIsOutOfRange) {
  // With no pair of entries there is no gap to measure, so the answer is an error and not the
  // 100000 starting value.
  EXPECT_FALSE(minTimeCount({}).ok());
  auto one = minTimeCount(chart({{0, "light"}}));
  ASSERT_FALSE(one.ok());
  EXPECT_NE(one.error().message.find("out of range"), std::string::npos);
}

TEST(TempoValues, SpeedAndRewindsFromTheSmallestGap) {
  // The expected numbers follow from the area: 1080 / 4 = 270 for the width, twice that for the
  // height, and 0.29 of 2340 = 678.6 for the line.
  const PlayGeometry g = PlayGeometry::FromArea(1080.0f, 2340.0f);
  EXPECT_FLOAT_EQ(g.sliderWidth, 270.0f);
  EXPECT_FLOAT_EQ(g.sliderHeight, 540.0f);
  EXPECT_FLOAT_EQ(g.decisionLineHeight, 678.6f);
  // A gap of 250 ms is 0.25 s, and one slider height in that time is 540 / 0.25 = 2160 per second.
  // The backtime is the line height divided by that speed, about 0.314 s; for a new player it is
  // half the gap.
  const TempoValues t = TempoValues::From(250.0f, g);
  EXPECT_FLOAT_EQ(t.mintime, 0.25f);
  EXPECT_FLOAT_EQ(t.min_speed, 2160.0f);
  EXPECT_FLOAT_EQ(t.backtime, 678.6f / 2160.0f);
  EXPECT_FLOAT_EQ(t.newPlayerBacktime, 0.125f);
  EXPECT_TRUE(t.playable());
  // An infinite gap would mean a speed of zero, so it must be reported as not playable.
  EXPECT_FALSE(TempoValues::From(std::numeric_limits<float>::infinity(), g).playable());
}

}  // namespace
}  // namespace cadenza
