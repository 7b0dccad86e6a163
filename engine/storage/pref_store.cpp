/*
 * Stores typed preferences as rows of one SQLite table, through five statements prepared once and
 * reused. Opening tries the file, then a fresh file after moving a bad one aside, then memory.
 * Single reads go through load() and writes through put(), while get_many() scans the whole table
 * once and matches rows to keys by hash. The statements are shared state: each use resets them,
 * and a new use must not begin while another is still stepping the same statement. Batch counts
 * nesting in the store, and only the outermost one opens and ends a transaction.
 */
#include "engine/storage/pref_store.hpp"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <limits>
#include <unordered_map>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

bool exec(sqlite3* db, const char* sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    spdlog::warn("prefs: '{}' failed: {}", sql, msg ? msg : sqlite3_errstr(rc));
    // SQLite allocates the message, so it is released here; freeing null does nothing.
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// Moves an unreadable database (and its side files) aside so nothing is lost.
void move_aside(const fs::path& file) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    fs::path target = file;
    target += ".corrupt-" + std::to_string(n);
    // The first unused number is taken: with ".corrupt-1" present, the file becomes ".corrupt-2".
    // Earlier copies are not overwritten.
    if (fs::exists(target, ec)) continue;
    fs::rename(file, target, ec);
    if (ec) {
      spdlog::error("prefs: cannot move unreadable {} aside: {}", file.string(), ec.message());
      return;
    }
    spdlog::error("prefs: {} is not a readable database; kept as {} and started afresh",
                  file.string(), target.string());
    // These are removed, not renamed. Left in place, they would lie beside the new database under
    // the names SQLite looks for.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
      fs::path s = file;
      s += side;
      fs::remove(s, ec);
    }
    return;
  }
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& file) {
  std::unique_ptr<PrefStore> store(new PrefStore());
  store->file_ = file;
  if (store->open_file(file)) return store;
  // SQLite can hand out a handle even when opening fails, so it is closed before db_ is filled
  // again.
  if (store->db_) {
    sqlite3_close(store->db_);
    store->db_ = nullptr;
  }
  std::error_code ec;
  // Only an existing regular file is moved aside and retried. When the path is missing or names a
  // folder, the store goes straight to memory.
  if (fs::is_regular_file(file, ec)) {
    move_aside(file);
    if (store->open_file(file)) return store;
    if (store->db_) {
      sqlite3_close(store->db_);
      store->db_ = nullptr;
    }
  }
  spdlog::error("prefs: cannot open {}; this run keeps preferences in memory only", file.string());
  // file_ keeps the path that was asked for; this flag is what tells callers, and save(), that
  // nothing reaches it.
  store->in_memory_ = true;
  if (!store->open_file(":memory:")) spdlog::critical("prefs: even an in-memory store failed");
  return store;
}

