/*
 * Builds a small content pack in a temporary folder and checks how the engine finds, selects,
 * loads and releases what is in it. The fixture writes the files; a test then opens ContentPack on
 * the folder, and AssetPackages turns addresses and labels into reference-counted loads over that
 * pack. Those loads settle between frames, so tests pump the engine or step it by hand before they
 * read a result. The location tests at the end skip the fixture and steer the pack search through
 * an environment variable, which is process-wide and therefore unset again before they finish.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/assets/assets.hpp"
#include "engine/assets/content_pack.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "tests/support/pump.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using cadenza::test::pump_until_done;
using cadenza::test::TempDir;
using engine::MergeMode;

// A small pack:
//   packages/Sound/{click,coin}.mp3      labels.json {"*": ["Sound"], "coin": ["Reward"]}
//   packages/Art/{star,coin_icon}.png    labels.json {"star": ["Reward", "UI"], "coin_icon": ["UI"]}
//   packages/Art/deep/flag.png           (the Art labels do not reach subfolders)
//   resources/TableTool/allInOne.txt, resources/歌曲列表/DefaultCover.png
class PackFixture : public ::testing::Test {
 protected:
  PackFixture() {
    dir.write("pack/packages/Sound/click.mp3", "CLICK");
    dir.write("pack/packages/Sound/coin.mp3", "COIN");
    dir.write("pack/packages/Sound/labels.json", R"({"*": ["Sound"], "coin": ["Reward"]})");
    dir.write("pack/packages/Art/star.png", "STAR");
    dir.write("pack/packages/Art/coin_icon.png", "ICON");
    // The empty "*" list must add nothing: star ends up with Reward and UI alone.
    dir.write("pack/packages/Art/labels.json", R"({"star": ["Reward", "UI"], "coin_icon": ["UI"], "*": []})");
    dir.write("pack/packages/Art/deep/flag.png", "FLAG");
    dir.write("pack/resources/TableTool/allInOne.txt", "{\"tables\":1}");
    dir.write("pack/resources/歌曲列表/DefaultCover.png", "PNGDATA");
    // Lies outside both packages/ and resources/, so the texture test reaches it through a file:
    // key with its full path.
    dir.write("pack/web/bgm/1.mp3", "x");
  }

  template <class T>
  auto settle(const T& task) {
    // Loads need frames to complete, so the engine is pumped before the result is read. The plain
    // auto return type hands back a copy, which does not depend on the task staying alive.
    pump_until_done(engine, task);
    return task.result();
  }

  TempDir dir;
  // Declared ahead of engine, which is constructed from it. Members are destroyed in reverse
  // order, so the clock outlasts the engine.
  engine::ManualClock clock;
  engine::Engine engine{clock};
};

TEST_F(PackFixture, ResourcesLoadByPathWithoutExtension) {
  engine::ContentPack pack(dir / "pack");
  EXPECT_EQ(pack.load_resource("TableTool/allInOne").value_or(""), "{\"tables\":1}");
  EXPECT_EQ(pack.load_resource("歌曲列表/DefaultCover").value_or(""), "PNGDATA");
  EXPECT_FALSE(pack.load_resource("TableTool/missing").has_value());
  // Paths that climb out of the pack are refused even when the file exists.
  dir.write("secret.txt", "no");
  // Resources live in pack/resources, so two steps up reach the folder that holds secret.txt.
  EXPECT_FALSE(pack.load_resource("../../secret").has_value());
  // An absolute path is a separate case: joined with std::filesystem's operator/, it replaces the
  // base folder instead of extending it.
  EXPECT_FALSE(pack.load_resource((dir / "secret").string()).has_value());
  // Listed paths keep the folder and drop the extension, so they can be passed straight back to
  // load_resource().
  EXPECT_EQ(pack.resource_paths("歌曲列表"), std::vector<std::string>{"歌曲列表/DefaultCover"});
}

TEST_F(PackFixture, LabelsFollowTheFolderConvention) {
  engine::ContentPack pack(dir / "pack");
  auto labels = [&](const char* address) {
    const engine::PackageEntry* e = pack.find_package(address);
    // The marker keeps an unknown address apart from a known one without labels, such as
    // Art/deep/flag.
    return e ? e->labels : std::vector<std::string>{"<missing>"};
  };
  EXPECT_EQ(labels("Sound/click"), (std::vector<std::string>{"Sound"}));
  // The file's own label and the folder's "*" label add up, and come back sorted although
  // labels.json lists "*" first.
  EXPECT_EQ(labels("Sound/coin"), (std::vector<std::string>{"Reward", "Sound"}));
  EXPECT_EQ(labels("Art/star"), (std::vector<std::string>{"Reward", "UI"}));
  EXPECT_EQ(labels("Art/deep/flag"), std::vector<std::string>{});
  EXPECT_EQ(pack.find_package("Sound/labels"), nullptr) << "labels.json is not an asset";
}

TEST_F(PackFixture, KeysMergeAsUnionOrIntersection) {
  engine::ContentPack pack(dir / "pack");
  engine::AssetPackages packages(pack);
  using V = std::vector<std::string>;
  struct Case {
    V keys;
    MergeMode mode;
    V expected;
  };
  // A key may be a label or an address. Reward matches Art/star and Sound/coin, UI matches
  // Art/coin_icon and Art/star: the union holds three addresses with star listed once, the
  // intersection star alone. UseFirst passes over "Nothing", which matches no asset, and takes the
  // matches of UI. Results are in address order, whatever the order of the keys.
  const Case cases[] = {
      {{"Sound"}, MergeMode::Union, {"Sound/click", "Sound/coin"}},
      {{"Reward", "UI"}, MergeMode::Union, {"Art/coin_icon", "Art/star", "Sound/coin"}},
      {{"Reward", "UI"}, MergeMode::Intersection, {"Art/star"}},
      {{"Sound", "Reward"}, MergeMode::Intersection, {"Sound/coin"}},
      {{"Sound", "UI"}, MergeMode::Intersection, {}},
      {{"Art/deep/flag", "Sound"}, MergeMode::Union, {"Art/deep/flag", "Sound/click", "Sound/coin"}},
      {{"Nothing", "UI"}, MergeMode::UseFirst, {"Art/coin_icon", "Art/star"}},
  };
  // The failure text reads keys[0], so a new case needs at least one key.
  for (const Case& c : cases)
    EXPECT_EQ(packages.select(c.keys, c.mode), c.expected) << "mode " << static_cast<int>(c.mode) << " first key " << c.keys[0];
}

TEST_F(PackFixture, LoadByAddressDeliversBytesAndCountsReferences) {
  engine::ContentPack pack(dir / "pack");
  engine::AssetPackages packages(pack);
  engine::AssetHandle a = packages.load("Sound/click");
  EXPECT_FALSE(a.done()) << "loads complete between frames, not inside the call";
  ASSERT_TRUE(settle(a.task()).ok());
  ASSERT_NE(a.first(), nullptr);
  EXPECT_EQ(a.first()->text(), "CLICK");
  EXPECT_EQ(a.first()->name, "click");
  EXPECT_EQ(packages.ref_count("Sound/click"), 1);

  engine::AssetHandle b = packages.load("Sound/click");
  ASSERT_TRUE(settle(b.task()).ok());
  EXPECT_EQ(packages.ref_count("Sound/click"), 2);
  EXPECT_EQ(a.first(), b.first()) << "a loaded asset is shared, not read twice";

  // Releasing through a handle spends it: the count drops from 2 to 1, and the repeat below
  // returns false and leaves it at 1, so b's reference survives.
  EXPECT_TRUE(packages.release(a));
  EXPECT_EQ(packages.ref_count("Sound/click"), 1);
  EXPECT_FALSE(packages.release(a)) << "a second release of the same handle is refused";
  EXPECT_EQ(packages.ref_count("Sound/click"), 1);
  // The other reference is given up through the asset pointer instead of handle b. That retires b
  // too, as live_handles() then reads 0.
  EXPECT_TRUE(packages.release(b.first()));
  EXPECT_EQ(packages.ref_count("Sound/click"), 0);
  EXPECT_EQ(packages.live_handles(), 0u);
}

TEST_F(PackFixture, LabelLoadCallsEachThenSettlesAndReleasesAll) {
  engine::ContentPack pack(dir / "pack");
  engine::AssetPackages packages(pack);
  std::vector<std::string> seen;
  bool settled_before_each = false;
  // Declared before the call because the callback captures it by reference to ask whether the load
  // is already done.
  engine::AssetHandle h;
  h = packages.load_keys({"Sound"}, MergeMode::Union, [&](const engine::PackageAssetPtr& a) {
    // Sticky: one callback that finds the handle done is enough to fail the check below.
    settled_before_each = settled_before_each || h.done();
    seen.push_back(a->name + "=" + std::string(a->text()));
  });
  auto r = settle(h.task());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(seen, (std::vector<std::string>{"click=CLICK", "coin=COIN"}));
  EXPECT_FALSE(settled_before_each);
  EXPECT_EQ(r.value().size(), 2u);
  EXPECT_EQ(packages.ref_count("Sound/coin"), 1);
  // One release of the handle gives back the reference on both assets it loaded.
  packages.release(h);
  EXPECT_EQ(packages.ref_count("Sound/coin"), 0);
  EXPECT_EQ(packages.ref_count("Sound/click"), 0);
}

TEST_F(PackFixture, MissingAddressOrEmptySelectionFails) {
  engine::ContentPack pack(dir / "pack");
  engine::AssetPackages packages(pack);
  // Sound and UI share no asset, so the second load selects nothing and must fail like the unknown
  // address. The loop copies the handles because elements of a braced list are const.
  for (auto h : {packages.load("Sound/none"), packages.load_keys({"Sound", "UI"}, MergeMode::Intersection)}) {
    auto r = settle(h.task());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, 404);
    EXPECT_FALSE(packages.release(h)) << "a failed load holds nothing";
  }
  EXPECT_EQ(packages.live_handles(), 0u);
}

TEST_F(PackFixture, ReleaseWhileLoadingDropsTheResult) {
  engine::ContentPack pack(dir / "pack");
  engine::AssetPackages packages(pack);
  engine::AssetHandle h = packages.load("Art/star");
  EXPECT_TRUE(packages.release(h));
  // The step lets the abandoned load settle. It ends as done but not succeeded, so a waiter still
  // gets an answer, and no reference is counted for it.
  engine.step();
  ASSERT_TRUE(h.done());
  EXPECT_FALSE(h.succeeded());
  EXPECT_EQ(packages.ref_count("Art/star"), 0);
}

TEST_F(PackFixture, TextureKeysResolveToFiles) {
  // resolve_texture_key() takes no pack argument; the folder it searches is the one given to this
  // object.
  engine::Assets assets(dir / "pack");
  // An unresolved key becomes an empty string, which the last two checks rely on.
  auto resolved = [](std::string_view key) { return engine::resolve_texture_key(key).value_or("").string(); };
  EXPECT_EQ(resolved("res:歌曲列表/DefaultCover"), (dir / "pack/resources/歌曲列表/DefaultCover.png").string());
  EXPECT_EQ(resolved("pkg:Art/star"), (dir / "pack/packages/Art/star.png").string());
  // A key without a prefix is looked up like a res: key.
  EXPECT_EQ(resolved("歌曲列表/DefaultCover"), (dir / "pack/resources/歌曲列表/DefaultCover.png").string());
  EXPECT_EQ(resolved("file:" + (dir / "pack/web/bgm/1.mp3").string()), (dir / "pack/web/bgm/1.mp3").string());
  EXPECT_EQ(resolved("pkg:Art/none"), "");
  EXPECT_EQ(resolved("file:relative/path.png"), "");
}

TEST_F(PackFixture, SceneAddressesLoadRegisteredScenes) {
  engine::Assets assets(dir / "pack");
  engine.register_scene("MusicHall", [](engine::Scene& s) { s.root().add_child("Hall"); });
  auto ok = assets.load_scene("MusicHall");
  // The task is settled on return, but the scene is inspected after a step.
  ASSERT_TRUE(ok.done() && ok.result().ok());
  engine.step();
  EXPECT_EQ(engine.scene().name(), "MusicHall");
  auto missing = assets.load_scene("Nowhere");
  ASSERT_TRUE(missing.done());
  EXPECT_FALSE(missing.result().ok());
  engine.step();
  // A failed scene load leaves the current scene in place.
  EXPECT_EQ(engine.scene().name(), "MusicHall");
}

TEST(ContentPackLocation, SettingThenEnvironmentThenFolderWalk) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a/content/pack");
  std::filesystem::create_directories(dir / "b");
  // A folder passed in is taken as it is, even an empty one.
  EXPECT_EQ(engine::locate_content_pack(dir / "b").value_or(""), dir / "b");
  ::setenv("CADENZA_CONTENT_DIR", (dir / "a/content/pack").c_str(), 1);
  EXPECT_EQ(engine::locate_content_pack().value_or(""), dir / "a/content/pack");
  ::setenv("CADENZA_CONTENT_DIR", (dir / "none").c_str(), 1);
  EXPECT_FALSE(engine::locate_content_pack().has_value()) << "a wrong explicit folder is an error, not a guess";
  ::unsetenv("CADENZA_CONTENT_DIR");
  std::filesystem::create_directories(dir / "a/x/y");
  // The walk climbs from a/x/y to a, where content/pack exists.
  EXPECT_EQ(engine::find_pack_above(dir / "a/x/y").value_or(""), dir / "a/content/pack");
  EXPECT_EQ(engine::find_pack_above(dir / "a").value_or(""), dir / "a/content/pack");
  // The walk may go on above the temporary folder and meet some other pack there, so the test
  // rules out a's pack instead of expecting no result.
  EXPECT_NE(engine::find_pack_above(dir / "b").value_or(""), dir / "a/content/pack");
}

TEST(ContentPackLocation, NotFoundMessageNamesWhereItLookedAndHowToPointAtAPack) {
  TempDir dir;
  ::setenv("CADENZA_CONTENT_DIR", (dir / "none").c_str(), 1);
  // The message reflects the environment at the time of the call, so this text is captured before
  // the variable is unset.
  const std::string wrong = engine::content_pack_not_found_message();
  ::unsetenv("CADENZA_CONTENT_DIR");
  EXPECT_NE(wrong.find("CADENZA_CONTENT_DIR=" + (dir / "none").string() + " is not a folder"), std::string::npos)
      << wrong;
  const std::string unset = engine::content_pack_not_found_message();
  // With no variable set, the text has to name the folders searched and the build option that sets
  // one.
  for (const std::string& part : {std::string("CADENZA_CONTENT_DIR is not set"), engine::executable_dir().string(),
                                  engine::build_content_pack_dir().string(), std::string("-DCADENZA_PACK_DIR=")})
    EXPECT_NE(unset.find(part), std::string::npos) << "missing \"" << part << "\" in: " << unset;
}

}  // namespace
