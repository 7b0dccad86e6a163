/*
 * Supplies time, file and random-number helpers. Times are held as UTC with a local offset beside
 * them; the present comes from a replaceable clock and the offset from a replaceable setting, so a
 * caller can fix both. File appends run on a worker thread and report back through the engine's
 * main thread queue. RandomRange and Random() share one generator, so reseeding affects both.
 */
#include "src/shell_utils/static_utlis.hpp"

#include <spdlog/spdlog.h>

#include <cmath>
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

std::optional<seconds>& local_offset_override() {
  static std::optional<seconds> offset;
  return offset;
}

seconds system_local_offset() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  // tm_gmtoff counts seconds east of UTC, including any summer time in force now; 0 is used when
  // the conversion fails.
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

std::int32_t TruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// floor, unlike truncation, keeps times before 1970 on their own day: one second before local
// midnight of 1 January 1970 falls on 31 December 1969.
year_month_day DateTime::date() const { return year_month_day{floor<days>(local())}; }

void StaticUtlis::SetClock(NowFunction now) { clock_function() = std::move(now); }

TimePoint StaticUtlis::Now() {
  if (clock_function()) return clock_function()();
  return time_point_cast<microseconds>(system_clock::now());
}

seconds StaticUtlis::LocalOffset() {
  // The system is asked once; its answer goes into the slot SetLocalOffset writes, so later calls
  // return the same offset until that is called.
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
  // At an offset of +8 h, local 08:00 is stored as 00:00 UTC.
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

bool StaticUtlis::IsSameDay(const DateTime& a, const DateTime& b) { return a.date() == b.date(); }

// 75.5 gives {1, 15, 500}: 75 / 60 is 1 minute, leaving 15.5. The result refers to one shared
// array, so copy it before the next call overwrites it.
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
      // An existing file that cannot be read ends the append, because writing then would replace
      // its content with the new bytes alone.
      if (std::filesystem::exists(path, ec) && !engine::read_file(path, content)) {
        error = "cannot read " + path;
      } else {
        content += bytes;
        ok = engine::write_file_atomic(path, content, &error);
      }
    }
    // Posted after the lock is released; the promise is settled from the queue, not on the worker
    // thread.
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

// A missing file counts as deleted: remove sets no error for it, so true does not prove that a
// file was there.
bool StaticUtlis::DeleteFile(const std::string& path) {
  std::error_code ec;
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
  // Reseeding in place keeps references handed out by Random() valid.
  game_random().seed(static_cast<std::uint32_t>(whole(fresh)));
}

void StaticUtlis::SeedRandom(std::uint32_t seed) { game_random().seed(seed); }

std::mt19937& StaticUtlis::Random() { return game_random(); }

float StaticUtlis::RandomRange(float lo, float hi) {
  // 32 random bits over [0, 1] inclusive, so both ends can be drawn.
  const double u = static_cast<double>(game_random()()) / 4294967295.0;
  // For lo 2 and hi 4, the lowest draw gives 2 and the highest 4; the width is taken in double
  // before narrowing to float.
  return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

}  // namespace cadenza
