#pragma once
// A real redis-server for a test: a free loopback port, its files in a folder of the test, AOF
// with fsync on every write, no snapshots. And a three-master Redis Cluster made of such
// servers (redis-cli --cluster create).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/redis_client.hpp"
#include "tests/server/child_process.hpp"

namespace cadenza::test {

class RedisServer {
 public:
  // Starts and waits until it answers PING; the test fails (throws) when it does not.
  RedisServer(const std::filesystem::path& dir, bool clusterNode);
  int port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  // One command on a fresh connection.
  board::RedisReply Command(const board::RedisArgs& args) const;
  void Kill();     // SIGKILL, no chance to write anything more
  void Restart();  // same port and folder: the AOF is read back

 private:
  void Start();
  std::filesystem::path dir_;
  bool cluster_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

class RedisCluster {
 public:
  explicit RedisCluster(const std::filesystem::path& dir);
  const std::vector<std::unique_ptr<RedisServer>>& nodes() const { return nodes_; }
  std::string url() const { return nodes_[0]->url(); }
  // The node serving `slot`.
  RedisServer& NodeFor(int slot) const;
  std::string NodeId(const RedisServer& node) const;

 private:
  std::vector<std::unique_ptr<RedisServer>> nodes_;
};

}  // namespace cadenza::test
