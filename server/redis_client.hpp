#pragma once
// Redis through hiredis, with the routing a cluster needs: commands go to the node serving their
// key's slot (from CLUSTER SLOTS), and MOVED / ASK redirections are followed. Against a single
// node every command goes to that node. Commands sent together are pipelined per node.
// One RedisRouter belongs to one thread at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;

namespace cadenza::board {

struct RedisReply {
  enum class Type { Nil, Status, Error, Integer, String, Array };
  Type type = Type::Nil;
  long long integer = 0;
  std::string str;  // status, error or string
  std::vector<RedisReply> elements;

  bool IsError() const { return type == Type::Error; }
  static RedisReply Error(std::string text) { return {Type::Error, 0, std::move(text), {}}; }
};

using RedisArgs = std::vector<std::string>;

// One connection; reconnects on the next use after an error.
class RedisConnection {
 public:
  RedisConnection(std::string host, int port);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // One write of every command, then their replies in order. A connection failure answers every
  // command not yet answered with an error reply naming the node.
  std::vector<RedisReply> Pipeline(const std::vector<const RedisArgs*>& commands);
  const std::string& Address() const { return address_; }

 private:
  bool Connect(std::string& error);
  void Drop();

  std::string host_;
  int port_;
  std::string address_;
  redisContext* context_ = nullptr;
};

struct RoutedCommand {
  RedisArgs args;
  std::string key;  // the key whose slot picks the node
};

class RedisRouter {
 public:
  // Connects to the seed node and reads the cluster's slot map; throws std::runtime_error when
  // the seed cannot be reached.
  RedisRouter(std::string host, int port);
  ~RedisRouter();

  bool IsCluster() const { return cluster_; }
  // Replies in the order of `commands`.
  std::vector<RedisReply> Run(const std::vector<RoutedCommand>& commands);
  RedisReply Run(const RoutedCommand& command);

  // The cluster slot of a key: CRC16 (XMODEM) of its hash tag ("{...}", when non-empty) or of
  // the whole key, modulo 16384.
  static uint16_t KeySlot(std::string_view key);

 private:
  bool RefreshSlots();
  RedisConnection& Node(const std::string& address);
  const std::string& NodeFor(const std::string& key) const;
  RedisReply Redirected(const RoutedCommand& command, RedisReply reply);

  std::string seed_;
  bool cluster_ = false;
  bool stale_ = false;  // a redirection or a lost node: read the slot map again
  std::vector<std::string> slotNode_;
  std::map<std::string, std::unique_ptr<RedisConnection>> nodes_;
};

}  // namespace cadenza::board
