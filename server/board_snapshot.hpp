#pragma once
// The replies to the two read operations, built from the store and kept in memory, so a read
// costs the same whatever the number of players. Rebuilt at most once per interval after a
// stored write, and at once when the week or month has changed. Thread-safe.
//
// An interval of 0 rebuilds before each write is acknowledged (tests, tiny deployments): a read
// after an acknowledged write always sees it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/board_clock.hpp"
#include "server/board_codec.hpp"
#include "server/board_store.hpp"

namespace cadenza::board {

struct Snapshot {
  std::string billboardReply;   // framed reply to GetBillboard
  std::string updateTimeReply;  // framed reply to GetBillboardUpdateTime
  Periods periods;              // the week and month the boards belong to
};

class BoardSnapshot {
 public:
  static constexpr std::size_t kBoardSize = 150;

  // Builds the first snapshot; throws when the store cannot be read.
  BoardSnapshot(BoardStore& store, const BoardClock& clock, std::chrono::milliseconds interval);
  ~BoardSnapshot();

  std::shared_ptr<const Snapshot> Current();
  void Changed();  // a write was stored

  // The three boards as stored now (export).
  static Boards ReadBoards(BoardStore& store, const Periods& periods, std::size_t limit);

 private:
  void Rebuild();
  void RebuildLocked();  // under rebuildMutex_
  void RefreshLoop();

  BoardStore& store_;
  const BoardClock& clock_;
  const std::chrono::milliseconds interval_;

  std::mutex rebuildMutex_;
  std::atomic<std::shared_ptr<const Snapshot>> current_;
  std::atomic<Seconds> validUntil_{};  // board clock time of the next period change

  std::mutex waitMutex_;
  std::condition_variable wake_;
  bool dirty_ = false;
  bool stopping_ = false;
  std::thread refresher_;
};

}  // namespace cadenza::board
