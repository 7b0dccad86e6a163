#pragma once
// Write limits: one stored write per user id per interval, and a token bucket per client address
// (so one address cannot flood the store with new ids). Times come from the board clock.
// Thread-safe; the maps are sharded and forget entries that no longer limit anything.
#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/board_clock.hpp"

namespace cadenza::board {

struct RateOptions {
  std::chrono::seconds userInterval{60};
  double addressRate = 2.0;    // writes per second refilled per address; 0: no address limit
  double addressBurst = 60.0;  // bucket size
};

class RateLimiter {
 public:
  explicit RateLimiter(RateOptions options) : options_(options) {}

  // Takes the user's write slot: false while an earlier write is younger than the interval (or
  // still in flight). A write that is then not stored gives the slot back with Release.
  struct Slot {
    bool granted = false;
    Seconds previous{};
  };
  Slot TakeUser(const std::string& userId, Seconds now);
  void Release(const std::string& userId, const Slot& slot);

  // One token from the address's bucket; false when it is empty.
  bool TakeAddress(const std::string& address, Seconds now);

 private:
  struct Bucket {
    double tokens = 0;
    Seconds refilled{};
  };
  template <class Value>
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Value> map;
  };
  static constexpr std::size_t kShards = 16;
  static constexpr std::size_t kSweepAt = 1 << 16;  // entries in a shard before old ones are swept
  static std::size_t ShardOf(const std::string& key) { return std::hash<std::string>{}(key) % kShards; }

  RateOptions options_;
  std::array<Shard<Seconds>, kShards> users_;
  std::array<Shard<Bucket>, kShards> addresses_;
};

}  // namespace cadenza::board
