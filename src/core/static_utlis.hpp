#pragma once
// The game's static toolbox: Unix time stamps, calendar tests, the minutes–seconds–milliseconds
// splitter, a float tolerance test, small file operations for the content caches, the game's
// random generator and the default user id.
//
// Date-times. A `DateTime` is an instant (UTC, microsecond resolution) together with the UTC
// offset of the local time zone it is viewed in. Calendar questions (`IsSameDay`) use the local
// wall-clock date, i.e. floor<days>(utc + offset). The local offset is one fixed value for the
// process (taken from the system at first use, no daylight-saving changes within a run) and tests
// may set it. "Now" comes from a replaceable clock function; nothing here reads the OS clock
// except the default clock behind that seam.
//
// Threads: everything is main-thread only, except that WriteByteToFile does its file work on a
// worker and settles its task on the main thread.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/task.hpp"

namespace cadenza {

using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

struct DateTime {
  TimePoint utc{};                     // the instant
  std::chrono::seconds utc_offset{0};  // local time = utc + utc_offset

  std::chrono::local_time<std::chrono::microseconds> local() const {
    return std::chrono::local_time<std::chrono::microseconds>{utc.time_since_epoch() + utc_offset};
  }
  // Local calendar date.
  std::chrono::year_month_day date() const;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class StaticUtlis {
 public:
  // The user id of the leaderboard profile when the device gives none.
  static constexpr std::string_view DefaultUserId = "123456789";

  // Clock and zone seams.
  using NowFunction = std::function<TimePoint()>;
  // Replaces the source of "now"; an empty function restores the system clock.
  static void SetClock(NowFunction now);
  static TimePoint Now();
  static std::chrono::seconds LocalOffset();
  static void SetLocalOffset(std::chrono::seconds offset);
  // A date-time for the given instant, viewed in the local zone.
  static DateTime FromUtc(TimePoint utc);
  // A date-time from local wall-clock fields (the local zone's offset applies).
  static DateTime FromLocal(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                            int second = 0);

  // Time stamps: whole seconds since 1970-01-01 00:00:00 UTC, truncated.
  static std::int64_t TimeStampNow();
  static std::int64_t DateTimeToTimeStamp(const DateTime& time);
  static DateTime TimeStampToDateTime(std::int64_t seconds);
  static DateTime ZeroTimeStampDateTime();

  // to − from, in seconds.
  static double CalculateTimeSpanDoubleValue(const DateTime& from, const DateTime& to);
  static float CalculateTimeSpanFloatValue(const DateTime& from, const DateTime& to);
  static std::int32_t CalculateTimeSpanIntValue(const DateTime& from, const DateTime& to);

  // Same local calendar year, month and day.
  static bool IsSameDay(const DateTime& a, const DateTime& b);

  // The invariant general date-and-time text, "MM/dd/yyyy HH:mm:ss" ("12/18/2026 00:00:00").
  static std::string FormatGeneralDateTime(std::chrono::sys_seconds time);
  // nullopt unless `text` is exactly that form with a real calendar date and time of day.
  static std::optional<std::chrono::sys_seconds> ParseGeneralDateTime(std::string_view text);

  // Splits t seconds into minutes, seconds, milliseconds; the split into minutes starts only
  // above 60 s. Returns the shared buffer `times_`, overwritten by every call.
  static const std::array<std::int32_t, 3>& GetGradingTime(float t);

  // |v| < 0.001.
  static bool FloatIsZero(float v);

  // Files.
  // Appends `bytes` to the file at `path`, creating its folders and the file when missing. The
  // file work runs on a worker thread; the task settles on the main thread (Engine::get().queue()).
  // The file is replaced atomically (old content + bytes go to a temporary that is renamed over
  // it), so a crash never leaves a torn cache file. The Engine must outlive the write.
  static engine::Task<engine::Unit> WriteByteToFile(std::string path, std::string bytes);
  static bool HasFile(const std::string& path);
  // Deletes the file; a missing file is not an error. Returns false (and logs) on failure.
  static bool DeleteFile(const std::string& path);

  // Random.
  // Reseeds the game's generator with an integer drawn from a freshly seeded system generator
  // over the whole 32-bit range.
  static void ResetRandomState();
  // Seeds the game's generator with a fixed value (tests, replays).
  static void SeedRandom(std::uint32_t seed);
  static std::mt19937& Random();
  // A float drawn uniformly from [lo, hi], both ends included.
  static float RandomRange(float lo, float hi);

 private:
  static std::array<std::int32_t, 3> times_;
};

// Float to int32 truncated towards zero, saturating at the int32 limits; NaN gives 0.
std::int32_t TruncToInt32(double v);

}  // namespace cadenza
