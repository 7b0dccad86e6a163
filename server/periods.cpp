/*
 * Turns a time into the names and ends of its ISO week and month, and such names back into ends.
 * Both directions count weeks from the Monday of week 1, and WeekEnd checks its result by passing
 * it through At.
 */
#include "server/periods.hpp"

#include <charconv>

#include <fmt/format.h>

namespace cadenza::board {
namespace {

using namespace std::chrono;

// A Wednesday has ISO number 3 and so goes back 2 days; a Monday stays.
sys_days MondayOf(sys_days day) {
  // iso_encoding: Monday 1 .. Sunday 7
  return day - days{weekday{day}.iso_encoding() - 1};
}

// The Monday of ISO week 1 of `isoYear`: the week holding 4 January.
sys_days FirstIsoMonday(int isoYear) { return MondayOf(sys_days{std::chrono::year{isoYear} / January / 4}); }

// The whole text must be a number. A minus sign passes, so callers check the range themselves.
std::optional<int> Digits(std::string_view text) {
  int value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

Periods Periods::At(Seconds t) {
  const sys_days day = floor<days>(t);
  const sys_days monday = MondayOf(day);
  // 1 January 2027 is a Friday whose week has its Thursday on 31 December 2026. Its Monday is 52
  // weeks after the first one of 2026, which makes it 2026-W53.
  const year_month_day thursday{monday + days{3}};
  const int isoYear = static_cast<int>(thursday.year());
  const int week = static_cast<int>((monday - FirstIsoMonday(isoYear)).count() / 7) + 1;
  const year_month_day ymd{day};
  // Calendar addition carries December into January of the next year, and day 1 exists in every
  // month.
  const auto nextMonth = sys_days{(ymd.year() / ymd.month() / 1) + months{1}};
  return Periods{
      fmt::format("{:04}-W{:02}", isoYear, week),
      fmt::format("{:04}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month())),
      Seconds{monday + days{7}},
      Seconds{nextMonth},
  };
}

std::optional<Seconds> Periods::WeekEnd(std::string_view key) {
  if (key.size() != 8 || key[4] != '-' || key[5] != 'W') return std::nullopt;
  auto y = Digits(key.substr(0, 4));
  auto w = Digits(key.substr(6, 2));
  if (!y || !w || *w < 1 || *w > 53) return std::nullopt;
  const sys_days monday = FirstIsoMonday(*y) + days{7 * (*w - 1)};
  // For 2025-W53 the Monday is 29 December 2025, which At names 2026-W01, so the key is refused.
  if (At(Seconds{monday}).week != key) return std::nullopt;  // week 53 of a 52-week year
  return Seconds{monday + days{7}};
}

std::optional<Seconds> Periods::MonthEnd(std::string_view key) {
  if (key.size() != 7 || key[4] != '-') return std::nullopt;
  auto y = Digits(key.substr(0, 4));
  auto m = Digits(key.substr(5, 2));
  if (!y || !m || *m < 1 || *m > 12) return std::nullopt;
  return Seconds{sys_days{(std::chrono::year{*y} / std::chrono::month{static_cast<unsigned>(*m)} / 1) + months{1}}};
}

std::string FormatDate(Seconds t) {
  const year_month_day ymd{floor<days>(t)};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

std::string FormatDateTime(Seconds t) {
  // floor rounds towards the past, so the time of day is not negative even before 1970.
  const auto day = floor<days>(t);
  const hh_mm_ss hms{t - day};
  return fmt::format("{} {:02}:{:02}:{:02}", FormatDate(t), hms.hours().count(), hms.minutes().count(),
                     hms.seconds().count());
}

}  // namespace cadenza::board
