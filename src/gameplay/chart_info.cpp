/*
 * Runs one chart through parsing, minTimeCount, TempoValues and CalCulateMaxPoint in that order,
 * as the later steps need the earlier results; the first failure is returned and no partial
 * ChartInfo gets out.
 */
#include "src/gameplay/chart_info.hpp"

#include "src/gameplay/json_read.hpp"
#include "src/gameplay/max_point.hpp"
#include "src/gameplay/min_time_count.hpp"
#include "src/gameplay/play_geometry.hpp"

namespace cadenza {

engine::Result<ChartInfo> AnalyseChart(std::string_view text, float sliderWidth,
                                       float sliderHeight) {
  JsonRead reader;
  auto parsed = reader.ParseENJsonToObj(text);
  if (!parsed) return parsed.error();
  ChartInfo info;
  info.entries = std::move(reader.rhythms);
  auto m = minTimeCount(info.entries);
  if (!m) return m.error();
  info.minTimeCount = m.value();
  const TempoValues tempo = TempoValues::From(info.minTimeCount, sliderWidth, sliderHeight, 0.0f);
  // Checked before the score is worked out, since CalCulateMaxPoint takes min_speed as an input.
  if (!tempo.playable())
    return engine::Error{"chart times give no usable tempo (smallest gap " +
                             std::to_string(info.minTimeCount) + " ms)",
                         0};
  info.min_speed = tempo.min_speed;
  info.maxPoint = CalCulateMaxPoint(info.entries, sliderWidth, info.min_speed);
  return info;
}

}  // namespace cadenza
