/*
 * Keeps players and period boards in one SQLite file, and counts of players by points in memory. A
 * single writer thread takes queued writes in batches, applies each batch in one transaction and
 * then answers it, through the syncer if there is one. Reads run on a second, read-only connection
 * under readMutex_. Both sides share the histograms under histogramMutex_, which the writer holds
 * over the commit and the matching update. Expired periods are deleted in portions between
 * batches.
 */
#include "server/sqlite_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "server/sqlite_db.hpp"

namespace cadenza::board {
namespace {

constexpr std::size_t kMaxBatch = 1024;
constexpr int kPruneChunk = 5000;  // period rows deleted per batch, so a prune never stalls writes

// players holds each user's latest write, and period_points one row per user and period. The two
// descending indexes match the ORDER BY clauses in Read, so the top rows can be read without
// sorting the board.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  user_id TEXT PRIMARY KEY, name TEXT NOT NULL, country TEXT NOT NULL, head TEXT NOT NULL,
  datetime TEXT NOT NULL, vip INTEGER NOT NULL, total INTEGER NOT NULL,
  week INTEGER NOT NULL, week_key TEXT NOT NULL, month INTEGER NOT NULL, month_key TEXT NOT NULL,
  key_hash TEXT NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS players_by_total ON players(total DESC, user_id DESC);
CREATE TABLE IF NOT EXISTS period_points(
  period TEXT NOT NULL, user_id TEXT NOT NULL, points INTEGER NOT NULL,
  PRIMARY KEY(period, user_id)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS period_by_points ON period_points(period, points DESC, user_id DESC);
CREATE TABLE IF NOT EXISTS periods(period TEXT PRIMARY KEY, expires INTEGER NOT NULL) WITHOUT ROWID;
)sql";

// EntryFromRow reads these by position, 0 to 10; Read appends the board's points as column 11.
constexpr const char* kPlayerColumns =
    "p.user_id, p.name, p.country, p.head, p.datetime, p.vip, p.total, p.week, p.week_key, p.month, p.month_key";

int64_t Unix(Seconds t) { return t.time_since_epoch().count(); }

PlayerEntry EntryFromRow(const Statement& row, const BoardQuery& query) {
  PlayerEntry e;
  e.userId = row.Text(0);
  e.userName = row.Text(1);
  e.country = row.Text(2);
  e.head = row.Text(3);
  e.datetime = row.Text(4);
  e.isVip = row.Int(5) != 0;
  e.totalPoint = static_cast<int32_t>(row.Int(6));
  // The players row keeps points only for the week and month last written, so points under another
  // key count as 0. On a period board column 11 then replaces the value, and a past board shows
  // its own points.
  e.weekPoint = row.Text(8) == query.current.week ? static_cast<int32_t>(row.Int(7)) : 0;
  e.monthPoint = row.Text(10) == query.current.month ? static_cast<int32_t>(row.Int(9)) : 0;
  if (query.kind == BoardKind::Week) e.weekPoint = static_cast<int32_t>(row.Int(11));
  if (query.kind == BoardKind::Month) e.monthPoint = static_cast<int32_t>(row.Int(11));
  return e;
}

// Opens the file for writing and makes the schema, before any statement is prepared.
struct WriterDb : SqliteDb {
  explicit WriterDb(const std::string& path) : SqliteDb(path, false) {
    Exec("PRAGMA journal_mode=WAL");
    // Commits do not wait for the disk here; with a full sync the WalSyncer makes them durable
    // before they are acknowledged.
    Exec("PRAGMA synchronous=NORMAL");
    // Each commit of a group dirties pages all over the board indexes: checkpoint (copy them back
    // to the database) every 32 MiB of WAL rather than every 4 MiB.
    Exec("PRAGMA wal_autocheckpoint=8192");
    Exec("PRAGMA cache_size=-65536");     // 64 MiB: the boards' index pages stay in memory
    Exec(kSchema);
  }
};

}  // namespace

// db is declared first because members are built in order and destroyed in reverse: the schema
// exists before the statements are prepared, and they are finalized before the connection closes.
struct SqliteStore::Writer {
  explicit Writer(const std::string& path) : db(path) {}
  WriterDb db;
  // IMMEDIATE takes the write lock at once, so a conflict shows here and not halfway through the
  // batch.
  Statement begin{db, "BEGIN IMMEDIATE"};
  Statement commit{db, "COMMIT"};
  Statement rollback{db, "ROLLBACK"};
  Statement find{db, "SELECT key_hash, total, week, week_key, month, month_key FROM players WHERE user_id = ?1"};
  // key_hash changes only while it is empty, so the first non-empty key stays bound to the user.
  Statement upsert{db,
                   "INSERT INTO players(user_id, name, country, head, datetime, vip, total, week, week_key,"
                   " month, month_key, key_hash) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"
                   " ON CONFLICT(user_id) DO UPDATE SET name = ?2, country = ?3, head = ?4, datetime = ?5,"
                   " vip = ?6, total = ?7, week = ?8, week_key = ?9, month = ?10, month_key = ?11,"
                   " key_hash = CASE WHEN key_hash = '' THEN ?12 ELSE key_hash END"};
  Statement period{db,
                   "INSERT INTO period_points(period, user_id, points) VALUES(?1, ?2, ?3)"
                   " ON CONFLICT(period, user_id) DO UPDATE SET points = ?3"};
  // max keeps a later write with an earlier expiry from shortening the period's life.
  Statement keep{db,
                 "INSERT INTO periods(period, expires) VALUES(?1, ?2)"
                 " ON CONFLICT(period) DO UPDATE SET expires = max(expires, ?2)"};
  Statement earliest{db, "SELECT min(expires) FROM periods"};
  Statement expired{db, "SELECT period FROM periods WHERE expires <= ?1"};
  // The inner SELECT carries the limit, because DELETE itself accepts LIMIT only in SQLite builds
  // with that option.
  Statement dropRows{db,
                     "DELETE FROM period_points WHERE period = ?1 AND user_id IN"
                     " (SELECT user_id FROM period_points WHERE period = ?1 LIMIT ?2)"};
  Statement dropPeriod{db, "DELETE FROM periods WHERE period = ?1"};
};

SqliteStore::SqliteStore(std::string path, const StoreOptions& options) : path_(std::move(path)) {
  // The histograms in memory are right only while this process is the file's one writer.
  ownerFd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (ownerFd_ < 0) throw std::runtime_error("sqlite store " + path_ + ": " + std::strerror(errno));
  // LOCK_NB makes a second process fail at once instead of waiting. The lock lasts as long as
  // ownerFd_ stays open.
  if (::flock(ownerFd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(ownerFd_);
    throw std::runtime_error("sqlite store " + path_ + " is in use by another cadenza-board process; stop it first");
  }
  try {
    // The writer comes first, since it creates the tables, which the read-only connection could
    // not do.
    writer_ = std::make_unique<Writer>(path_);
    if (options.sqliteFullSync) syncer_ = std::make_unique<WalSyncer>(path_ + "-wal");
    reader_ = std::make_unique<SqliteDb>(path_, true);
    reader_->Exec("PRAGMA query_only=1");
    reader_->Exec("PRAGMA cache_size=-65536");
    // min over an empty table still returns one row, holding NULL, which reads as 0. So a
    // nextExpiry_ of 0 means that no period is known.
    writer_->earliest.Step();
    nextExpiry_ = Seconds{std::chrono::seconds{writer_->earliest.Int(0)}};
    writer_->earliest.Reset();
  } catch (const SqliteError& e) {
    ::close(ownerFd_);
    throw std::runtime_error("sqlite store " + path_ + ": " + e.what());
  }
  thread_ = std::thread([this] { WriterLoop(); });
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueReady_.notify_one();
  // After the join no further batch can reach the syncer, so its destructor finds the complete
  // list of waiting answers.
  thread_.join();
  syncer_.reset();  // the last acknowledgements
  // Both connections close before ownerFd_ does, so no other process gets the lock while they are
  // open.
  writer_.reset();
  reader_.reset();
  ::close(ownerFd_);
}

void SqliteStore::Write(PlayerWrite write, WriteDone done) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back({std::move(write), std::move(done)});
  }
  queueReady_.notify_one();
}

