#pragma once
// The rules that turn a board into the rows the ranking screen shows, shared by the screen and
// the `cadenza ranking` command so both place the player the same way.
//
// Per board: the points compared ("All" total, "Week" week, "Month" month points), the step x of
// the player's percentage per row above them, and the factor p of the estimate for a player
// outside the first 100 rows. Percentages are rounded to one decimal, ties to even, from
// single-precision products.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/leaderboard/ranking_info.hpp"

namespace cadenza {

struct BoardRule {
  const char* type;                         // "All", "Week", "Month"
  std::int32_t RankingInfo::*compared;      // the points the board is ordered by
  float x;                                  // percentage per row above the player
  std::int32_t p;                           // estimate factor outside the first 100 rows
};

// The rule of board `type`, or null for any other text.
const BoardRule* FindBoardRule(std::string_view type);

// The points the player is compared with on each board.
struct PlayerPoints {
  std::int32_t total = 0;
  std::int32_t week = 0;
  std::int32_t month = 0;
};

constexpr std::size_t kMaxRankingRows = 100;

// The rows to show for `board` (its entries in board order) with the player placed by `self`'s
// id and points: the player's points are copied into `self` first (All: totalPoint; Week:
// totalPoint and weekPoint; Month: totalPoint and monthPoint) and its position and percentage set
// there. At most 100 rows; the player's own board entry is never shown; equal points keep the
// board entry ahead. When 100 stronger rows fill the list the player is left out and `self`
// gets the estimate instead.
std::vector<RankingInfo> PlaceRankingRows(const std::vector<RankingInfo>& board, const BoardRule& rule,
                                          const PlayerPoints& points, RankingInfo& self);

// 100 − p × (point div 3000) − r1(p × (point mod 3000) / 3000), never better than the 100th row's
// figure (100 × x of the board: 0.5, 2 and 1 for All, Week and Month).
double SelfRankingCalculate(std::int32_t point, std::int32_t p);
double SelfRankingCalculate(std::int32_t point, const BoardRule& rule);
// v rounded to one decimal, a half to the even neighbour.
double RoundOneDecimal(double v);

// The row as the list shows entry `index`: position index + 1, and the board's own points in
// totalPoint for the week and month boards.
RankingInfo ShownRow(const RankingInfo& row, std::size_t index, const BoardRule& rule);

// The player's percentage as the fixed row shows it: "0.2%", "82%".
std::string StandingText(double selfranking);

// Titles: the Monday and Sunday of `today`'s week as short dates ("12/14/2026"), and the month key
// ("12月").
struct BoardTitles {
  std::string week_key;
  std::string week_value;
  std::string month;
};
BoardTitles GetWeekandMonth(std::chrono::sys_days today);

}  // namespace cadenza
