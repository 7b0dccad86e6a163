/*
 * Gathers helpers for time, random numbers and files. Times pair a UTC instant with a local
 * offset, and both the clock and the offset can be replaced, which makes results repeatable.
 * Random draws share one generator, so seeding it affects each later draw. File appends run on a
 * detached thread and report back through the engine's queue, so the engine must exist when one
 * starts and outlive it.
 */
#include "src/core/static_utlis.hpp"

#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/storage/atomic_file.hpp"

namespace cadenza {

namespace {

using namespace std::chrono;

StaticUtlis::NowFunction& clock_function() {
  static StaticUtlis::NowFunction now;
  return now;
}

// Optional, so that an offset of zero, which is plain UTC, differs from one not yet read.
std::optional<seconds>& local_offset_override() {
  static std::optional<seconds> offset;
  return offset;
}

seconds system_local_offset() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&t, &local)) return seconds{0};
  return seconds{local.tm_gmtoff};
}

std::mt19937& game_random() {
  static std::mt19937 rng{std::random_device{}()};
  return rng;
}

// Two appends to one path must not interleave their read-modify-replace.
std::mutex& file_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

std::array<std::int32_t, 3> StaticUtlis::times_{};

// Drops the fraction and clamps at both ends, because casting a double outside the int32 range is
// undefined. NaN gives 0.
std::int32_t TruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// floor rather than a truncating cast keeps times before 1970 on their own day: one second before
// the epoch is 31 December 1969, where truncation would give 1 January 1970.
year_month_day DateTime::date() const { return year_month_day{floor<days>(local())}; }

void StaticUtlis::SetClock(NowFunction now) { clock_function() = std::move(now); }

TimePoint StaticUtlis::Now() {
  // An empty function counts as no clock, so SetClock({}) brings the system time back.
  if (clock_function()) return clock_function()();
  return time_point_cast<microseconds>(system_clock::now());
}

// The system offset is read on the first call and kept, so later calls agree until SetLocalOffset
// replaces it.
seconds StaticUtlis::LocalOffset() {
  if (!local_offset_override()) local_offset_override() = system_local_offset();
  return *local_offset_override();
}

void StaticUtlis::SetLocalOffset(seconds offset) { local_offset_override() = offset; }

DateTime StaticUtlis::FromUtc(TimePoint utc) { return DateTime{utc, LocalOffset()}; }

DateTime StaticUtlis::FromLocal(int year, unsigned month, unsigned day, int hour, int minute,
                                int second) {
  const seconds offset = LocalOffset();
  const sys_days d{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  const TimePoint local_as_utc = d + hours{hour} + minutes{minute} + seconds{second};
  // Local time is UTC plus the offset, so the offset is taken off: 10:00 at an offset of 7200
  // seconds is stored as 08:00 UTC.
  return DateTime{local_as_utc - offset, offset};
}

std::int64_t StaticUtlis::TimeStampNow() { return DateTimeToTimeStamp(FromUtc(Now())); }

std::int64_t StaticUtlis::DateTimeToTimeStamp(const DateTime& time) {
  // duration_cast truncates towards zero, as the stamp's definition asks.
  return duration_cast<seconds>(time.utc.time_since_epoch()).count();
}

DateTime StaticUtlis::TimeStampToDateTime(std::int64_t secs) {
  return FromUtc(TimePoint{seconds{secs}});
}

DateTime StaticUtlis::ZeroTimeStampDateTime() { return TimeStampToDateTime(0); }

double StaticUtlis::CalculateTimeSpanDoubleValue(const DateTime& from, const DateTime& to) {
  return duration<double>(to.utc - from.utc).count();
}

float StaticUtlis::CalculateTimeSpanFloatValue(const DateTime& from, const DateTime& to) {
  return static_cast<float>(CalculateTimeSpanDoubleValue(from, to));
}

std::int32_t StaticUtlis::CalculateTimeSpanIntValue(const DateTime& from, const DateTime& to) {
  return TruncToInt32(CalculateTimeSpanDoubleValue(from, to));
}

// Each side's day is taken with its own offset, so the same instant can fall on different days.
bool StaticUtlis::IsSameDay(const DateTime& a, const DateTime& b) { return a.date() == b.date(); }

// Prints the time as given, with no offset applied, in the month-first layout that
// ParseGeneralDateTime reads.
std::string StaticUtlis::FormatGeneralDateTime(std::chrono::sys_seconds time) {
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day d{day};
  const std::chrono::hh_mm_ss<seconds> t{time - day};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()), static_cast<int>(d.year()), static_cast<int>(t.hours().count()),
                static_cast<int>(t.minutes().count()), static_cast<int>(t.seconds().count()));
  return buf;
}

