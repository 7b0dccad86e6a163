/*
 * Stores player writes in Redis and reads ranked boards back. Write only queues; each worker
 * thread takes a batch with its own router, stores the players by script and then calls each
 * write's callback with its outcome. On a single node the script fills the boards too, while in a
 * cluster a second pipeline does so after the players. Read bypasses the queue and has a separate
 * router under its own mutex, so it shares no connection with the workers.
 */
#include "server/redis_store.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "server/redis_client.hpp"

namespace cadenza::board {
namespace {

constexpr std::size_t kMaxBatch = 512;

// KEYS[1] the player; KEYS[2..4] the all, week and month boards (single node only).
// ARGV: user id, key hash, name, country, head, datetime, vip, total, week points, week key,
//       month points, month key, week expiry, month expiry (Unix seconds).
// Returns 1 stored, 2 key required, 3 key mismatch.
constexpr const char* kWriteScript = R"lua(
local bound = redis.call('HGET', KEYS[1], 'key')
if bound and bound ~= '' and bound ~= ARGV[2] then
  if ARGV[2] == '' then return 2 end
  return 3
end
local key = ARGV[2]
if bound and bound ~= '' then key = bound end
redis.call('HSET', KEYS[1], 'name', ARGV[3], 'country', ARGV[4], 'head', ARGV[5], 'datetime', ARGV[6],
  'vip', ARGV[7], 'total', ARGV[8], 'week', ARGV[9], 'wk', ARGV[10], 'month', ARGV[11], 'mk', ARGV[12],
  'key', key)
if #KEYS == 4 then
  redis.call('ZADD', KEYS[2], ARGV[8], ARGV[1])
  redis.call('ZADD', KEYS[3], ARGV[9], ARGV[1])
  redis.call('EXPIREAT', KEYS[3], ARGV[13])
  redis.call('ZADD', KEYS[4], ARGV[11], ARGV[1])
  redis.call('EXPIREAT', KEYS[4], ARGV[14])
end
return 1
)lua";

// HMGET answers in the order asked, and EntryFromHash picks values by these positions, so both
// must change together.
const RedisArgs kPlayerFields{"name", "country", "head", "datetime", "vip", "total", "week", "wk", "month", "mk"};

// EVALSHA names a script by the lower-case hex SHA-1 of its text. Two digits a byte keep leading
// zeros: 0x0a becomes "0a".
std::string Sha1Hex(std::string_view text) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::string hex;
  for (unsigned char c : digest) hex += fmt::format("{:02x}", c);
  return hex;
}

// Scores arrive as the text of a double, which may carry an exponent, hence strtod; a fraction is
// dropped and empty text gives 0.
long long Number(const std::string& text) {
  return static_cast<long long>(std::strtod(text.c_str(), nullptr));
}

std::pair<std::string, int> ParseUrl(const std::string& url) {
  const std::string rest = url.substr(std::string_view("redis://").size());
  const auto colon = rest.rfind(':');
  int port = 6379;
  std::string host = rest;
  if (colon != std::string::npos) {
    host = rest.substr(0, colon);
    const char* begin = rest.data() + colon + 1;
    const char* end = rest.data() + rest.size();
    // Comparing stop with end refuses trailing text such as "70x"; an empty port fails through ec.
    auto [stop, ec] = std::from_chars(begin, end, port);
    if (ec != std::errc() || stop != end || port <= 0 || port > 65535)
      throw std::runtime_error("store '" + url + "': the port is not a number from 1 to 65535");
  }
  if (host.empty()) throw std::runtime_error("store '" + url + "' names no host");
  return {host, port};
}

std::string Unix(Seconds t) { return std::to_string(t.time_since_epoch().count()); }

PlayerEntry EntryFromHash(const std::string& userId, const RedisReply& fields, const BoardQuery& query) {
  auto field = [&](std::size_t i) -> const std::string& {
    static const std::string none;
    return i < fields.elements.size() ? fields.elements[i].str : none;
  };
  PlayerEntry e;
  e.userId = userId;
  e.userName = field(0);
  e.country = field(1);
  e.head = field(2);
  e.datetime = field(3);
  e.isVip = field(4) == "1";
  e.totalPoint = static_cast<int32_t>(Number(field(5)));
  // The hash holds points only for the week and month last written, with their period keys beside
  // them. If wk is 2026-W51 and the current week is 2026-W52, the week points count as 0.
  e.weekPoint = field(7) == query.current.week ? static_cast<int32_t>(Number(field(6))) : 0;
  e.monthPoint = field(9) == query.current.month ? static_cast<int32_t>(Number(field(8))) : 0;
  return e;
}

}  // namespace

std::string RedisStore::PlayerKey(std::string_view userId) { return fmt::format("player:{{{}}}", userId); }

