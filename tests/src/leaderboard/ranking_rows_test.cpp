/*
 * Tests where the player lands on a leaderboard, the percentage shown as their standing, and the
 * texts and dates around the board. PlaceRankingRows takes the board, a rule found by its name,
 * the player's points and the player's record; it returns the rows to show and also writes rank,
 * points and standing into that record. The tests therefore check both the returned rows and
 * `self`. Below a full board the standing is estimated from points by SelfRankingCalculate, and
 * the later tests cover that formula, its lower limit and its rounding separately.
 */
#include "src/leaderboard/ranking_rows.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace cadenza {
namespace {

using namespace std::chrono;

// A board of `n` entries "e0".."e<n-1>" with points falling from `top` by `step`, the same
// points on all three boards.
std::vector<RankingInfo> Board(int n, int top, int step = 100) {
  std::vector<RankingInfo> rows;
  for (int i = 0; i < n; ++i) {
    RankingInfo r;
    r.userId = "e" + std::to_string(i);
    r.userName = "E" + std::to_string(i);
    // Board(10, 1000) gives 1000, 900, ... 100. In Board(150, 200000) the hundredth row has 200000
    // − 99 × 100 = 190100.
    r.totalPoint = r.weekPoint = r.monthPoint = top - i * step;
    rows.push_back(r);
  }
  return rows;
}

RankingInfo Player() {
  RankingInfo self;
  self.userId = "me";
  self.userName = "Me";
  return self;
}

PlayerPoints Points(int p) { return {p, p, p}; }

// Index of the player's row, -1 when not shown.
int SelfRow(const std::vector<RankingInfo>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].userId == "me") return static_cast<int>(i);
  return -1;
}

TEST(PlaceRankingRows, PlayerBelowAFullBoardIsLeftOutWithTheEstimate) {
  struct Case {
    const char* board;
    int points;
    double standing;
  };
  const Case cases[] = {
      {"All", 4500, 97.0},   // 100 − 2 − 1.0
      {"Week", 4500, 82.0},  // 100 − 12 − 6.0
      {"Month", 4500, 94.0}, // 100 − 4 − 2.0
      {"All", 0, 100.0},
  };
  for (const auto& c : cases) {
    RankingInfo self = Player();
    auto rows = PlaceRankingRows(Board(150, 200000), *FindBoardRule(c.board), Points(c.points), self);
    EXPECT_EQ(rows.size(), kMaxRankingRows) << c.board;
    EXPECT_EQ(SelfRow(rows), -1) << c.board;
    EXPECT_DOUBLE_EQ(self.selfranking, c.standing) << c.board << " " << c.points;
    EXPECT_TRUE(self.isVip);
  }
}

// The last of the 40 entries has 50000 − 39 × 100 = 46100 points, so 10 points come after it as
// row 41. The expected standings agree with the hundredth-row figures 0.5, 2.0 and 1.0 scaled down
// to this row: for Week that is 0.02 a row, and 41 × 0.02 = 0.82 is shown as 0.8.
TEST(PlaceRankingRows, PlayerBelowAShortBoardComesLast) {
  struct Case {
    const char* board;
    double standing;
  };
  for (const Case c : {Case{"All", 0.2}, Case{"Week", 0.8}, Case{"Month", 0.4}}) {
    RankingInfo self = Player();
    auto rows = PlaceRankingRows(Board(40, 50000), *FindBoardRule(c.board), Points(10), self);
    ASSERT_EQ(rows.size(), 41u) << c.board;
    EXPECT_EQ(SelfRow(rows), 40) << c.board;
    EXPECT_EQ(rows[40].ranking, 41) << c.board;
    EXPECT_DOUBLE_EQ(self.selfranking, c.standing) << c.board;
    EXPECT_EQ(self.ranking, 41);
  }
}

