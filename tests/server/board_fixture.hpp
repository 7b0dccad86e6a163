#pragma once
// One billboard server per test over a chosen store: a SQLite file, a single redis-server or a
// three-master Redis Cluster, all in the test's own temporary folder.
#include <gtest/gtest.h>

#include <memory>

#include "tests/server/board_process.hpp"
#include "tests/server/redis_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza::test {

enum class StoreKind { Sqlite, Redis, Cluster };
std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info);

// Wednesday 3 March 2027, 12:00 UTC: week 2027-W09 (1 to 7 March), month 2027-03.
inline const std::chrono::sys_seconds kWednesday =
    std::chrono::sys_days{std::chrono::year{2027} / 3 / 3} + std::chrono::hours(12);

class BoardFixture {
 public:
  explicit BoardFixture(StoreKind kind);
  BoardServer& Start(std::map<std::string, std::string> options = {});
  BoardServer& server() { return *server_; }
  HttpClient& client();  // one keep-alive connection to the running server

  TempDir dir;
  TestClock clock{dir / "clock"};
  std::string store;
  std::unique_ptr<RedisServer> redis;
  std::unique_ptr<RedisCluster> cluster;

 private:
  std::unique_ptr<BoardServer> server_;
  std::unique_ptr<HttpClient> client_;
};

}  // namespace cadenza::test