void SqliteStore::WriterLoop() {
  std::vector<Pending> batch;
  for (;;) {
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const std::size_t n = std::min(queue_.size(), kMaxBatch);
      for (std::size_t i = 0; i < n; ++i) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    CommitBatch(batch);
    batch.clear();
  }
}

void SqliteStore::CommitBatch(std::vector<Pending>& batch) {
  std::vector<WriteOutcome> outcomes;
  std::vector<HistogramDelta> deltas;
  Writer& w = *writer_;
  try {
    Seconds latest{};
    for (auto& p : batch) latest = std::max(latest, p.write.arrived);
    // Time comes from the writes' arrival, not from a clock. Pruning runs before BEGIN, so its
    // deletes commit on their own and a rollback of the batch does not undo them.
    if (nextExpiry_.time_since_epoch().count() > 0 && latest >= nextExpiry_) PruneExpired(latest);
    w.begin.Step();
    w.begin.Reset();
    // A refused key is only an outcome and the transaction goes on; an SQL error throws and fails
    // the whole batch.
    for (auto& p : batch) outcomes.push_back(Apply(p.write, deltas));
    // Held from the commit until the deltas are in, so a reader that loads a histogram under this
    // lock sees both or neither. Taking it only now lets readers work while the batch is applied.
    std::lock_guard lock(histogramMutex_);
    w.commit.Step();
    w.commit.Reset();
    // A board not in memory needs no delta: a later load counts these rows from the tables.
    for (auto& d : deltas)
      if (auto it = histograms_.find(d.board); it != histograms_.end()) it->second.Add(d.points, d.count);
  } catch (const SqliteError& e) {
    spdlog::error("sqlite store: {} writes not stored: {}", batch.size(), e.what());
    try {
      w.rollback.Step();
    } catch (const SqliteError&) {
      // no transaction was open
    }
    w.rollback.Reset();
    outcomes.assign(batch.size(), WriteOutcome::StoreFailed);
    kept_.clear();  // the rolled-back keep-until rows are written again
  }
  std::vector<WriteDone> dones;
  for (auto& p : batch) dones.push_back(std::move(p.done));
  // The answers own their callbacks, because with a syncer they run on its thread, perhaps after
  // WriterLoop has cleared the batch for reuse.
  auto answer = [dones = std::move(dones), outcomes = std::move(outcomes)] {
    for (std::size_t i = 0; i < dones.size(); ++i) dones[i](outcomes[i]);
  };
  if (syncer_) syncer_->AfterSync(std::move(answer));
  else answer();
}

