// The committed content pack through the same calls the game makes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "src/platform_access/addressable_helper.hpp"
#include "src/platform_access/game_assets_manager.hpp"
#include "tests/support/pump.hpp"

namespace cadenza {
namespace {

std::filesystem::path pack_root() { return std::filesystem::path(CADENZA_SOURCE_DIR) / "content/pack"; }

TEST(ShippedPack, SoundLabelLoadsDecodableClips) {
  // Without the built packages folder the test is skipped and not failed, so a checkout lacking it
  // still runs the suite.
  if (!std::filesystem::is_directory(pack_root() / "packages/Sound")) GTEST_SKIP() << "no built pack";
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::Assets assets{pack_root()};
  std::vector<std::string> names;
  auto load = AddressableHelper::LoadAssetsAsync<engine::ClipPtr>(
      "Sound", [&](const engine::ClipPtr& c) { names.push_back(c->name()); });
  test::pump_until_done(engine, load.task);
  ASSERT_TRUE(load.task.result().ok()) << load.task.result().error().message;
  EXPECT_FALSE(names.empty());
  // Clip names have no extension, so the lookup uses the bare file name.
  EXPECT_NE(std::find(names.begin(), names.end(), "金币获得"), names.end());
  // A length above zero shows that the audio was really decoded and not just found.
  for (auto& clip : load.task.result().value()) EXPECT_GT(clip->length_sec(), 0.0) << clip->name();
  AddressableHelper::Release(load);
}

TEST(ShippedPack, FlagsComeBackInNameOrderWithResolvableKeys) {
  if (!std::filesystem::is_directory(pack_root() / "resources/22排行-切图/国旗")) GTEST_SKIP() << "no built pack";
  engine::ContentPack pack(pack_root());
  // The manager works on a catalogue taken from the pack, so no engine or Assets object is needed
  // here.
  GameAssetsManager m(GameAssets::FromPack(pack));
  auto flags = m.LoadAllSprites("22排行-切图/国旗/");
  ASSERT_GT(flags.size(), 10u);
  // Strictly less means the keys are sorted and also that none occurs twice.
  for (std::size_t i = 1; i < flags.size(); ++i) EXPECT_LT(flags[i - 1].texture, flags[i].texture);
  std::vector<std::string> names;
  for (auto& f : flags) names.push_back(SpriteName(f));
  EXPECT_NE(std::find(names.begin(), names.end(), "CN"), names.end());
  for (auto& f : flags) {
    // Each key handed out by the catalogue must lead back to a file in the same pack, otherwise
    // the flag could not be drawn.
    EXPECT_TRUE(pack.resolve_texture_key(f.texture).has_value()) << f.texture;
    EXPECT_GT(f.native_size.x, 0) << f.texture;
  }
  EXPECT_TRUE(pack.load_resource("TableTool/allInOne").has_value());
}

}  // namespace
}  // namespace cadenza
