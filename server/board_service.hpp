#pragma once
// The three billboard operations behind the framing (board_frame.hpp):
//   1 GetBillboardUpdateTime (no message)  → BillboardUpdateTime
//   2 GetBillboard (no message)            → BillboardData: All, Month and Week boards
//   3 SendUserInfo (UserInfo)              → empty payload once the write is stored
// "No message" is the code alone or the code and one 0x00 byte. Every failure is a state-1
// reply with a readable text. Writes are checked (write_rules.hpp), limited (rate_limiter.hpp),
// bound to their board key (board_key.hpp) and stamped with the time and periods they arrived in.
// Thread-safe; one access log line per request (the user id, never the address).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/board_snapshot.hpp"
#include "server/board_store.hpp"
#include "server/rate_limiter.hpp"
#include "server/write_rules.hpp"

namespace cadenza::board {

struct ServiceParts {
  BoardStore& store;
  BoardSnapshot& snapshot;
  const WriteRules& rules;
  RateLimiter& limiter;
  const BoardClock& clock;
  std::chrono::seconds retention;  // how long a past period's boards are kept
};

// A write stamped with `now` and its periods, as a store takes it.
PlayerWrite StampWrite(PlayerEntry entry, Seconds now, std::chrono::seconds retention, std::string keyHash);

class BoardService {
 public:
  using Reply = std::function<void(std::shared_ptr<const std::string> body)>;
  explicit BoardService(ServiceParts parts) : parts_(parts) {}

  // `boardKey`: the X-Board-Key header when present. `reply` runs once, on this thread for reads
  // and refusals and on a store thread for writes.
  void Handle(std::string_view body, const std::optional<std::string>& boardKey, const std::string& address,
              Reply reply);

 private:
  void SendUserInfo(std::string_view message, const std::optional<std::string>& boardKey,
                    const std::string& address, Reply reply);

  ServiceParts parts_;
};

}  // namespace cadenza::board
