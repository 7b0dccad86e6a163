/*
 * Checks the static helpers for time, files and random numbers. Much of what they use is shared by
 * the whole process: the injected clock, the local offset, one result buffer and one random
 * generator. Tests therefore put back or reseed what they change, and read a buffer before the
 * next call. Calendar tests turn UTC instants or local dates into DateTime values under a chosen
 * offset and compare stamps and dates. File writes return a task that settles only while engine
 * frames are pumped.
 */
#include "src/core/static_utlis.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

using namespace std::chrono;

// Restores the real clock and zone after each test that replaces them.
class StaticUtlisTime : public ::testing::Test {
 protected:
  void TearDown() override {
    // Drops the injected function, which may capture a test's loop variable by reference and so
    // must not be called after that test.
    StaticUtlis::SetClock({});
    StaticUtlis::SetLocalOffset(seconds{0});
  }
};

// Input in seconds and the three parts expected at indexes 0, 1 and 2 of the result.
struct GradingCase {
  float t;
  int minutes, seconds, millis;
};

TEST(GetGradingTime, SplitsMinutesOnlyAbove60Seconds) {
  // The split starts strictly above 60: 60.0 stays 0 min 60 s, while 60.5 becomes 1 min 0 s 500
  // ms. There is no hour part, so 3600.75 gives 60 minutes.
  const GradingCase cases[] = {
      {61.25f, 1, 1, 250}, {60.0f, 0, 60, 0},   {59.999f, 0, 59, 999}, {0.0f, 0, 0, 0},
      {125.5f, 2, 5, 500}, {0.001f, 0, 0, 1},   {3600.75f, 60, 0, 750}, {60.5f, 1, 0, 500},
  };
  for (const auto& c : cases) {
    const auto& r = StaticUtlis::GetGradingTime(c.t);
    EXPECT_EQ(r[0], c.minutes) << "t=" << c.t;
    EXPECT_EQ(r[1], c.seconds) << "t=" << c.t;
    EXPECT_EQ(r[2], c.millis) << "t=" << c.t;
  }
}

TEST(GetGradingTime, EveryCallOverwritesTheSameBuffer) {
  // Both names refer to one buffer. After the second call the first no longer reads 1, 1, 250 but
  // 0, 2, 500, so a caller that needs two results must copy the first.
  const auto& first = StaticUtlis::GetGradingTime(61.25f);
  const auto& second = StaticUtlis::GetGradingTime(2.5f);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[1], 2);
  EXPECT_EQ(first[2], 500);
}

