// The server's own rules, without a process: periods, names, keys and rate limits.
#include <gtest/gtest.h>

#include "server/board_key.hpp"
#include "server/periods.hpp"
#include "server/rate_limiter.hpp"
#include "server/write_rules.hpp"

namespace cadenza::board {
namespace {

using namespace std::chrono;

// Builds a UTC time from calendar parts; the parts left out are zero, so a bare date means
// midnight.
Seconds At(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0) {
  return Seconds{sys_days{year{y} / month{m} / day{d}} + hours(h) + minutes(min) + seconds(s)};
}

TEST(BoardPeriods, WeeksAreIsoWeeksFromMondayAndMonthsCalendarMonths) {
  struct Case {
    Seconds at;
    const char* week;
    const char* month;
  };
  // An ISO week belongs to the year that holds its Thursday. The week from Monday 30 December 2024
  // has its Thursday on 2 January 2025, so it is 2025-W01 while the month is still 2024-12. Week
  // and month must therefore be worked out separately.
  const Case cases[] = {
      {At(2026, 12, 24, 18), "2026-W52", "2026-12"},
      {At(2026, 12, 28), "2026-W53", "2026-12"},            // a 53-week year
      {At(2027, 1, 3, 23, 59, 59), "2026-W53", "2027-01"},  // Sunday: still last year's week
      {At(2027, 1, 4), "2027-W01", "2027-01"},
      {At(2024, 12, 30), "2025-W01", "2024-12"},            // a week that starts in December
      {At(2021, 1, 3), "2020-W53", "2021-01"},
      {At(2027, 3, 7, 23, 59, 59), "2027-W09", "2027-03"},
      {At(2027, 3, 8), "2027-W10", "2027-03"},
  };
  for (const auto& c : cases) {
    const Periods p = Periods::At(c.at);
    EXPECT_EQ(p.week, c.week) << FormatDateTime(c.at);
    EXPECT_EQ(p.month, c.month) << FormatDateTime(c.at);
    // Reading the printed name back must give the same end as the one computed from the time.
    EXPECT_EQ(Periods::WeekEnd(p.week), p.weekEnd);
    EXPECT_EQ(Periods::MonthEnd(p.month), p.monthEnd);
    EXPECT_LT(c.at, p.weekEnd);
    // The end is exclusive: weekEnd is the first second of the next week, and one second earlier
    // is still inside this one.
    EXPECT_NE(Periods::At(p.weekEnd).week, p.week);
    EXPECT_EQ(Periods::At(p.weekEnd - seconds(1)).week, p.week);
  }
  EXPECT_EQ(Periods::At(At(2027, 3, 3)).weekEnd, At(2027, 3, 8));
  EXPECT_EQ(Periods::At(At(2027, 2, 10)).monthEnd, At(2027, 3, 1));
  // December ends in the following year, so the year has to roll over with the month.
  EXPECT_EQ(Periods::At(At(2027, 12, 10)).monthEnd, At(2028, 1, 1));
  // 2025-W53 has the right form but 2025 has only 52 weeks, so checking for a range of 1 to 53
  // would not be enough.
  for (const char* bad : {"2025-W53", "2027-W00", "2027-W54", "2027W09", "2027-w09", "27-W09", ""})
    EXPECT_FALSE(Periods::WeekEnd(bad)) << bad;
  for (const char* bad : {"2027-13", "2027-00", "2027-3", "2027/03", ""}) EXPECT_FALSE(Periods::MonthEnd(bad)) << bad;
  EXPECT_EQ(FormatDateTime(At(2027, 3, 3, 9, 5, 7)), "2027-03-03 09:05:07");
  EXPECT_EQ(FormatDate(At(2027, 3, 3, 9, 5, 7)), "2027-03-03");
}

TEST(BoardWriteRules, NamesAreMaskedEntryByEntryAndCountedInCharacters) {
  // The arguments are the points ceiling, the known countries, the known heads and the blocked
  // words.
  const WriteRules rules(1000, {"DE"}, {"EN108"}, {"foo", "bar", "坏蛋"});
  EXPECT_EQ(rules.MaskBlocked("xfooyfoo"), "x***y***");
  EXPECT_EQ(rules.MaskBlocked("foobar"), "******");  // every entry, not only the first that occurs
  EXPECT_EQ(rules.MaskBlocked("Foo"), "Foo");        // case matters, as on the client
  // One star for each character, not each byte: the two masked characters take six bytes.
  EXPECT_EQ(rules.MaskBlocked("大坏蛋"), "大**");
  const auto checked = rules.Check({.userId = "dev", .userName = ""}, true);
  ASSERT_TRUE(std::holds_alternative<std::string>(checked));  // the id is too short
  const auto ok = rules.Check({.userId = "dev-1234", .userName = "   ", .country = "DE", .head = "EN108"}, true);
  ASSERT_TRUE(std::holds_alternative<PlayerEntry>(ok));
  // A name of spaces alone is replaced by "Player-" and the first four characters of the id, here
  // "dev-".
  EXPECT_EQ(std::get<PlayerEntry>(ok).userName, "Player-dev-");
  EXPECT_EQ(std::get<PlayerEntry>(ok).country, "DE");
  EXPECT_EQ(std::get<PlayerEntry>(ok).head, "EN108");
  // Imports are not held to the ceiling; writes are.
  EXPECT_TRUE(std::holds_alternative<PlayerEntry>(rules.Check({.userId = "dev-1234", .totalPoint = 5000}, false)));
  EXPECT_TRUE(std::holds_alternative<std::string>(rules.Check({.userId = "dev-1234", .totalPoint = 5000}, true)));
}

TEST(BoardWriteRules, Utf8LengthCountsCodePointsAndRejectsBadSequences) {
  // An empty optional marks text that is not valid UTF-8. The emoji takes four bytes and counts
  // once, so with the "a" the length is 2. C3 opens a two-byte sequence, and it fails both at the
  // end of the text and before "(", which cannot continue it.
  const std::pair<std::string, std::optional<std::size_t>> cases[] = {
      {"", 0},           {"abc", 3},           {"星空", 2},          {"😀a", 2},
      {"\xC3", {}},      {"\xC3(", {}},        {"\xC0\x80", {}},     // overlong NUL
      {"\xED\xA0\x80", {}},                                         // a surrogate
      {"\xF4\x90\x80\x80", {}},                                     // above U+10FFFF
      {"\xFF", {}},
  };
  for (const auto& [text, length] : cases) EXPECT_EQ(Utf8Length(text), length) << text;
}

TEST(BoardKey, TheStoredFormIsTheSha256OfAWellFormedKey) {
  // Sixteen characters is the shortest key accepted and 256 the longest; 15 and 257 are refused
  // below.
  EXPECT_EQ(HashBoardKey("0123456789abcdef"), "9f9f5111f7b27a781f1f1ddde5ebc2dd2b796bfc7365c9c28b548e564176929f");
  EXPECT_FALSE(HashBoardKey("0123456789abcde"));                // too short
  // This key has 17 characters, so it is the space and not the length that fails it.
  EXPECT_FALSE(HashBoardKey("0123456789 abcdef"));              // a space
  EXPECT_FALSE(HashBoardKey(std::string(257, 'k')));            // too long
  EXPECT_TRUE(HashBoardKey(std::string(256, 'k')));
}

TEST(BoardRateLimiter, UsersWaitTheIntervalAndAddressesDrawFromABucket) {
  RateLimiter limiter({.userInterval = seconds(60), .addressRate = 0.5, .addressBurst = 3});
  const Seconds t0 = At(2027, 3, 3, 12);
  const auto first = limiter.TakeUser("dev-1", t0);
  EXPECT_TRUE(first.granted);
  // At 59 seconds one is still missing; at exactly 60 the next write is granted.
  EXPECT_FALSE(limiter.TakeUser("dev-1", t0 + seconds(59)).granted);
  const auto second = limiter.TakeUser("dev-1", t0 + seconds(60));
  EXPECT_TRUE(second.granted);
  // Release needs the grant it undoes. The last write counts from t0 again, so a second try at 60
  // seconds passes; that one is kept, and 61 is refused.
  limiter.Release("dev-1", second);  // not stored: the earlier write's time counts again
  EXPECT_TRUE(limiter.TakeUser("dev-1", t0 + seconds(60)).granted);
  EXPECT_FALSE(limiter.TakeUser("dev-1", t0 + seconds(61)).granted);
  EXPECT_TRUE(limiter.TakeUser("dev-2", t0).granted);

  // The bucket starts full with three tokens, and no time passes between these calls, so the
  // fourth finds it empty.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.TakeAddress("10.0.0.1", t0)) << i;
  EXPECT_FALSE(limiter.TakeAddress("10.0.0.1", t0));
  EXPECT_TRUE(limiter.TakeAddress("10.0.0.2", t0)) << "each address has its own bucket";
  EXPECT_FALSE(limiter.TakeAddress("10.0.0.1", t0 + seconds(1)));  // half a token
  // Half a token a second makes 0.5 after one second and 1.0 after two, so the refused try in
  // between cost nothing. This call spends the whole token, and the next at the same time fails.
  EXPECT_TRUE(limiter.TakeAddress("10.0.0.1", t0 + seconds(2)));
  EXPECT_FALSE(limiter.TakeAddress("10.0.0.1", t0 + seconds(2)));
}

}  // namespace
}  // namespace cadenza::board
