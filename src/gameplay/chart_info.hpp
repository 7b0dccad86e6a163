#pragma once
// Everything the tools print about one chart: its entries after parsing, its tempo and its
// maximum score for a given lane width and tile height.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/task.hpp"
#include "src/gameplay/rhythm.hpp"

namespace cadenza {

struct ChartInfo {
  std::vector<Rhythm> entries;
  float minTimeCount = 0.0f;  // ms
  float min_speed = 0.0f;     // units/s
  std::int32_t maxPoint = 0;
};

// Fails when the chart cannot be parsed or has no usable tempo; the error names the reason.
engine::Result<ChartInfo> AnalyseChart(std::string_view text, float sliderWidth,
                                       float sliderHeight);

}  // namespace cadenza