TEST(GetGradingTime, HugeAndNaNInputsDoNotOverflow) {
  // Truncation saturates instead of being undefined for values beyond int32.
  const auto& r = StaticUtlis::GetGradingTime(1e30f);
  // Only the sign is checked: 1e30 seconds is far beyond what an int can hold, and a wrapped
  // conversion could come out negative.
  EXPECT_GT(r[0], 0);
  const auto& n = StaticUtlis::GetGradingTime(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(n[0], 0);
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(n[2], 0);
}

TEST_F(StaticUtlisTime, TimeStampNowIsWholeSecondsFromTheInjectedClock) {
  struct Case {
    microseconds since_epoch;
    std::int64_t stamp;
  };
  // The row at minus half a second tells truncation from flooring, which would give -1.
  const Case cases[] = {
      {seconds{1}, 1},
      {microseconds{1'999'999}, 1},   // truncated, not rounded
      {microseconds{-500'000}, 0},    // towards zero
      {seconds{1'798'675'200}, 1'798'675'200},
  };
  for (const auto& c : cases) {
    // The function captures the row by reference, which holds because it is called within the same
    // pass of the loop.
    StaticUtlis::SetClock([&] { return TimePoint{c.since_epoch}; });
    EXPECT_EQ(StaticUtlis::TimeStampNow(), c.stamp) << c.since_epoch.count() << " us";
  }
}

TEST_F(StaticUtlisTime, StampsConvertThroughUtcWhateverTheLocalZone) {
  StaticUtlis::SetLocalOffset(hours{8});
  // Eight in the morning at UTC+8 is midnight UTC, the epoch itself, so the stamp is 0.
  const DateTime local_morning = StaticUtlis::FromLocal(1970, 1, 1, 8, 0, 0);
  EXPECT_EQ(StaticUtlis::DateTimeToTimeStamp(local_morning), 0);

  const DateTime zero = StaticUtlis::ZeroTimeStampDateTime();
  EXPECT_EQ(zero, StaticUtlis::TimeStampToDateTime(0));
  EXPECT_EQ(zero.date(), year{1970} / January / day{1});
  EXPECT_EQ(floor<hours>(zero.local().time_since_epoch()), hours{8});

  // Round trip of a stamp.
  const DateTime t = StaticUtlis::TimeStampToDateTime(1'798'675'200);
  EXPECT_EQ(StaticUtlis::DateTimeToTimeStamp(t), 1'798'675'200);

  // The same instant seen from UTC-5 is 19:00 on the evening before, hence the last day of 1969.
  StaticUtlis::SetLocalOffset(hours{-5});
  EXPECT_EQ(StaticUtlis::ZeroTimeStampDateTime().date(), year{1969} / December / day{31});
}

TEST_F(StaticUtlisTime, IsSameDayComparesLocalCalendarDates) {
  struct Case {
    int offset_h;
    int d1, h1, m1;  // local day of December 2026, hour, minute
    int d2, h2, m2;
    bool same;
  };
  // The times are local already, so the offset must not alter the answer. Two minutes across
  // midnight are different days, while 00:00 and 23:59 of one date are the same day.
  const Case cases[] = {
      {0, 22, 23, 59, 23, 0, 1, false},
      {0, 22, 0, 0, 22, 23, 59, true},
      {8, 22, 23, 59, 23, 0, 1, false},
      {8, 22, 0, 0, 22, 23, 59, true},
      {-5, 22, 0, 0, 22, 23, 59, true},
      {0, 22, 12, 0, 22, 12, 0, true},
  };
  for (const auto& c : cases) {
    StaticUtlis::SetLocalOffset(hours{c.offset_h});
    const DateTime a = StaticUtlis::FromLocal(2026, 12, static_cast<unsigned>(c.d1), c.h1, c.m1);
    const DateTime b = StaticUtlis::FromLocal(2026, 12, static_cast<unsigned>(c.d2), c.h2, c.m2);
    EXPECT_EQ(StaticUtlis::IsSameDay(a, b), c.same)
        << "offset " << c.offset_h << " day " << c.d1 << " " << c.h1 << ":" << c.m1 << " vs day "
        << c.d2 << " " << c.h2 << ":" << c.m2;
  }
}

TEST_F(StaticUtlisTime, SameUtcDayIsTwoLocalDaysEastOfGreenwich) {
  // 15:00 and 17:00 UTC on one day are 23:00 and 01:00 of two days at UTC+8.
  const TimePoint early = sys_days{year{2026} / 3 / 1} + hours{15};
  const TimePoint late = sys_days{year{2026} / 3 / 1} + hours{17};
  StaticUtlis::SetLocalOffset(hours{0});
  EXPECT_TRUE(StaticUtlis::IsSameDay(StaticUtlis::FromUtc(early), StaticUtlis::FromUtc(late)));
  StaticUtlis::SetLocalOffset(hours{8});
  // The instants are converted anew after the offset is changed, so the new zone applies to both
  // dates.
  EXPECT_FALSE(StaticUtlis::IsSameDay(StaticUtlis::FromUtc(early), StaticUtlis::FromUtc(late)));
}

TEST_F(StaticUtlisTime, TimeSpansInThreeForms) {
  const DateTime from = StaticUtlis::FromUtc(TimePoint{seconds{100}});
  const DateTime to = StaticUtlis::FromUtc(TimePoint{seconds{101} + milliseconds{750}});
  EXPECT_DOUBLE_EQ(StaticUtlis::CalculateTimeSpanDoubleValue(from, to), 1.75);
  EXPECT_FLOAT_EQ(StaticUtlis::CalculateTimeSpanFloatValue(from, to), 1.75f);
  EXPECT_EQ(StaticUtlis::CalculateTimeSpanIntValue(from, to), 1);
  // The integer form cuts towards zero in both directions: 1.75 gives 1 and -1.75 gives -1, where
  // flooring would give -2.
  EXPECT_EQ(StaticUtlis::CalculateTimeSpanIntValue(to, from), -1);
}

TEST(GeneralDateTime, TextKeepsTheTimeOfDay) {
  const sys_seconds t = sys_days{year{2026} / December / 18} + hours{7} + minutes{5} + seconds{9};
  EXPECT_EQ(StaticUtlis::FormatGeneralDateTime(t), "12/18/2026 07:05:09");
  EXPECT_EQ(StaticUtlis::FormatGeneralDateTime(sys_days{year{2026} / December / 18}), "12/18/2026 00:00:00");
  EXPECT_EQ(StaticUtlis::ParseGeneralDateTime("12/18/2026 07:05:09"), t);
  // The month comes first, so 13/01 is refused although it would be a date with the day first.
  // Minute 60, a T between date and time, empty text and a missing time are refused as well.
  for (const char* bad : {"12/18/2026 07:60:00", "13/01/2026 00:00:00", "12/18/2026T07:05:09", "", "12/18/2026"})
    EXPECT_FALSE(StaticUtlis::ParseGeneralDateTime(bad)) << bad;
}

TEST(FloatIsZero, ToleranceIsOneThousandth) {
  // The limit itself is excluded: 0.0009 counts as zero and 0.001 does not, on either side of
  // zero.
  const std::pair<float, bool> cases[] = {{0.0f, true},    {0.0009f, true}, {-0.0009f, true},
                                          {0.001f, false}, {-0.001f, false}, {1.0f, false}};
  for (auto [v, zero] : cases) EXPECT_EQ(StaticUtlis::FloatIsZero(v), zero) << v;
}

// Brings its own engine because the write's outcome is delivered by running frames.
class WriteByteToFileTest : public ::testing::Test {
 protected:
  engine::ManualClock clock_;
  engine::Engine engine_{clock_};
  test::TempDir dir_;

  // Starts the write, checks that it has not settled inside the call, then pumps until the outcome
  // is there. Callers get success or the error without handling the task.
  engine::Result<engine::Unit> write(const std::filesystem::path& path, std::string bytes) {
    auto task = StaticUtlis::WriteByteToFile(path.string(), std::move(bytes));
    EXPECT_FALSE(task.done()) << "settles on the main thread, not inside the call";
    test::pump_until_done(engine_, task);
    return task.result();
  }
};

TEST_F(WriteByteToFileTest, CreatesFoldersThenAppends) {
  const auto file = dir_ / "Download" / "bgm" / "EN013.mp3";
  ASSERT_TRUE(write(file, "abc").ok());
  EXPECT_EQ(test::TempDir::read(file), "abc");
  // The length is given because the text has a zero byte inside; a plain literal would end at it
  // and lose "ef". Three bytes plus four make the seven expected next.
  ASSERT_TRUE(write(file, std::string("d\0ef", 4)).ok());
  EXPECT_EQ(test::TempDir::read(file), std::string("abcd\0ef", 7));
  EXPECT_TRUE(StaticUtlis::HasFile(file.string()));
}

TEST_F(WriteByteToFileTest, AFolderInTheWayIsReportedAsFailure) {
  // An ordinary file stands where the write needs a folder, so the folder cannot be made. The
  // failure must come back as a result with a message, and the file must keep its content.
  dir_.write("blocker", "x");
  auto r = write(dir_ / "blocker" / "file.bin", "abc");
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error().message.empty());
  EXPECT_EQ(test::TempDir::read(dir_ / "blocker"), "x");
}

TEST(FileHelpers, HasFileAndDeleteFile) {
  test::TempDir dir;
  const auto file = dir.write("a/b.json", "{}");
  EXPECT_TRUE(StaticUtlis::HasFile(file.string()));
  EXPECT_FALSE(StaticUtlis::HasFile((dir / "a").string())) << "a folder is not a file";
  EXPECT_FALSE(StaticUtlis::HasFile((dir / "missing").string()));
  EXPECT_TRUE(StaticUtlis::DeleteFile(file.string()));
  EXPECT_FALSE(StaticUtlis::HasFile(file.string()));
  EXPECT_TRUE(StaticUtlis::DeleteFile(file.string())) << "deleting a missing file is harmless";
}

TEST(RandomState, SeedingRepeatsAndResetReseeds) {
  StaticUtlis::SeedRandom(42);
  const float a1 = StaticUtlis::RandomRange(-1.0f, 1.0f);
  const float a2 = StaticUtlis::RandomRange(-1.0f, 1.0f);
  StaticUtlis::SeedRandom(42);
  EXPECT_EQ(StaticUtlis::RandomRange(-1.0f, 1.0f), a1);
  EXPECT_EQ(StaticUtlis::RandomRange(-1.0f, 1.0f), a2);

  StaticUtlis::SeedRandom(42);
  // The first draw is kept and the same seed set again, so the reset starts from a state whose
  // next draw is known. Only then does a different number show that it reseeded.
  const auto seeded = StaticUtlis::Random()();
  StaticUtlis::SeedRandom(42);
  StaticUtlis::ResetRandomState();
  // Without a reseed this would be the seeded sequence's first draw (equal by chance: 2^-32).
  EXPECT_NE(StaticUtlis::Random()(), seeded);

  for (int i = 0; i < 1000; ++i) {
    const float v = StaticUtlis::RandomRange(2.7f, 5.0f);
    ASSERT_GE(v, 2.7f);
    // The upper bound is accepted too, since rounding in float arithmetic can land on it.
    ASSERT_LE(v, 5.0f);
  }
}

TEST(DefaultUserId, IsTheLeaderboardDefault) { EXPECT_EQ(StaticUtlis::DefaultUserId, "123456789"); }

}  // namespace
}  // namespace cadenza
