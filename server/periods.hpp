#pragma once
// The week and month a write arrives in. Weeks run Monday 00:00 to Sunday 24:00 UTC and are named
// by their ISO 8601 week ("2026-W52"; the week's Thursday gives the year); months are named
// "2026-12". A board of a period holds the writes stamped with that period, so boards start
// empty at a period change without anything being deleted.
#include <optional>
#include <string>
#include <string_view>

#include "server/board_clock.hpp"

namespace cadenza::board {

struct Periods {
  std::string week;   // "YYYY-Www"
  std::string month;  // "YYYY-MM"
  Seconds weekEnd;    // first second after the week
  Seconds monthEnd;   // first second after the month

  static Periods At(Seconds t);
  // The first second after the named period; nullopt when the key is not of that form.
  static std::optional<Seconds> WeekEnd(std::string_view weekKey);
  static std::optional<Seconds> MonthEnd(std::string_view monthKey);
  // The earlier of the two ends: when boards built now stop being current.
  Seconds NextChange() const { return weekEnd < monthEnd ? weekEnd : monthEnd; }
};

// "YYYY-MM-DD" (the boards' entry date) and "YYYY-MM-DD HH:MM:SS" (their production time), UTC.
std::string FormatDate(Seconds t);
std::string FormatDateTime(Seconds t);

}  // namespace cadenza::board
