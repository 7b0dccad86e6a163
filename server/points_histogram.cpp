/*
 * Counts players by points value and finds a rank by walking the values until the running total
 * passes it.
 */
#include "server/points_histogram.hpp"

namespace cadenza::board {

void PointsHistogram::Add(int32_t points, int64_t count) {
  auto& n = counts_[points];
  n += count;
  players_ += count;
  if (n <= 0) counts_.erase(points);
}

int32_t PointsHistogram::PointsAt(int64_t rank) const {
  int64_t seen = 0;
  for (const auto& [points, n] : counts_) {
    seen += n;
    // With 2 players at 900 and 3 at 800, rank 2 gives 800.
    if (rank < seen) return points;
  }
  return 0;
}

std::vector<BoardRange> PointsHistogram::Ranges() const {
  return RangesFromRanks(players_, [this](int64_t rank) { return PointsAt(rank); });
}

}  // namespace cadenza::board
