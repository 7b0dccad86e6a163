#pragma once
// The plain key-value preference store: texts and integers (a bool is the integer 1 or 0) in one
// SQLite database file. Every read passes the caller's default, returned when the key is absent
// or holds the other type.
//
// Durability: every write is its own committed transaction (WAL, synchronous=FULL), so a value
// whose setter has returned survives the process being killed at any moment. save() is therefore
// never needed for durability; it folds the write-ahead log into the main file (a checkpoint),
// which is what the game's "save the store" points are for.
//
// A database file that is not readable (not SQLite, torn header) is moved aside to
// "<file>.corrupt-<n>" (never deleted) and a fresh store is started; if no file can be opened
// at all the store runs in memory. Both are logged. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefStore {
 public:
  // Never null; see the header comment for unreadable files.
  static std::unique_ptr<PrefStore> open(const std::filesystem::path& file);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // Typed reads, each with the caller's default.
  std::string get_string(std::string_view key, std::string_view def = {}) const;
  int get_int(std::string_view key, int def = 0) const;
  bool get_bool(std::string_view key, bool def = false) const;  // non-zero integer is true

  // Writes (each commits). A failed write is logged and returns false.
  bool set_string(std::string_view key, std::string_view value);
  bool set_int(std::string_view key, int value);
  bool set_bool(std::string_view key, bool value) { return set_int(key, value ? 1 : 0); }

  // The text under `key` (empty when it holds an integer); nullopt when absent. One lookup.
  std::optional<std::string> find_string(std::string_view key) const;

  // Reads of many keys at once: one pass over the store instead of one query per key, for
  // callers that read hundreds or thousands of values in one go. Entry i answers keys[i]:
  // nullopt when absent (or of an unknown form); the typed views follow the single reads' rules.
  struct Value {
    bool is_integer = false;
    std::int64_t integer = 0;
    std::string text;
    int as_int(int def) const;
    bool as_bool(bool def) const { return is_integer ? integer != 0 : def; }
  };
  std::vector<std::optional<Value>> get_many(const std::vector<std::string>& keys) const;

  // Keys.
  bool has_key(std::string_view key) const;
  void delete_key(std::string_view key);
  void delete_all();

  // Folds the write-ahead log into the database file.
  void save();

  // Groups writes into one transaction (one disk sync instead of one per write), for screens
  // that book many values at once. The writes are committed together when the outermost Batch
  // ends; a crash before that loses the whole group, never part of it. Reads inside see them.
  class Batch {
   public:
    explicit Batch(PrefStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PrefStore& store_;
  };

  const std::filesystem::path& file() const { return file_; }
  bool in_memory() const { return in_memory_; }

 private:
  PrefStore() = default;
  bool open_file(const std::filesystem::path& file);
  bool prepare();
  enum class Kind : int { Text = 0, Integer = 1 };
  // The stored kind and its value; nullopt when absent.
  struct Stored {
    Kind kind;
    std::string text;
    std::int64_t integer = 0;
  };
  std::optional<Stored> load(std::string_view key) const;
  bool put(std::string_view key, Kind kind, std::string_view text, std::int64_t integer);
  // get_many's two ways over the scan: the rows in a map, or the keys in a map.
  void match_rows_map(const std::vector<std::string>& keys, std::vector<std::optional<Value>>& out) const;
  void match_keys_map(const std::vector<std::string>& keys, std::vector<std::optional<Value>>& out) const;

  std::filesystem::path file_;
  bool in_memory_ = false;
  int batch_depth_ = 0;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
};

}  // namespace engine