bool PrefStore::open_file(const fs::path& file) {
  std::error_code ec;
  // A failure here is not checked on its own, because it shows up as a failed open just below.
  if (file != ":memory:" && file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  // NOMUTEX means SQLite does not serialise calls on this connection, so the caller must keep them
  // to one thread at a time.
  int rc = sqlite3_open_v2(file.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    spdlog::warn("prefs: open {}: {}", file.string(), sqlite3_errstr(rc));
    return false;
  }
  // Set before the first statement, so that those below also wait up to 2 seconds for another
  // connection's lock before they fail as busy.
  sqlite3_busy_timeout(db_, 2000);
  // The first statements read the header: an unreadable file fails here.
  return exec(db_, "PRAGMA journal_mode=WAL") && exec(db_, "PRAGMA synchronous=FULL") &&
         exec(db_,
              "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
              "kind INTEGER NOT NULL, value) WITHOUT ROWID") &&
         exec(db_, "PRAGMA quick_check") && prepare();
}

// Needs the prefs table to exist, since SQLite resolves table names while preparing. The chain
// stops at the first failure and leaves later statements null, which the methods using them test
// for.
bool PrefStore::prepare() {
  auto prep = [&](const char* sql, sqlite3_stmt** out) {
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    if (rc != SQLITE_OK) spdlog::warn("prefs: prepare failed: {}", sqlite3_errmsg(db_));
    return rc == SQLITE_OK;
  };
  return prep("SELECT kind, value FROM prefs WHERE key = ?1", &select_) &&
         prep("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
              &upsert_) &&
         prep("DELETE FROM prefs WHERE key = ?1", &erase_) &&
         prep("SELECT key, kind, value FROM prefs", &scan_) && prep("SELECT count(*) FROM prefs", &count_);
}

// Statements go before the connection, because sqlite3_close refuses to close while any remain.
// Finalizing a null statement does nothing, so a partly opened store is handled too.
PrefStore::~PrefStore() {
  sqlite3_finalize(select_);
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  sqlite3_finalize(scan_);
  sqlite3_finalize(count_);
  if (db_) sqlite3_close(db_);
}

std::optional<PrefStore::Stored> PrefStore::load(std::string_view key) const {
  if (!select_) return std::nullopt;
  sqlite3_reset(select_);
  sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::optional<Stored> out;
  int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) {
    Stored s{static_cast<Kind>(sqlite3_column_int(select_, 0)), {}, 0};
    // The value column has no declared type, so the kind number and the actual type of the value
    // must agree. A row of kind Integer that holds text is reported and then treated as absent.
    if (s.kind == Kind::Integer && sqlite3_column_type(select_, 1) == SQLITE_INTEGER) {
      s.integer = sqlite3_column_int64(select_, 1);
      out = s;
    } else if (s.kind == Kind::Text && sqlite3_column_type(select_, 1) == SQLITE_TEXT) {
      // SQLite owns this memory and may drop it at the next step or reset, so the text is copied
      // out before either. The length comes from SQLite too, which lets a text contain zero bytes.
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
      s.text.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(select_, 1)));
      out = s;
    } else {
      spdlog::warn("prefs: key '{}' holds a value of an unknown form; reading the default", key);
    }
  } else if (rc != SQLITE_DONE) {
    // A failed read gives nullopt just like an absent key, so the getters return their default for
    // both.
    spdlog::warn("prefs: read '{}' failed: {}", key, sqlite3_errmsg(db_));
  }
  // Ends the read at once. A statement left on its row would hold its read transaction open and
  // keep a later checkpoint from finishing.
  sqlite3_reset(select_);
  sqlite3_clear_bindings(select_);
  return out;
}

