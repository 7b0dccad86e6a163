/*
 * Sends commands to a single Redis server or a cluster over blocking hiredis connections.
 * RedisConnection pipelines commands to one node, connects when first needed and reports failures
 * as error replies. RedisRouter maps each key to a slot and each slot to a node, groups commands
 * by node and follows redirects. A redirect or a lost connection marks the slot map stale, and the
 * next Run refreshes it before routing.
 */
#include "server/redis_client.hpp"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>

#include <spdlog/spdlog.h>

namespace cadenza::board {
namespace {

// The number of hash slots in Redis Cluster.
constexpr int kSlots = 16384;
// Bounds the redirects followed for one command, in case nodes keep pointing at each other.
constexpr int kMaxRedirects = 5;
// Five seconds, used for connecting and then for socket reads and writes.
constexpr timeval kTimeout{5, 0};

// Makes a deep copy, nested arrays included, so the hiredis reply can be freed straight
// afterwards. Types without a case of their own become Nil.
RedisReply Convert(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_STATUS: out.type = RedisReply::Type::Status; break;
    case REDIS_REPLY_ERROR: out.type = RedisReply::Type::Error; break;
    case REDIS_REPLY_INTEGER: out.type = RedisReply::Type::Integer; break;
    case REDIS_REPLY_STRING: out.type = RedisReply::Type::String; break;
    case REDIS_REPLY_ARRAY: out.type = RedisReply::Type::Array; break;
    default: out.type = RedisReply::Type::Nil; break;
  }
  out.integer = r->integer;
  if (r->str) out.str.assign(r->str, r->len);
  for (std::size_t i = 0; i < r->elements; ++i) out.elements.push_back(Convert(r->element[i]));
  return out;
}

// "host:port" → its parts; nullopt when the port is not a number.
std::optional<std::pair<std::string, int>> SplitAddress(const std::string& address) {
  const auto colon = address.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  int port = 0;
  const char* begin = address.data() + colon + 1;
  const char* end = address.data() + address.size();
  auto [stop, ec] = std::from_chars(begin, end, port);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return std::make_pair(address.substr(0, colon), port);
}

// The CRC-16 remainder of each possible top byte, high bit first, which lets KeySlot take a key
// byte by byte.
const std::array<uint16_t, 256> kCrcTable = [] {
  std::array<uint16_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    t[static_cast<std::size_t>(i)] = crc;
  }
  return t;
}();

}  // namespace

RedisConnection::RedisConnection(std::string host, int port)
    : host_(std::move(host)), port_(port), address_(host_ + ":" + std::to_string(port)) {}

RedisConnection::~RedisConnection() { Drop(); }

// Clearing the pointer makes a second Drop harmless and lets the next Pipeline connect again.
void RedisConnection::Drop() {
  if (context_) redisFree(context_);
  context_ = nullptr;
}

bool RedisConnection::Connect(std::string& error) {
  if (context_) return true;
  context_ = redisConnectWithTimeout(host_.c_str(), port_, kTimeout);
  // hiredis returns a context even when connecting fails. Its message has to be copied before Drop
  // frees it.
  if (!context_ || context_->err) {
    error = context_ ? context_->errstr : "out of memory";
    Drop();
    return false;
  }
  redisSetTimeout(context_, kTimeout);
  return true;
}

// Returns one reply per command, in the same order, whatever fails. RedisRouter::Run recognises
// failures of the connection by the "connection " their text starts with, so the wording matters.
std::vector<RedisReply> RedisConnection::Pipeline(const std::vector<const RedisArgs*>& commands) {
  std::vector<RedisReply> replies;
  std::string error;
  if (!Connect(error)) {
    replies.assign(commands.size(), RedisReply::Error("connection to " + address_ + " failed: " + error));
    return replies;
  }
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const RedisArgs* args : commands) {
    argv.clear();
    lengths.clear();
    for (const auto& a : *args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    // hiredis copies the formatted command into its output buffer, so argv and lengths can be
    // reused for the next one. Explicit lengths let arguments contain zero bytes.
    redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data());
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    // The first call also sends the buffered commands.
    if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
      error = context_->errstr;
      Drop();
      // Replies already read are kept and the rest filled with errors. Such an error does not tell
      // whether the server ran the command.
      while (replies.size() < commands.size())
        replies.push_back(RedisReply::Error("connection to " + address_ + " lost: " + error));
      return replies;
    }
    auto* reply = static_cast<redisReply*>(raw);
    replies.push_back(Convert(reply));
    freeReplyObject(reply);
  }
  return replies;
}

RedisRouter::RedisRouter(std::string host, int port) : seed_(host + ":" + std::to_string(port)) {
  RedisArgs ping{"PING"};
  auto reply = Node(seed_).Pipeline({&ping});
  // An unreachable or refusing seed stops construction here, whereas later failures come back as
  // error replies.
  if (reply[0].IsError()) throw std::runtime_error("redis at " + seed_ + ": " + reply[0].str);
  RefreshSlots();
}

RedisRouter::~RedisRouter() = default;

