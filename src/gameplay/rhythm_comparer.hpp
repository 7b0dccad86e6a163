#pragma once
// Orders chart entries by time, ascending; a NaN time orders before every number and equal to
// another NaN, so the order stays total and sorting never misbehaves.
#include "src/gameplay/rhythm.hpp"

namespace cadenza {

class RhythmComparer {
 public:
  // < 0 when x is before y, 0 when equal, > 0 when after.
  int Compare(const Rhythm& x, const Rhythm& y) const;
  // Strict-weak-ordering adapter for std::sort / std::stable_sort.
  bool operator()(const Rhythm& x, const Rhythm& y) const { return Compare(x, y) < 0; }
};

}  // namespace cadenza
