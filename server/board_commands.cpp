/*
 * Runs the server's three commands on top of the store, the rules and the codec. Serving wires the
 * long-lived objects together and hands each HTTP body to the service. Export reads the boards and
 * replaces the output file in one step, while import parses a board file, checks and stamps its
 * players, and waits until the store has answered for each write. Bad arguments and unreadable
 * files are thrown as std::runtime_error, so callers need to catch them.
 */
#include "server/board_commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include <spdlog/spdlog.h>

#include "server/board_codec.hpp"
#include "server/board_service.hpp"
#include "server/board_snapshot.hpp"
#include "server/write_rules.hpp"

namespace cadenza::board {
namespace {

constexpr std::size_t kImportChunk = 20000;  // writes in flight at once during an import

// A folder given in the settings is used as it stands; the search runs only when that setting is
// empty.
std::filesystem::path Pack(const BoardSettings& s) {
  auto pack = s.pack.empty() ? FindPack() : s.pack;
  if (pack.empty()) throw std::runtime_error("no content pack found: pass --pack DIR");
  return pack;
}

// The bytes go to a temporary file beside the target, which then takes the target's name. Both are
// in one folder, so the rename stays within one file system and a reader sees either the old file
// or the complete new one. On failure the target keeps its old content.
bool WriteAtomically(const std::filesystem::path& out, const std::string& bytes) {
  const auto temp = out.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  // write() may accept only part of the buffer, so each round continues at `done`. A zero or
  // negative result ends the loop with `done` short of the size, which makes `ok` false below.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename; otherwise a power loss could leave the final name on a
  // file whose content never reached the disk.
  const bool ok = done == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(temp.c_str(), out.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Writes every entry, at most kImportChunk in flight; returns the number stored.
std::size_t StoreAll(BoardStore& store, std::vector<PlayerWrite> writes) {
  std::mutex mutex;
  std::condition_variable done;
  std::size_t pending = 0;
  std::atomic<std::size_t> stored{0};
  for (auto& w : writes) {
    {
      std::unique_lock lock(mutex);
      // Holds back the submitting loop while 20000 writes are unanswered, which bounds the writes
      // queued in the store however large the import is.
      done.wait(lock, [&] { return pending < kImportChunk; });
      ++pending;
    }
    // Copied before the write is moved away, because the callback still needs the id for its
    // warning.
    const std::string id = w.entry.userId;
    // The callback refers to this function's locals, which is why StoreAll must not return before
    // `pending` is back to 0.
    store.Write(std::move(w), [&, id](WriteOutcome o) {
      if (o == WriteOutcome::Stored) ++stored;
      else spdlog::warn("import: {} not stored ({})", id, o == WriteOutcome::StoreFailed ? "store failed" : "key bound");
      // Decrementing and notifying under the lock keeps the final wait from seeing 0, returning
      // and destroying `done` while notify_all is still using it.
      std::lock_guard lock(mutex);
      --pending;
      done.notify_all();
    });
  }
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return pending == 0; });
  return stored;
}

}  // namespace

std::filesystem::path FindPack() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Braced values are evaluated left to right, so `ec` still holds the read_symlink result when
  // the first path is chosen. An empty path skips the inner loop, leaving just the working folder
  // to search.
  for (auto start : {ec ? std::filesystem::path() : exe.parent_path(), std::filesystem::current_path(ec)}) {
    for (auto dir = start; !dir.empty(); dir = dir.parent_path()) {
      if (std::filesystem::is_directory(dir / "content" / "pack", ec)) return dir / "content" / "pack";
      // The parent of the root folder is the root itself, so without this test the walk would
      // never end.
      if (dir == dir.parent_path()) break;
    }
  }
  return {};
}

