// Every acknowledged write survives a SIGKILL of the server (and, on Redis, of redis-server with
// its append-only file), taken in the middle of a stream of writes.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "tests/server/board_fixture.hpp"

namespace cadenza::test {
namespace {

constexpr int kKills = 8;
constexpr int kWriters = 4;
constexpr std::size_t kAckedPerRound = 100; // the kill comes once this many are acknowledged

class BoardDurabilityTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  BoardFixture f{GetParam()};
  std::mutex mutex;
  std::condition_variable progress;
  std::map<std::string, int32_t> acked;  // user id → acknowledged total points

  // Writes new players on one connection until the server goes away.
  void Writer(uint16_t port, int round, int worker) {
    HttpClient client(port);
    for (int n = 0;; ++n) {
      const std::string id = "dur-" + std::to_string(round) + "-" + std::to_string(worker) + "-" + std::to_string(n);
      const int32_t total = 1000 + (round * 7919 + worker * 104729 + n * 31) % 70000;
      const auto reply = SendUser(client, MakeUser(id, total, 1, 1));
      if (reply.status != 200) return;  // killed
      if (reply.state != 0) continue;
      std::lock_guard lock(mutex);
      acked[id] = total;
      progress.notify_all();
    }
  }

  void KillDuringWrites(int round) {
    const std::size_t before = acked.size();
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) writers.emplace_back([this, round, w] { Writer(f.server().port(), round, w); });
    {
      std::unique_lock lock(mutex);
      // A bound only against a broken server; the kill normally comes within a second.
      progress.wait_for(lock, std::chrono::minutes(5), [&] { return acked.size() >= before + kAckedPerRound; });
    }
    f.server().Kill();
    if (f.redis && round % 2 == 1) f.redis->Restart();  // redis-server dies too, and reads its AOF back
    for (auto& t : writers) t.join();
  }
};

TEST_P(BoardDurabilityTest, EveryAcknowledgedWriteSurvivesSigkill) {
  f.Start({{"--snapshot-interval-ms", "1000"}});
  for (int round = 0; round < kKills; ++round) {
    KillDuringWrites(round);
    f.server().Start();
  }
  f.server().Kill();
  const auto out = f.dir / "after.bytes";
  ASSERT_EQ(f.server().RunCommand({"export", "--out", out.string(), "--limit", "1000000"}), 0);
  pb::BillboardData data;
  ASSERT_TRUE(data.ParseFromString(TempDir::read(out)));
  std::map<std::string, int32_t> stored;
  for (const auto& u : data.totalbillboard().userrecordlist()) stored[u.userid()] = u.totalpoint();
  std::size_t found = 0;
  for (const auto& [id, total] : acked) {
    auto it = stored.find(id);
    ASSERT_NE(it, stored.end()) << "acknowledged write of " << id << " was lost";
    EXPECT_EQ(it->second, total) << id;
    found += it != stored.end();
  }
  ASSERT_GE(acked.size(), kKills * kAckedPerRound);
  std::printf("durability (%s): %d kills, %zu acknowledged writes checked, %zu found, %zu stored in all\n",
              f.store.substr(0, 6).c_str(), kKills, acked.size(), found, stored.size());
  RecordProperty("kills", kKills);
  RecordProperty("acknowledged_writes_checked", static_cast<int>(acked.size()));
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardDurabilityTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Redis), StoreName);

}  // namespace
}  // namespace cadenza::test