TEST(PlaceRankingRows, PlacesByTheBoardsOwnPoints) {
  struct Case {
    const char* name;
    std::vector<RankingInfo> board;
    const char* type;
    int points;
    int row;          // the player's row, -1 when left out
    std::size_t size;
  };
  // Turns one entry into the player's own older board entry. Its points stay as they were, so they
  // can differ from the points passed in for the player.
  auto withOwn = [](std::vector<RankingInfo> b, std::size_t at) {
    b[at].userId = "me";
    return b;
  };
  auto weekOnly = [] {
    auto b = Board(10, 1000);
    // Total points still run from 1000 down to 100. With 6 points the player therefore leads the
    // Week board but comes last, in row 10, on the All board.
    for (auto& r : b) r.weekPoint = 5;  // nobody has week points to speak of
    return b;
  };
  // Ties go to the entry already on the board: 800 equals entry 3 and lands at index 3, 801 at
  // index 2. With an own entry at index 9 (4100 points), 4650 passes entry 5 (4600) and takes
  // index 4, the old entry goes and the size stays 40. With 10 points the player keeps index 9
  // instead of dropping to the end. In the 150-row board 10150 falls between 10200 and 10100,
  // which is index 99, the last row shown.
  const std::vector<Case> cases = {
      {"equal to entry 3 stays behind it", Board(10, 1000), "All", 800, 3, 11},
      {"one point more goes ahead", Board(10, 1000), "All", 801, 2, 11},
      {"above everybody", Board(10, 1000), "Month", 5000, 0, 11},
      {"own entry at 10, player beats entry 5", withOwn(Board(40, 5000), 9), "All", 4650, 4, 40},
      {"own entry at 10, player weaker: placed there", withOwn(Board(40, 5000), 9), "All", 10, 9, 40},
      {"week board compares week points", weekOnly(), "Week", 6, 0, 11},
      {"all board ignores week points", weekOnly(), "All", 6, 10, 11},
      {"placed as row 100", Board(150, 20000), "All", 10150, 99, 100},
      {"empty board", {}, "Week", 0, 0, 1},
  };
  for (const auto& c : cases) {
    RankingInfo self = Player();
    auto rows = PlaceRankingRows(c.board, *FindBoardRule(c.type), Points(c.points), self);
    EXPECT_EQ(SelfRow(rows), c.row) << c.name;
    EXPECT_EQ(rows.size(), c.size) << c.name;
    int own = 0;
    for (const auto& r : rows) own += r.userId == "me";
    EXPECT_LE(own, 1) << c.name << ": the player's own board entry is never shown besides the player";
    if (c.row >= 0) {
      EXPECT_EQ(self.ranking, c.row + 1) << c.name;
    }
  }
}

TEST(PlaceRankingRows, TheBoardsPointsAreCopiedIntoThePlayersRecord) {
  RankingInfo self = Player();
  // Three different values show which one was copied. The same record goes through all three
  // calls, so the final 300 has to come from `p`, because self.totalPoint was overwritten with 20
  // and then 40.
  const PlayerPoints p{300, 20, 40};
  PlaceRankingRows(Board(3, 100), *FindBoardRule("Week"), p, self);
  EXPECT_EQ(self.totalPoint, 20);
  EXPECT_EQ(self.weekPoint, 20);
  PlaceRankingRows(Board(3, 100), *FindBoardRule("Month"), p, self);
  EXPECT_EQ(self.totalPoint, 40);
  EXPECT_EQ(self.monthPoint, 40);
  PlaceRankingRows(Board(3, 100), *FindBoardRule("All"), p, self);
  EXPECT_EQ(self.totalPoint, 300);
}

TEST(SelfRankingCalculate, EveryThreeThousandPointsLowerTheFigureByP) {
  struct Case {
    int point, p;
    double expected;
  };
  // The figure is 100 − p × point / 3000, rounded to one decimal. For 2999 points and p = 2 that
  // is 98.0007, so 98.0. This overload has no lower limit: 160000 points give 100 − 106.67, so
  // −6.7.
  const Case cases[] = {{4500, 2, 97.0}, {4500, 12, 82.0}, {0, 2, 100.0}, {3000, 4, 96.0},
                        {1500, 2, 99.0}, {2999, 2, 98.0},  {150000, 2, 0.0}, {160000, 2, -6.7}};
  for (const auto& c : cases)
    EXPECT_NEAR(SelfRankingCalculate(c.point, c.p), c.expected, 1e-9) << c.point << " p=" << c.p;
}

