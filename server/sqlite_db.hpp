#pragma once
// A thin RAII layer over SQLite: a connection and prepared statements. Errors throw SqliteError
// with SQLite's message. A connection is used by one thread at a time.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cadenza::board {

class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqliteDb {
 public:
  SqliteDb(const std::string& path, bool readOnly);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  void Exec(const char* sql);
  int Changes() const;  // rows changed by the last statement
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(SqliteDb& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binding (1-based); the text is copied.
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, int64_t value);
  // True while a row is available; false when done. Reset() before reuse.
  bool Step();
  void Reset();

  int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  SqliteDb& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Makes WAL commits durable off the writer's thread: the writer commits without waiting for the
// disk (synchronous=NORMAL) and hands over what must wait for durability; one fdatasync of the WAL
// file then covers every commit made before it began, and their replies go out. So the writer
// runs the next group of writes while the disk is busy with the last one.
class WalSyncer {
 public:
  explicit WalSyncer(std::string walPath);
  ~WalSyncer();  // syncs and runs what is pending
  WalSyncer(const WalSyncer&) = delete;
  WalSyncer& operator=(const WalSyncer&) = delete;

  // Runs `then` on the syncer's thread once the commits made so far are on disk.
  void AfterSync(std::function<void()> then);

 private:
  void Loop();
  bool Sync();

  std::string walPath_;
  int fd_ = -1;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::function<void()>> pending_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace cadenza::board
