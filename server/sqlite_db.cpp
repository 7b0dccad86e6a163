/*
 * Wraps a SQLite connection and its prepared statements, and runs callbacks after a sync of the
 * write-ahead log. A statement goes through Bind, Step and Reset; it works on its connection's
 * handle, so it must be destroyed before the connection. WalSyncer's own thread takes the
 * callbacks from a list that it shares with the callers under a mutex.
 */
#include "server/sqlite_db.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <spdlog/spdlog.h>

namespace cadenza::board {

SqliteDb::SqliteDb(const std::string& path, bool readOnly) {
  const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // NOMUTEX turns off SQLite's own locking of the connection, which is why two threads must not
  // use it at once.
  if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle. It must be closed here, because the destructor
    // does not run when the constructor throws.
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw SqliteError("cannot open " + path + ": " + message);
  }
  sqlite3_busy_timeout(db_, 10000);
}

SqliteDb::~SqliteDb() { sqlite3_close(db_); }

void SqliteDb::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw SqliteError(message);
  }
}

int SqliteDb::Changes() const { return sqlite3_changes(db_); }

Statement::Statement(SqliteDb& db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
    throw SqliteError(std::string(sqlite3_errmsg(db.handle())) + " in: " + sql);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message is read before the reset, as a later SQLite call may replace it. The reset leaves
  // the statement ready for use after the throw.
  std::string message = sqlite3_errmsg(db_.handle());
  sqlite3_reset(stmt_);
  throw SqliteError(message);
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  // A reset alone keeps the bound values; clearing them makes a parameter that is not bound again
  // NULL.
  sqlite3_clear_bindings(stmt_);
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // A NULL column becomes empty text.
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

WalSyncer::WalSyncer(std::string walPath) : walPath_(std::move(walPath)) {
  thread_ = std::thread([this] { Loop(); });
}

WalSyncer::~WalSyncer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

void WalSyncer::AfterSync(std::function<void()> then) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(then));
  }
  ready_.notify_one();
}

bool WalSyncer::Sync() {
  // The WAL exists once the first commit is made, and keeps its identity while the database is
  // open (it is rewritten from the start after a checkpoint, never replaced).
  if (fd_ < 0) fd_ = ::open(walPath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ >= 0 && ::fdatasync(fd_) == 0) return true;
  spdlog::error("cannot sync {}: {}; syncing every file system", walPath_, std::strerror(errno));
  ::sync();
  return false;
}

void WalSyncer::Loop() {
  std::vector<std::function<void()>> ready;
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) return;
    // Takes the whole list and syncs unlocked, so AfterSync does not wait for the disk. Callbacks
    // added during the sync wait for the next one, since this one may not cover their commits.
    ready.swap(pending_);
    lock.unlock();
    Sync();
    for (auto& then : ready) then();
    ready.clear();
    lock.lock();
  }
}

}  // namespace cadenza::board
