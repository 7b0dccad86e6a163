/*
 * Turns chart texts into a tempo report. Calculate fetches the songs one after another, setJson
 * times each text and leaves its results in members, and Calculate formats those members before
 * the next song overwrites them.
 */
#include "src/gameplay/calculate_speed.hpp"

#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>

#include "src/gameplay/json_read.hpp"
#include "src/gameplay/min_time_count.hpp"

namespace cadenza {

std::string FormatFloat(float v) {
  char buf[64];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc{}) return "nan";
  return std::string(buf, ptr);
}

engine::Result<float> CalculateSpeed::minTimeCount(const std::vector<Rhythm>& list) {
  return cadenza::minTimeCount(list);
}

engine::Result<engine::Unit> CalculateSpeed::setJson(const std::string& text) {
  JsonRead reader;
  auto parsed = reader.ParseENJsonToObj(text);
  if (!parsed) return parsed.error();
  rhythms = std::move(reader.rhythms);
  auto m = minTimeCount(rhythms);
  if (!m) return m.error();
  minTime = m.value() / 1000.0f;
  // The smallest gap sets the time in which one sliderHeight is covered: 250 ms is 0.25 s, and 540
  // / 0.25 gives 2160 units/s.
  min_speed = sliderHeight / minTime;
  // A zero gap divides to infinity and is rejected here.
  if (!std::isfinite(min_speed) || min_speed <= 0.0f)
    return engine::Error{"chart times give no usable tempo (minTime " + FormatFloat(minTime) +
                             " s)",
                         0};
  return engine::Unit{};
}

engine::Task<engine::Unit> CalculateSpeed::Calculate(std::vector<Song> songs) {
  for (Song& song : songs) {
    musicId = song.musicId;
    engine::Result<std::string> text = co_await song.fetch();
    // A failed fetch takes the same error path as a failed parse, so it costs one line and the
    // loop goes on.
    engine::Result<engine::Unit> timed =
        text ? setJson(text.value()) : engine::Result<engine::Unit>(text.error());
    if (timed) {
      str += musicId + "    " + FormatFloat(min_speed) + "  " + FormatFloat(minTime * 1000.0f) +
             "\n";
    } else {
      str += musicId + "    error: " + timed.error().message + "\n";
    }
  }
  spdlog::info("{}", str);
  co_return engine::Unit{};
}

}  // namespace cadenza