namespace {
// Fixed-width unsigned field; false unless all `width` characters are digits.
bool Digits(std::string_view text, std::size_t at, std::size_t width, int& out) {
  if (at + width > text.size()) return false;
  // Needed because from_chars alone would accept '1x' as 1 and stop there, or take a minus sign.
  for (std::size_t i = at; i < at + width; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data() + at, text.data() + at + width, out);
  return true;
}
}  // namespace

std::optional<std::chrono::sys_seconds> StaticUtlis::ParseGeneralDateTime(std::string_view text) {
  // The length is tested first, so the fixed positions after it are inside the text.
  if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(text, 0, 2, month) || !Digits(text, 3, 2, day) || !Digits(text, 6, 4, year) ||
      !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second))
    return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::chrono::year_month_day d{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                      std::chrono::day{static_cast<unsigned>(day)}};
  // Refuses days the month lacks, such as 02/30, which the conversion below would roll over into
  // March.
  if (!d.ok()) return std::nullopt;
  return std::chrono::sys_days{d} + std::chrono::hours{hour} + std::chrono::minutes{minute} + seconds{second};
}

// Splits seconds into minutes, seconds and milliseconds: 125.5 gives 2 minutes, leaves 5.5, and so
// returns {2, 5, 500}. The result refers to one shared array that the next call overwrites, so
// copy it to keep it.
const std::array<std::int32_t, 3>& StaticUtlis::GetGradingTime(float t) {
  std::int32_t minute = 0;
  if (t > 60.0f) {
    minute = TruncToInt32(t) / 60;
    t = t - static_cast<float>(minute) * 60.0f;
  }
  const std::int32_t second = TruncToInt32(t);
  const std::int32_t millisecond = TruncToInt32(t * 1000.0f) % 1000;
  times_ = {minute, second, millisecond};
  return times_;
}

bool StaticUtlis::FloatIsZero(float v) { return std::fabs(v) < 0.001f; }

engine::Task<engine::Unit> StaticUtlis::WriteByteToFile(std::string path, std::string bytes) {
  engine::Promise<engine::Unit> promise;
  engine::MainThreadQueue& queue = engine::Engine::get().queue();
  std::thread([promise, &queue, path = std::move(path), bytes = std::move(bytes)]() mutable {
    std::string error;
    bool ok = false;
    {
      std::lock_guard lock(file_mutex());
      std::string content;
      std::error_code ec;
      // A file that exists but cannot be read fails the append; going on would replace its content
      // with the new bytes alone.
      if (std::filesystem::exists(path, ec) && !engine::read_file(path, content)) {
        error = "cannot read " + path;
      } else {
        content += bytes;
        ok = engine::write_file_atomic(path, content, &error);
      }
    }
    // Posted after the lock is released, and settled from the queue rather than on this thread.
    queue.post([promise, ok, error = std::move(error)] {
      if (ok)
        promise.resolve(engine::Unit{});
      else
        promise.reject(engine::Error{error, 0});
    });
  }).detach();
  return promise.task();
}

bool StaticUtlis::HasFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool StaticUtlis::DeleteFile(const std::string& path) {
  std::error_code ec;
  // Removing a path that does not exist sets no error, so that counts as success.
  std::filesystem::remove(path, ec);
  if (ec) {
    spdlog::error("DeleteFile {}: {}", path, ec.message());
    return false;
  }
  return true;
}

void StaticUtlis::ResetRandomState() {
  std::mt19937 fresh{std::random_device{}()};
  std::uniform_int_distribution<std::int32_t> whole(std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max());
  game_random().seed(static_cast<std::uint32_t>(whole(fresh)));
}

void StaticUtlis::SeedRandom(std::uint32_t seed) { game_random().seed(seed); }

std::mt19937& StaticUtlis::Random() { return game_random(); }

float StaticUtlis::RandomRange(float lo, float hi) {
  // 32 random bits over [0, 1] inclusive, so both ends can be drawn.
  const double u = static_cast<double>(game_random()()) / 4294967295.0;
  // Lo 1 and hi 3 give 1 for the lowest draw and 3 for the highest. Equal ends give that value but
  // still use up a draw.
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

}  // namespace cadenza
