#pragma once
// The stores behind the board server: one small interface, an embedded SQLite store and a Redis
// store (single node or cluster). A store keeps one record per player (the latest write), the
// all-time board and one board per week and per month, each write stamped with the periods it
// arrived in. Stores are thread-safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/periods.hpp"

namespace cadenza::board {

// One player as the boards show it (the fields of a board entry).
struct PlayerEntry {
  std::string userId;
  std::string userName;
  int32_t totalPoint = 0;
  int32_t monthPoint = 0;
  int32_t weekPoint = 0;
  std::string datetime;  // the date the write arrived, "YYYY-MM-DD"
  std::string country;
  std::string head;
  bool isVip = false;
};

struct PlayerWrite {
  PlayerEntry entry;
  Periods periods;      // the periods the write arrived in
  std::string keyHash;  // hash of the writer's board key; empty when it sent none
  Seconds arrived;      // board clock at arrival
  Seconds weekExpiry;   // when the period boards stop being kept
  Seconds monthExpiry;
};

enum class WriteOutcome {
  Stored,
  KeyRequired,  // the id is bound to a key and the write carried none
  KeyMismatch,  // the id is bound to another key
  StoreFailed,  // not stored (the store could not be reached or refused the write)
};

enum class BoardKind { All, Week, Month };

struct BoardQuery {
  BoardKind kind = BoardKind::All;
  std::string period;     // the week or month key; unused for All
  Periods current;        // period fields of an entry stamped with other periods read as 0
  std::size_t limit = 150;
};

// A points threshold and the share of the board's players at or above it.
struct BoardRange {
  int32_t point = 0;
  int32_t percent = 0;
};

struct BoardView {
  std::vector<PlayerEntry> entries;  // best first; ties by user id, descending
  std::vector<BoardRange> ranges;    // 10 %, 20 %, ... 100 %; empty for an empty board
  int64_t players = 0;
};

class BoardStore {
 public:
  using WriteDone = std::function<void(WriteOutcome)>;
  virtual ~BoardStore() = default;

  // Stores the write, or refuses it on a key mismatch. `done` runs on a store thread once the
  // write is durable (or has failed); writes queued together are committed together.
  virtual void Write(PlayerWrite write, WriteDone done) = 0;
  // Blocking; any thread.
  virtual BoardView Read(const BoardQuery& query) = 0;
  // "sqlite:/path/board.db" or "redis://127.0.0.1:6379"
  virtual std::string Describe() const = 0;
};

struct StoreOptions {
  int redisWorkers = 4;            // threads writing to Redis, each with its own connections
  bool sqliteFullSync = true;      // fsync every commit (power loss), not only on checkpoints
};

// Opens the store named by `spec` ("sqlite:PATH" or "redis://HOST:PORT"); throws
// std::runtime_error with a readable message when it cannot.
std::unique_ptr<BoardStore> OpenStore(std::string_view spec, const StoreOptions& options);

// The percentile table of a board of `players` players: for each 10 % step, the points of the
// player at that share of the board, best first (0-based ranks; the last player for 100 %).
std::vector<int64_t> RangeRanks(int64_t players);
int32_t RangePercent(std::size_t step);  // 10, 20, ... 100
std::vector<BoardRange> RangesFromRanks(int64_t players, const std::function<int32_t(int64_t rank)>& pointsAt);

}  // namespace cadenza::board