TEST(SelfRankingCalculate, NeverBetterThanTheHundredthRow) {
  struct Case {
    const char* board;
    int point;
    double expected;
  };
  // The overload that takes a board rule stops at the figure of row 100. Week with 60000 points
  // would be 100 − 240 = −140 and becomes 2.0, while 97.0 lies above the limit and is left alone.
  const Case cases[] = {{"All", 160000, 0.5}, {"Week", 60000, 2.0}, {"Month", 90000, 1.0}, {"All", 4500, 97.0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(SelfRankingCalculate(c.point, *FindBoardRule(c.board)), c.expected) << c.board;
  // The same through the placing: a strong player behind 100 stronger rows.
  RankingInfo self = Player();
  // Row 100 has 900000 − 99 × 10 = 899010 points, so 400000 stays off the board and the limited
  // estimate is used.
  PlaceRankingRows(Board(150, 900000, 10), *FindBoardRule("Week"), Points(400000), self);
  EXPECT_DOUBLE_EQ(self.selfranking, 2.0);
}

// 0.25 and 0.75 are exact in binary and so are true ties: they go to 0.2 and 0.8, whose last
// digits are even. 0.26 is no tie and goes up as usual.
TEST(RoundOneDecimal, HalvesGoToTheEvenNeighbour) {
  EXPECT_DOUBLE_EQ(RoundOneDecimal(0.25), 0.2);
  EXPECT_DOUBLE_EQ(RoundOneDecimal(0.75), 0.8);
  EXPECT_DOUBLE_EQ(RoundOneDecimal(0.26), 0.3);
  // Single-precision products are rounded as they are: 15 × 0.01f is a little below 0.15.
  EXPECT_DOUBLE_EQ(RoundOneDecimal(15 * 0.01f), 0.1);
  EXPECT_DOUBLE_EQ(RoundOneDecimal(40 * 0.005f), 0.2);
}

TEST(BoardRows, ShownRowsCarryTheirPositionAndTheBoardsPoints) {
  RankingInfo r = Board(1, 500)[0];
  r.totalPoint = 900;
  r.weekPoint = 30;
  r.monthPoint = 70;
  EXPECT_EQ(ShownRow(r, 4, *FindBoardRule("All")).totalPoint, 900);
  EXPECT_EQ(ShownRow(r, 4, *FindBoardRule("Week")).totalPoint, 30);
  EXPECT_EQ(ShownRow(r, 4, *FindBoardRule("Month")).totalPoint, 70);
  // The position passed in counts from 0 and the rank from 1, so 4 becomes 5.
  EXPECT_EQ(ShownRow(r, 4, *FindBoardRule("All")).ranking, 5);
  // Names are matched with their case, and an unknown one gives a null pointer. The other tests
  // dereference the result directly because they use just the three known names.
  EXPECT_EQ(FindBoardRule("all"), nullptr);
  EXPECT_EQ(FindBoardRule(""), nullptr);
}

TEST(BoardRows, StandingText) {
  EXPECT_EQ(StandingText(0.2), "0.2%");
  // A whole number is shown without a decimal part.
  EXPECT_EQ(StandingText(82.0), "82%");
  EXPECT_EQ(StandingText(97.5), "97.5%");
  EXPECT_EQ(StandingText(0.5), "0.5%");
}

TEST(BoardRows, WeekRunsMondayToSunday) {
  struct Case {
    sys_days today;
    const char* monday;
    const char* sunday;
    const char* month;
  };
  // A Sunday belongs to the week that began six days before. The month label follows the day
  // itself, not its Monday: 2 January 2027 lies in a week starting in December, yet gives 1月.
  // Dates are padded to two digits, the month label is not.
  const Case cases[] = {
      {sys_days{year{2026} / December / 20}, "12/14/2026", "12/20/2026", "12月"},  // a Sunday
      {sys_days{year{2026} / December / 14}, "12/14/2026", "12/20/2026", "12月"},  // its Monday
      {sys_days{year{2026} / December / 31}, "12/28/2026", "01/03/2027", "12月"},
      {sys_days{year{2027} / January / 2}, "12/28/2026", "01/03/2027", "1月"},
  };
  for (const auto& c : cases) {
    auto t = GetWeekandMonth(c.today);
    EXPECT_EQ(t.week_key, c.monday);
    EXPECT_EQ(t.week_value, c.sunday);
    EXPECT_EQ(t.month, c.month);
  }
}

}  // namespace
}  // namespace cadenza
