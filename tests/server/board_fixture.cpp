/*
 * Sets up the clock and the chosen store when a fixture is built, leaves the server to Start, and
 * opens the client connection on first use, so Start must come before client().
 */
#include "tests/server/board_fixture.hpp"

namespace cadenza::test {

std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
  switch (info.param) {
    case StoreKind::Sqlite: return "Sqlite";
    case StoreKind::Redis: return "Redis";
    case StoreKind::Cluster: return "Cluster";
  }
  return "Unknown";
}

BoardFixture::BoardFixture(StoreKind kind) {
  clock.Set(kWednesday);
  switch (kind) {
    case StoreKind::Sqlite: store = "sqlite:" + (dir / "board.db").string(); break;
    case StoreKind::Redis:
      redis = std::make_unique<RedisServer>(dir / "redis", false);
      store = redis->url();
      break;
    case StoreKind::Cluster:
      cluster = std::make_unique<RedisCluster>(dir / "cluster");
      store = cluster->url();
      break;
  }
}

BoardServer& BoardFixture::Start(std::map<std::string, std::string> options) {
  // The old connection goes before its server is replaced, so the next client() call connects to
  // the new port.
  client_.reset();
  server_ = std::make_unique<BoardServer>(dir.path(), clock, store, std::move(options));
  return *server_;
}

HttpClient& BoardFixture::client() {
  if (!client_) client_ = std::make_unique<HttpClient>(server_->port());
  return *client_;
}

}  // namespace cadenza::test
