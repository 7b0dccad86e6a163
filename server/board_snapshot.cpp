/*
 * Keeps ready-framed replies in memory and swaps in a new set when the boards change. Writes only
 * set a flag, unless the interval is 0; a background thread collects them and rebuilds from the
 * store. Readers load the current pointer and rebuild themselves only once the period has run out.
 * rebuildMutex_ lets one rebuild run at a time, while waitMutex_ guards the flags.
 */
#include "server/board_snapshot.hpp"

#include <spdlog/spdlog.h>

#include "server/board_codec.hpp"
#include "server/board_frame.hpp"

namespace cadenza::board {

BoardSnapshot::BoardSnapshot(BoardStore& store, const BoardClock& clock, std::chrono::milliseconds interval)
    : store_(store), clock_(clock), interval_(interval) {
  Rebuild();
  // Rebuild catches store errors itself, so a failed first build shows only as a null snapshot.
  if (!current_.load()) throw std::runtime_error("the boards cannot be read from " + store.Describe());
  refresher_ = std::thread([this] { RefreshLoop(); });
}

BoardSnapshot::~BoardSnapshot() {
  {
    // Set under the lock so the refresher cannot miss it between testing its condition and going
    // to sleep.
    std::lock_guard lock(waitMutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  refresher_.join();
}

Boards BoardSnapshot::ReadBoards(BoardStore& store, const Periods& periods, std::size_t limit) {
  Boards boards;
  boards.all = store.Read({BoardKind::All, "", periods, limit});
  boards.week = store.Read({BoardKind::Week, periods.week, periods, limit});
  boards.month = store.Read({BoardKind::Month, periods.month, periods, limit});
  return boards;
}

void BoardSnapshot::Rebuild() {
  std::lock_guard lock(rebuildMutex_);
  RebuildLocked();
}

void BoardSnapshot::RebuildLocked() {
  const Seconds now = clock_.Now();
  const Periods periods = Periods::At(now);
  try {
    const Boards boards = ReadBoards(store_, periods, kBoardSize);
    const std::string time = FormatDateTime(now);
    auto next = std::make_shared<Snapshot>();
    next->billboardReply = FrameReply(0, SerializeBillboardData(boards, time));
    next->updateTimeReply = FrameReply(0, SerializeUpdateTime(time));
    next->periods = periods;
    // Published before the new deadline. In the other order a reader could pass the deadline check
    // and still get last period's boards.
    current_.store(std::move(next));
    validUntil_.store(periods.NextChange());
  } catch (const std::exception& e) {
    spdlog::error("boards not rebuilt, the last ones stay: {}", e.what());
    // Once the period is over, the next try is put off by one second, so reads get the old boards
    // instead of each querying a failing store.
    if (now >= validUntil_.load()) validUntil_.store(now + std::chrono::seconds(1));  // retried then
  }
}

std::shared_ptr<const Snapshot> BoardSnapshot::Current() {
  if (clock_.Now() >= validUntil_.load()) {
    // The first reads of a new week or month wait for its boards.
    std::lock_guard lock(rebuildMutex_);
    // Tested again under the lock: readers that queued behind the first find the boards already
    // rebuilt.
    if (clock_.Now() >= validUntil_.load()) RebuildLocked();
  }
  return current_.load();
}

void BoardSnapshot::Changed() {
  if (interval_.count() == 0) {
    Rebuild();
    return;
  }
  {
    std::lock_guard lock(waitMutex_);
    if (dirty_) return;  // the refresher already knows
    dirty_ = true;
  }
  wake_.notify_one();
}

void BoardSnapshot::RefreshLoop() {
  auto lastBuild = std::chrono::steady_clock::now();
  std::unique_lock lock(waitMutex_);
  while (!stopping_) {
    // Wake at least once a second so a period change is built before a read needs it.
    wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_ || dirty_; });
    if (stopping_) return;
    const auto due = lastBuild + interval_;
    if (dirty_ && std::chrono::steady_clock::now() < due) {
      // Further writes do not cut this wait short. With a 1000 ms interval and a build 300 ms ago,
      // it lasts up to 700 ms.
      wake_.wait_until(lock, due, [this] { return stopping_; });
      if (stopping_) return;
    }
    const bool periodChanged = clock_.Now() >= validUntil_.load();
    if (!dirty_ && !periodChanged) continue;
    // Cleared before the rebuild, so a write stored during it sets the flag again and gets
    // another; clearing afterwards would lose that write.
    dirty_ = false;
    lock.unlock();
    Rebuild();
    lastBuild = std::chrono::steady_clock::now();
    lock.lock();
  }
}

}  // namespace cadenza::board
