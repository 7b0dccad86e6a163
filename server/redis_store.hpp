#pragma once
// The Redis store (Redis 7, single node or cluster). Keys:
//   player:{<user id>}       hash: the latest write and the bound key's hash
//   board:all                sorted set, user id → all-time points
//   board:week:{2026-W52}    sorted set per week, expiring after the keeping time
//   board:month:{2026-12}    sorted set per month, likewise
// The hash tags keep each board in one slot and spread the players over the cluster.
//
// A write is one Lua script. On a single node the script also updates the three boards, so a
// write is all or nothing. In a cluster the boards live in other slots than the player: the script
// checks the key and stores the player, then the boards are updated; the write is acknowledged
// only when both steps succeeded, and a failure between them is mended by the client's next
// write (every step sets values, so repeating it is harmless).
//
// Worker threads each hold their own connections and pipeline the writes queued meanwhile.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/board_store.hpp"

namespace cadenza::board {

class RedisRouter;

class RedisStore final : public BoardStore {
 public:
  // `url`: "redis://HOST:PORT". Throws std::runtime_error when Redis cannot be reached.
  RedisStore(std::string url, const StoreOptions& options);
  ~RedisStore() override;  // writes what is queued first

  void Write(PlayerWrite write, WriteDone done) override;
  BoardView Read(const BoardQuery& query) override;
  std::string Describe() const override { return url_; }

  static std::string PlayerKey(std::string_view userId);
  static std::string BoardKey(BoardKind kind, std::string_view period);

 private:
  struct Pending {
    PlayerWrite write;
    WriteDone done;
  };
  void WorkerLoop(RedisRouter& router);
  void WriteBatch(RedisRouter& router, std::vector<Pending>& batch);
  std::vector<WriteOutcome> StorePlayers(RedisRouter& router, std::vector<Pending>& batch, bool withBoards);
  bool StoreBoards(RedisRouter& router, const std::vector<Pending>& batch, const std::vector<WriteOutcome>& outcomes);

  std::string url_;
  std::string scriptSha_;
  std::mutex readMutex_;
  std::unique_ptr<RedisRouter> reader_;

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<RedisRouter>> routers_;
  std::vector<std::thread> workers_;
};

}  // namespace cadenza::board