// Stores one write and appends the histogram changes it causes, which CommitBatch applies only
// after the commit. A user going from total 100 to 130 gives -1 at 100 and +1 at 130 on the
// all-time board, so the number of players stays the same. A second write by the same user in one
// batch finds the row of the first.
WriteOutcome SqliteStore::Apply(const PlayerWrite& write, std::vector<HistogramDelta>& deltas) {
  Writer& w = *writer_;
  const PlayerEntry& e = write.entry;
  w.find.Bind(1, e.userId);
  const bool existed = w.find.Step();
  if (existed) {
    const std::string bound = w.find.Text(0);
    // Once a key is bound, a write must bring the same one. The check comes before any change, so
    // a refused write leaves no rows or deltas.
    if (!bound.empty() && bound != write.keyHash) {
      w.find.Reset();
      return write.keyHash.empty() ? WriteOutcome::KeyRequired : WriteOutcome::KeyMismatch;
    }
    deltas.push_back({"", static_cast<int32_t>(w.find.Int(1)), -1});
    if (w.find.Text(3) == write.periods.week) deltas.push_back({write.periods.week, static_cast<int32_t>(w.find.Int(2)), -1});
    if (w.find.Text(5) == write.periods.month) deltas.push_back({write.periods.month, static_cast<int32_t>(w.find.Int(4)), -1});
  }
  w.find.Reset();
  w.upsert.Bind(1, e.userId).Bind(2, e.userName).Bind(3, e.country).Bind(4, e.head).Bind(5, e.datetime);
  w.upsert.Bind(6, int64_t{e.isVip}).Bind(7, e.totalPoint).Bind(8, e.weekPoint).Bind(9, write.periods.week);
  w.upsert.Bind(10, e.monthPoint).Bind(11, write.periods.month).Bind(12, write.keyHash);
  w.upsert.Step();
  w.upsert.Reset();
  const std::pair<const std::string*, std::pair<int32_t, Seconds>> periods[] = {
      {&write.periods.week, {e.weekPoint, write.weekExpiry}},
      {&write.periods.month, {e.monthPoint, write.monthExpiry}}};
  for (const auto& [key, value] : periods) {
    w.period.Bind(1, *key).Bind(2, e.userId).Bind(3, value.first);
    w.period.Step();
    w.period.Reset();
    // kept_ remembers the expiry written for each period, so the periods row is touched only when
    // the expiry moves later, not for every write.
    if (auto& kept = kept_[*key]; kept < value.second) {
      w.keep.Bind(1, *key).Bind(2, Unix(value.second));
      w.keep.Step();
      w.keep.Reset();
      kept = value.second;
    }
    if (nextExpiry_.time_since_epoch().count() == 0 || value.second < nextExpiry_) nextExpiry_ = value.second;
    deltas.push_back({*key, value.first, 1});
  }
  deltas.push_back({"", e.totalPoint, 1});
  return WriteOutcome::Stored;
}