std::string RedisStore::BoardKey(BoardKind kind, std::string_view period) {
  switch (kind) {
    case BoardKind::Week: return fmt::format("board:week:{{{}}}", period);
    case BoardKind::Month: return fmt::format("board:month:{{{}}}", period);
    case BoardKind::All: break;
  }
  return "board:all";
}

RedisStore::RedisStore(std::string url, const StoreOptions& options)
    : url_(std::move(url)), scriptSha_(Sha1Hex(kWriteScript)) {
  const auto [host, port] = ParseUrl(url_);
  reader_ = std::make_unique<RedisRouter>(host, port);
  spdlog::info("redis store {}: {}", url_, reader_->IsCluster() ? "cluster" : "single node");
  // Without a worker the queue would never be drained, so at least one runs.
  const int workers = std::max(1, options.redisWorkers);
  for (int i = 0; i < workers; ++i) routers_.push_back(std::make_unique<RedisRouter>(host, port));
  // Threads start only after every router is built: if a router's constructor threw with threads
  // already running, destroying them unjoined would end the process.
  for (auto& router : routers_) workers_.emplace_back([this, r = router.get()] { WorkerLoop(*r); });
}

RedisStore::~RedisStore() {
  {
    std::lock_guard lock(queueMutex_);
    stopping_ = true;
  }
  queueReady_.notify_all();
  for (auto& t : workers_) t.join();
}

void RedisStore::Write(PlayerWrite write, WriteDone done) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back({std::move(write), std::move(done)});
  }
  queueReady_.notify_one();
}

void RedisStore::WorkerLoop(RedisRouter& router) {
  std::vector<Pending> batch;
  for (;;) {
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // An empty queue after the wait means stopping_ is set; while writes remain, a stopping
      // worker keeps taking batches.
      if (queue_.empty()) return;
      const std::size_t n = std::min(queue_.size(), kMaxBatch);
      for (std::size_t i = 0; i < n; ++i) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    WriteBatch(router, batch);
    batch.clear();
  }
}

void RedisStore::WriteBatch(RedisRouter& router, std::vector<Pending>& batch) {
  const bool cluster = router.IsCluster();
  // A cluster refuses a script whose keys lie in different slots, so the script gets the boards
  // only on a single node.
  auto outcomes = StorePlayers(router, batch, !cluster);
  // Replies are per board and not per player, so one failed command turns every stored write of
  // the batch into StoreFailed. Key refusals stay as they are.
  if (cluster && !StoreBoards(router, batch, outcomes))
    for (auto& o : outcomes)
      if (o == WriteOutcome::Stored) o = WriteOutcome::StoreFailed;
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(outcomes[i]);
}

std::vector<WriteOutcome> RedisStore::StorePlayers(RedisRouter& router, std::vector<Pending>& batch, bool withBoards) {
  std::vector<RoutedCommand> commands;
  for (const auto& p : batch) {
    const PlayerWrite& w = p.write;
    const PlayerEntry& e = w.entry;
    // The number after the script is the count of keys that follow, 4 or 1, and the script tests
    // it to decide whether to update the boards. The keys and arguments pushed below must keep the
    // order of KEYS and ARGV in kWriteScript.
    RoutedCommand c{{"EVALSHA", scriptSha_, withBoards ? "4" : "1", PlayerKey(e.userId)}, PlayerKey(e.userId)};
    if (withBoards) {
      c.args.push_back(BoardKey(BoardKind::All, ""));
      c.args.push_back(BoardKey(BoardKind::Week, w.periods.week));
      c.args.push_back(BoardKey(BoardKind::Month, w.periods.month));
    }
    for (auto arg : {e.userId, w.keyHash, e.userName, e.country, e.head, e.datetime, std::string(e.isVip ? "1" : "0"),
                     std::to_string(e.totalPoint), std::to_string(e.weekPoint), w.periods.week,
                     std::to_string(e.monthPoint), w.periods.month, Unix(w.weekExpiry), Unix(w.monthExpiry)})
      c.args.push_back(std::move(arg));
    commands.push_back(std::move(c));
  }
  auto replies = router.Run(commands);
  std::vector<WriteOutcome> outcomes;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    // NOSCRIPT means the node ran nothing, so resending cannot apply the write twice. EVAL takes
    // the same remaining arguments and also caches the script for later EVALSHA calls on that
    // node.
    if (replies[i].IsError() && replies[i].str.starts_with("NOSCRIPT")) {
      commands[i].args[0] = "EVAL";  // first use on this node: send the script itself
      commands[i].args[1] = kWriteScript;
      replies[i] = router.Run(commands[i]);
    }
    const RedisReply& r = replies[i];
    // The script returns an integer on every path, so any other reply type counts as a failed
    // write.
    if (r.type != RedisReply::Type::Integer) {
      spdlog::error("redis store: write of {} failed: {}", batch[i].write.entry.userId, r.str);
      outcomes.push_back(WriteOutcome::StoreFailed);
    } else {
      outcomes.push_back(r.integer == 1   ? WriteOutcome::Stored
                         : r.integer == 2 ? WriteOutcome::KeyRequired
                                          : WriteOutcome::KeyMismatch);
    }
  }
  return outcomes;
}

