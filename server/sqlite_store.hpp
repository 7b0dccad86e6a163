#pragma once
// The embedded store: one SQLite file in WAL mode. `players` holds one row per player (the latest
// write and the bound key's hash), `period_points` one row per player and week or month, so a
// past period keeps its board after its players have moved on; `periods` says until when each
// period is kept. Every board is read through its own index.
//
// One writer thread commits the queued writes together (group commit); they are acknowledged
// once the commit is on disk (an fdatasync of the WAL on its own thread, so the next group is
// written meanwhile; with --sqlite-sync normal, once committed). Reads use a second connection. The percentile tables come from per-board
// points histograms kept in memory, loaded once and updated with each commit, so one process
// owns the file at a time (an exclusive flock; a second one is refused).
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "server/board_store.hpp"
#include "server/points_histogram.hpp"

namespace cadenza::board {

class SqliteDb;
class WalSyncer;

class SqliteStore final : public BoardStore {
 public:
  SqliteStore(std::string path, const StoreOptions& options);
  ~SqliteStore() override;  // commits what is queued first

  void Write(PlayerWrite write, WriteDone done) override;
  BoardView Read(const BoardQuery& query) override;
  std::string Describe() const override { return "sqlite:" + path_; }

 private:
  struct Pending {
    PlayerWrite write;
    WriteDone done;
  };
  struct Writer;  // the writer connection and its statements
  struct HistogramDelta {
    std::string board;  // "" for All, else the period key
    int32_t points;
    int64_t count;
  };

  void WriterLoop();
  void CommitBatch(std::vector<Pending>& batch);
  WriteOutcome Apply(const PlayerWrite& write, std::vector<HistogramDelta>& deltas);
  void PruneExpired(Seconds now);
  // Under histogramMutex_ and readMutex_: the cached histogram of `board`, loaded when missing.
  const PointsHistogram& Histogram(const std::string& board, BoardKind kind);
  PointsHistogram LoadHistogram(const std::string& board, BoardKind kind);

  std::string path_;
  int ownerFd_ = -1;  // holds an exclusive flock on the file for the store's life
  std::unique_ptr<Writer> writer_;
  std::unique_ptr<WalSyncer> syncer_;  // with a full sync: acknowledges after the fdatasync
  std::unique_ptr<SqliteDb> reader_;
  std::mutex readMutex_;

  std::mutex histogramMutex_;  // held across each commit and its histogram update
  std::map<std::string, PointsHistogram> histograms_;

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  Seconds nextExpiry_{};  // the earliest keep-until among stored periods (writer thread)
  std::map<std::string, Seconds> kept_;  // keep-until written per period this run (writer thread)
  std::thread thread_;
};

}  // namespace cadenza::board
