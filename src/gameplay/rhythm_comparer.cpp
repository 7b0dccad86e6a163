/*
 * Compares by time alone, in three-way form, so entries of different kinds at the same moment
 * count as equal.
 */
#include "src/gameplay/rhythm_comparer.hpp"

#include <cmath>

namespace cadenza {

int RhythmComparer::Compare(const Rhythm& x, const Rhythm& y) const {
  const bool xn = std::isnan(x.time);
  const bool yn = std::isnan(y.time);
  if (xn || yn) return xn == yn ? 0 : (xn ? -1 : 1);
  if (x.time < y.time) return -1;
  if (x.time > y.time) return 1;
  return 0;
}

}  // namespace cadenza
