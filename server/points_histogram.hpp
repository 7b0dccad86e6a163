#pragma once
// How many players of one board hold each points value. The embedded store keeps one per current
// board, so the percentile table costs the number of distinct values, not of players.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "server/board_store.hpp"

namespace cadenza::board {

class PointsHistogram {
 public:
  void Add(int32_t points, int64_t count);  // count may be negative; empty values are dropped
  int64_t Players() const { return players_; }
  // The points of the player at 0-based `rank` (best first); 0 past the end.
  int32_t PointsAt(int64_t rank) const;
  std::vector<BoardRange> Ranges() const;

 private:
  std::map<int32_t, int64_t, std::greater<>> counts_;
  int64_t players_ = 0;
};

}  // namespace cadenza::board