// Groups the stored writes into one ZADD per board: totals 10 for u1 and 20 for u2 become ZADD
// board:all 10 u1 20 u2. If a player occurs twice, the later pair sets the score.
bool RedisStore::StoreBoards(RedisRouter& router, const std::vector<Pending>& batch,
                             const std::vector<WriteOutcome>& outcomes) {
  std::map<std::string, RedisArgs> adds;  // board key → ZADD arguments
  std::map<std::string, Seconds> expiries;
  auto add = [&](const std::string& key, int32_t points, const std::string& member) {
    auto& args = adds[key];
    if (args.empty()) args = {"ZADD", key};
    args.push_back(std::to_string(points));
    args.push_back(member);
  };
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (outcomes[i] != WriteOutcome::Stored) continue;
    const PlayerWrite& w = batch[i].write;
    add(BoardKey(BoardKind::All, ""), w.entry.totalPoint, w.entry.userId);
    add(BoardKey(BoardKind::Week, w.periods.week), w.entry.weekPoint, w.entry.userId);
    add(BoardKey(BoardKind::Month, w.periods.month), w.entry.monthPoint, w.entry.userId);
    expiries[BoardKey(BoardKind::Week, w.periods.week)] = w.weekExpiry;
    expiries[BoardKey(BoardKind::Month, w.periods.month)] = w.monthExpiry;
  }
  std::vector<RoutedCommand> commands;
  for (auto& [key, args] : adds) commands.push_back({std::move(args), key});
  // EXPIREAT does nothing on a missing key, so it follows the ZADD that may create the board.
  for (auto& [key, at] : expiries) commands.push_back({{"EXPIREAT", key, Unix(at)}, key});
  bool ok = true;
  for (const auto& r : router.Run(commands)) {
    if (!r.IsError()) continue;
    spdlog::error("redis store: board update failed: {}", r.str);
    ok = false;
  }
  return ok;
}

// Makes two round trips, because the ranks to look up depend on the board's size, and the hashes
// to fetch on its top members. An error reply in either ends the read with an exception.
BoardView RedisStore::Read(const BoardQuery& query) {
  std::lock_guard lock(readMutex_);
  RedisRouter& router = *reader_;
  const std::string key = BoardKey(query.kind, query.period);
  // ZREVRANGE includes its end index, so a limit of 10 asks for 0 to 9.
  const std::string last = std::to_string(static_cast<long long>(query.limit) - 1);
  auto first = router.Run({{{"ZREVRANGE", key, "0", last, "WITHSCORES"}, key}, {{"ZCARD", key}, key}});
  for (const auto& r : first)
    if (r.IsError()) throw std::runtime_error("redis store read of " + key + ": " + r.str);
  BoardView view;
  view.players = first[1].integer;
  const auto ranks = RangeRanks(view.players);
  std::vector<RoutedCommand> more;
  for (auto rank : ranks) more.push_back({{"ZREVRANGE", key, std::to_string(rank), std::to_string(rank), "WITHSCORES"}, key});
  const auto& top = first[0].elements;
  for (std::size_t i = 0; i + 1 < top.size(); i += 2) {
    RoutedCommand c{{"HMGET", PlayerKey(top[i].str)}, PlayerKey(top[i].str)};
    c.args.insert(c.args.end(), kPlayerFields.begin(), kPlayerFields.end());
    more.push_back(std::move(c));
  }
  auto replies = router.Run(more);
  for (const auto& r : replies)
    if (r.IsError()) throw std::runtime_error("redis store read of " + key + ": " + r.str);
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    // The board can change between the trips; a rank that no longer exists yields no pair and
    // gives 0 points.
    const auto& at = replies[i].elements;
    view.ranges.push_back({at.size() == 2 ? static_cast<int32_t>(Number(at[1].str)) : 0, RangePercent(i)});
  }
  for (std::size_t i = 0; i + 1 < top.size(); i += 2) {
    // Rank replies come first, then one per player. With 3 ranks, i = 4 is the third player and
    // reads reply 3 + 2 = 5.
    PlayerEntry e = EntryFromHash(top[i].str, replies[ranks.size() + i / 2], query);
    const auto points = static_cast<int32_t>(Number(top[i + 1].str));
    // The score that placed the player replaces the hash's value, which may come from a newer
    // write or, on a past board, from another period.
    if (query.kind == BoardKind::All) e.totalPoint = points;
    if (query.kind == BoardKind::Week) e.weekPoint = points;
    if (query.kind == BoardKind::Month) e.monthPoint = points;
    view.entries.push_back(std::move(e));
  }
  return view;
}

}  // namespace cadenza::board
