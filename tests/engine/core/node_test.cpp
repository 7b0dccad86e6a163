/*
 * Checks how nodes and components live inside a scene: hook order, activation, destruction,
 * lookup, reparenting and scene replacement. Recorder components append "label.hook" strings to
 * the fixture's log, and the tests build a small tree, step the engine frame by frame and compare
 * the log or query the tree. Activation changes and the disable hook take effect inside the call
 * that causes them, while destruction and scene swaps are completed by a step, so where a check
 * stands relative to eng.step() matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"

using namespace engine;

namespace {

// Records every lifecycle hook it receives, tagged with its label.
struct Recorder : Component {
  std::vector<std::string>* log;
  std::string label;
  Recorder(std::vector<std::string>* l, std::string name) : log(l), label(std::move(name)) {}
  void awake() override { log->push_back(label + ".awake"); }
  void on_enable() override { log->push_back(label + ".enable"); }
  void start() override { log->push_back(label + ".start"); }
  void update(float) override { log->push_back(label + ".update"); }
  void late_update(float) override { log->push_back(label + ".late"); }
  void on_disable() override { log->push_back(label + ".disable"); }
  void on_destroy() override { log->push_back(label + ".destroy"); }
};

struct EngineFixture : ::testing::Test {
  std::vector<std::string> log;  // outlives the engine: components log while it shuts down
  // Must stay above the engine, which is constructed from it. Members are destroyed in reverse
  // order, so the clock also outlives the engine.
  ManualClock clock{0.125};
  Engine eng{clock};
};

}  // namespace

TEST_F(EngineFixture, LifecycleRunsInOrderAcrossFrames) {
  Node& n = eng.scene().create("a");
  n.add_component<Recorder>(&log, "a");
  eng.step();
  eng.step();
  n.destroy();
  EXPECT_EQ(log.back(), "a.disable") << "disable is immediate";
  // The third step adds only the destroy hook. The expected list has two update/late pairs for
  // three steps, because a node already marked for destruction gets no further update.
  eng.step();
  std::vector<std::string> want{"a.awake", "a.enable", "a.start", "a.update", "a.late",
                                "a.update", "a.late", "a.disable", "a.destroy"};
  EXPECT_EQ(log, want);
}

TEST_F(EngineFixture, ComponentOnInactiveNodeAwakesWhenActivated) {
  Node& n = eng.scene().create("a");
  // Deactivation has to come before add_component, which on an active node runs awake and enable
  // at once.
  n.set_active(false);
  n.add_component<Recorder>(&log, "a");
  eng.step();
  EXPECT_TRUE(log.empty());
  n.set_active(true);
  // Both hooks ran inside set_active, and start is absent because no frame has followed yet.
  EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.enable"}));
}

TEST_F(EngineFixture, ParentDeactivationDisablesActiveDescendantsOnly) {
  Node& p = eng.scene().create("p");
  Node& c1 = p.add_child("c1");
  Node& c2 = p.add_child("c2");
  c1.add_component<Recorder>(&log, "c1");
  c2.add_component<Recorder>(&log, "c2");
  c2.set_active(false);
  // Drops the awake and enable entries from the setup and c2's own disable, so that only the
  // effect of the parent's change is compared.
  log.clear();
  p.set_active(false);
  EXPECT_EQ(log, (std::vector<std::string>{"c1.disable"}));
  EXPECT_FALSE(c1.active_in_hierarchy());
  // The node's own flag is untouched by its parent; only the hierarchy state combines the two.
  // That is why reactivating the parent brings c1 back but leaves c2, whose own flag is false,
  // silent.
  EXPECT_TRUE(c1.active_self());
  log.clear();
  p.set_active(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c1.enable"}));
}

TEST_F(EngineFixture, DestroyDuringUpdateIsDeferredToFrameEnd) {
  struct Killer : Component {
    Node* victim;
    explicit Killer(Node* v) : victim(v) {}
    void update(float) override { victim->destroy(); }
  };
  Node& a = eng.scene().create("a");
  Node& b = eng.scene().create("b");
  a.add_component<Killer>(&b);
  b.add_component<Recorder>(&log, "b");
  // Taken before the step because the reference b can't be used once the node is gone; the NodeRef
  // then tests false.
  NodeRef ref = b.ref();
  eng.step();
  // b was destroyed before its update in the same frame: it never updates, and is gone after the frame.
  EXPECT_EQ(std::count(log.begin(), log.end(), "b.update"), 0);
  EXPECT_FALSE(ref);
  EXPECT_EQ(eng.scene().root().child_count(), 1u);
}

TEST_F(EngineFixture, FindIsDepthFirstPreOrder) {
  Node& a = eng.scene().create("a");
  Node& deep = a.add_child("x").add_child("target");
  Node& shallow = eng.scene().create("target");
  EXPECT_EQ(eng.scene().find("target"), &deep) << "the first subtree is searched fully before the next sibling";
  EXPECT_EQ(eng.scene().root().find_path("a/x/target"), &deep);
  EXPECT_EQ(eng.scene().root().find_path("a/nothing"), nullptr);
  // No step follows, so the lookup has to skip the node from the moment destroy() is called.
  deep.destroy();
  EXPECT_EQ(eng.scene().find("target"), &shallow) << "a node being destroyed is not found";
}

TEST_F(EngineFixture, SceneReplacementKeepsPersistentNodes) {
  int built = 0;
  eng.register_scene("Next", [&](Scene& s) {
    ++built;
    s.create("fresh");
  });
  Node& keep = eng.scene().create("keep");
  keep.add_child("child");
  keep.add_component<Recorder>(&log, "keep");
  // Moves the node out of the scene together with its subtree, which is why "child" is later found
  // under persistent() as well.
  keep.dont_destroy_on_load();
  Node& lost = eng.scene().create("lost");
  lost.add_component<Recorder>(&log, "lost");
  NodeRef lost_ref = lost.ref();

  eng.load_scene("Next");
  EXPECT_EQ(eng.scene().name(), "Empty") << "the swap waits for the end of the frame";
  eng.step();
  EXPECT_EQ(built, 1);
  EXPECT_EQ(eng.scene().name(), "Next");
  EXPECT_FALSE(lost_ref);
  EXPECT_NE(eng.persistent().find("keep"), nullptr);
  EXPECT_NE(eng.persistent().find("child"), nullptr);
  EXPECT_NE(eng.scene().find("fresh"), nullptr);
  EXPECT_NE(std::find(log.begin(), log.end(), "lost.destroy"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "keep.destroy"), log.end());
}

TEST_F(EngineFixture, UnknownSceneKeepsTheCurrentOne) {
  eng.load_scene("Nowhere");
  eng.step();
  EXPECT_EQ(eng.scene().name(), "Empty");
}

// Node p is created last but expected first, since moving it to the persistent tree puts it ahead
// of everything in the scene. Inside the scene, s1c comes before s2 because a subtree is finished
// before the next sibling.
TEST_F(EngineFixture, UpdateOrderIsPersistentThenSceneDepthFirst) {
  Node& s1 = eng.scene().create("s1");
  s1.add_component<Recorder>(&log, "s1");
  s1.add_child("s1c").add_component<Recorder>(&log, "s1c");
  eng.scene().create("s2").add_component<Recorder>(&log, "s2");
  Node& p = eng.scene().create("p");
  p.add_component<Recorder>(&log, "p");
  p.dont_destroy_on_load();
  eng.step();
  log.clear();
  eng.step();
  std::vector<std::string> updates;
  for (auto& e : log)
    if (e.ends_with(".update")) updates.push_back(e);
  EXPECT_EQ(updates, (std::vector<std::string>{"p.update", "s1.update", "s1c.update", "s2.update"}));
}

TEST_F(EngineFixture, ReparentingUpdatesSceneAndActivity) {
  Node& off = eng.scene().create("off");
  off.set_active(false);
  Node& n = eng.scene().create("n");
  n.add_component<Recorder>(&log, "n");
  log.clear();
  n.set_parent(off);
  EXPECT_EQ(log, (std::vector<std::string>{"n.disable"}));
  EXPECT_EQ(n.parent(), &off);
  off.set_parent(n);  // a cycle: ignored
  // Had the call been accepted, off and n would be each other's parent and both cut off from the
  // root.
  EXPECT_EQ(off.parent(), &eng.scene().root());
}

TEST_F(EngineFixture, FindComponentSearchesPersistentThenScene) {
  struct Marker : Component {};
  EXPECT_EQ(eng.find_component<Marker>(), nullptr);
  auto& in_scene = eng.scene().create("a").add_component<Marker>();
  Node& p = eng.scene().create("b");
  auto& in_persistent = p.add_component<Marker>();
  p.dont_destroy_on_load();
  // The address taken before the move still matches, so a component stays where it is in memory
  // when its node becomes persistent.
  EXPECT_EQ(eng.find_component<Marker>(), &in_persistent);
  EXPECT_EQ(eng.find_components<Marker>().size(), 2u);
  (void)in_scene;
}
