/*
 * Picks the store implementation from the prefix of its spec and computes the percentile table
 * from a player count and a rank lookup.
 */
#include "server/board_store.hpp"

#include <algorithm>
#include <stdexcept>

#include "server/redis_store.hpp"
#include "server/sqlite_store.hpp"

namespace cadenza::board {

std::unique_ptr<BoardStore> OpenStore(std::string_view spec, const StoreOptions& options) {
  if (spec.starts_with("sqlite:")) {
    auto path = spec.substr(7);
    if (path.empty()) throw std::runtime_error("store 'sqlite:' needs a file path, as in sqlite:board.db");
    return std::make_unique<SqliteStore>(std::string(path), options);
  }
  if (spec.starts_with("redis://")) return std::make_unique<RedisStore>(std::string(spec), options);
  throw std::runtime_error("unknown store '" + std::string(spec) + "': use sqlite:PATH or redis://HOST:PORT");
}

std::vector<int64_t> RangeRanks(int64_t players) {
  std::vector<int64_t> ranks;
  if (players <= 0) return ranks;
  // Integer division rounds down, and the cap keeps 100 % on the last player: 25 players give
  // ranks 2, 5, 7 and so on up to 24, not 25.
  for (std::size_t step = 0; step < 10; ++step)
    ranks.push_back(std::min<int64_t>(players - 1, players * RangePercent(step) / 100));
  return ranks;
}

int32_t RangePercent(std::size_t step) { return static_cast<int32_t>(10 * (step + 1)); }

std::vector<BoardRange> RangesFromRanks(int64_t players, const std::function<int32_t(int64_t)>& pointsAt) {
  std::vector<BoardRange> ranges;
  const auto ranks = RangeRanks(players);
  // Small boards repeat ranks, so one player may fill several steps; an empty board has no ranks
  // and pointsAt is not called.
  for (std::size_t i = 0; i < ranks.size(); ++i) ranges.push_back({pointsAt(ranks[i]), RangePercent(i)});
  return ranges;
}

}  // namespace cadenza::board
