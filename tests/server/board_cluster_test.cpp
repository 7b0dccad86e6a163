// The Redis store on a three-master cluster: slots, placement and redirections.
#include <gtest/gtest.h>

#include "server/redis_client.hpp"
#include "server/redis_store.hpp"
#include "tests/server/board_fixture.hpp"

namespace cadenza::test {
namespace {

using board::RedisRouter;
using board::RedisStore;

class BoardClusterTest : public ::testing::Test {
 protected:
  BoardFixture f{StoreKind::Cluster};

  // A player id whose key lands on a slot served by `node` and not in `avoid`.
  std::string IdOn(const RedisServer& node, std::initializer_list<int> avoid = {}) {
    for (int i = 0;; ++i) {
      const std::string id = "dev-slot-" + std::to_string(i);
      const int slot = RedisRouter::KeySlot(RedisStore::PlayerKey(id));
      if (&f.cluster->NodeFor(slot) == &node && std::find(avoid.begin(), avoid.end(), slot) == avoid.end()) return id;
    }
  }
  static int SlotOf(const std::string& id) { return RedisRouter::KeySlot(RedisStore::PlayerKey(id)); }
  // CLUSTER SETSLOT on every node.
  void SetSlotEverywhere(int slot, const std::string& nodeId) {
    for (const auto& n : f.cluster->nodes())
      ASSERT_EQ(n->Command({"CLUSTER", "SETSLOT", std::to_string(slot), "NODE", nodeId}).str, "OK");
  }
};

TEST_F(BoardClusterTest, KeySlotsAgreeWithRedis) {
  for (const char* key : {"foo", "123456789", "{user1000}.following", "{user1000}.followers", "foo{}{bar}",
                          "foo{{bar}}zap", "foo{bar}{zap}", "{}", "a{", "}{", "player:{dev-0001}",
                          "board:all", "board:week:{2027-W09}", "board:month:{2027-03}", "星空"}) {
    const auto reply = f.cluster->nodes()[0]->Command({"CLUSTER", "KEYSLOT", key});
    EXPECT_EQ(RedisRouter::KeySlot(key), reply.integer) << key;
  }
}

TEST_F(BoardClusterTest, PlayersSpreadOverTheNodesAndEachBoardIsOneKey) {
  f.Start();
  for (int i = 0; i < 30; ++i)
    ASSERT_EQ(SendUser(f.client(), MakeUser("dev-" + std::to_string(2000 + i), 100 + i, 10, 10)).state, 0);
  int nodesWithPlayers = 0;
  for (const auto& n : f.cluster->nodes())
    if (n->Command({"DBSIZE"}).integer > 0) ++nodesWithPlayers;
  EXPECT_EQ(nodesWithPlayers, 3);
  for (int i = 0; i < 30; ++i) {
    const std::string key = RedisStore::PlayerKey("dev-" + std::to_string(2000 + i));
    EXPECT_EQ(f.cluster->NodeFor(RedisRouter::KeySlot(key)).Command({"EXISTS", key}).integer, 1) << key;
  }
  for (const char* board : {"board:all", "board:week:{2027-W09}", "board:month:{2027-03}"}) {
    auto& node = f.cluster->NodeFor(RedisRouter::KeySlot(board));
    EXPECT_EQ(node.Command({"ZCARD", board}).integer, 30) << board;
    if (std::string(board) != "board:all") {
      EXPECT_GT(node.Command({"TTL", board}).integer, 0) << board;
    }
  }
}

TEST_F(BoardClusterTest, WritesAndReadsFollowMovedAndAskRedirections) {
  f.Start();
  const auto& nodes = f.cluster->nodes();
  RedisServer& a = *nodes[0];
  RedisServer& b = *nodes[1];
  ASSERT_EQ(SendUser(f.client(), MakeUser("dev-warm", 1, 0, 0)).state, 0);  // the server has the slot map now

  // MOVED: a slot the server thinks is on A now belongs to B.
  const std::string moved = IdOn(a);
  const int movedSlot = SlotOf(moved);
  SetSlotEverywhere(movedSlot, f.cluster->NodeId(b));
  ASSERT_EQ(SendUser(f.client(), MakeUser(moved, 500, 50, 50)).state, 0);
  EXPECT_EQ(b.Command({"EXISTS", RedisStore::PlayerKey(moved)}).integer, 1);

  // ASK: a slot being migrated from A to B; a new key goes to B while A still owns the slot.
  const std::string asked = IdOn(a, {movedSlot});
  const std::string slot = std::to_string(SlotOf(asked));
  ASSERT_EQ(b.Command({"CLUSTER", "SETSLOT", slot, "IMPORTING", f.cluster->NodeId(a)}).str, "OK");
  ASSERT_EQ(a.Command({"CLUSTER", "SETSLOT", slot, "MIGRATING", f.cluster->NodeId(b)}).str, "OK");
  ASSERT_EQ(SendUser(f.client(), MakeUser(asked, 700, 70, 70)).state, 0);
  EXPECT_EQ(b.Command({"CLUSTER", "COUNTKEYSINSLOT", slot}).integer, 1);
  EXPECT_EQ(a.Command({"CLUSTER", "COUNTKEYSINSLOT", slot}).integer, 0);

  // The read of the boards fetches both players' records through the same redirections.
  const auto data = GetBillboard(f.client());
  ASSERT_NE(FindUser(data.totalbillboard(), moved), nullptr);
  ASSERT_NE(FindUser(data.totalbillboard(), asked), nullptr);
  EXPECT_EQ(FindUser(data.totalbillboard(), asked)->username(), "Ana");
  EXPECT_EQ(FindUser(data.weekbillboard(), moved)->weekpoint(), 50);
  SetSlotEverywhere(SlotOf(asked), f.cluster->NodeId(b));  // finish the migration
}

}  // namespace
}  // namespace cadenza::test
