/*
 * Loads assets from a small pack written to a temporary folder and follows their reference counts
 * through the package store. Loads return tasks that finish while the engine is pumped, so each
 * test starts a load, pumps until it is done, then checks the result and the counts. Plain loads
 * keep their handle until Release is called, whereas the AutoRelease forms give it back after the
 * callback. Label loads, unions, intersections and scene changes go through the same static
 * helper.
 */
#include "src/platform_access/addressable_helper.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

std::string fixture(const std::string& relative) {
  return test::TempDir::read(std::string(CADENZA_SOURCE_DIR) + "/tests/fixtures/" + relative);
}

// Sound/{click,coin}.mp3 labelled "Sound" (coin also "Reward"); Art/star.png labelled "Reward";
// Tables/AALabel_US.txt; Art/broken.png is not an image.
struct PackFiles {
  // labels.json maps a file name without extension to its labels, and "*" applies to the whole
  // folder. So coin ends up with both Sound and Reward, while click has Sound alone.
  PackFiles() {
    std::string mp3 = fixture("audio/onset.mp3");
    dir.write("packages/Sound/click.mp3", mp3);
    dir.write("packages/Sound/coin.mp3", mp3);
    dir.write("packages/Sound/labels.json", R"({"*": ["Sound"], "coin": ["Reward"]})");
    dir.write("packages/Art/star.png", fixture("images/red_3x2.png"));
    dir.write("packages/Art/broken.png", "nope");
    dir.write("packages/Art/labels.json", R"({"star": ["Reward"], "broken": ["Broken"]})");
    dir.write("packages/Tables/AALabel_US.txt", "US");
  }
  test::TempDir dir;
};

// The pack is indexed when Assets is made, so the files come first.
class AddressableTest : public ::testing::Test {
 protected:
  engine::AssetPackages& packages() { return assets.packages(); }

  PackFiles files;
  // Members are built from top to bottom and destroyed in reverse, so the clock outlives the
  // engine that refers to it, and the pack folder outlives Assets.
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::Assets assets{files.dir.path()};
};

TEST_F(AddressableTest, AutoReleaseCallsSuccessThenGivesTheAssetBack) {
  std::string text;
  auto task = AddressableHelper::LoadAssetAsyncAutoRelease<TextAsset>(
      "Tables/AALabel_US", [&](const TextAsset& t) {
        text = t.name + ":" + t.text;
        EXPECT_EQ(packages().ref_count("Tables/AALabel_US"), 1) << "held while the callback runs";
      });
  test::pump_until_done(engine, task);
  // The asset's name is the last part of its address without folder or extension, and its text is
  // the file's content, hence "AALabel_US:US".
  EXPECT_EQ(text, "AALabel_US:US");
  EXPECT_EQ(packages().ref_count("Tables/AALabel_US"), 0);
  EXPECT_EQ(packages().live_handles(), 0u);
}

TEST_F(AddressableTest, AutoReleaseOfAMissingAddressSkipsSuccess) {
  bool called = false;
  auto task = AddressableHelper::LoadAssetAsyncAutoRelease<TextAsset>("Tables/AALabel_XX",
                                                                     [&](const TextAsset&) { called = true; });
  test::pump_until_done(engine, task);
  EXPECT_FALSE(called);
  // A missing address still finishes the task, so the pump ends; the failure is carried in the
  // result.
  EXPECT_FALSE(task.result().ok());
  EXPECT_EQ(packages().live_handles(), 0u);
}

TEST_F(AddressableTest, PlainLoadHoldsUntilReleased) {
  auto load = AddressableHelper::LoadAssetAsync<engine::Sprite>("Art/star");
  test::pump_until_done(engine, load.task);
  ASSERT_TRUE(load.task.result().ok()) << load.task.result().error().message;
  const engine::Sprite& s = load.task.result().value();
  // The texture key is "pkg:" followed by the address, and the size comes from the 3 by 2 image.
  EXPECT_EQ(s.texture, "pkg:Art/star");
  EXPECT_EQ(s.native_size.x, 3);
  EXPECT_EQ(s.native_size.y, 2);
  EXPECT_EQ(packages().ref_count("Art/star"), 1);
  AddressableHelper::Release(load);
  EXPECT_EQ(packages().ref_count("Art/star"), 0);
}

TEST_F(AddressableTest, WrongKindFailsTheLoad) {
  auto load = AddressableHelper::LoadAssetAsync<engine::Sprite>("Art/broken");
  test::pump_until_done(engine, load.task);
  EXPECT_FALSE(load.task.result().ok());
  // The address exists but its bytes are not an image. The failed load is released like a good
  // one, and the count must be back at 0 afterwards.
  AddressableHelper::Release(load);
  EXPECT_EQ(packages().ref_count("Art/broken"), 0);
}

