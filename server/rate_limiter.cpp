/*
 * Grants or refuses writes from the last grant per user and a token bucket per address, each under
 * its shard's mutex. TakeUser records the grant at once, so a second write is refused while the
 * first is in flight. Release uses the returned Slot to undo that.
 */
#include "server/rate_limiter.hpp"

#include <algorithm>

namespace cadenza::board {

RateLimiter::Slot RateLimiter::TakeUser(const std::string& userId, Seconds now) {
  auto& shard = users_[ShardOf(userId)];
  std::lock_guard lock(shard.mutex);
  if (shard.map.size() >= kSweepAt)
    std::erase_if(shard.map, [&](const auto& e) { return now - e.second >= options_.userInterval; });
  auto [it, fresh] = shard.map.try_emplace(userId, now);
  if (fresh) return {true, Seconds{}};
  if (now - it->second < options_.userInterval) return {false, it->second};
  Slot slot{true, it->second};
  it->second = now;
  return slot;
}

void RateLimiter::Release(const std::string& userId, const Slot& slot) {
  if (!slot.granted) return;
  auto& shard = users_[ShardOf(userId)];
  std::lock_guard lock(shard.mutex);
  // A zero previous time means TakeUser created the entry, so undoing it removes the entry.
  if (slot.previous == Seconds{}) shard.map.erase(userId);
  else shard.map[userId] = slot.previous;
}

bool RateLimiter::TakeAddress(const std::string& address, Seconds now) {
  if (options_.addressRate <= 0) return true;
  auto& shard = addresses_[ShardOf(address)];
  std::lock_guard lock(shard.mutex);
  // 60 tokens at 2 per second take 30 seconds; an entry that old equals a fresh bucket and can be
  // dropped.
  const double fullAfter = options_.addressBurst / options_.addressRate;  // seconds to refill
  if (shard.map.size() >= kSweepAt)
    std::erase_if(shard.map, [&](const auto& e) { return (now - e.second.refilled).count() >= fullAfter; });
  auto [it, fresh] = shard.map.try_emplace(address, Bucket{options_.addressBurst, now});
  Bucket& b = it->second;
  // A clock that stands still or steps back adds no tokens.
  if (!fresh && now > b.refilled) {
    b.tokens = std::min(options_.addressBurst, b.tokens + options_.addressRate * static_cast<double>((now - b.refilled).count()));
    b.refilled = now;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace cadenza::board
