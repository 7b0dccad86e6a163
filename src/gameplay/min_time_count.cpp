/*
 * Scans the chart once for its tempo, pairing each origin entry with the next entry that may serve
 * as a target and keeping the smallest gap above 1 ms.
 */
#include "src/gameplay/min_time_count.hpp"

#include <fmt/format.h>

#include "src/core/static_utlis.hpp"

namespace cadenza {

namespace {
bool skipped_as_target(const Rhythm& r) {
  return r.is(rhythm_kind::startHigh) || r.is(rhythm_kind::endHigh) || r.is(rhythm_kind::tag02);
}
}  // namespace

engine::Result<float> minTimeCount(const std::vector<Rhythm>& list) {
  const std::size_t n = list.size();
  if (n < 2)
    return engine::Error{fmt::format("minTimeCount needs two entries, the chart has {} (out of "
                                     "range)",
                                     n),
                         0};
  const float first_gap = list[1].time - list[0].time;
  // The loop accepts only gaps above 1 ms and no larger than m, so a smaller seed could never be
  // replaced.
  float m = first_gap >= 1.0f ? first_gap : NoGapMinTimeMs;

  std::size_t c = 0;
  while (c < n - 1) {
    std::size_t from = c;
    while (from < n && list[from].is(rhythm_kind::tag01)) ++from;
    // A chart ending in long-tile starts has no further origin.
    if (from >= n) break;
    std::size_t to = from + 1;
    while (to < n && skipped_as_target(list[to])) ++to;
    if (to >= n) break;
    const float g = list[to].time - list[from].time;
    if (!StaticUtlis::FloatIsZero(g) && g > 1.0f && g <= m) m = g;
    // Times 0, 500, 500, 750 of plain tiles give 500, 0 (ignored), then 250.
    c = to;
  }
  return m;
}

}  // namespace cadenza