TEST_F(AddressableTest, LabelLoadDecodesEveryClipAsItArrives) {
  std::vector<std::string> names;
  auto load = AddressableHelper::LoadAssetsAsync<engine::ClipPtr>(
      "Sound", [&](const engine::ClipPtr& clip) { names.push_back(clip->name()); });
  test::pump_until_done(engine, load.task);
  ASSERT_TRUE(load.task.result().ok()) << load.task.result().error().message;
  EXPECT_EQ(names, (std::vector<std::string>{"click", "coin"}));
  EXPECT_EQ(packages().ref_count("Sound/click"), 1);
  AddressableHelper::Release(load);
  EXPECT_EQ(packages().ref_count("Sound/click"), 0);
}

TEST_F(AddressableTest, ClipsDecodeOnTheAudioLoaderWhenThereIsOne) {
  // With an audio engine alive on the same engine, the clips take its loader path. The names must
  // come in the same order as in the test above.
  engine::AudioEngine audio(engine, {});
  std::vector<std::string> names;
  auto load = AddressableHelper::LoadAssetsAsyncAutoRelease<engine::ClipPtr>(
      "Sound", nullptr, [&](const engine::ClipPtr& clip) { names.push_back(clip->name()); });
  // The load must still be pending right after the call; it finishes while the engine is pumped.
  EXPECT_FALSE(load.done());
  test::pump_until_done(engine, load);
  ASSERT_TRUE(load.result().ok()) << load.result().error().message;
  EXPECT_EQ(names, (std::vector<std::string>{"click", "coin"}));
  // The result still owns its clips through their pointers, so they stay usable although the
  // package handles are already given back.
  EXPECT_GT(load.result().value().at(0)->length_sec(), 0.0);
  EXPECT_EQ(packages().live_handles(), 0u);
}

TEST_F(AddressableTest, UnionAndIntersectionAutoReleaseForms) {
  std::vector<std::string> got;
  auto names = [&](const std::vector<engine::PackageAssetPtr>& list) {
    // The same callback serves both loads below, so the list from the union must be cleared before
    // the intersection fills it.
    got.clear();
    for (auto& a : list) got.push_back(a->address);
  };
  // PackageAssetPtr asks for the undecoded asset, which lets an image and sound files share one
  // list.
  auto u = AddressableHelper::LoadAssetsAsyncUnionAutoRelease<engine::PackageAssetPtr>({"Sound", "Reward"}, names);
  test::pump_until_done(engine, u);
  // coin carries both labels but is listed once, and the result is in address order across
  // packages.
  EXPECT_EQ(got, (std::vector<std::string>{"Art/star", "Sound/click", "Sound/coin"}));
  auto i = AddressableHelper::LoadAssetsAsyncIntersectionAutoRelease<engine::PackageAssetPtr>({"Sound", "Reward"}, names);
  test::pump_until_done(engine, i);
  EXPECT_EQ(got, std::vector<std::string>{"Sound/coin"});
  EXPECT_EQ(packages().live_handles(), 0u);
}

TEST_F(AddressableTest, ReleaseByAssetGivesBackItsHandle) {
  engine::PackageAssetPtr held;
  auto load = AddressableHelper::LoadAssetAsync<engine::PackageAssetPtr>("Tables/AALabel_US");
  load.task.then([&](const engine::PackageAssetPtr& a) { held = a; });
  test::pump_until_done(engine, load.task);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(packages().ref_count("Tables/AALabel_US"), 1);
  // Here the asset itself is passed instead of the load, so the helper has to find the handle that
  // belongs to it.
  AddressableHelper::Release(held);
  EXPECT_EQ(packages().ref_count("Tables/AALabel_US"), 0);
}

TEST_F(AddressableTest, SceneLoadReplacesTheCurrentScene) {
  engine.register_scene("LoadingGame", [](engine::Scene&) {});
  auto ok = AddressableHelper::LoadSceneAsync("LoadingGame");
  // One step is enough to make the registered scene current. The unknown name below needs none, as
  // its result is read straight after the call.
  engine.step();
  EXPECT_TRUE(ok.done() && ok.result().ok());
  EXPECT_EQ(engine.scene().name(), "LoadingGame");
  EXPECT_FALSE(AddressableHelper::LoadSceneAsync("NoSuchScene").result().ok());
}

}  // namespace
}  // namespace cadenza