// Only the argument that matches `kind` is stored. An existing row gets both its kind and value
// replaced, so a key can change from text to integer.
bool PrefStore::put(std::string_view key, Kind kind, std::string_view text, std::int64_t integer) {
  if (!upsert_) return false;
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
  if (kind == Kind::Text)
    sqlite3_bind_text(upsert_, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_int64(upsert_, 3, integer);
  // Outside a Batch, SQLITE_DONE means the row is committed; inside one, it has only joined the
  // open transaction.
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (rc != SQLITE_DONE) {
    spdlog::error("prefs: write '{}' failed: {}", key, sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

std::string PrefStore::get_string(std::string_view key, std::string_view def) const {
  auto s = load(key);
  if (!s || s->kind != Kind::Text) return std::string(def);
  return s->text;
}

int PrefStore::get_int(std::string_view key, int def) const {
  auto s = load(key);
  if (!s || s->kind != Kind::Integer) return def;
  // The database holds 64-bit integers. A stored 2147483648 gives the default instead of being cut
  // down to a wrong int.
  if (s->integer < std::numeric_limits<int>::min() || s->integer > std::numeric_limits<int>::max())
    return def;
  return static_cast<int>(s->integer);
}

bool PrefStore::get_bool(std::string_view key, bool def) const {
  auto s = load(key);
  if (!s || s->kind != Kind::Integer) return def;
  return s->integer != 0;
}

bool PrefStore::set_string(std::string_view key, std::string_view value) {
  return put(key, Kind::Text, value, 0);
}

bool PrefStore::set_int(std::string_view key, int value) { return put(key, Kind::Integer, {}, value); }

std::optional<std::string> PrefStore::find_string(std::string_view key) const {
  auto s = load(key);
  if (!s) return std::nullopt;
  if (s->kind != Kind::Text) return std::string();  // present but not a text: never decodes
  return std::move(s->text);
}

int PrefStore::Value::as_int(int def) const {
  if (!is_integer || integer < std::numeric_limits<int>::min() || integer > std::numeric_limits<int>::max())
    return def;
  return static_cast<int>(integer);
}

namespace {

// The value of the scan's current row; nullopt (with `unknown` set) for a value of unknown form.
std::optional<PrefStore::Value> row_value(sqlite3_stmt* scan, bool& unknown) {
  const int kind_column = 1;
  const int kind = sqlite3_column_int(scan, kind_column);
  const int type = sqlite3_column_type(scan, kind_column + 1);
  unknown = false;
  // The numbers 1 and 0 are the values of PrefStore's Kind, which is private and cannot be named
  // in this free function. They must change together with it.
  if (kind == 1 && type == SQLITE_INTEGER) return PrefStore::Value{true, sqlite3_column_int64(scan, kind_column + 1), {}};
  if (kind == 0 && type == SQLITE_TEXT) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(scan, kind_column + 1));
    return PrefStore::Value{false, 0, std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(scan, kind_column + 1)))};
  }
  unknown = true;
  return std::nullopt;
}

// The view points into SQLite's memory and is valid only until the scan steps again; whoever keeps
// the key must copy it.
std::string_view row_key(sqlite3_stmt* scan) {
  const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(scan, 0));
  return {k, static_cast<std::size_t>(sqlite3_column_bytes(scan, 0))};
}

}  // namespace

std::vector<std::optional<PrefStore::Value>> PrefStore::get_many(const std::vector<std::string>& keys) const {
  std::vector<std::optional<Value>> out(keys.size());
  if (!scan_ || !count_ || keys.empty()) return out;
  // Whichever side is smaller goes into a hash map, the rows stored or the keys asked for: a new
  // player's store holds far fewer rows than a catalogue build asks for, a long-time player's
  // more.
  sqlite3_reset(count_);
  // With 40 rows and 3000 keys the rows are mapped; with 5000 rows and 3000 keys the keys are.
  // Equal numbers, or a count that fails, also map the keys. Both ways give the same answers.
  const bool fewer_rows = sqlite3_step(count_) == SQLITE_ROW &&
                          static_cast<std::size_t>(sqlite3_column_int64(count_, 0)) < keys.size();
  sqlite3_reset(count_);
  sqlite3_reset(scan_);
  if (fewer_rows)
    match_rows_map(keys, out);
  else
    match_keys_map(keys, out);
  sqlite3_reset(scan_);
  return out;
}

// Copies the whole table into a map, then walks the keys in order. For keys {a, b, a}, row a is
// moved into out[0] and taken becomes 0; at index 2 the row's value is already gone, so out[0] is
// copied.
void PrefStore::match_rows_map(const std::vector<std::string>& keys, std::vector<std::optional<Value>>& out) const {
  struct Row {
    std::optional<Value> value;
    bool unknown = false;
    std::size_t taken = static_cast<std::size_t>(-1);  // the first answer it was moved into
  };
  std::unordered_map<std::string, Row> rows;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(scan_)) == SQLITE_ROW) {
    Row row;
    row.value = row_value(scan_, row.unknown);
    rows.emplace(std::string(row_key(scan_)), std::move(row));
  }
  // The rows read before the error still answer their keys; the others look absent.
  if (rc != SQLITE_DONE) spdlog::warn("prefs: reading many keys failed: {}", sqlite3_errmsg(db_));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto it = rows.find(keys[i]);
    if (it == rows.end()) continue;
    Row& row = it->second;
    if (row.taken != static_cast<std::size_t>(-1)) {
      out[i] = out[row.taken];  // a key asked for twice
    } else {
      // Reached on the first request for a row only, so a repeated key is warned about once.
      if (row.unknown) spdlog::warn("prefs: key '{}' holds a value of an unknown form; reading the default", keys[i]);
      out[i] = std::move(row.value);
      row.taken = i;
    }
  }
}

