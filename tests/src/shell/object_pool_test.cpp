/*
 * Checks how the pool lists parked nodes by name and hands them back. Parking a node deactivates
 * it, marks its ObjPoolCheck as put and appends it to the list for its name, and taking one
 * removes the oldest entry and clears the mark without activating the node. The pool's list and
 * the mark on the node must agree, so the tests disturb one of them, by a scene change or a direct
 * write, and see which entries are dropped.
 */
#include "shell_fixture.hpp"

using namespace cadenza;

namespace {
using ObjectPoolTest = ShellFixture;
}

TEST_F(ObjectPoolTest, ParkAndTakeOldestFirstStillInactive) {
  ObjectPool* pool = ObjectPool::Instance();
  engine::Node& a = eng->scene().create("Tile");
  engine::Node& b = eng->scene().create("Tile");
  pool->PutInPool(a);
  pool->PutInPool(b);
  EXPECT_FALSE(a.active_self());
  EXPECT_TRUE(a.get_component<ObjPoolCheck>()->IsPut());
  EXPECT_EQ(pool->GetInPool("Tile"), &a);
  EXPECT_FALSE(a.active_self()) << "the caller activates it";
  EXPECT_FALSE(a.get_component<ObjPoolCheck>()->IsPut());
  EXPECT_EQ(pool->GetInPool("Tile"), &b);
  EXPECT_EQ(pool->GetInPool("Tile"), nullptr) << "empty list";
  EXPECT_EQ(pool->GetInPool("Unknown"), nullptr);
}

TEST_F(ObjectPoolTest, ParkingTwiceLeavesThePoolUnchanged) {
  ObjectPool* pool = ObjectPool::Instance();
  engine::Node& a = eng->scene().create("Tile");
  pool->PutInPool(a);
  pool->PutInPool(a);
  EXPECT_EQ(pool->ParkedCount("Tile"), 1u);
  EXPECT_EQ(a.get_component_in_children<ObjPoolCheck>(), a.get_component<ObjPoolCheck>());
  EXPECT_EQ(pool->GetInPool("Tile"), &a);
  EXPECT_EQ(pool->GetInPool("Tile"), nullptr) << "it was listed only once";
}

TEST_F(ObjectPoolTest, EntryDestroyedByASceneChangeIsDroppedAndTheNextOneServes) {
  ObjectPool* pool = ObjectPool::Instance();
  engine::Node& in_scene = eng->scene().create("Effect");
  engine::Node& kept = pool->node().add_child("Effect");  // moved under the pool: survives
  pool->PutInPool(in_scene);
  pool->PutInPool(kept);
  eng->load_scene_now("B");
  // One call looks at one entry: a dead oldest entry is removed and nullptr returned, even though
  // a live node waits behind it. The caller gets that node only by asking again.
  EXPECT_EQ(pool->GetInPool("Effect"), nullptr) << "the oldest is gone with its scene";
  EXPECT_EQ(pool->ParkedCount("Effect"), 1u) << "and its entry was dropped";
  EXPECT_EQ(pool->GetInPool("Effect"), &kept);
}

TEST_F(ObjectPoolTest, EntryTakenOutOfBandIsNotReturned) {
  ObjectPool* pool = ObjectPool::Instance();
  engine::Node& a = eng->scene().create("Row");
  pool->PutInPool(a);
  // The list still holds the node here. GetInPool sees the cleared mark, removes the entry and
  // returns nullptr, so a node in use is not handed out twice.
  a.get_component<ObjPoolCheck>()->SetIsPut(false);  // someone reused it without the pool
  EXPECT_EQ(pool->GetInPool("Row"), nullptr);
  EXPECT_EQ(pool->ParkedCount("Row"), 0u);
}

TEST_F(ObjectPoolTest, DeleteInPoolAndClearPoolDestroy) {
  ObjectPool* pool = ObjectPool::Instance();
  // NodeRef tests false once its node is gone, so the checks after destruction need no pointer to
  // a dead node.
  engine::NodeRef a = eng->scene().create("Tile").ref();
  engine::NodeRef b = eng->scene().create("Long").ref();
  engine::NodeRef child = pool->node().add_child("Parked").ref();
  pool->PutInPool(*a.get());
  pool->PutInPool(*b.get());
  pool->DeleteInPool("Tile");
  eng->step();
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  EXPECT_EQ(pool->ParkedCount("Tile"), 0u);
  pool->ClearPool();
  eng->step();
  EXPECT_EQ(pool->ParkedCount("Long"), 0u);
  EXPECT_TRUE(b) << "ClearPool destroys the pool's own children, not scene nodes";
  EXPECT_FALSE(child);
  EXPECT_EQ(pool->node().child_count(), 0u);
}
