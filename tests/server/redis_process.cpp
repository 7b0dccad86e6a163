/*
 * Runs redis-server processes on loopback ports and joins three of them into a cluster. Starting
 * means choosing a port, launching the process and polling it until it answers PING. The cluster
 * is built on top of that: redis-cli assigns the slots, then the nodes are polled until they
 * agree. A failed start or set-up ends in an exception.
 */
#include "tests/server/redis_process.hpp"

#include <stdexcept>
#include <thread>

namespace cadenza::test {
namespace {

constexpr auto kReadyLimit = std::chrono::seconds(60);

// A port whose cluster bus port (port + 10000) is free too.
int PickPort(bool cluster) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int port = FreeLoopbackPort();
    if (!cluster) return port;
    // Port 40000 needs 50000 free as well. Ports above 55535 are skipped, because adding 10000
    // would pass 65535.
    if (port + 10000 <= 65535 && PortIsFree(port + 10000)) return port;
  }
  throw std::runtime_error("no free port pair for a cluster node");
}

// Polls until `ready` or the limit; a bounded wait for a process coming up.
template <class Ready>
bool PollUntil(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + kReadyLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

RedisServer::RedisServer(const std::filesystem::path& dir, bool clusterNode) : dir_(dir), cluster_(clusterNode) {
  std::filesystem::create_directories(dir_);
  // A port taken between choosing and binding makes the server exit: choose again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = PickPort(cluster_);
    try {
      Start();
      return;
    } catch (const std::runtime_error&) {
      if (attempt == 4) throw;
    }
  }
}

void RedisServer::Start() {
  std::vector<std::string> argv{"/usr/bin/redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                "--dir", dir_.string(), "--save", "", "--appendonly", "yes", "--appendfsync",
                                "always", "--daemonize", "no", "--protected-mode", "no"};
  if (cluster_) {
    // nodes.conf lies in the node's own folder, so a restarted node finds its identity and slots
    // again.
    for (std::string a : {"--cluster-enabled", "yes", "--cluster-config-file", "nodes.conf", "--cluster-node-timeout", "5000"})
      argv.push_back(a);
  }
  process_ = std::make_unique<ChildProcess>(argv, std::vector<std::string>{}, dir_ / "redis.log", false);
  const bool up = PollUntil([&] {
    // An exit ends the polling early instead of using up the 60 seconds. The check after the loop
    // turns it into the exception on which the constructor tries another port.
    if (process_->Exited()) return true;
    return Command({"PING"}).str == "PONG";
  });
  if (!up || process_->Exited()) throw std::runtime_error("redis-server did not start on port " + std::to_string(port_));
}

board::RedisReply RedisServer::Command(const board::RedisArgs& args) const {
  board::RedisConnection connection("127.0.0.1", port_);
  return connection.Pipeline({&args})[0];
}

void RedisServer::Kill() {
  process_->Signal(SIGKILL);
  // Waiting makes sure the old process is gone before Restart binds the same port and opens the
  // same files.
  process_->Wait();
}

void RedisServer::Restart() {
  Kill();
  Start();
}

RedisCluster::RedisCluster(const std::filesystem::path& dir) {
  std::vector<std::string> create{"/usr/bin/redis-cli", "--cluster", "create"};
  for (int i = 0; i < 3; ++i) {
    nodes_.push_back(std::make_unique<RedisServer>(dir / ("node" + std::to_string(i)), true));
    create.push_back("127.0.0.1:" + std::to_string(nodes_.back()->port()));
  }
  // With no replicas, the three nodes all become masters and share the slots.
  for (std::string a : {"--cluster-replicas", "0", "--cluster-yes"}) create.push_back(a);
  ChildProcess cli(create, {}, dir / "cluster-create.log", false);
  if (cli.Wait() != 0) throw std::runtime_error("redis-cli --cluster create failed; see cluster-create.log");
  const bool ok = PollUntil([&] {
    // Nodes learn the slot map from one another at their own pace, so one node reporting ok is not
    // enough.
    for (const auto& n : nodes_)
      if (n->Command({"CLUSTER", "INFO"}).str.find("cluster_state:ok") == std::string::npos) return false;
    return true;
  });
  if (!ok) throw std::runtime_error("the cluster did not reach cluster_state:ok");
}

RedisServer& RedisCluster::NodeFor(int slot) const {
  const auto reply = nodes_[0]->Command({"CLUSTER", "SLOTS"});
  for (const auto& range : reply.elements) {
    // An entry holds the first slot, the last slot and then the master as address and port. Both
    // ends count: a range of 0 to 5460 includes slot 5460.
    if (slot < range.elements[0].integer || slot > range.elements[1].integer) continue;
    const auto port = range.elements[2].elements[1].integer;
    // The nodes share one address, so the port identifies them. The map is asked for on each call
    // and therefore follows slots that have moved.
    for (const auto& n : nodes_)
      if (n->port() == port) return *n;
  }
  throw std::runtime_error("no node serves slot " + std::to_string(slot));
}

std::string RedisCluster::NodeId(const RedisServer& node) const { return node.Command({"CLUSTER", "MYID"}).str; }

}  // namespace cadenza::test
