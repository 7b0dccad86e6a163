// Note charts come from the content server and the download cache: any bytes must give either a
// chart or an error, never a crash, and a parsed chart must keep the invariants play relies on.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/gameplay/chart_info.hpp"
#include "src/gameplay/handle_rhythms.hpp"
#include "src/gameplay/json_read.hpp"
#include "src/gameplay/lane_picker.hpp"
#include "src/gameplay/max_point.hpp"
#include "src/gameplay/min_time_count.hpp"
#include "src/gameplay/rhythm_comparer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cadenza::JsonRead reader;
  auto parsed = reader.ParseENJsonToObj(text);
  if (!parsed) {
    if (!reader.rhythms.empty() || parsed.error().message.empty()) __builtin_trap();
    return 0;
  }
  const auto& list = reader.rhythms;
  for (const auto& r : list)
    if (!std::isfinite(r.time)) __builtin_trap();

  const auto opening = cadenza::HandleRhythms(list);
  if (opening.size() > list.size() || !std::equal(opening.begin(), opening.end(), list.begin()))
    __builtin_trap();

  auto m = cadenza::minTimeCount(list);
  if (m.ok() != (list.size() >= 2)) __builtin_trap();
  if (m && !(m.value() > 1.0f || m.value() == list[1].time - list[0].time)) __builtin_trap();

  auto info = cadenza::AnalyseChart(text, 270.0f, 540.0f);
  if (info && !(info.value().min_speed > 0.0f)) __builtin_trap();
  cadenza::CalCulateMaxPoint(list, 270.0f, info ? info.value().min_speed : 0.0f);

  // Sorting with the comparer must be well-defined on any times.
  auto sorted = list;
  std::stable_sort(sorted.begin(), sorted.end(), cadenza::RhythmComparer{});

  // Walk the lanes through the chart with a fixed draw sequence.
  std::uint32_t state = 1;
  cadenza::LanePicker picker([&](float lo, float hi) {
    state = state * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
  });
  picker.calculatingRaceline(1080.0f, 2340.0f, 270.0f);
  int previous = picker.raceLineIndex;
  for (const auto& r : list) {
    const bool pair = r.is(cadenza::rhythm_kind::heavy) || r.is(cadenza::rhythm_kind::tag03);
    picker.CalculatePos(pair);
    if (picker.raceLineIndex < 0 || picker.raceLineIndex > 3) __builtin_trap();
    if (!pair && std::abs(picker.raceLineIndex - previous) != 1) __builtin_trap();
    previous = picker.raceLineIndex;
  }
  return 0;
}