RedisConnection& RedisRouter::Node(const std::string& address) {
  auto& slot = nodes_[address];
  if (!slot) {
    auto parts = SplitAddress(address);
    // An address that cannot be split becomes a host with port 0, so the trouble shows up as a
    // failed connection.
    slot = std::make_unique<RedisConnection>(parts ? parts->first : address, parts ? parts->second : 0);
  }
  return *slot;
}

bool RedisRouter::RefreshSlots() {
  RedisArgs slots{"CLUSTER", "SLOTS"};
  // Ask a node known to be in the cluster, the seed first.
  std::vector<std::string> candidates{seed_};
  for (const auto& [address, _] : nodes_)
    if (address != seed_) candidates.push_back(address);
  for (const auto& address : candidates) {
    auto reply = Node(address).Pipeline({&slots})[0];
    // A server outside cluster mode answers with this error, after which all keys go to the seed.
    if (reply.IsError() && reply.str.find("cluster support disabled") != std::string::npos) {
      cluster_ = false;
      stale_ = false;
      return true;
    }
    if (reply.type != RedisReply::Type::Array) continue;
    std::vector<std::string> map(kSlots);
    for (const auto& range : reply.elements) {
      // A range holds its first slot, its last slot and then nodes, the master first. A node is a
      // host followed by a port.
      if (range.elements.size() < 3 || range.elements[2].elements.size() < 2) continue;
      std::string host = range.elements[2].elements[0].str;
      // An empty host stands for the node that was asked.
      if (host.empty()) host = SplitAddress(address)->first;
      const std::string node = host + ":" + std::to_string(range.elements[2].elements[1].integer);
      for (long long s = range.elements[0].integer; s <= range.elements[1].integer && s < kSlots; ++s)
        map[static_cast<std::size_t>(s)] = node;
    }
    // The map is built aside and replaced whole, so a failed refresh leaves the previous one in
    // use.
    slotNode_ = std::move(map);
    cluster_ = true;
    stale_ = false;
    return true;
  }
  return false;
}

uint16_t RedisRouter::KeySlot(std::string_view key) {
  // Only a non-empty part in braces is hashed, so "{u1}.a" and "{u1}.b" share a slot, while "{}.a"
  // is hashed whole.
  if (auto open = key.find('{'); open != std::string_view::npos) {
    auto close = key.find('}', open + 1);
    if (close != std::string_view::npos && close > open + 1) key = key.substr(open + 1, close - open - 1);
  }
  uint16_t crc = 0;
  for (unsigned char c : key) crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ c) & 0xFF]);
  return crc % kSlots;
}

const std::string& RedisRouter::NodeFor(const std::string& key) const {
  if (!cluster_) return seed_;
  const std::string& node = slotNode_[KeySlot(key)];
  // A slot that no range covered goes to the seed, whose answer may redirect it.
  return node.empty() ? seed_ : node;
}

RedisReply RedisRouter::Redirected(const RoutedCommand& command, RedisReply reply) {
  for (int hop = 0; hop < kMaxRedirects && reply.IsError(); ++hop) {
    const bool moved = reply.str.starts_with("MOVED ");
    const bool ask = reply.str.starts_with("ASK ");
    if (!moved && !ask) break;
    // "MOVED <slot> <host:port>"
    const auto space = reply.str.rfind(' ');
    // "MOVED 866 host:7001" gives "host:7001".
    const std::string target = reply.str.substr(space + 1);
    if (moved) {
      // MOVED is lasting: this slot is corrected now, and the stale mark has the next Run fetch
      // the whole map, as other slots may have moved too.
      stale_ = true;
      if (cluster_) slotNode_[KeySlot(command.key)] = target;
      reply = Node(target).Pipeline({&command.args})[0];
    } else {
      // ASK holds for this one command while a slot migrates, so the map stays unchanged. ASKING
      // must come right before the command on the same connection, and index 1 skips its reply.
      RedisArgs asking{"ASKING"};
      reply = Node(target).Pipeline({&asking, &command.args})[1];
    }
  }
  return reply;
}

std::vector<RedisReply> RedisRouter::Run(const std::vector<RoutedCommand>& commands) {
  if (stale_) RefreshSlots();
  // With keys on nodes A, B and A, node A gets commands 0 and 2 in one pipeline and B gets command
  // 1. Order holds within a node but not between nodes.
  std::map<std::string, std::vector<std::size_t>> byNode;
  for (std::size_t i = 0; i < commands.size(); ++i) byNode[NodeFor(commands[i].key)].push_back(i);
  std::vector<RedisReply> replies(commands.size());
  for (const auto& [node, indices] : byNode) {
    std::vector<const RedisArgs*> args;
    for (auto i : indices) args.push_back(&commands[i].args);
    auto answers = Node(node).Pipeline(args);
    for (std::size_t k = 0; k < indices.size(); ++k) replies[indices[k]] = std::move(answers[k]);
  }
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (!replies[i].IsError()) continue;
    // Only a cluster has a map to refresh. The command is not sent again: Redirected returns an
    // error that is neither MOVED nor ASK unchanged.
    if (replies[i].str.starts_with("connection ")) stale_ = cluster_;  // a failed-over node
    replies[i] = Redirected(commands[i], std::move(replies[i]));
  }
  return replies;
}

RedisReply RedisRouter::Run(const RoutedCommand& command) { return std::move(Run(std::vector{command})[0]); }

}  // namespace cadenza::board