// Deletes at most kPruneChunk rows a call. With expired periods of 3000 and 4000 rows, the first
// goes whole and leaves a budget of 2000; the second loses 2000 rows and the call returns.
// nextExpiry_ is then still in the past, so the next batch prunes again and removes the remaining
// 2000 rows and the period.
void SqliteStore::PruneExpired(Seconds now) {
  Writer& w = *writer_;
  std::vector<std::string> expired;
  w.expired.Bind(1, Unix(now));
  while (w.expired.Step()) expired.push_back(w.expired.Text(0));
  w.expired.Reset();
  int budget = kPruneChunk;
  for (const auto& period : expired) {
    w.dropRows.Bind(1, period).Bind(2, budget);
    w.dropRows.Step();
    w.dropRows.Reset();
    budget -= w.db.Changes();
    if (budget <= 0) return;  // the rest goes with the next batches
    w.dropPeriod.Bind(1, period);
    w.dropPeriod.Step();
    w.dropPeriod.Reset();
    spdlog::info("sqlite store: period {} is past its keeping time and was dropped", period);
    std::lock_guard lock(histogramMutex_);
    histograms_.erase(period);
    // Without this, a later write to the same period could skip adding its periods row again.
    kept_.erase(period);
  }
  w.earliest.Step();
  nextExpiry_ = Seconds{std::chrono::seconds{w.earliest.Int(0)}};
  w.earliest.Reset();
}

PointsHistogram SqliteStore::LoadHistogram(const std::string& board, BoardKind kind) {
  PointsHistogram h;
  if (kind == BoardKind::All) {
    Statement s(*reader_, "SELECT total, count(*) FROM players GROUP BY total");
    while (s.Step()) h.Add(static_cast<int32_t>(s.Int(0)), s.Int(1));
  } else {
    Statement s(*reader_, "SELECT points, count(*) FROM period_points WHERE period = ?1 GROUP BY points");
    s.Bind(1, board);
    while (s.Step()) h.Add(static_cast<int32_t>(s.Int(0)), s.Int(1));
  }
  return h;
}

// Loads a board at its first use, through the reader's connection, so callers need readMutex_ as
// well as histogramMutex_. The reference may be used only while the latter is held, as the writer
// updates and erases entries.
const PointsHistogram& SqliteStore::Histogram(const std::string& board, BoardKind kind) {
  auto it = histograms_.find(board);
  if (it == histograms_.end()) it = histograms_.emplace(board, LoadHistogram(board, kind)).first;
  return it->second;
}

BoardView SqliteStore::Read(const BoardQuery& query) {
  std::lock_guard readLock(readMutex_);
  BoardView view;
  const bool all = query.kind == BoardKind::All;
  const std::string board = all ? std::string() : query.period;
  try {
    if (all || board == query.current.week || board == query.current.month) {
      // Loaded while no commit can run, so the commits after it update it exactly once.
      std::lock_guard lock(histogramMutex_);
      const PointsHistogram& h = Histogram(board, query.kind);
      view.ranges = h.Ranges();
      view.players = h.Players();
    } else {
      // Other boards are counted afresh for each read and not cached.
      const PointsHistogram h = LoadHistogram(board, query.kind);
      view.ranges = h.Ranges();
      view.players = h.Players();
    }
    // Equal points are ordered by user id, descending, which is also how ZREVRANGE orders ties.
    // The constant 0 gives the all-time query a column 11 too.
    const std::string sql =
        all ? fmt::format("SELECT {}, 0 FROM players p ORDER BY p.total DESC, p.user_id DESC LIMIT ?1", kPlayerColumns)
            : fmt::format("SELECT {}, pp.points FROM period_points pp JOIN players p ON p.user_id = pp.user_id"
                          " WHERE pp.period = ?2 ORDER BY pp.points DESC, pp.user_id DESC LIMIT ?1",
                          kPlayerColumns);
    Statement rows(*reader_, sql.c_str());
    rows.Bind(1, static_cast<int64_t>(query.limit));
    if (!all) rows.Bind(2, board);
    while (rows.Step()) view.entries.push_back(EntryFromRow(rows, query));
  } catch (const SqliteError& e) {
    throw std::runtime_error(std::string("sqlite store read: ") + e.what());
  }
  return view;
}

}  // namespace cadenza::board