// Maps the keys and lets the scan fill the answers directly, so rows nobody asked for are skipped
// without copying their values. The map holds views into `keys`, which therefore must not change
// during the call.
void PrefStore::match_keys_map(const std::vector<std::string>& keys, std::vector<std::optional<Value>>& out) const {
  std::unordered_map<std::string_view, std::size_t> first;  // key -> first index asking for it
  first.reserve(keys.size());
  // emplace keeps an entry that is already there, so a repeated key stays tied to its first index.
  for (std::size_t i = 0; i < keys.size(); ++i) first.emplace(keys[i], i);
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(scan_)) == SQLITE_ROW) {
    auto it = first.find(row_key(scan_));
    if (it == first.end()) continue;
    bool unknown = false;
    out[it->second] = row_value(scan_, unknown);
    if (unknown) spdlog::warn("prefs: key '{}' holds a value of an unknown form; reading the default", it->first);
  }
  if (rc != SQLITE_DONE) spdlog::warn("prefs: reading many keys failed: {}", sqlite3_errmsg(db_));
  // For keys {a, b, a} the scan fills only out[0] and out[1]; here index 2 finds first index 0 and
  // copies it. The first index is never after i, so its answer is complete.
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (std::size_t f = first.at(keys[i]); f != i) out[i] = out[f];  // a key asked for twice
}

// A row of unknown form counts as absent here, as it does for the getters.
bool PrefStore::has_key(std::string_view key) const { return load(key).has_value(); }

void PrefStore::delete_key(std::string_view key) {
  if (!erase_) return;
  sqlite3_reset(erase_);
  sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  // Deleting a key that has no row also ends in SQLITE_DONE and is not an error.
  if (sqlite3_step(erase_) != SQLITE_DONE)
    spdlog::error("prefs: delete '{}' failed: {}", key, sqlite3_errmsg(db_));
  sqlite3_reset(erase_);
  sqlite3_clear_bindings(erase_);
}

void PrefStore::delete_all() {
  if (db_) exec(db_, "DELETE FROM prefs");
}

void PrefStore::save() {
  // PASSIVE copies what it can without waiting for other connections. It is skipped inside a batch
  // because SQLite refuses a checkpoint while the same connection has a write transaction open.
  if (db_ && !in_memory_ && batch_depth_ == 0) exec(db_, "PRAGMA wal_checkpoint(PASSIVE)");
}

PrefStore::Batch::Batch(PrefStore& store) : store_(store) {
  // IMMEDIATE takes the write lock now, so any wait for another writer happens here and not at the
  // first write. A nested batch only raises the depth.
  if (store_.batch_depth_++ == 0 && store_.db_) exec(store_.db_, "BEGIN IMMEDIATE");
}

PrefStore::Batch::~Batch() {
  // Going from 2 to 1 does nothing; going from 1 to 0 commits. The store must outlive the batch,
  // which holds a reference to it.
  if (--store_.batch_depth_ == 0 && store_.db_) {
    if (!exec(store_.db_, "COMMIT")) {
      spdlog::error("prefs: a batch of writes could not be committed");
      // A failed COMMIT can leave the transaction open, and later writes would silently join it.
      exec(store_.db_, "ROLLBACK");
    }
  }
}

}  // namespace engine