int Serve(const BoardSettings& settings) {
  const auto clock = MakeBoardClock();
  const auto pack = Pack(settings);
  const WriteRules rules = WriteRules::FromPack(pack, settings.pointsCeiling);
  auto store = OpenStore(settings.store, settings.storeOptions);
  // Declared after the store it reads from, so it is destroyed first and its thread has been
  // joined before the store goes away.
  BoardSnapshot snapshot(*store, *clock, settings.snapshotInterval);
  RateLimiter limiter(settings.rate);
  BoardService service({*store, snapshot, rules, limiter, *clock, settings.retention});
  spdlog::info("store {}, pack {}, points ceiling {}", store->Describe(), pack.string(), rules.Ceiling());
  ServeHttp(
      settings.http,
      [&service](std::string_view body, const std::optional<std::string>& key, const std::string& address,
                 std::function<void(ReplyBody)> reply) { service.Handle(body, key, address, std::move(reply)); },
      [&settings](uint16_t port) {
        // Tests and scripts wait for this line: the server answers from here on.
        std::printf("cadenza-board listening on %s:%u\n", settings.http.host.c_str(), static_cast<unsigned>(port));
        // Output to a pipe is usually buffered, and a script waiting for the line would not see it
        // without the flush.
        std::fflush(stdout);
        spdlog::info("listening on {}:{}{}", settings.http.host, port, settings.http.path);
      });
  spdlog::info("stopped; all acknowledged writes are stored");
  return 0;
}

int Export(const BoardSettings& settings, const std::filesystem::path& out, const std::string& week,
           const std::string& month, std::size_t limit) {
  const auto clock = MakeBoardClock();
  const Seconds now = clock->Now();
  Periods periods = Periods::At(now);
  if (!week.empty()) {
    if (!Periods::WeekEnd(week)) throw std::runtime_error("--week '" + week + "' is not a week such as 2026-W52");
    // The chosen week serves both as the board to read and as the current period in the queries.
    // With only --week given, the month stays the one `now` falls in.
    periods.week = week;
  }
  if (!month.empty()) {
    if (!Periods::MonthEnd(month)) throw std::runtime_error("--month '" + month + "' is not a month such as 2026-12");
    periods.month = month;
  }
  auto store = OpenStore(settings.store, settings.storeOptions);
  const Boards boards = BoardSnapshot::ReadBoards(*store, periods, limit);
  // The update time in the file is the moment of the export, even when an older week or month was
  // asked for.
  if (!WriteAtomically(out, SerializeBillboardData(boards, FormatDateTime(now))))
    throw std::runtime_error("cannot write " + out.string());
  spdlog::info("exported {} / {} / {} entries (all / week {} / month {}) to {}", boards.all.entries.size(),
               boards.week.entries.size(), boards.month.entries.size(), periods.week, periods.month, out.string());
  return 0;
}

int Import(const BoardSettings& settings, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto parsed = ParseBillboardEntries(bytes);
  if (auto* error = std::get_if<std::string>(&parsed)) throw std::runtime_error(file.string() + ": " + *error);
  const auto clock = MakeBoardClock();
  const WriteRules rules = WriteRules::FromPack(Pack(settings), settings.pointsCeiling);
  const Seconds now = clock->Now();
  std::vector<PlayerWrite> writes;
  std::size_t refused = 0;
  for (const auto& sent : std::get<std::vector<PlayerEntry>>(parsed)) {
    auto checked = rules.Check(sent, false);
    if (auto* why = std::get_if<std::string>(&checked)) {
      spdlog::warn("import: {} skipped: {}", sent.userId, *why);
      ++refused;
      continue;
    }
    // The empty hash means no board key was sent, so a player whose id is already bound to a key
    // is refused by the store and keeps the existing record. The date from the file is replaced by
    // today's.
    writes.push_back(StampWrite(std::move(std::get<PlayerEntry>(checked)), now, settings.retention, ""));
  }
  // Opened only after the file has been parsed and checked, so an unreadable file or a missing
  // pack ends the import before the store is touched.
  auto store = OpenStore(settings.store, settings.storeOptions);
  const std::size_t total = writes.size();
  const std::size_t stored = StoreAll(*store, std::move(writes));
  spdlog::info("imported {} of {} players from {} ({} refused by the rules)", stored, total + refused,
               file.string(), refused);
  // Players refused by the rules do not count as a failure. With 100 players, 3 refused and 97
  // stored the result is 0; with 95 stored it is 1.
  return stored == total ? 0 : 1;
}

}  // namespace cadenza::board
