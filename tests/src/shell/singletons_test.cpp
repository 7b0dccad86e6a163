/*
 * Checks the three singleton bases: one that lives in the persistent scene, one expected to be
 * placed in the current scene, and one that is a plain object without a node. The first two look
 * for an existing component before they create one, and need an engine to do either. Their state
 * is static and the fixture resets only the game's own singletons, so each test that uses Service
 * or Placed resets it first.
 */
#include "shell_fixture.hpp"

using namespace cadenza;

namespace {
struct Service : SceneSingleton<Service> {};
struct Placed : PlacedSingleton<Placed> {};
struct Plain {
  int value = 7;
};
using SingletonTest = ShellFixture;
}  // namespace

TEST_F(SingletonTest, SceneSingletonIsCreatedOnceAndSurvivesSceneChanges) {
  Service::ResetSingleton();
  Service* s = Service::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->node().name(), "Service") << "named after the type, without namespaces";
  EXPECT_EQ(s->node().scene(), &eng->persistent());
  eng->load_scene_now("B");
  EXPECT_EQ(Service::Instance(), s);
  EXPECT_EQ(eng->find_components<Service>().size(), 1u);
}

TEST_F(SingletonTest, SceneSingletonTakesThePlacedOneAndKeepsItAcrossScenes) {
  Service::ResetSingleton();
  // The component starts in an ordinary scene. The first Instance call adopts it and moves its
  // node to the persistent scene, which is why it outlives the load of B.
  Service& placed = eng->scene().create("Holder").add_component<Service>();
  EXPECT_EQ(Service::Instance(), &placed);
  EXPECT_EQ(placed.node().scene(), &eng->persistent());
  eng->load_scene_now("B");
  EXPECT_EQ(Service::Instance(), &placed);
}

TEST_F(SingletonTest, SeveralSceneObjectsLogAnErrorAndTheFirstServes) {
  Service::ResetSingleton();
  Service& first = eng->scene().create("One").add_component<Service>();
  eng->scene().create("Two").add_component<Service>();
  EXPECT_EQ(Service::Instance(), &first);
  EXPECT_NE(logged().find("不应该存在多个单例！"), std::string::npos) << logged();
}

TEST_F(SingletonTest, NoNewInstanceAfterOneWasDestroyed) {
  Service::ResetSingleton();
  Service* s = Service::Instance();
  s->node().destroy();
  // The destruction is followed by a frame before the static quitting state is read.
  eng->step();
  EXPECT_TRUE(Service::AppQuitting());
  EXPECT_EQ(Service::Instance(), nullptr) << "shutting down: nothing is created";
  EXPECT_EQ(eng->find_component<Service>(), nullptr);
  // The quitting state is static and would outlast this test, so it is cleared for whatever uses
  // Service next.
  Service::ResetSingleton();
}

TEST_F(SingletonTest, PlacedSingletonMissingIsCreatedWithErrorLog) {
  Placed::ResetSingleton();
  Placed* p = Placed::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->node().name(), "Placed");
  EXPECT_EQ(p->node().scene(), &eng->scene()) << "not kept across scene changes by itself";
  EXPECT_NE(logged().find("Placedis nothing"), std::string::npos) << logged();
  Placed::ResetSingleton();
}

TEST_F(SingletonTest, SecondPlacedInstanceDestroysItself) {
  Placed::ResetSingleton();
  Placed& a = eng->scene().create("A").add_component<Placed>();
  engine::Node& bn = eng->scene().create("B");
  bn.add_component<Placed>();
  // The surplus component is gone after one frame, but its node stays, so bn can still be queried
  // below.
  eng->step();
  EXPECT_EQ(Placed::Instance(), &a);
  EXPECT_EQ(bn.get_component<Placed>(), nullptr);
  EXPECT_EQ(logged().find("is nothing"), std::string::npos);
  Placed::ResetSingleton();
}

TEST_F(SingletonTest, PlainSingletonIsOneDefaultConstructedObject) {
  Plain& a = Singleton<Plain>::Instance();
  EXPECT_EQ(a.value, 7);
  a.value = 9;
  EXPECT_EQ(&Singleton<Plain>::Instance(), &a);
  EXPECT_EQ(Singleton<Plain>::Instance().value, 9);
}

TEST(ShortTypeName, DropsNamespacesButNotTemplateArguments) {
  EXPECT_EQ(short_type_name(typeid(cadenza::FrameHub).name()), "FrameHub");
  // rfind with position 0 is a prefix test. The text after int is left open because standard
  // libraries spell the allocator argument differently.
  EXPECT_EQ(short_type_name(typeid(std::vector<int>).name()).rfind("vector<int", 0), 0u);
}

TEST(SingletonWithoutEngine, SceneAndPlacedSingletonsGiveNothing) {
  // This test uses no fixture, so no engine may be alive. With one present, both Instance calls
  // could create an object and the nullptr checks would mean nothing.
  ASSERT_FALSE(engine::Engine::exists());
  Service::ResetSingleton();
  Placed::ResetSingleton();
  EXPECT_EQ(Service::Instance(), nullptr);
  EXPECT_EQ(Placed::Instance(), nullptr);
}
