/*
 * Places the player among a board's rows and formats the figures shown with them. FindBoardRule
 * picks the rule that the placing, estimating and display functions take. PlaceRankingRows merges
 * the player into the board in one pass and reports position and percentage through `self`;
 * ShownRow then adapts a copy of one row for display. The week and month titles are worked out
 * from the date alone.
 */
#include "src/leaderboard/ranking_rows.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace cadenza {

namespace {

constexpr BoardRule kRules[] = {
    {"All", &RankingInfo::totalPoint, 0.005f, 2},
    {"Week", &RankingInfo::weekPoint, 0.02f, 12},
    {"Month", &RankingInfo::monthPoint, 0.01f, 4},
};

// Week and month points also go into totalPoint, the field that is shown. Whatever is neither
// total nor week is handled as month, so a new kind of board needs its own branch.
void CopyPoints(const BoardRule& rule, const PlayerPoints& points, RankingInfo& self) {
  if (rule.compared == &RankingInfo::totalPoint) {
    self.totalPoint = points.total;
  } else if (rule.compared == &RankingInfo::weekPoint) {
    self.totalPoint = self.weekPoint = points.week;
  } else {
    self.totalPoint = self.monthPoint = points.month;
  }
}

std::string ShortDate(std::chrono::sys_days day) {
  const std::chrono::year_month_day d{day};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()),
                static_cast<int>(d.year()));
  return buf;
}

}  // namespace

const BoardRule* FindBoardRule(std::string_view type) {
  for (const auto& r : kRules)
    if (type == r.type) return &r;
  return nullptr;
}

// Half to even is nearbyint under the default rounding mode: 0.25 becomes 0.2, and 0.75 becomes
// 0.8.
double RoundOneDecimal(double v) { return std::nearbyint(v * 10.0) / 10.0; }

// Each full 3000 points takes off p, and only the share for the remainder is rounded. With 7500
// points and p = 12: q = 2, r = 1500, part = 6, giving 100 - 24 - 6 = 70.
double SelfRankingCalculate(std::int32_t point, std::int32_t p) {
  const std::int32_t q = point / 3000;
  const std::int32_t r = point - 3000 * q;
  const float part = static_cast<float>(r) / 3000.0f * static_cast<float>(p);
  return 100.0 - static_cast<double>(p) * q - RoundOneDecimal(part);
}

double SelfRankingCalculate(std::int32_t point, const BoardRule& rule) {
  // Outside the first 100 rows nobody stands better than the 100th row.
  const double best = RoundOneDecimal(static_cast<double>(static_cast<float>(kMaxRankingRows) * rule.x));
  const double estimate = SelfRankingCalculate(point, rule.p);
  // The estimate falls without limit as points grow: 150000 points on "All" give 0, which is
  // raised to 0.5.
  return estimate < best ? best : estimate;
}

std::vector<RankingInfo> PlaceRankingRows(const std::vector<RankingInfo>& board, const BoardRule& rule,
                                          const PlayerPoints& points, RankingInfo& self) {
  CopyPoints(rule, points, self);
  self.isVip = true;
  // Read after CopyPoints, which has just set the compared field.
  const std::int32_t mine = self.*rule.compared;
  std::vector<RankingInfo> rows;
  rows.reserve(kMaxRankingRows);
  bool placed = false;
  // Sets the figures before the push, as the list gets a copy of `self`. With 7 rows above on
  // "Week", the position is 8 and 7 × 0.02 = 0.14 rounds to 0.1.
  auto place = [&] {
    self.ranking = static_cast<std::int32_t>(rows.size()) + 1;
    self.selfranking = RoundOneDecimal(static_cast<float>(rows.size()) * rule.x);
    rows.push_back(self);
    placed = true;
  };
  for (const RankingInfo& entry : board) {
    if (rows.size() >= kMaxRankingRows) break;
    // Reaching the player's old entry before a weaker row places them there, even if that entry
    // has more points than `mine`. Once they are placed, it is just dropped.
    if (entry.userId == self.userId) {
      if (!placed) place();
      continue;
    }
    if (!placed && entry.*rule.compared < mine) {
      place();
      // The player may have taken row 100; pushing this entry as well would make 101.
      if (rows.size() >= kMaxRankingRows) return rows;
    }
    rows.push_back(entry);
  }
  if (placed) return rows;
  if (rows.size() >= kMaxRankingRows) {
    self.selfranking = SelfRankingCalculate(mine, rule);
    return rows;
  }
  // Nobody on a short board was weaker, so the player goes last; on an empty board that is
  // position 1 with 0 percent.
  place();
  return rows;
}

RankingInfo ShownRow(const RankingInfo& row, std::size_t index, const BoardRule& rule) {
  RankingInfo shown = row;
  shown.ranking = static_cast<std::int32_t>(index) + 1;
  shown.totalPoint = row.*rule.compared;
  return shown;
}

std::string StandingText(double selfranking) {
  char buf[32];
  // Gives the shortest digits that read back as the same value, whatever the locale, and no
  // terminating zero, hence the use of `end`.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, selfranking);
  if (ec != std::errc{}) return "%";
  return std::string(buf, end) + "%";
}

BoardTitles GetWeekandMonth(std::chrono::sys_days today) {
  using namespace std::chrono;
  const weekday wd{today};
  // Days since Monday: Monday 0 … Sunday 6.
  const int sinceMonday = static_cast<int>((wd.c_encoding() + 6) % 7);
  const sys_days monday = today - days{sinceMonday};
  const year_month_day ymd{today};
  // The month is that of today, not of the Monday: 1 January 2027, a Friday, gives "12/28/2026",
  // "01/03/2027" and "1月".
  return {ShortDate(monday), ShortDate(monday + days{6}), std::to_string(static_cast<unsigned>(ymd.month())) + "月"};
}

}  // namespace cadenza
