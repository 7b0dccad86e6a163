/*
 * Looks up sprites, fonts and text in a catalogue of path and asset pairs, one list per kind. Most
 * tests fill the catalogue by hand, which makes the path matching and the list order visible; one
 * builds it from resource files on disk and follows a sprite's key back to its file. The last test
 * puts two managers into an engine and checks which one the shared instance pointer keeps.
 */
#include "src/platform_access/game_assets_manager.hpp"

#include <gtest/gtest.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/temp_dir.hpp"

namespace cadenza {
namespace {

engine::Sprite sprite(const std::string& key) { return engine::Sprite::whole(key, 4, 4); }

// Paths mix backslashes and forward slashes, and b2 stands before b1, so the tests can tell
// normalising from luck and list order from sorting.
GameAssets catalogue() {
  GameAssets g;
  g.AllSpriteAssets = {
      {"Assets\\Art\\15 结算界面\\newrecord.png", sprite("newrecord")},
      {"Assets/Art/Banner/b2.png", sprite("b2")},
      {"Assets/Art/Banner/b1.png", sprite("b1")},
      {"Assets\\Art\\22排行-切图\\国旗\\CN.png", sprite("CN")},
  };
  g.AllFontAssets = {{"Assets/Fonts/Main.ttf", FontAsset{"Main", "Main.ttf"}}};
  return g;
}

TEST(GameAssetsManagerTest, LoadMatchesBackslashPathsAfterNormalising) {
  GameAssetsManager m(catalogue());
  // The request leaves out the leading "Assets/Art/" and the extension, and still has to match the
  // stored backslash path.
  auto s = m.Load<engine::Sprite>("15 结算界面/newrecord");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->texture, "newrecord");
  EXPECT_EQ(m.Load<engine::Sprite>("22排行-切图/国旗/CN").value_or(sprite("none")).texture, "CN");
  EXPECT_FALSE(m.Load<engine::Sprite>("15 结算界面/missing").has_value());
}

TEST(GameAssetsManagerTest, EachKindSearchesOnlyItsOwnList) {
  GameAssetsManager m(catalogue());
  EXPECT_EQ(m.Load<FontAsset>("Fonts/Main").value_or(FontAsset{}).name, "Main");
  // "Banner" occurs in two sprite paths but in no font path, so a font lookup must come back
  // empty.
  EXPECT_FALSE(m.Load<FontAsset>("Banner").has_value());
  EXPECT_FALSE(m.Load<engine::Sprite>("Fonts/Main").has_value());
  EXPECT_FALSE(m.Load<int>("Banner").has_value()) << "another kind finds nothing";
}

TEST(GameAssetsManagerTest, LoadAllSpritesKeepsListOrderAndMayBeEmpty) {
  GameAssetsManager m(catalogue());
  std::vector<std::string> keys;
  for (auto& s : m.LoadAllSprites("Banner")) keys.push_back(s.texture);
  EXPECT_EQ(keys, (std::vector<std::string>{"b2", "b1"}));
  EXPECT_TRUE(m.LoadAllSprites("no such folder/").empty());
}

TEST(GameAssetsManagerTest, CatalogueFromPackResources) {
  test::TempDir dir;
  dir.write("resources/15 结算界面/newrecord.png", test::TempDir::read(std::string(CADENZA_SOURCE_DIR) + "/tests/fixtures/images/red_3x2.png"));
  dir.write("resources/TableTool/allInOne.txt", "{}");
  dir.write("resources/Fonts/Main.ttf", "font");
  engine::ContentPack pack(dir.path());
  GameAssetsManager m(GameAssets::FromPack(pack));
  auto s = m.Load<engine::Sprite>("15 结算界面/newrecord");
  ASSERT_TRUE(s.has_value());
  // The key is "res:" plus the path below resources, without its extension.
  EXPECT_EQ(s->texture, "res:15 结算界面/newrecord");
  EXPECT_EQ(s->native_size.x, 3);
  EXPECT_EQ(m.Load<TextAsset>("TableTool/allInOne").value_or(TextAsset{}).text, "{}");
  EXPECT_EQ(pack.resolve_texture_key(s->texture).value_or(""), dir / "resources/15 结算界面/newrecord.png");
}

TEST(GameAssetsManagerTest, SpriteNameIsTheLastPartOfTheKey) {
  // The name starts after the last slash, or after the colon when there is no slash: "pkg:03失误效果"
  // gives "03失误效果". A key with neither is returned whole, and an empty key gives an empty name.
  for (auto [key, name] : std::vector<std::pair<std::string, std::string>>{
           {"res:22排行-切图/国旗/CN", "CN"}, {"pkg:03失误效果", "03失误效果"}, {"b1", "b1"}, {"", ""}})
    EXPECT_EQ(SpriteName(sprite(key)), name) << key;
}

TEST(GameAssetsManagerTest, InstanceIsTheFirstCreated) {
  engine::ManualClock clock;
  engine::Engine engine{clock};
  engine::Node& root = engine.persistent().root();
  auto* first = &root.add_child("Assets").add_component<GameAssetsManager>(catalogue());
  // The second manager lives on its own node with an empty catalogue, and must not take over
  // Instance.
  auto* second = &root.add_child("Assets2").add_component<GameAssetsManager>();
  engine.step();
  EXPECT_EQ(GameAssetsManager::Instance, first);
  EXPECT_NE(GameAssetsManager::Instance, second);
}

}  // namespace
}  // namespace cadenza
