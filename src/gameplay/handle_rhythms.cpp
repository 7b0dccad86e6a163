/*
 * Cuts a chart down to its opening entries for a preview.
 */
#include "src/gameplay/handle_rhythms.hpp"

namespace cadenza {

std::vector<Rhythm> HandleRhythms(const std::vector<Rhythm>& list) {
  std::vector<Rhythm> out;
  for (const Rhythm& r : list) {
    // Written as a negation so that a NaN time also ends the copy.
    if (!(r.time <= HandleRhythmsLimitMs)) break;
    out.push_back(r);
  }
  if (!out.empty() && (out.back().is(rhythm_kind::tag01) || out.back().is(rhythm_kind::tag03)))
    out.pop_back();
  return out;
}

}  // namespace cadenza
